#include "engine/LoudnessMeter.h"
#include "ui/views/meters/MeterTiming.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quenlis;

namespace
{

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
using quenlis::test::infF;

MeterSnapshot snapshotWithLoudness (float momentary, int blockCount = 0, int resetCount = 0)
{
    MeterSnapshot s {};
    s.momentary = momentary;
    s.blockCount = blockCount;
    s.resetCount = resetCount;
    return s;
}

} // namespace

TEST (DisplayRefreshClockTest, LimitsTheRateAndTheNeedleStep)
{
    DisplayRefreshClock clock;
    EXPECT_TRUE (clock.isStale (0.0));

    EXPECT_EQ (clock.frame (10.0, false, 100.0), 0.0);     // the first frame after showing holds the needles
    EXPECT_FALSE (clock.isStale (100.2));
    EXPECT_TRUE (clock.isStale (100.25));

    EXPECT_FALSE (clock.frame (10.001, false, 100.001).has_value());
    EXPECT_FALSE (clock.frame (10.02, false, 100.02).has_value());         // under 1/33 s in bars mode
    EXPECT_NEAR (*clock.frame (10.02, true, 100.02), 0.02, 1e-9);         // 1/66 s suffices in VU mode
    EXPECT_EQ (clock.lastRefreshClock, 100.02);

    EXPECT_NEAR (*clock.frame (10.52, false, 100.52), 0.1, 1e-12);        // a pause steps at most 0.1 s
    EXPECT_EQ (*clock.frame (9.0, false, 101.0), 0.0);                     // time went backwards: accepted

    clock.hidden();
    EXPECT_EQ (*clock.frame (11.0, false, 102.0), 0.0);
}

TEST (MeterReadingsTest, TheBlockCounterAloneChangesNothing)
{
    MeterReadings readings;
    const auto update = readings.apply (snapshotWithLoudness (0.0f, 41), 5.0);

    EXPECT_FALSE (update.latestChanged);
    EXPECT_FALSE (update.readoutsChanged);
    EXPECT_EQ (readings.latest.blockCount, 41);

    // NaN words compare by their bits, so an unchanged NaN reading is no change either.
    readings.apply (snapshotWithLoudness (notANumber), 5.0);
    const auto again = readings.apply (snapshotWithLoudness (notANumber, 42), 5.01);
    EXPECT_FALSE (again.latestChanged);
    EXPECT_FALSE (again.readoutsChanged);
}

TEST (MeterReadingsTest, StreamingReadoutsAreHeldButResetsAndTheFinalValuesShowAtOnce)
{
    MeterReadings readings;
    double now = 1.0;
    int refreshes = 0;

    for (int frame = 0; frame < 33; ++frame, now += 1.0 / 33.0)
        refreshes += readings.apply (snapshotWithLoudness (-20.0f + 0.1f * (float) frame), now).readoutsChanged ? 1 : 0;

    EXPECT_GE (refreshes, 9);
    EXPECT_LE (refreshes, 11);      // about ten a second

    now = readings.lastReadoutTime + 0.05;
    EXPECT_FALSE (readings.apply (snapshotWithLoudness (-1.0f), now).readoutsChanged);
    EXPECT_NE (readings.shown.momentary, readings.latest.momentary);

    // The stream stops changing: the same values again show at once.
    const auto settled = readings.apply (readings.latest, now);
    EXPECT_FALSE (settled.latestChanged);
    EXPECT_TRUE (settled.readoutsChanged);
    EXPECT_EQ (readings.shown.momentary, readings.latest.momentary);

    readings.apply (snapshotWithLoudness (-5.0f), now + 0.01);
    const auto reset = readings.apply (snapshotWithLoudness (-6.0f, 0, 1), now + 0.02);
    EXPECT_TRUE (reset.readoutsChanged);
    EXPECT_EQ (readings.shown.resetCount, 1);
}

