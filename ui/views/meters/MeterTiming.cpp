/*
 * Turns display frames and meter snapshots into what the view shows: which frames are processed,
 * when held readouts change, how far the peak indicators fall and how the needles ease.
 * MeterReadings::apply stores each snapshot in latest, and fallPeakIndicators later falls towards
 * the peaks kept there. A needle's level passes through vuNeedleSource and vuNeedleTarget to
 * VuNeedles::step, which eases over the seconds DisplayRefreshClock::frame returns.
 */
#include "MeterTiming.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace quenlis
{

std::optional<double> DisplayRefreshClock::frame (double t, bool vuView, double now) noexcept
{
    const double interval = vuView ? meterTiming::vuRefreshInterval : meterTiming::barsRefreshInterval;

    // A frame time that runs backwards is processed at once instead of waiting for the old time to
    // be reached again. In the bars view a frame 0.017 s after the last is skipped, one 0.034 s
    // after it is not.
    if (lastRefreshFrameTime >= 0.0 && t >= lastRefreshFrameTime && t - lastRefreshFrameTime < interval)
        return std::nullopt;

    lastRefreshFrameTime = t;
    lastRefreshClock = now;

    // Skipped frames leave lastNeedleFrameTime alone, so their time is part of the next step.
    const double dt = lastNeedleFrameTime < 0.0 ? 0.0 : std::clamp (t - lastNeedleFrameTime, 0.0, meterTiming::maxFrameStep);
    lastNeedleFrameTime = t;
    return dt;
}

bool meterWordsDiffer (const MeterSnapshot& a, const MeterSnapshot& b) noexcept
{
    // Ties the word count to the layout: a field added ahead of blockCount stops the build until
    // comparedWords covers it.
    static_assert (offsetof (MeterSnapshot, blockCount) == meterTiming::comparedWords * sizeof (std::uint32_t));
    return std::memcmp (&a, &b, meterTiming::comparedWords * sizeof (std::uint32_t)) != 0;
}

bool carriesMeasurement (const MeterSnapshot& snapshot) noexcept
{
    static const MeterSnapshot zeros {};
    return std::memcmp (&snapshot, &zeros, sizeof (MeterSnapshot)) != 0;
}

MeterSnapshot snapshotBeforeMeasuring() noexcept
{
    constexpr auto none = -std::numeric_limits<float>::infinity();
    // The values are matched to members by position, so reordering ChannelLevels would move the
    // single 0.0 to another reading.
    const ChannelLevels channel { none, none, none, none, none, none, 0.0f, none, none, none, none, none, none };

    MeterSnapshot s {};
    s.momentary = s.shortTerm = s.integrated = s.maxMomentary = s.maxShortTerm = s.truePeakMax = none;
    s.left = s.right = channel;
    s.measuring = 1;
    return s;
}

namespace
{
    /** The larger of two levels; a NaN candidate never wins. */
    float larger (float current, float candidate) noexcept     { return candidate > current ? candidate : current; }
}

MeterReadings::Update MeterReadings::apply (const MeterSnapshot& published, double now) noexcept
{
    static const auto beforeMeasuring = snapshotBeforeMeasuring();
    const auto& snapshot = carriesMeasurement (published) ? published : beforeMeasuring;

    Update update;
    update.latestChanged = meterWordsDiffer (snapshot, latest);
    latest = snapshot;

    peakIndicatorLeft = larger (peakIndicatorLeft, snapshot.left.peak);
    peakIndicatorRight = larger (peakIndicatorRight, snapshot.right.peak);

    // A change inside the hold waits, but a snapshot that repeats latest is shown at once, so the
    // last value before the stream settles is not left hidden. With shown set at 1.00 s, a change
    // at 1.05 s is held and its repeat at 1.06 s appears.
    if (meterWordsDiffer (snapshot, shown)
        && (now - lastReadoutTime >= meterTiming::readoutHold || ! update.latestChanged
            || shown.resetCount != snapshot.resetCount))
    {
        lastReadoutTime = now;
        shown = snapshot;
        update.readoutsChanged = true;
    }

    return update;
}

bool MeterReadings::fallPeakIndicators() noexcept
{
    bool moved = false;

    const auto fall = [&moved] (float& indicator, float peak)
    {
        // An indicator that is not finite restarts from the current peak. Otherwise the peak stops
        // the fall: from -10 dB with a peak of -10.3 dB, the fall to -10.67 ends at -10.3.
        const float fallen = std::isfinite (indicator) ? indicator - meterTiming::peakFallPerTick
                                                       : -std::numeric_limits<float>::infinity();
        const float next = larger (fallen, peak);
        moved = moved || next != indicator;
        indicator = next;
    };

    fall (peakIndicatorLeft, latest.left.peak);
    fall (peakIndicatorRight, latest.right.peak);
    return moved;
}

float vuNeedleSource (const ChannelLevels& levels, bool peakMode, bool rmsAes17) noexcept
{
    if (peakMode)
        return levels.vuPeak;

    return rmsAes17 ? levels.vu + meterTiming::aes17OffsetDb : levels.vu;
}

float vuNeedleTarget (float sourceDb, float calibrationDb) noexcept
{
    // With a calibration of -18, a source of -20 dB gives -2 VU, and one of -10 dB gives 8,
    // clamped to 4.
    const float target = sourceDb - calibrationDb;

    if (! std::isfinite (target))
        return meterTiming::needleMinimum;

    return std::clamp (target, meterTiming::needleMinimum, meterTiming::needleMaximum);
}

bool VuNeedles::step (float targetLeft, float targetRight, bool peakMode, double dt) noexcept
{
    // The exponential makes the easing independent of the frame rate: a dt of 0.015 s covers about
    // 63 % of the remaining distance, and a dt of 0 covers none.
    const auto approach = (float) (1.0 - std::exp (-dt / meterTiming::needleTimeConstant));
    bool moved = false;

    const auto move = [&] (float& needle, float target)
    {
        float next = target;

        if (std::isfinite (needle) && sourceIsPeak == peakMode && std::abs (target - needle) > meterTiming::needleSettled)
            next = needle + (target - needle) * approach;

        moved = moved || ! (next == needle);
        needle = next;
    };

    move (left, targetLeft);
    move (right, targetRight);
    // Set only after both moves; set any earlier, the right needle would ease across a mode change
    // instead of jumping.
    sourceIsPeak = peakMode;
    return moved;
}

void VuNeedles::reset() noexcept
{
    // NaN fails the isfinite test in step, which is what makes the next target apply directly.
    left = right = std::numeric_limits<float>::quiet_NaN();
}

} // namespace quenlis
