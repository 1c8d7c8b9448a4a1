#include "ui/listen/RegionEditing.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quenlis;

namespace
{

using Region = ReferenceCurve::Region;

const WaveformMapping map { 100.0f, 400.0f, 100.0 };     // 4 px per second

juce::String names (const RegionList& regions)
{
    juce::StringArray texts;

    for (const auto& r : regions)
        texts.add (r.id + ":" + r.name);

    return texts.joinIntoString (",");
}

} // namespace

TEST (RegionEditingTest, EdgesAreHitWithinFivePixelsAndTheLaterRegionWins)
{
    const RegionList regions { { "1", "A", 10.0, 20.0, true }, { "2", "B", 20.0, 30.0, true } };

    // The end of A and the start of B share x = 180: B is later in the list and wins.
    const auto shared = regionHitAt (regions, map, 180.0f);
    EXPECT_EQ (shared.index, 1);
    EXPECT_EQ (shared.edge, -1);
    EXPECT_DOUBLE_EQ (shared.seconds, 20.0);

    EXPECT_EQ (regionHitAt (regions, map, 140.0f - 4.9f).edge, -1);
    EXPECT_EQ (regionHitAt (regions, map, 140.0f - 5.0f).index, -1);
    EXPECT_EQ (regionHitAt (regions, map, 220.0f + 4.9f).edge, 1);

    // Within one region its start edge comes first.
    const RegionList narrow { { "1", "N", 10.0, 11.0, true } };
    EXPECT_EQ (regionHitAt (narrow, map, 142.0f).edge, -1);

    const auto body = regionHitAt (regions, map, 200.0f);
    EXPECT_EQ (body.index, 1);
    EXPECT_EQ (body.edge, 0);
    EXPECT_DOUBLE_EQ (body.seconds, 25.0);

    // A start point has no body; overlapping ranges give the later one.
    const RegionList mixed { { "1", "Wide", 0.0, 50.0, true }, { "2", "P", 30.0, -1.0, true }, { "3", "In", 35.0, 45.0, true } };
    EXPECT_EQ (regionHitAt (mixed, map, 100.0f + 4.0f * 32.0f).index, 0);
    EXPECT_EQ (regionHitAt (mixed, map, 100.0f + 4.0f * 40.0f).index, 2);
    EXPECT_EQ (regionHitAt (mixed, map, 100.0f + 4.0f * 30.0f + 2.0f).edge, -1);

    EXPECT_EQ (regionHitAt ({}, map, 140.0f).index, -1);

    // Without a duration every edge sits at the area's left edge: the last region's start.
    const WaveformMapping flat { 100.0f, 400.0f, 0.0 };
    EXPECT_EQ (regionHitAt (regions, flat, 103.0f).index, 1);
    EXPECT_EQ (regionHitAt (regions, flat, 106.0f).index, -1);
}

TEST (RegionEditingTest, NewRegionsAreCleanedNamedAndGivenTheNextId)
{
    RegionList regions { { "4", "Verse", 20.0, 40.0, true }, { "x", "Odd id", 50.0, -1.0, true } };

    // A start point without a name is named after its time.
    int index = insertRegion (regions, { "", "", 65.2, -1.0, true }, 100.0);
    EXPECT_EQ (regions[(size_t) index].name, "Start 1:05");
    EXPECT_EQ (regions[(size_t) index].id, "5");

    // A range gets "Region" and its position number after sorting; the end is kept in the track.
    index = insertRegion (regions, { "", "  ", 5.0, 500.0, true }, 100.0);
    EXPECT_EQ (index, 0);
    EXPECT_EQ (regions[0].name, "Region 1");
    EXPECT_DOUBLE_EQ (regions[0].end, 100.0);
    EXPECT_EQ (regions[0].id, "6");

    // Shorter than a second: a start point, named by its position.
    index = insertRegion (regions, { "", "", 30.0, 30.5, true }, 100.0);
    EXPECT_EQ (regions[(size_t) index].end, -1.0);
    EXPECT_EQ (regions[(size_t) index].name, "Start 3");
    EXPECT_EQ (names (regions), "6:Region 1,4:Verse,7:Start 3,x:Odd id,5:Start 1:05");

    // Names are trimmed and cut to 64 characters; starts outside the track are pulled in.
    RegionList fresh;
    index = insertRegion (fresh, { "", "  " + juce::String::repeatedString ("n", 80), std::numeric_limits<double>::quiet_NaN(), 3.0, true }, 100.0);
    EXPECT_EQ (fresh[0].name.length(), 64);
    EXPECT_DOUBLE_EQ (fresh[0].start, 0.0);
    EXPECT_DOUBLE_EQ (fresh[0].end, 3.0);
    EXPECT_EQ (fresh[0].id, "1");

    // A range beyond the end of the track shrinks to nothing and becomes a start point.
    index = insertRegion (fresh, { "", "Late", 120.0, 130.0, true }, 100.0);
    EXPECT_DOUBLE_EQ (fresh[(size_t) index].start, 100.0);
    EXPECT_TRUE (fresh[(size_t) index].isStartPoint());
}