TEST (MeterReadingsTest, TheAllZeroRecordReadsAsAMeterThatHasMeasuredNothing)
{
    // What stands in is what a freshly prepared meter publishes.
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const auto prepared = makeMeterSnapshot (meter);
    EXPECT_FALSE (meterWordsDiffer (snapshotBeforeMeasuring(), prepared));

    EXPECT_FALSE (carriesMeasurement (MeterSnapshot {}));
    EXPECT_TRUE (carriesMeasurement (prepared));
    EXPECT_TRUE (carriesMeasurement (snapshotWithLoudness (0.0f, 1)));   // a block measured: zeros are readings

    MeterReadings readings;
    const auto update = readings.apply (MeterSnapshot {}, 1.0);
    EXPECT_TRUE (update.readoutsChanged);
    EXPECT_EQ (readings.shown.truePeakMax, -infF);
    EXPECT_EQ (readings.latest.left.rmsMax, -infF);
    EXPECT_EQ (readings.peakIndicatorLeft, -150.0f);        // no peak rose to 0 dBFS
    EXPECT_EQ (readings.peakIndicatorRight, -150.0f);
}

TEST (MeterReadingsTest, PeakIndicatorsRiseAtOnceAndFallTwentyDbASecond)
{
    MeterReadings readings;
    auto s = snapshotWithLoudness (0.0f);
    s.left.peak = -6.0f;
    s.right.peak = notANumber;
    readings.apply (s, 0.0);

    EXPECT_EQ (readings.peakIndicatorLeft, -6.0f);
    EXPECT_EQ (readings.peakIndicatorRight, -150.0f);      // a NaN peak never wins

    s.left.peak = -60.0f;
    readings.apply (s, 0.1);

    for (int tick = 0; tick < 30; ++tick)
        EXPECT_TRUE (readings.fallPeakIndicators());

    EXPECT_NEAR (readings.peakIndicatorLeft, -26.0f, 1e-3f);

    MeterReadings unset;
    unset.peakIndicatorLeft = infF;
    unset.latest.left.peak = -40.0f;
    unset.latest.right.peak = -150.0f;
    unset.peakIndicatorRight = -150.0f;
    EXPECT_TRUE (unset.fallPeakIndicators());
    EXPECT_EQ (unset.peakIndicatorLeft, -40.0f);           // an indicator that is not finite drops to the peak
    EXPECT_EQ (unset.peakIndicatorRight, -150.0f);         // held by the peak itself
}

TEST (VuNeedleTest, TargetsAreCalibratedAndClamped)
{
    struct Case { float source; float expected; };
    const Case cases[] { { -30.0f, -12.0f }, { -45.0f, -21.0f }, { -10.0f, 4.0f }, { infF, -21.0f }, { -infF, -21.0f }, { notANumber, -21.0f } };

    for (const auto& c : cases)
        EXPECT_EQ (vuNeedleTarget (c.source, -18.0f), c.expected) << c.source;

    ChannelLevels levels {};
    levels.vu = -20.0f;
    levels.vuPeak = -11.0f;
    EXPECT_EQ (vuNeedleSource (levels, true, true), -11.0f);
    EXPECT_NEAR (vuNeedleSource (levels, false, true), -16.9897f, 1e-4f);
    EXPECT_EQ (vuNeedleSource (levels, false, false), -20.0f);
}

TEST (VuNeedleTest, NeedlesEaseButJumpAfterAResetOrASourceSwitch)
{
    VuNeedles needles;
    EXPECT_TRUE (needles.step (-10.0f, -5.0f, false, 0.0));        // NaN needles take their targets
    EXPECT_EQ (needles.left, -10.0f);

    EXPECT_FALSE (needles.step (0.0f, 0.0f, false, 0.0));         // dt 0 holds them still
    EXPECT_EQ (needles.left, -10.0f);

    needles.step (0.0f, 0.0f, false, 0.015);                       // one time constant: 63 % of the way
    EXPECT_NEAR (needles.left, -10.0f * std::exp (-1.0f), 1e-4f);

    needles.step (2.0f, 2.0f, true, 0.015);                        // RMS to Peak: straight to the target
    EXPECT_EQ (needles.left, 2.0f);
    EXPECT_TRUE (needles.sourceIsPeak);

    needles.step (2.004f, 3.0f, true, 0.001);                      // within 0.005: snaps
    EXPECT_EQ (needles.left, 2.004f);

    needles.reset();
    EXPECT_TRUE (needles.step (-3.0f, -3.0f, true, 0.015));
    EXPECT_EQ (needles.right, -3.0f);
}
