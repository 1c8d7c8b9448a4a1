/*
 * Checks the logic behind the tonal view's controls without opening a menu or a window. The
 * options menu is built from the view's state, and each chosen option is applied back to that same
 * state, so ticks and enabled items follow from it. Freezing stores a copy of the current curve in
 * the view. The tooltip tests share a fixture with four bands and ask for the text at a mouse
 * position, where solo buttons come before chips.
 */
#include "TonalTestSupport.h"
#include "ui/views/tonal/TonalOptions.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenlis;

namespace
{
using quenlis::test::minusSign;
}

TEST (TonalControls, TiltSegmentsAndValues)
{
    struct Case { double tilt; int segment; };

    // The segment is not the one with the nearest value: 1.0 is closer to 0 than to 3, yet gives
    // segment 1. Going to a segment and back can therefore change a tilt, as 2.0 becomes 3.0.
    for (const auto& c : { Case { 0.0, 0 }, { 0.5, 0 }, { 1.0, 1 }, { 2.0, 1 }, { 3.0, 1 }, { 4.0, 2 }, { 4.5, 2 }, { 9.0, 2 } })
        EXPECT_EQ (segmentForTilt (c.tilt), c.segment) << c.tilt;

    EXPECT_EQ (tiltForSegment (0), 0.0);
    EXPECT_EQ (tiltForSegment (1), 3.0);
    EXPECT_EQ (tiltForSegment (2), 4.5);
    // An index past the last segment takes the last value instead of failing.
    EXPECT_EQ (tiltForSegment (7), 4.5);
}

TEST (TonalOptionsMenu, ItemsTicksAndEnabledFollowTheView)
{
    EditorModel::View view;
    const auto entries = tonalOptionsMenu (view);

    juce::StringArray texts;
    juce::String ticks, enabled;

    for (const auto& e : entries)
    {
        texts.add (e.kind == MenuEntry::Kind::separator ? "-" : e.text);
        ticks << (e.ticked ? "x" : ".");
        enabled << (e.enabled ? "e" : ".");
    }

    EXPECT_EQ (texts.joinIntoString ("|"), "Smoothing|1/3 octave|1 octave|2 octaves|3 octaves|-|Show mix range|"
                                           "Show reference median|Show delta area|-|Reset bands to default");
    EXPECT_EQ (entries[0].kind, MenuEntry::Kind::header);
    // One character per entry, separators included. A default view ticks 2 octaves at index 3 and
    // the delta area at index 8, and the reset at the end is disabled because the splits are still
    // at their defaults.
    EXPECT_EQ (ticks, "...x....x..");
    EXPECT_EQ (enabled, ".eeee.eee..");

    // A third of an octave is ticked within 0.01 octaves; a moved split enables the reset.
    view.smoothingOctaves = 0.34;
    view.crossovers = { 125.0, 500.0, 4000.0 };
    const auto changed = tonalOptionsMenu (view);
    EXPECT_TRUE (changed[1].ticked);
    EXPECT_FALSE (changed[3].ticked);
    EXPECT_TRUE (changed.back().enabled);
    EXPECT_FALSE (changed.back().ticked);
}

TEST (TonalOptionsMenu, ActionsChangeOneField)
{
    EditorModel::View view;
    view.crossovers = { 125.0, 800.0 };

    applyTonalOption (view, TonalOption::smoothThirdOctave);
    EXPECT_DOUBLE_EQ (view.smoothingOctaves, 1.0 / 3.0);
    applyTonalOption (view, TonalOption::smoothThreeOctaves);
    EXPECT_EQ (view.smoothingOctaves, 3.0);

    applyTonalOption (view, TonalOption::toggleMixRange);
    applyTonalOption (view, TonalOption::toggleReferenceMedian);
    applyTonalOption (view, TonalOption::toggleDeltaArea);
    // The delta area starts switched on and the other two off, so one toggle each gives these
    // opposite results.
    EXPECT_TRUE (view.showMixRange);
    EXPECT_TRUE (view.showReferenceMedian);
    EXPECT_FALSE (view.showDeltaArea);
    EXPECT_EQ (view.smoothingOctaves, 3.0);

    applyTonalOption (view, TonalOption::resetBands);
    EXPECT_EQ (view.crossovers, (std::vector<double> { 120.0, 500.0, 4000.0 }));
}

