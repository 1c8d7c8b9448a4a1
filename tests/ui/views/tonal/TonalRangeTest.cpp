/*
 * Exercises how the tonal plot's level range is found: first measuring the span of the reference
 * and mix curves, then fitting limits to it. The fitting keeps state between calls, so the tests
 * feed one TonalAutoRange a sequence of spans, each call standing for a tick. Retargeting sets the
 * targets, and easing moves the shown limits toward them. The inputs passed along with a span
 * decide whether a narrower range waits or applies at once.
 */
#include "engine/CurveStatistics.h"
#include "tests/support/SameAddressRecords.h"
#include "ui/views/tonal/TonalRange.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{
    BandCurve flat (float db)
    {
        BandCurve c;
        c.fill (db);
        return c;
    }

    MeasuredRange span (float lo, float hi)
    {
        MeasuredRange r;
        r.lo = lo;
        r.hi = hi;
        return r;
    }

    // The int's value is never read: the pointer only supplies a reference identity that stays the
    // same for every test using withReference.
    const auto referenceTag = std::make_shared<const int> (0);
    const RangeInputs withReference { RecordIdentity (referenceTag), 0, 4.5, false };
}

TEST (TonalRangeMeasure, OnlyAudibleBandsAboveTheFloorCount)
{
    auto low = flat (-45.2f), high = flat (-21.7f);
    low[0] = -90.0f;        // 20.3 Hz: below 30 Hz
    high[239] = 0.0f;       // 20186 Hz: above 16000 Hz
    low[100] = -140.0f;     // at the floor

    const auto measured = measureTonalRange (low.data(), high.data(), nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ (measured.lo, -45.2f);
    EXPECT_FLOAT_EQ (measured.hi, -21.7f);
    EXPECT_TRUE (measureTonalRange (nullptr, nullptr, nullptr, nullptr, nullptr).isEmpty());

    // The mix widens the reference's range; its own p10..p90 adds at most 6 dB on each side.
    const auto mix = flat (-50.0f), mixLow = flat (-70.0f), mixHigh = flat (-19.0f);
    // The low end is the mix's -50 less 6 dB, since its p10 of -70 lies 20 dB down. The p90 of -19
    // is 2.7 dB above the reference's -21.7, so it counts in full.
    const auto withMix = measureTonalRange (low.data(), high.data(), mix.data(), mixLow.data(), mixHigh.data());
    EXPECT_FLOAT_EQ (withMix.lo, -56.0f);
    EXPECT_FLOAT_EQ (withMix.hi, -19.0f);
}

TEST (TonalAutoRange, FirstMeasurementSetsTargetsOnTheGrid)
{
    TonalAutoRange range;
    range.retarget (span (-45.2f, -21.7f), withReference);
    EXPECT_EQ (range.targetLow, -54.0f);
    EXPECT_EQ (range.targetHigh, -12.0f);

    // Nothing measurable leaves the targets and the remembered inputs alone.
    range.retarget (MeasuredRange(), RangeInputs {});
    // The default inputs differ from the remembered ones, so an empty span must be turned away
    // before a change of inputs can act.
    EXPECT_EQ (range.targetLow, -54.0f);
    EXPECT_EQ (range.remembered, withReference);
}

TEST (TonalAutoRange, WidensAtOnceAndNarrowsAfterTwoSeconds)
{
    TonalAutoRange range;
    range.retarget (span (-45.2f, -21.7f), withReference);

    // The low end rises by 6 dB: held for 59 ticks, taken on the 60th.
    for (int tick = 1; tick < TonalAutoRange::narrowingTicks; ++tick)
    {
        range.retarget (span (-39.2f, -21.7f), withReference);
        ASSERT_EQ (range.targetLow, -54.0f) << tick;
    }

    range.retarget (span (-39.2f, -21.7f), withReference);
    EXPECT_EQ (range.targetLow, -48.0f);
    EXPECT_EQ (range.lowHold, 0);

    // Falling again is followed on the same tick; the high end widens at once too.
    range.retarget (span (-45.2f, -10.0f), withReference);
    EXPECT_EQ (range.targetLow, -54.0f);
    EXPECT_EQ (range.targetHigh, -0.0f);

    // An interrupted demand starts counting again.
    range.retarget (span (-39.2f, -10.0f), withReference);
    // The first call starts the low end's hold by asking for -48; this one asks for -54 again and
    // clears it.
    range.retarget (span (-45.2f, -10.0f), withReference);
    EXPECT_EQ (range.lowHold, 0);
}

TEST (TonalAutoRange, ChangedInputsRetargetAtOnce)
{
    TonalAutoRange range;
    range.retarget (span (-45.2f, -21.7f), withReference);

    auto otherRow = withReference;
    otherRow.channelRow = 2;
    // A low of -30 asks for -36, narrower than -54, which would wait 60 ticks if the channel row
    // had not changed.
    range.retarget (span (-30.0f, -25.0f), otherRow);
    EXPECT_EQ (range.targetLow, -36.0f);
    EXPECT_EQ (range.targetHigh, -18.0f);

    auto withFrame = otherRow;
    withFrame.hasFrame = true;
    range.retarget (span (-10.0f, -5.0f), withFrame);
    EXPECT_EQ (range.targetLow, -18.0f);
}

TEST (TonalAutoRange, ARecordAtAFreedRecordsAddressIsAnotherReference)
{
    test::SameAddressRecords records;
    auto first = records.make ({});
    const auto* address = first.get();
    const RangeInputs before { RecordIdentity (first), 0, 0.0, true };
    EXPECT_EQ (before, (RangeInputs { RecordIdentity (first), 0, 0.0, true }));

    first.reset();
    const auto second = records.make ({});
    // Unless the address is reused, the comparison below proves nothing, as differing raw pointers
    // would pass it too.
    ASSERT_EQ (second.get(), address);
    EXPECT_NE (before, (RangeInputs { RecordIdentity (second), 0, 0.0, true }));
    EXPECT_NE (before, (RangeInputs { RecordIdentity(), 0, 0.0, true }));
    EXPECT_EQ (RecordIdentity(), RecordIdentity (std::shared_ptr<const ReferenceCurve>()));
}

TEST (TonalAutoRange, EasesTowardTargetsAndSettles)
{
    TonalAutoRange range;
    range.targetLow = -54.0f;
    range.targetHigh = -12.0f;

    ASSERT_TRUE (range.ease());
    EXPECT_FLOAT_EQ (range.shownLow, -60.0f + 0.12f * 6.0f);
    EXPECT_FLOAT_EQ (range.shownHigh, -12.0f);

    int ticks = 1;

    // Each step covers 12% of the remaining distance, so 6 dB shrinks to 5.28, then 4.65, and so
    // on until it is within settledDb.
    while (range.ease())
        ++ticks;

    EXPECT_LT (ticks, 100);
    EXPECT_NE (range.shownLow, -54.0f);     // never snapped
    EXPECT_LE (std::abs (range.shownLow + 54.0f), TonalAutoRange::settledDb);
}
