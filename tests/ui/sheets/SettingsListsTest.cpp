/*
 * Checks the conversions between stored settings and what the settings form shows: item ids and
 * texts for its lists, and the parsing, checking and refusing of typed target values. A stored
 * value is rounded to the nearest list item, and the rounding of halves differs between the lists,
 * so the tables include values that lie exactly between two items. Id 0 stands for no selection.
 * The window size also depends on the display, through a WindowFit.
 */
#include <ui/sheets/SettingsLists.h>
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quenlis
{
namespace
{
using quenlis::test::minusSign;
using quenlis::test::nanF;

TEST (SettingsLists, LimitItemsCoverTheRangeInHalfDecibels)
{
    // Ids start at 1 because 0 means no selection. The value is -6 + (id - 1) * 0.5, so id 16
    // gives -6 + 7.5 = 1.5 dB, and the top of the range, +24, is id 61.
    EXPECT_EQ (limitItemText (1), minusSign + "6.0 dBFS");
    EXPECT_EQ (limitItemText (12), minusSign + "0.5 dBFS");
    EXPECT_EQ (limitItemText (13), "+0.0 dBFS");
    EXPECT_EQ (limitItemText (61), "+24.0 dBFS");
    EXPECT_FLOAT_EQ (limitForItemId (16), 1.5f);

    struct Case { float limitDb; int id; };

    // The id is the number of half-decibel steps above -6, plus 1. For 1.3 that is (1.3 + 6) * 2 =
    // 14.6 steps, rounded to 15, so id 16. Not-a-number must select nothing instead of reaching
    // the rounding.
    for (const auto c : { Case { -6.0f, 1 }, Case { 24.0f, 61 }, Case { 0.0f, 13 },
                          Case { 1.3f, 16 },        // 14.6 steps go to 15
                          Case { 0.25f, 13 },       // 12.5 steps: halves go to the even 12
                          Case { 0.75f, 15 },       // 13.5 steps go to 14
                          Case { nanF, 0 } })
        EXPECT_EQ (limitItemId (c.limitDb), c.id) << c.limitDb;
}

TEST (SettingsLists, ModeItems)
{
    EXPECT_EQ (modeItemText (1), "Zero latency (instant mute)");
    EXPECT_EQ (modeItemText (2), "Lookahead 1 ms (clean fade, true peak)");
    EXPECT_EQ (modeItemText (6), "Lookahead 5 ms (clean fade, true peak)");

    struct Case { bool lookahead; double ms; int id; };

    // Id 1 ignores the milliseconds; otherwise the id is the whole milliseconds plus 1, held to 1
    // to 5 ms. So 2.6 becomes 3 ms and id 4, 0.2 is raised to 1 ms, 9.0 is lowered to 5 ms, and
    // not-a-number falls back to the shortest lookahead.
    for (const auto c : { Case { false, 3.0, 1 }, Case { true, 1.0, 2 }, Case { true, 2.6, 4 },
                          Case { true, 2.5, 4 },    // halves away from zero
                          Case { true, 0.2, 2 }, Case { true, 9.0, 6 },
                          Case { true, std::numeric_limits<double>::quiet_NaN(), 2 } })
        EXPECT_EQ (modeItemId (c.lookahead, c.ms), c.id) << c.lookahead << " " << c.ms;
}

TEST (SettingsLists, VuCalibrationItems)
{
    // The text function takes the level in dB, not the item id.
    EXPECT_EQ (vuCalibrationItemText (-20), "0 VU = " + minusSign + "20 dBFS");
    EXPECT_EQ (vuCalibrationItemText (0), "0 VU = 0 dBFS");

    // The id is 100 plus the level, which keeps ids of negative levels above 0: -18 gives 82. A
    // level between the items gets an id that the list doesn't have, so nothing is selected for
    // it.
    EXPECT_EQ (vuCalibrationItemId (-18.0f), 82);
    EXPECT_EQ (vuCalibrationItemId (-8.0f), 92);
    EXPECT_EQ (vuCalibrationItemId (-18.5f), 81);   // away from zero; no such item
    EXPECT_EQ (vuCalibrationItemId (nanF), 0);
}

TEST (SettingsLists, WindowSizeItems)
{
    EXPECT_EQ (windowSizeItemText (75), "75%");
    EXPECT_EQ (windowSizeItemText (200), "200%");

    struct Case { float scale; int id; };

    // Ids are percentages in steps of 25. A scale of 1.1 is 4.4 quarters, rounded to 4, so 100 %.
    for (const auto c : { Case { 0.75f, 75 }, Case { 1.0f, 100 }, Case { 1.1f, 100 }, Case { 2.0f, 200 },
                          Case { 1.125f, 100 },     // 4.5 quarters: halves go to the even 4
                          Case { 1.375f, 150 },     // 5.5 quarters go to 6
                          Case { nanF, 0 } })
        EXPECT_EQ (windowSizeItemId (c.scale), c.id) << c.scale;
}

TEST (SettingsLists, WindowSizeShownIsTheOneInEffectOnTheDisplay)
{
    // Height is the tighter limit on all three displays. On the second one the width would allow
    // 1920 / 1220 = 1.57, but the height only 1.32.
    const WindowFit fullHd { 1220, 822, { 0, 0, 1920, 1080 } };      // up to 1.18
    const WindowFit wide { 1220, 822, { 0, 0, 1920, 1200 } };        // up to 1.32
    const WindowFit tall { 1220, 822, { 0, 0, 3000, 1430 } };        // up to 1.60
    const WindowFit noDisplay {};

    struct Case { float stored; const WindowFit& fit; int id; };

    // A stored scale above what fits shows the largest item that does fit: 2.0 on the wide display
    // shows 125. Without a display nothing is limited, and a scale below the list shows its
    // smallest item.
    for (const auto& c : { Case { 2.0f, wide, 125 }, Case { 2.0f, fullHd, 100 }, Case { 1.0f, wide, 100 },
                           Case { 2.0f, tall, 150 }, Case { 2.0f, noDisplay, 200 }, Case { 0.5f, wide, 75 } })
        EXPECT_EQ (windowSizeItemId (c.stored, c.fit), c.id) << c.stored;

    // 1.45 rounds to 150 %, but only 125 % fits.
    const WindowFit between { 1220, 822, { 0, 0, 3000, juce::roundToInt (822 * 1.45f) + hostDecorationHeight } };
    EXPECT_EQ (windowSizeItemId (2.0f, between), 125);
    EXPECT_FALSE (windowSizeItemFits (150, between));
    EXPECT_TRUE (windowSizeItemFits (125, between));
}

TEST (SettingsLists, TargetValueTexts)
{
    EXPECT_EQ (targetValueText (-14.0), minusSign + "14.0");
    EXPECT_EQ (targetValueText (-1.0), minusSign + "1.0");
    EXPECT_EQ (targetValueText (0.0), "0.0");
    // Rounds to zero at one decimal, and must then lose its sign: no minus stands before 0.0.
    EXPECT_EQ (targetValueText (-0.04), "0.0");
    EXPECT_TRUE (targetValueCharacters().containsChar ((juce::juce_wchar) 0x2212));

    struct Case { juce::String text; double value; };

    // Parsing is lenient: it reads the leading number and gives 0 when there is none, so "1.2.3"
    // is 1.2 and "--3" is 0. The strict check is targetValueProblem, which refuses both.
    for (const auto& c : { Case { minusSign + "14", -14.0 }, Case { "-14", -14.0 }, Case { minusSign + "1.5", -1.5 },
                           Case { "", 0.0 }, Case { "-", 0.0 }, Case { ".", 0.0 }, Case { minusSign, 0.0 },
                           Case { "1.2.3", 1.2 }, Case { "7-", 7.0 }, Case { "--3", 0.0 } })
    {
        const auto value = parseTargetValue (c.text);
        EXPECT_DOUBLE_EQ (value, c.value) << c.text;
        // Negative zero compares equal to 0.0, so the check above would let it through; only the
        // sign bit tells them apart.
        EXPECT_FALSE (std::signbit (value) && value == 0.0) << c.text;
    }
}

TEST (SettingsLists, TargetValuesMustBeNumbersWithinTheirRange)
{
    using P = TargetValueProblem;
    constexpr auto loudness = TargetValueKind::loudness, ceiling = TargetValueKind::ceiling;
    struct Case { juce::String text; TargetValueKind kind; P problem; };

    // Spaces around the number are ignored and both ends of a range belong to it: -60 to 0 for
    // loudness, -20 to 0 for the ceiling. A comma gets its own answer only where a point in its
    // place would make a number: ",5" does, "1,2,3" doesn't. Exponents aren't read.
    const Case cases[] = {
        { minusSign + "14", loudness, P::none },        { " -14.5 ", loudness, P::none },
        { minusSign + "60.0", loudness, P::none },      { "0", loudness, P::none },
        { "-.5", ceiling, P::none },                    { "+0", ceiling, P::none },
        { "-20", ceiling, P::none },                    { "5.", ceiling, P::outOfRange },
        { "", loudness, P::empty },                     { "  ", ceiling, P::empty },
        { "abc", ceiling, P::notANumber },              { "-", loudness, P::notANumber },
        { ".", loudness, P::notANumber },               { minusSign, ceiling, P::notANumber },
        { "1.2.3", loudness, P::notANumber },           { "7-", loudness, P::notANumber },
        { "--3", loudness, P::notANumber },             { "1e1", loudness, P::notANumber },
        { "-1,5", ceiling, P::comma },                  { ",5", ceiling, P::comma },
        { "1,2,3", loudness, P::notANumber },           { "-1.5,", ceiling, P::notANumber },
        { "-999", loudness, P::outOfRange },            { "-60.1", loudness, P::outOfRange },
        { "0.1", loudness, P::outOfRange },             { "-20.5", ceiling, P::outOfRange },
        { "+3", ceiling, P::outOfRange },               { "-23", ceiling, P::outOfRange },
    };

    for (const auto& c : cases)
        EXPECT_EQ (targetValueProblem (c.text, c.kind), c.problem) << c.text;
}

TEST (SettingsLists, ARefusedTargetValueSaysWhyAndWhatTheTargetKeeps)
{
    const auto m = minusSign;
    struct Case { TargetValueProblem problem; TargetValueKind kind; juce::String text, name, expected; };

    // An out-of-range number is written with the real minus sign, while text that couldn't be read
    // is quoted as typed. The target's name is trimmed, and a target without one is called "this
    // target".
    const Case cases[] = {
        { TargetValueProblem::outOfRange, TargetValueKind::loudness, "-999", "Spotify",
          m + "999 LUFS is out of range: loudness targets go from " + m + "60.0 to 0.0 LUFS. It was not saved: "
              "\"Spotify\" keeps its loudness of " + m + "14.0 LUFS." },
        { TargetValueProblem::comma, TargetValueKind::ceiling, m + "1,5", " Club ",
          "\"" + m + "1,5\" has a comma: type a point for decimals, such as " + m + "1.5. It was not saved: "
              "\"Club\" keeps its ceiling of " + m + "1.0 dBTP." },
        { TargetValueProblem::empty, TargetValueKind::ceiling, "", "",
          "Type a number for the ceiling, such as " + m + "1.0. It was not saved: this target keeps its ceiling of "
              + m + "1.0 dBTP." },
        { TargetValueProblem::notANumber, TargetValueKind::loudness, "1-2", "Radio",
          "\"1-2\" is not a number: type the loudness in LUFS, such as " + m + "14.0. It was not saved: \"Radio\" "
              "keeps its loudness of " + m + "14.0 LUFS." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (targetValueRefusal (c.problem, c.kind, c.text, c.name, c.kind == TargetValueKind::loudness ? -14.0 : -1.0),
                   c.expected);

    EXPECT_EQ (targetValueRefusal (TargetValueProblem::none, TargetValueKind::loudness, "-14", "Spotify", -14.0), "");
}

} // namespace
} // namespace quenlis
