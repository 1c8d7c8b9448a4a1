/*
 * Checks that number texts keep their decimal point, and that typed targets are read by it, while
 * the process runs under a comma-decimal C locale. The fixture stores the old LC_NUMERIC name,
 * switches, and puts it back after the test, because the setting belongs to the whole process. The
 * one test compares finished texts first, then goes the other way through the parser and the check
 * of typed values.
 */
#include <ui/library/NewReferenceFileCheck.h>
#include <ui/listen/ListenTexts.h>
#include <ui/sheets/SettingsLists.h>
#include <ui/views/meters/MeterFormat.h>
#include <ui/views/tonal/TonalDrawing.h>
#include <ui/views/tonal/TonalOptions.h>
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace quenlis
{
namespace
{

using quenlis::test::utf8;

/** The process runs under a comma-decimal LC_NUMERIC, as some hosts set it, for the test's
    lifetime. */
class CommaDecimalLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        // A null locale argument only asks for the current name. The answer is copied into a
        // string because the next setlocale call may overwrite the returned buffer.
        previous = std::setlocale (LC_NUMERIC, nullptr);

        // A null result leaves the locale unchanged. After a skip here TearDown still runs and
        // sets the same name again.
        if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/install-deps.sh generates it)";

        // Without a comma really in effect, the cases below would pass and prove nothing.
        ASSERT_STREQ (std::localeconv()->decimal_point, ",");
    }

    void TearDown() override
    {
        std::setlocale (LC_NUMERIC, previous.c_str());
    }

    std::string previous;
};

TEST_F (CommaDecimalLocale, TheWindowsNumbersKeepTheirPoint)
{
    // The minus of the expected texts is U+2212, not the ASCII hyphen. The literals are split
    // after \x92 because a hex escape would take the following digit as its own.
    const std::pair<juce::String, juce::String> cases[] = {
        { sampleRateText (22050.0), "22.05" },
        { sampleRateText (11025.0), "11.025" },
        { sampleRateText (44100.0), "44.1" },
        { sampleRateText (48000.0), "48" },
        { audioInfoLine ("AAC file", "m4a", 22050.0, 16, false, 2, 61.0),
          utf8 ("AAC \xc2\xb7 22.05 kHz \xc2\xb7 16-bit \xc2\xb7 stereo \xc2\xb7 1:01") },
        { gainReadoutText (-4.5f), utf8 ("B \xe2\x88\x92" "4.5 dB") },
        { formatMeterValue (-4.5f, 1, false), utf8 ("\xe2\x88\x92" "4.5") },
        { formatMeterValue (0.25f, 0, true), "+0.25" },
        { signedDbText (1.5), "+1.5" },
        { frequencyLabel (2500.0), "2.5k" },
        { frequencyLabel (1250.0), "1.25k" },
        { targetValueText (-14.5), utf8 ("\xe2\x88\x92" "14.5") },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (text, expected);

    // The parser takes the U+2212 minus that targetValueText writes, so a shown value can be read
    // back.
    EXPECT_EQ (parseTargetValue (utf8 ("\xe2\x88\x92" "14.5")), -14.5);

    // A target typed with the point is taken, one typed with the locale's comma is told.
    EXPECT_EQ (targetValueProblem (utf8 ("\xe2\x88\x92" "1.5"), TargetValueKind::ceiling), TargetValueProblem::none);
    EXPECT_EQ (targetValueProblem ("-0.5", TargetValueKind::ceiling), TargetValueProblem::none);
    EXPECT_EQ (targetValueProblem ("-1,5", TargetValueKind::ceiling), TargetValueProblem::comma);
    EXPECT_EQ (targetValueProblem ("-60.5", TargetValueKind::loudness), TargetValueProblem::outOfRange);
}

} // namespace
} // namespace quenlis
