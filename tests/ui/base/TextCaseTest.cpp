#include "ui/base/TextCase.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <locale.h>

namespace quenlis
{
namespace
{

using test::utf8;

// Capitals for every script that has them, whatever locale the host runs the plug-in under (a
// process that never set one maps ASCII only).
TEST (TextCase, EveryLetterIsCapitalisedWhateverTheLocale)
{
    const struct { const char* text; const char* upper; } cases[] {
        { "\xc3\x9cn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9", "\xc3\x9cN\xc3\x8f" "C\xc3\x98" "D\xc3\x89" },    // Ünïcødé
        { "\xc3\x9c" "berl\xc3\xa4nge", "\xc3\x9c" "BERL\xc3\x84NGE" },                                  // Überlänge
        { "Stra\xc3\x9f" "e", "STRASSE" },
        { "\xc3\xbf", "\xc5\xb8" },                                                                      // ÿ, whose capital is outside Latin-1
        { "\xce\xba\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1",
          "\xce\x9a\xce\x91\xce\x9b\xce\x97\xce\x9c\xce\x88\xce\xa1\xce\x91" },                          // Greek
        { "\xd0\xbc\xd0\xb8\xd0\xba\xd1\x81", "\xd0\x9c\xd0\x98\xd0\x9a\xd0\xa1" },                      // Cyrillic
        { "\xe6\x97\xa5\xe6\x9c\xac mix \xf0\x9f\x8e\xa7", "\xe6\x97\xa5\xe6\x9c\xac MIX \xf0\x9f\x8e\xa7" }, // no case: kept
        { "Mix 2 (final)", "MIX 2 (FINAL)" },
        { "", "" },
    };

    for (const char* locale : { "C", "de_DE.UTF-8" })
    {
        const auto* before = setlocale (LC_ALL, nullptr);
        const std::string saved (before != nullptr ? before : "C");
        setlocale (LC_ALL, locale);

        for (const auto& c : cases)
            EXPECT_EQ (upperCaseText (utf8 (c.text)), utf8 (c.upper)) << c.text << " under " << locale;

        EXPECT_TRUE (isLetterOrDigitInAnyScript (0xe9));       // é
        EXPECT_TRUE (isLetterOrDigitInAnyScript (0x65e5));     // 日
        EXPECT_FALSE (isLetterOrDigitInAnyScript (0x1f3a7));   // an emoji
        setlocale (LC_ALL, saved.c_str());
    }
}

} // namespace
} // namespace quenlis
