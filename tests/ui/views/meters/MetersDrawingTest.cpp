/*
 * Checks the values, colours, texts and rectangles that the meters view draws, without drawing
 * them. MetersPassValues::of gathers the reference curve, the chosen scale and the offsets into
 * one record, and summaryComparison turns that record and an integrated loudness into a coloured
 * text which fittedTo shortens to its room. Further tests cover the loudness cards, the stereo
 * displays and readoutSnapshot, which replaces values that have no level behind them with NaN so
 * that they read as a dash. The last tests compare the layer key and the one-decimal number text.
 */
#include "engine/LoudnessMeter.h"
#include "ui/base/TextSigns.h"
#include "ui/base/Theme.h"
#include "ui/views/meters/MetersDrawing.h"
#include "MeterTestScales.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenlis;

namespace
{

using quenlis::test::nanF;
using quenlis::test::infF;

using quenlis::test::dbfsScale;
// Has a target of -14 but no K zero; tests vary just the true-peak limit.
ScaleOption spotify (float truePeak)    { return { "Spotify", "", "", nanF, -14.0f, truePeak }; }

// Only the integrated loudness varies. The other figures are fixed so that the tests can recognise
// each one after it is copied into the pass values.
ReferenceCurve curveAt (double integrated)
{
    ReferenceCurve curve;
    curve.integrated = integrated;
    curve.maxShortTerm = -9.5;
    curve.lra = 6.25;
    curve.samplePeakMax = -0.3;
    curve.rms = { -20.0f, -16.0f, -12.0f };
    return curve;
}

TEST (MetersDrawingTest, PassValuesCompareWithTheReferenceElseTheTarget)
{
    // With neither a curve nor a scale limit, the ceiling falls back to -1 and the comparison is
    // NaN, which callers must test with isnan since NaN equals nothing.
    const auto plain = MetersPassValues::of (nullptr, dbfsScale(), 0.0f, -18.0f);
    EXPECT_FALSE (plain.hasRef);
    EXPECT_EQ (plain.ceiling, -1.0f);
    EXPECT_TRUE (std::isnan (plain.integratedComparison));
    EXPECT_EQ (plain.refIntegrated, -infF);
    EXPECT_EQ (plain.refLra, 0.0f);

    const auto target = MetersPassValues::of (nullptr, spotify (-0.5f), rmsOffsetDb (true), -18.0f);
    EXPECT_EQ (target.ceiling, -0.5f);
    EXPECT_EQ (target.integratedComparison, -14.0f);
    // The calibration is subtracted from the RMS offset, so -18 raises the needle value by 18:
    // 3.0103 + 18 = 21.0103.
    EXPECT_NEAR (target.vuOffset, 3.0103f + 18.0f, 1.0e-4f);

    const auto curve = curveAt (-9.0);
    const auto withRef = MetersPassValues::of (&curve, spotify (-0.5f), 0.0f, -18.0f);
    EXPECT_TRUE (withRef.hasRef);
    EXPECT_EQ (withRef.integratedComparison, -9.0f);        // the reference wins over the target
    EXPECT_EQ (withRef.refMaxShortTerm, -9.5f);
    EXPECT_EQ (withRef.refLra, 6.25f);
    // The third RMS figure of the curve is the one kept here.
    EXPECT_EQ (withRef.refRms90, -12.0f);
    EXPECT_EQ (rmsOffsetDb (false), 0.0f);
}

TEST (MetersDrawingTest, GradedValueColours)
{
    struct Case { float value, comparison; juce::Colour expected; };

    // Being 1.2 below the comparison is yellow, 0.9 below is still green and 3.5 below is red.
    // Without a comparison or a finite level there is nothing to grade, so the plain text colour
    // is used.
    for (const auto& c : { Case { -15.2f, -14.0f, Theme::yellow }, Case { -14.9f, -14.0f, Theme::green },
                           Case { -13.0f, -14.0f, Theme::green }, Case { -17.5f, -14.0f, Theme::red },
                           Case { -15.0f, nanF, Theme::textPrimary }, Case { -infF, -14.0f, Theme::textPrimary } })
        EXPECT_EQ (integratedColour (c.value, c.comparison), c.expected) << c.value << " vs " << c.comparison;

    EXPECT_EQ (truePeakColour (-0.9f, -1.0f), Theme::red);
    EXPECT_EQ (truePeakColour (-0.9f, -0.5f), Theme::green);
    // A peak exactly at the ceiling still passes; only one above it turns red.
    EXPECT_EQ (truePeakColour (-1.0f, -1.0f), Theme::green);
    EXPECT_EQ (truePeakColour (-infF, -1.0f), Theme::textPrimary);
    EXPECT_EQ (truePeakColour (nanF, -1.0f), Theme::textPrimary);
}

TEST (MetersDrawingTest, SummaryComparesWithTheReferenceThenTheTarget)
{
    const auto curve = curveAt (-14.0);
    const auto withRef = MetersPassValues::of (&curve, spotify (-1.0f), 0.0f, -18.0f);

    auto quieter = summaryComparison (-15.2f, withRef, "Spotify");
    ASSERT_TRUE (quieter.has_value());
    EXPECT_EQ (quieter->text, "1.2 LU quieter than ref");
    EXPECT_EQ (quieter->colour, Theme::yellow);
    // An exact match falls on the louder side, so the text has a direction even at 0.0.
    EXPECT_EQ (summaryComparison (-14.0f, withRef, "Spotify")->text, "0.0 LU louder than ref");

    const auto target = MetersPassValues::of (nullptr, spotify (-1.0f), 0.0f, -18.0f);
    auto over = summaryComparison (-12.5f, target, "Spotify");
    ASSERT_TRUE (over.has_value());
    EXPECT_EQ (over->text, "Spotify: 1.5 LU over target");
    // Being 1.5 over the target stays green, although 1.2 below the reference was yellow above.
    EXPECT_EQ (over->colour, Theme::green);
    EXPECT_EQ (summaryComparison (-14.0f, target, "Spotify")->text, "Spotify: 0.0 LU over target");
    EXPECT_EQ (summaryComparison (-16.0f, target, "Spotify")->text, "Spotify: 2.0 LU under target");

    EXPECT_FALSE (summaryComparison (-infF, withRef, "Spotify").has_value());
    // A scale with neither a target nor a reference leaves nothing to compare with, so no text
    // results.
    EXPECT_FALSE (summaryComparison (-12.0f, MetersPassValues::of (nullptr, dbfsScale(), 0.0f, -18.0f), "dBFS").has_value());

    // A curve without an integrated loudness falls back to the target.
    const auto silent = curveAt (-std::numeric_limits<double>::infinity());
    EXPECT_EQ (summaryComparison (-12.5f, MetersPassValues::of (&silent, spotify (-1.0f), 0.0f, -18.0f), "Spotify")->text,
               "Spotify: 1.5 LU over target");
}

// A comparison wider than its room keeps its figure and loses the end of the target's name; a
// room too small even for that shortens the whole text.
TEST (MetersDrawingTest, ASummaryComparisonShortensTheTargetsNameFirst)
{
    const auto target = MetersPassValues::of (nullptr, spotify (-1.0f), 0.0f, -18.0f);
    // The name in the text comes from this argument, not from the label of the scale.
    const auto comparison = summaryComparison (-12.5f, target, "Broadcast target");
    ASSERT_TRUE (comparison.has_value());
    EXPECT_EQ (comparison->text, "Broadcast target: 1.5 LU over target");

    // Measures every character as one unit, so the widths below are plain character counts and do
    // not depend on a font.
    const auto characters = [] (const juce::String& t) { return (float) t.length(); };
    const auto ellipsis = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    // The full text is 36 characters, 20 of them after the name. At 35 the name gets 35 - 20 - 1 =
    // 14 characters plus the ellipsis, and at 21 only the ellipsis is left of it. At 20 even that
    // does not fit, so the whole text is cut to 19 characters and an ellipsis.
    const struct { float width; juce::String expected; } cases[] {
        { 100.0f, "Broadcast target: 1.5 LU over target" },
        { 36.0f, "Broadcast target: 1.5 LU over target" },
        { 35.0f, "Broadcast targ" + ellipsis + ": 1.5 LU over target" },
        { 30.0f, "Broadcast" + ellipsis + ": 1.5 LU over target" },         // no space before the ellipsis
        { 22.0f, "B" + ellipsis + ": 1.5 LU over target" },
        { 21.0f, ellipsis + ": 1.5 LU over target" },
        { 20.0f, "Broadcast target: 1" + ellipsis },
        { 0.0f, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (comparison->fittedTo (c.width, characters), c.expected) << c.width;

    // The reference comparison has no name to shorten.
    const auto curve = curveAt (-14.0);
    const auto withRef = summaryComparison (-15.2f, MetersPassValues::of (&curve, spotify (-1.0f), 0.0f, -18.0f), "Spotify");
    // Cut from the end at once: 11 characters and the ellipsis fill the 12 units.
    EXPECT_EQ (withRef->fittedTo (12.0f, characters), "1.2 LU quie" + ellipsis);

    // The comparison's room starts a gap after the loudness range and is never negative.
    EXPECT_EQ (summaryComparisonBox ({ 12.0f, 100.0f, 296.0f, 15.0f }, 60.0f), juce::Rectangle<float> (84.0f, 100.0f, 224.0f, 15.0f));
    // The range text takes 60 and the gap 12, which would leave 50 - 72 = -22, so the width is
    // held at 0.
    EXPECT_EQ (summaryComparisonBox ({ 12.0f, 100.0f, 50.0f, 15.0f }, 60.0f).getWidth(), 0.0f);
}

TEST (MetersDrawingTest, CardsFillTheAreaWithAWiderFirstCard)
{
    const auto cards = LoudnessCards::in ({ 12.0f, 40.0f, 306.0f, 78.0f });
    // Three gaps of 4 come off the width, and the rest is shared as 1.2 + 1 + 1 + 1 = 4.2 parts:
    // 294 / 4.2 = 70, so the first card is 84 wide.
    const auto unit = (306.0f - 12.0f) / 4.2f;

    EXPECT_FLOAT_EQ (cards[0].getWidth(), 1.2f * unit);
    EXPECT_FLOAT_EQ (cards[1].getX(), cards[0].getRight() + 4.0f);
    EXPECT_FLOAT_EQ (cards[3].getWidth(), unit);
    EXPECT_NEAR (cards[3].getRight(), 318.0f, 1.0e-3f);

    EXPECT_FLOAT_EQ (LoudnessCards::valueY (cards[0], true), 60.0f);
    EXPECT_FLOAT_EQ (LoudnessCards::valueY (cards[0], false), 40.0f + 19.0f + 9.0f);
}

TEST (MetersDrawingTest, StereoTextsAndGeometry)
{
    EXPECT_EQ (widthPercentText (0.834f), "83%");
    // Width is not capped at 100 percent.
    EXPECT_EQ (widthPercentText (1.7f), "170%");
    EXPECT_EQ (widthPercentText (nanF), juce::String::charToString ((juce::juce_wchar) 0x2013));

    // The half width is 40 times the value within limits: 0.5 gives 20, 0.05 would give 2 but is
    // raised to 3.2, and 1.7 stops at 40.
    EXPECT_FLOAT_EQ (2.0f * StereoScopeGeometry::referenceHalfWidth (0.05f), 6.4f);
    EXPECT_FLOAT_EQ (2.0f * StereoScopeGeometry::referenceHalfWidth (1.7f), 80.0f);
    EXPECT_FLOAT_EQ (StereoScopeGeometry::referenceHalfWidth (0.5f), 20.0f);

    // The track is inset by 6 at each side, so -1 to +1 spans x 16 to 216, or 100 pixels per unit.
    const auto bar = CorrelationBar::in ({ 10.0f, 100.0f, 212.0f, 34.0f });
    EXPECT_FLOAT_EQ (bar.positionOf (-1.4f), 16.0f);
    EXPECT_FLOAT_EQ (bar.positionOf (2.0f), 216.0f);
    EXPECT_FLOAT_EQ (bar.positionOf (0.0f), 116.0f);
    // NaN maps to the left end, where it would look like a reading of -1. Drawing code should ask
    // markerOf, which gives no position for it.
    EXPECT_FLOAT_EQ (bar.positionOf (nanF), 16.0f);
    EXPECT_FALSE (bar.markerOf (nanF).has_value()) << "no marker without a reading";
    // The fallback of -1 lies off the track, so an absent marker fails the comparison instead of
    // reading an empty optional.
    EXPECT_FLOAT_EQ (bar.markerOf (0.0f).value_or (-1.0f), 116.0f);
    EXPECT_FLOAT_EQ (bar.markerOf (-2.0f).value_or (-1.0f), 16.0f);
    // Keeps going past the end: 0.4 beyond -1 is 40 pixels left of the track.
    EXPECT_FLOAT_EQ (bar.unclampedPositionOf (-1.4f), 16.0f - 40.0f);
    EXPECT_FLOAT_EQ (bar.y, 108.0f);

    const auto labels = CorrelationBar::labels();
    EXPECT_EQ (labels[0], juce::String::charToString ((juce::juce_wchar) 0x2212) + "1");
    EXPECT_EQ (labels[1], juce::String::charToString ((juce::juce_wchar) 0x2212) + "0.5");
    EXPECT_EQ (labels[2], "0");
    EXPECT_EQ (labels[3], "+0.5");
    EXPECT_EQ (labels[4], "+1");
}

TEST (MetersDrawingTest, ReadingsDerivedFromNoLevelReadAsNone)
{
    const auto none = juce::String::charToString ((juce::juce_wchar) 0x2013);

    // What a meter publishes before any audio: no levels, crest, range and stereo values of 0.
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const auto empty = readoutSnapshot (makeMeterSnapshot (meter));
    EXPECT_EQ (crestText (empty), none);

    // These are zeros in the meter's own snapshot, and become NaN because nothing was measured.
    for (auto value : { empty.loudnessRange, empty.correlation, empty.width, empty.balance })
        EXPECT_TRUE (std::isnan (value));

    // A level in one channel: its crest shows, and the stereo values are measured.
    auto oneSide = makeMeterSnapshot (meter);
    oneSide.left.peakHold = -6.0f;
    oneSide.left.crest = 9.04f;
    oneSide.right.crest = 14.0f;        // stale: the right channel has no level
    oneSide.integrated = -23.0f;
    oneSide.loudnessRange = 0.0f;
    const auto shown = readoutSnapshot (oneSide);
    // Only the left channel has a peak hold, so its 9.04 is shown and the larger right crest is
    // ignored.
    EXPECT_EQ (crestText (shown), "9.0 dB");
    EXPECT_EQ (shown.correlation, oneSide.correlation);
    // A zero range is kept as a reading here, unlike in the empty snapshot.
    EXPECT_EQ (shown.loudnessRange, 0.0f);

    // Both channels: the larger crest, zero included when it is measured.
    oneSide.right.peakHold = -1.0f;
    // The right channel now has a level, so its 14 counts and wins.
    EXPECT_EQ (crestText (readoutSnapshot (oneSide)), "14.0 dB");
    oneSide.left.crest = oneSide.right.crest = 0.0f;
    EXPECT_EQ (crestText (readoutSnapshot (oneSide)), "0.0 dB");
}

TEST (MetersDrawingTest, LayerKeyTreatsNaNCalibrationsAsEqual)
{
    MetersLayerKey a;
    // NaN differs from itself in a plain float comparison, so a key holding one would not match
    // its own copy. The key's equality has to treat two NaNs as the same.
    a.viewCalibration = nanF;
    a.scaleLabel = "Spotify";
    auto b = a;
    EXPECT_EQ (a, b);

    b.scaleLabel = "Spotify loud";
    EXPECT_NE (a, b);

    // Starting again from a copy leaves one differing field, so each check proves that its field
    // takes part in the comparison.
    b = a;
    b.viewCalibration = -18.0f;
    EXPECT_NE (a, b);

    b = a;
    b.pixelScale = 2.0f;
    EXPECT_NE (a, b);
}

} // namespace

// Without a stream, the same text as every other number the window shows.
TEST (MetersDrawingTest, OneDecimalWritesWhatTheWindowsNumberTextWrites)
{
    // Covers both zeros, rounding edges, values that round to zero and magnitudes around and far
    // beyond 1e15.
    for (const double value : { 0.0, -0.0, 0.05, -0.05, 0.25, 0.35, 9.95, -9.95, 12.345, -0.04, 999999999999999.9, 1.0e15, -3.0e300 })
        EXPECT_EQ (oneDecimal (value), TextSigns::number (value, 1)) << value;

    // Stops at the first mismatch, since a faulty rounding rule could otherwise report thousands
    // of the roughly 10,800 steps.
    for (double value = -200.0; value <= 200.0; value += 0.0371)
        ASSERT_EQ (oneDecimal (value), TextSigns::number (value, 1)) << value;

    // Fixed texts, since the comparisons above would still pass if both functions were wrong in
    // the same way. A value that rounds to zero loses its sign.
    EXPECT_EQ (oneDecimal (-0.04), "0.0");
    EXPECT_EQ (oneDecimal (-2.0), TextSigns::minus + "2.0");
}