TEST (TonalFreeze, FreezingCopiesTheRawCurrentCurveAndUnfreezingKeepsIt)
{
    auto frame = test::makeFlatFrame (-20.0f, -30.0f, -10.0f);
    frame.curves[SpectrumFrame::currentBlock][2][239] = -77.0f;

    EditorModel::View view;
    applyFreeze (view, true, frame);
    EXPECT_TRUE (view.frozen);
    EXPECT_EQ (view.frozenCurve[0], -20.0f);
    // The three channel rows of 240 bins lie one after another, so row 2, bin 239 is at 2 * 240 +
    // 239 = 719, the last value.
    EXPECT_EQ (view.frozenCurve[719], -77.0f);

    // The frame passed here has other levels, so a copy taken while unfreezing would show up as
    // -5.
    applyFreeze (view, false, test::makeFlatFrame (-5.0f, -5.0f, -5.0f));
    EXPECT_FALSE (view.frozen);
    EXPECT_EQ (view.frozenCurve[0], -20.0f);

    EXPECT_EQ (freezeButtonText (true), "Frozen");
    EXPECT_EQ (freezeButtonText (false), "Freeze");
    EXPECT_EQ (freezeButtonTooltip (true), "Click again to clear the frozen curve");
    EXPECT_EQ (freezeButtonTooltip (false), "Keep a copy of the current curve to compare against");
}

TEST (TonalTexts, SignedDecibels)
{
    EXPECT_EQ (signedDbText (1.26), "+1.3");
    EXPECT_EQ (signedDbText (-2.0), minusSign + "2.0");
    EXPECT_EQ (signedDbText (0.0), "+0.0");
    EXPECT_EQ (signedDbText (-0.04), "+0.0");       // reads zero: no minus
    EXPECT_EQ (signedDbText (-12.04), minusSign + "12.0");
}

class TonalTooltip : public testing::Test
{
protected:
    // Three values per band: the low end, the median and the high end of the reference, so band j
    // has its median at 3 * j + 1.
    std::vector<float> stats { -14.0f, -10.0f, -7.0f, -20.0f, -18.0f, -15.0f, -30.0f, -25.0f, -22.0f,
                               -40.0f, -35.0f, -32.0f };
    std::vector<float> mix { -8.74f, -18.0f, -25.0f, -35.0f };
    TonalTooltipState state;

    void SetUp() override
    {
        state.chips = { { 42.0f, 432.0f, 600.0f, 58.0f }, 4 };
        // The state points to the fixture's vectors, so a test that edits stats changes what the
        // next tooltip reads.
        state.bandStatistics = &stats;
        state.mixBandLevels = &mix;
    }

    juce::Point<float> onChip (int j) const     { return state.chips.chip (j).getCentre(); }
    juce::Point<float> onSolo (int j) const     { return state.chips.soloButton (j).getCentre(); }
};

TEST_F (TonalTooltip, ChipsExplainTheirBandOnceThereIsData)
{
    EXPECT_EQ (tonalTooltip (state, onChip (0)), "Low: your mix against the reference in this band, once both are there.");

    state.hasFrame = true;
    // The mix is -8.74 + 10 = 1.26 dB over the median, shown as +1.3. The range is given relative
    // to the median too: -14 + 10 = -4.0 and -7 + 10 = +3.0.
    EXPECT_EQ (tonalTooltip (state, onChip (0)),
               "Low: your mix is +1.3 dB from the reference's median in this band. The reference itself usually "
               "stays between " + minusSign + "4.0 and +3.0 dB of that median.");
    EXPECT_TRUE (tonalTooltip (state, onChip (3)).startsWith ("High: your mix is +0.0 dB"));

    // A band without a median, the gap between chips and the space above the chips.
    stats[4] = std::nanf ("");
    EXPECT_EQ (tonalTooltip (state, onChip (1)), "Low-mid: your mix against the reference in this band, once both are there.");
    // Chips are 6 px apart, so 3 px before the second chip is the middle of the gap.
    EXPECT_EQ (tonalTooltip (state, { state.chips.chip (1).getX() - 3.0f, 460.0f }), "");
    EXPECT_EQ (tonalTooltip (state, { 100.0f, 300.0f }), "");

    // Fewer statistics than bands (a reference without records) fall back as well.
    stats.clear();
    EXPECT_TRUE (tonalTooltip (state, onChip (2)).endsWith ("once both are there."));
}

TEST_F (TonalTooltip, SoloButtonsWinAndBandsModeShowsOnlyThem)
{
    const juce::String soloOff = "Solo: hear only this band (one band at a time; meters still read everything).";
    const juce::String soloOn = "Solo on: you hear only this band. Click to hear everything again.";

    EXPECT_EQ (tonalTooltip (state, onSolo (2)), soloOff);
    state.soloBand = 2;
    EXPECT_EQ (tonalTooltip (state, onSolo (2)), soloOn);

    state.bandsView = true;
    state.bandSoloAreas = { { 200.0f, 100.0f, 17.0f, 15.0f }, { 300.0f, 100.0f, 17.0f, 15.0f } };
    EXPECT_EQ (tonalTooltip (state, onSolo (2)), soloOn);
    // One px above the second drawn button, but within the 3 px around it that still answer. It
    // gets the off text because the soloed band is 2 and this is button 1.
    EXPECT_EQ (tonalTooltip (state, { 301.0f, 99.0f }), soloOff);
    EXPECT_EQ (tonalTooltip (state, onChip (0)), "");
}
