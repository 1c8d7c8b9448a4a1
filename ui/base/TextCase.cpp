/*
 * Classifies and upper-cases single characters through the C library's functions that take a
 * locale, with the framework's own character functions as the fallback when the UTF-8 locale can't
 * be had. The text version walks the string one character at a time and sends each one but ß
 * through the character version.
 */
#include "TextCase.h"

#include <locale.h>
#include <wctype.h>

namespace quenlis
{

namespace
{
    locale_t unicodeLocale()
    {
        // Created on the first call and never freed; later calls share it. Null when the system
        // lacks this locale, so callers test it.
        static const locale_t locale = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) nullptr);
        return locale;
    }

    constexpr juce::juce_wchar sharpS = 0xdf;
}

bool isLetterOrDigitInAnyScript (juce::juce_wchar c)
{
    const auto locale = unicodeLocale();
    return locale != (locale_t) nullptr ? iswalnum_l ((wint_t) c, locale) != 0
                                        : juce::CharacterFunctions::isLetterOrDigit (c);
}

juce::juce_wchar upperCaseCharacter (juce::juce_wchar c)
{
    const auto locale = unicodeLocale();
    return locale != (locale_t) nullptr ? (juce::juce_wchar) towupper_l ((wint_t) c, locale)
                                        : juce::CharacterFunctions::toUpperCase (c);
}

juce::String upperCaseText (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 8);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // The one common letter whose capital is two letters; the single capital (U+1E9E) is
        // rare in titles and missing from many fonts.
        if (c == sharpS)
            result << "SS";
        else
            result += juce::String::charToString (upperCaseCharacter (c));
    }

    return result;
}

} // namespace quenlis
