/*
 * Checks how the reference shown beside the mix is chosen, when it must be rebuilt and which
 * record is then shown. chooseReference turns a curve and a View into a region, its bounds and its
 * texts. ReferenceSyncState compares that choice and the curve's record with what was last stored,
 * so store must follow each rebuild. shownReference then gives the active record itself or another
 * one for the region.
 */
#include "tests/support/CurveFixtures.h"

#include <ui/shell/ReferenceSync.h>

#include <gtest/gtest.h>

#include <limits>

namespace quenlis
{
namespace
{

// Sets only the two fields that these tests vary; the rest of the View keeps its defaults.
EditorModel::View comparing (const juce::String& region, bool compare = true)
{
    EditorModel::View v;
    v.listenRegion = region;
    v.compareRegion = compare;
    return v;
}

const juce::String dot = juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));

TEST (ReferenceSync, StartPointRunsToTheEndOfTheTrack)
{
    // The argument is the track's length in seconds. Region 2 starts at 30 and has no end of its
    // own, so its end becomes 180.
    const auto curve = fixtures::makeAnalysedCurve (180.0);
    const auto choice = chooseReference (&curve, comparing ("2"));

    EXPECT_EQ (choice.regionId, "2");
    EXPECT_EQ (choice.start, 30.0);
    EXPECT_EQ (choice.end, 180.0);
    EXPECT_EQ (choice.caption, "Reference: Drop" + dot + "from 0:30");
    EXPECT_EQ (choice.description, "Reference values come from Drop only (from 0:30)");
}

TEST (ReferenceSync, RangeKeepsItsBounds)
{
    const auto curve = fixtures::makeAnalysedCurve (180.0);
    const auto choice = chooseReference (&curve, comparing ("1"));

    EXPECT_EQ (choice.start, 0.0);
    EXPECT_EQ (choice.end, 12.5);
    EXPECT_TRUE (choice.caption.startsWith ("Reference: Intro" + dot + "0:00"));
}

TEST (ReferenceSync, WholeTrackWhenNoRegionIsCompared)
{
    auto curve = fixtures::makeAnalysedCurve (180.0);

    // Four ways to have no region: comparing is off, the id is unknown, the id is empty, or there
    // is no curve. All give an empty choice with both bounds 0, which stands for the whole track.
    for (const auto& choice : { chooseReference (&curve, comparing ("2", false)),
                                chooseReference (&curve, comparing ("99")),
                                chooseReference (&curve, comparing ("")),
                                chooseReference (nullptr, comparing ("2")) })
    {
        EXPECT_TRUE (choice.regionId.isEmpty());
        EXPECT_EQ (choice.start, 0.0);
        EXPECT_EQ (choice.end, 0.0);
        EXPECT_TRUE (choice.caption.isEmpty());
        EXPECT_TRUE (choice.description.isEmpty());
    }

    curve.regions.clear();
    EXPECT_TRUE (chooseReference (&curve, comparing ("2")).regionId.isEmpty());
}

TEST (ReferenceSync, RebuildsOnlyOnAChange)
{
    auto curve = std::make_shared<const ReferenceCurve> (fixtures::makeAnalysedCurve (180.0));
    ReferenceSyncState state;
    const auto region = chooseReference (curve.get(), comparing ("2"));

    EXPECT_FALSE (state.needsRebuild (nullptr, ReferenceChoice {}));     // nothing yet, nothing now
    EXPECT_TRUE (state.needsRebuild (curve, region));

    state.store (curve, region);
    EXPECT_FALSE (state.needsRebuild (curve, region));
    // With the same record, going from a region to the whole track is a change too.
    EXPECT_TRUE (state.needsRebuild (curve, ReferenceChoice {}));

    // The same contents in a new record count as a change.
    const auto reloaded = std::make_shared<const ReferenceCurve> (*curve);
    // Records are compared by identity, not by contents, so a reloaded file is picked up without
    // comparing its data.
    EXPECT_TRUE (state.needsRebuild (reloaded, region));

    auto moved = region;
    moved.end = 179.0;
    EXPECT_TRUE (state.needsRebuild (curve, moved));

    auto unknown = region;
    // NaN is not equal to itself, so a choice with an unknown bound needs a rebuild even straight
    // after it was stored.
    unknown.start = std::numeric_limits<double>::quiet_NaN();
    state.store (curve, unknown);
    EXPECT_TRUE (state.needsRebuild (curve, unknown));

    state.store (curve, region);
    // The flag asks for a rebuild although nothing differs. The next store clears it, so it works
    // once.
    state.force = true;
    EXPECT_TRUE (state.needsRebuild (curve, region));
    state.store (curve, region);
    EXPECT_FALSE (state.force);
}

TEST (ReferenceSync, ARecordAtAFreedRecordsAddressStillCountsAsNew)
{
    ReferenceSyncState state;
    const ReferenceChoice whole;
    auto first = std::make_shared<const ReferenceCurve>();
    state.store (first, whole);
    // The test drops its own reference, so a state that kept only the plain address could mistake
    // a later record at that address for this one.
    first.reset();

    // Whatever address the allocator hands out now, the new record is another one.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (state.needsRebuild (std::make_shared<const ReferenceCurve>(), whole));

    // No curve now still differs from the record stored before, although the test no longer holds
    // that one.
    EXPECT_TRUE (state.needsRebuild (nullptr, whole));
}

TEST (ReferenceSync, ShownRecordIsTheActiveOneOrARegionRecord)
{
    const auto curve = std::make_shared<const ReferenceCurve> (fixtures::makeAnalysedCurve (180.0));

    EXPECT_EQ (shownReference (curve, ReferenceChoice {}), curve);
    EXPECT_EQ (shownReference (nullptr, ReferenceChoice {}), nullptr);

    const auto region = shownReference (curve, chooseReference (curve.get(), comparing ("2")));
    ASSERT_NE (region, nullptr);
    EXPECT_NE (region, curve);
    // The region's loudness is its own and not the whole track's, so the record is more than a
    // relabelled copy.
    EXPECT_NE (region->integrated, curve->integrated);
}

} // namespace
} // namespace quenlis
