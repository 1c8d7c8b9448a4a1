/*
 * Checks the rules for editing the band splits, from finding a split under the mouse to dragging,
 * adding and removing it. Positions go through a PlotMapping from pixels to hertz, are limited by
 * the neighbouring splits and the outer frequencies, and are then snapped to a round value. The
 * functions change the split list passed to them and keep no state, so each case starts from a
 * fresh copy. An index of -1 means that no split was hit.
 */
#include "ui/views/tonal/TonalSplits.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

struct SplitsFixture : testing::Test
{
    // A 652 by 500 view: plot (42, 78, 600, 322), content from y 44.
    TonalLayout layout = TonalLayout::compute (652, 500, 120, 90);
    // Must stay declared after layout: members are initialised in declaration order, and this one
    // reads the plot area.
    PlotMapping mapping { layout.plotArea, -60.0f, -12.0f };
    std::vector<double> splits { 120.0, 500.0, 4000.0 };

    // Ten octaves from 20 Hz fill the 600 px plot, so an octave takes 60 px: 40 Hz lies at x 102.
    float x (double hz) const { return mapping.xForFrequency (hz); }
};

} // namespace

TEST (TonalSplits, SnapsToFiveOrFiftyHertz)
{
    // 487 / 5 = 97.4 rounds to 97, giving 485, while 1234 / 50 = 24.68 rounds to 25, giving 1250.
    EXPECT_EQ (snapSplitFrequency (487.0), 485.0);
    EXPECT_EQ (snapSplitFrequency (1234.0), 1250.0);
    EXPECT_EQ (snapSplitFrequency (156.0), 155.0);
    EXPECT_EQ (snapSplitFrequency (3076.9), 3100.0);
    EXPECT_EQ (snapSplitFrequency (122.5), 125.0);      // halves away from zero
    EXPECT_EQ (snapSplitFrequency (999.0), 1000.0);
}

TEST_F (SplitsFixture, FindsTheNearestSplitWithinReach)
{
    // The reach is 9 px, exclusive: 8.9 px away hits, exactly 9 px away misses.
    EXPECT_EQ (nearestSplit (mapping, splits, x (500.0) + 8.9f), 1);
    EXPECT_EQ (nearestSplit (mapping, splits, x (500.0) - 9.0f), -1);
    EXPECT_EQ (nearestSplit (mapping, {}, x (500.0)), -1);

    // Two splits at the same distance: the first wins.
    const std::vector<double> pair { 500.0, 500.0 * std::pow (2.0, 10.0 / 600.0 * 10.0) };
    EXPECT_EQ (nearestSplit (mapping, pair, x (500.0) + 5.0f), 0);

    // Only between the content top and the plot bottom, and only in Spectrum mode.
    const float at500 = x (500.0);
    // Both vertical edges are inclusive. The content top at 44 lies 34 px above the plot, so a
    // split can also be picked up there.
    EXPECT_EQ (splitAt (layout, mapping, false, splits, { at500, 44.0f }), 1);
    EXPECT_EQ (splitAt (layout, mapping, false, splits, { at500, 43.9f }), -1);
    EXPECT_EQ (splitAt (layout, mapping, false, splits, { at500, layout.plotArea.getBottom() }), 1);
    EXPECT_EQ (splitAt (layout, mapping, false, splits, { at500, layout.plotArea.getBottom() + 1.0f }), -1);
    EXPECT_EQ (splitAt (layout, mapping, true, splits, { at500, 200.0f }), -1);
}

TEST_F (SplitsFixture, DraggingKeepsNeighboursApartAndSnaps)
{
    // The limit is applied before snapping, so a stored split may end slightly nearer than the
    // ratio: 156 snaps to 155, and 155 / 120 = 1.29.
    const struct { int index; double toHz; double stored; } cases[] {
        { 1, 25.0, 155.0 },         // held at 120 * 1.3 = 156
        { 1, 15000.0, 3100.0 },     // held at 4000 / 1.3 = 3076.9
        { 1, 1234.0, 1250.0 },
        { 1, 487.0, 485.0 },
        { 0, 20.0, 30.0 },          // the first split stops at 30 Hz
        { 2, 20480.0, 16000.0 },    // the last at 16000 Hz
    };

    for (const auto& c : cases)
    {
        auto moved = splits;
        dragSplitTo (moved, c.index, mapping, x (c.toHz));
        EXPECT_NEAR (moved[(size_t) c.index], c.stored, 1e-9) << c.toHz;

        // With the dragged entry taken out of both lists, the rest must match: a drag never pushes
        // its neighbours.
        auto others = moved;
        others.erase (others.begin() + c.index);
        auto original = splits;
        original.erase (original.begin() + c.index);
        EXPECT_EQ (others, original);
    }
}