TEST (RegionEditingTest, IdsFollowTheLargestNumberWithoutOverflowing)
{
    EXPECT_EQ (nextRegionId ({}), "1");
    EXPECT_EQ (nextRegionId ({ { "12", "", 0.0, -1.0, true }, { "3", "", 0.0, -1.0, true } }), "13");
    EXPECT_EQ (nextRegionId ({ { "-4", "", 0.0, -1.0, true } }), "1");
    EXPECT_EQ (nextRegionId ({ { "99999999999999999999999999", "", 0.0, -1.0, true } }), "1000000000000000001");
}

TEST (RegionEditingTest, EdgeDragsKeepASecondAndMovesStayInTheTrack)
{
    Region r { "1", "", 10.0, 20.0, true };

    dragStartEdge (r, 25.0);
    EXPECT_DOUBLE_EQ (r.start, 19.0);
    dragStartEdge (r, 2.0);
    EXPECT_DOUBLE_EQ (r.start, 2.0);

    dragEndEdge (r, 1.0);
    EXPECT_DOUBLE_EQ (r.end, 3.0);
    dragEndEdge (r, 50.0);
    EXPECT_DOUBLE_EQ (r.end, 50.0);

    Region point { "2", "", 10.0, -1.0, true };
    dragStartEdge (point, 70.0);
    EXPECT_DOUBLE_EQ (point.start, 70.0);
    EXPECT_TRUE (point.isStartPoint());

    Region moved { "3", "", 10.0, 30.0, true };
    dragRegion (moved, 95.0, 15.0, 10.0, 30.0, 100.0);       // 80 s later would pass the end
    EXPECT_DOUBLE_EQ (moved.start, 80.0);
    EXPECT_DOUBLE_EQ (moved.end, 100.0);
    dragRegion (moved, 0.0, 15.0, 10.0, 30.0, 100.0);
    EXPECT_DOUBLE_EQ (moved.start, 0.0);
    EXPECT_DOUBLE_EQ (moved.end, 20.0);
    dragRegion (moved, 20.0, 15.0, 10.0, 30.0, 100.0);
    EXPECT_DOUBLE_EQ (moved.start, 15.0);

    // Longer than the track: pinned at 0.
    dragRegion (moved, 50.0, 15.0, 0.0, 120.0, 100.0);
    EXPECT_DOUBLE_EQ (moved.start, 0.0);
    EXPECT_DOUBLE_EQ (moved.end, 120.0);
}

TEST (RegionEditingTest, TheSelectionCountsOnlyWhenItNamesARegion)
{
    const RegionList regions { { "1", "A", 10.0, 20.0, true } };
    EXPECT_EQ (selectedRegionId (regions, "1"), "1");
    EXPECT_EQ (selectedRegionId (regions, "2"), "");
    EXPECT_EQ (selectedRegionId (regions, ""), "");
}
