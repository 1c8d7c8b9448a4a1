#include "ui/listen/RegionLane.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

/** The lane of a 1200 x 142 bar over a 100 s reference: waveform area (228, 48, 640, 54), so
    6.4 px per second from x 228, with "Intro" 0 - 12.5 s (id 1) and the start point "Drop" at
    30 s (id 2). */
class RegionLaneTest : public testing::Test
{
protected:
    RegionList regions { { "1", "Intro", 0.0, 12.5, true }, { "2", "Drop", 30.0, -1.0, true } };
    RegionLane lane { regions };

    static constexpr float y = 80.0f;

    static juce::Point<float> at (double seconds)   { return { 228.0f + 6.4f * (float) seconds, y }; }

    void SetUp() override
    {
        lane.setLayout (computeListenLayout (1200, 142, false));
        lane.setDuration (100.0);
    }

    LaneAction click (juce::Point<float> p, const juce::String& selected = {}, bool ready = true, bool secondary = false)
    {
        lane.press (p, secondary);
        return lane.release (p, secondary, selected, ready);
    }

    LaneAction drag (juce::Point<float> from, juce::Point<float> to, const juce::String& selected = {})
    {
        lane.press (from, false);
        lane.drag (to);
        return lane.release (to, false, selected, true);
    }
};

TEST_F (RegionLaneTest, ClicksPlaySelectOrOpenTheMenu)
{
    struct Case { const char* what; double seconds; const char* selected; bool ready, secondary; LaneAction::Kind kind; const char* id; };
    const Case cases[] = {
        { "empty space while ready",        50.0, "",  true,  false, LaneAction::playAt,     "" },
        { "empty space while not ready",    50.0, "",  false, false, LaneAction::none,       "" },
        { "an unselected range",             6.0, "",  true,  false, LaneAction::select,     "1" },
        { "the selected range",              6.0, "1", true,  false, LaneAction::playAt,     "" },
        { "the selected range, not ready",   6.0, "1", false, false, LaneAction::select,     "1" },
        { "the selected start point",       30.0, "2", true,  false, LaneAction::select,     "2" },
        { "a range, secondary",              6.0, "",  true,  true,  LaneAction::openRegionMenu, "" },
        { "empty space, secondary",         50.0, "",  true,  true,  LaneAction::none,       "" },
    };

    for (const auto& c : cases)
    {
        const auto action = click (at (c.seconds), c.selected, c.ready, c.secondary);
        EXPECT_EQ (action.kind, c.kind) << c.what;
        EXPECT_EQ (action.regionId, juce::String (c.id)) << c.what;

        if (c.kind == LaneAction::playAt)
        {
            EXPECT_NEAR (action.seconds, c.seconds, 0.1) << c.what;
        }

        if (c.kind == LaneAction::openRegionMenu)
        {
            EXPECT_EQ (action.index, 0) << c.what;
        }

        EXPECT_EQ (lane.getDragMode(), RegionLane::noDrag) << c.what;
    }

    // Off the lane, or without a track, a press starts nothing.
    EXPECT_EQ (click ({ 100.0f, y }).kind, LaneAction::none);
    lane.setDuration (0.0);
    lane.press (at (50.0), false);
    EXPECT_EQ (lane.getDragMode(), RegionLane::noDrag);
}

TEST_F (RegionLaneTest, DragsAddRangesAndMoveRegionsInTheWorkingCopy)
{
    // Three pixels is still a click; a range shorter than a second is no region.
    EXPECT_EQ (drag (at (50.0), at (50.0) + juce::Point<float> (3.0f, 0.0f)).kind, LaneAction::playAt);
    EXPECT_EQ (drag (at (50.0), at (50.5)).kind, LaneAction::none);

    // Right to left: the range runs from the earlier time.
    const auto added = drag (at (80.0), at (60.0));
    ASSERT_EQ (added.kind, LaneAction::addRegion);
    EXPECT_NEAR (added.region.start, 60.0, 0.1);
    EXPECT_NEAR (added.region.end, 80.0, 0.1);
    EXPECT_EQ (regions.size(), 2u);                 // adding is the owner's

    // An edge drag edits the working copy as it goes and asks for the result to be saved.
    lane.press (at (12.5), false);
    EXPECT_EQ (lane.getDragMode(), RegionLane::edgeDrag);
    const auto step = lane.drag (at (20.0));
    EXPECT_TRUE (step.redraw && step.regionsMoved);
    EXPECT_NEAR (regions[0].end, 20.0, 0.1);
    EXPECT_TRUE (lane.getHoverHint().isNotEmpty());

    const auto saved = lane.release (at (20.0), false, "1", true);
    EXPECT_EQ (saved.kind, LaneAction::commit);
    EXPECT_EQ (saved.regionId, "1");                // selected: handed to playback again
    EXPECT_TRUE (lane.getHoverHint().isEmpty());

    // Moving an unselected start point commits without selecting.
    const auto moved = drag (at (30.0), at (40.0), "1");
    EXPECT_EQ (moved.kind, LaneAction::commit);
    EXPECT_TRUE (moved.regionId.isEmpty());
    EXPECT_NEAR (regions[1].start, 40.0, 0.2);
}

TEST_F (RegionLaneTest, APendingRangeEndsWithTheNextPressOnTheLane)
{
    lane.setPendingStart (70.0);

    // A secondary press or one beside the lane leaves it waiting.
    EXPECT_EQ (lane.press (at (90.0), true).kind, LaneAction::none);
    EXPECT_EQ (lane.press ({ 100.0f, y }, false).kind, LaneAction::none);
    EXPECT_DOUBLE_EQ (lane.getPendingStart(), 70.0);

    const auto added = lane.press (at (50.0), false);
    EXPECT_EQ (added.kind, LaneAction::addRegion);
    EXPECT_NEAR (added.region.start, 50.0, 0.1);
    EXPECT_NEAR (added.region.end, 70.0, 0.1);
    EXPECT_LT (lane.getPendingStart(), 0.0);
    EXPECT_EQ (lane.getDragMode(), RegionLane::noDrag);

    // Too short a range ends the wait without a region.
    lane.setPendingStart (70.0);
    const auto none = lane.press (at (70.5), false);
    EXPECT_EQ (none.kind, LaneAction::none);
    EXPECT_TRUE (none.redraw);
    EXPECT_LT (lane.getPendingStart(), 0.0);

    // Another reference forgets the wait and a gesture under way.
    lane.press (at (50.0), false);
    lane.setPendingStart (10.0);
    lane.cancelGestures();
    EXPECT_LT (lane.getPendingStart(), 0.0);
    EXPECT_EQ (lane.getDragMode(), RegionLane::noDrag);
}

} // namespace