TEST_F (SplitsFixture, ShiftMovesAFifthOfTheMouse)
{
    const float start = x (500.0) + 3.0f;       // grabbed a little off the line
    // With Shift the 50 px count as 10 from the split itself, so the 3 px grab offset drops out;
    // without it the target is the mouse position.
    EXPECT_FLOAT_EQ (dragTargetX (mapping, 500.0, start, start + 50.0f, true), x (500.0) + 10.0f);
    EXPECT_FLOAT_EQ (dragTargetX (mapping, 500.0, start, start + 50.0f, false), start + 50.0f);
}

TEST_F (SplitsFixture, DoubleClickAddsAndRemovesWithinTheLimits)
{
    auto edited = splits;
    EXPECT_TRUE (editSplitsByDoubleClick (edited, -1, mapping, x (2000.0)));
    EXPECT_EQ (edited, (std::vector<double> { 120.0, 500.0, 2000.0, 4000.0 }));

    edited = splits;        // 150 / 120 = 1.25 is too close, though farther than 9 px
    ASSERT_EQ (nearestSplit (mapping, edited, x (150.0)), -1);
    EXPECT_FALSE (editSplitsByDoubleClick (edited, -1, mapping, x (150.0)));
    EXPECT_EQ (edited, splits);

    edited = { 40.0, 100.0, 300.0, 1000.0, 5000.0 };
    // 12000 / 5000 = 2.4 leaves ample distance, so it is the count of five that refuses this
    // split.
    EXPECT_FALSE (editSplitsByDoubleClick (edited, -1, mapping, x (12000.0)));
    EXPECT_EQ (edited.size(), 5u);

    edited = { 500.0 };
    // The last remaining split cannot be removed, so there are always at least two bands.
    EXPECT_FALSE (editSplitsByDoubleClick (edited, 0, mapping, x (500.0)));
    EXPECT_EQ (edited, (std::vector<double> { 500.0 }));

    edited = splits;
    EXPECT_TRUE (editSplitsByDoubleClick (edited, 1, mapping, x (500.0)));
    EXPECT_EQ (edited, (std::vector<double> { 120.0, 4000.0 }));

    // Beyond 30 .. 16000 Hz nothing is added.
    edited = { 1000.0 };
    EXPECT_FALSE (editSplitsByDoubleClick (edited, -1, mapping, x (25.0)));
    EXPECT_FALSE (editSplitsByDoubleClick (edited, -1, mapping, x (16000.0)));
    EXPECT_EQ (edited.size(), 1u);
}

TEST (TonalSplits, DoubleClickBelowThePlotAddsBesideASplit)
{
    // A narrow plot, where 9 px span more than the 1.3 ratio.
    const auto layout = TonalLayout::compute (252, 500, 60, 40);
    // Here an octave takes 20 px, so the 1.3 ratio spans about 7.6 px and a click 8 px away is far
    // enough.
    const PlotMapping mapping { layout.plotArea, -60.0f, -12.0f };
    ASSERT_EQ (layout.plotArea.getWidth(), 200.0f);

    std::vector<double> splits { 500.0 };
    const juce::Point<float> inLabels { mapping.xForFrequency (500.0) + 8.0f, layout.plotArea.getBottom() + 20.0f };
    ASSERT_TRUE (splitEditArea (layout).contains (inLabels));
    ASSERT_EQ (splitAt (layout, mapping, false, splits, inLabels), -1);

    // 8 px are 0.4 octaves: 500 * 2^0.4 = 659.8, which snaps to 660.
    EXPECT_TRUE (editSplitsByDoubleClick (splits, -1, mapping, inLabels.x));
    EXPECT_EQ (splits, (std::vector<double> { 500.0, 660.0 }));

    // The double-click area reaches 34 px above and below the plot, left and top edges included.
    const auto area = splitEditArea (layout);
    EXPECT_EQ (area, juce::Rectangle<float> (42.0f, layout.plotArea.getY() - 34.0f, 200.0f, layout.plotArea.getHeight() + 68.0f));
}
