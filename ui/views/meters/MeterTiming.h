#pragma once

#include "plugin/ExchangeRecords.h"

#include <cmath>
#include <limits>
#include <optional>

namespace quenlis
{

/** How meter values reach the meters view's screen: the display-refresh rate limit, the held
    numeric readouts, the falling peak indicators and the eased VU needles. Plain value types
    driven with times in seconds from one monotonic clock; message thread. */
namespace meterTiming
{
    constexpr double barsRefreshInterval = 1.0 / 33.0;     // seconds between processed frames
    constexpr double vuRefreshInterval = 1.0 / 66.0;
    constexpr double maxFrameStep = 0.1;                    // seconds a needle step may cover
    constexpr double staleAfter = 0.25;                     // seconds without a frame before polling
    constexpr double readoutHold = 0.095;                   // seconds a streaming readout is held
    constexpr double needleTimeConstant = 0.015;            // seconds
    constexpr float needleSettled = 0.005f;                 // VU units a needle may miss its target by
    constexpr float needleMinimum = -21.0f, needleMaximum = 4.0f;   // VU units
    constexpr float peakIndicatorFloor = -150.0f;           // dB
    constexpr float peakFallPerTick = 0.6666667f;           // dB per 30 Hz tick: 20 dB a second
    constexpr float aes17OffsetDb = 3.0103f;                // RMS of a sine read as its peak
    constexpr int comparedWords = 38;                       // every word but the block counter
}

/** The display-refresh clock: decides which display frames are processed and how far the
    needles step on each. */
struct DisplayRefreshClock
{
    double lastNeedleFrameTime = -1.0;      // seconds; -1 while the view is not showing
    double lastRefreshFrameTime = -1.0;     // seconds
    double lastRefreshClock = -1.0;         // clock seconds of the last processed frame

    /** The view stopped showing: the next needle step is 0. */
    void hidden() noexcept      { lastNeedleFrameTime = -1.0; }

    /** A display frame at frame time t (seconds) and clock time now: the needle step (seconds,
        0 .. 0.1) when the frame is processed, nothing when the rate limit skips it. */
    std::optional<double> frame (double t, bool vuView, double now) noexcept;

    /** No frame was processed for 0.25 s or more (or none ever). */
    bool isStale (double now) const noexcept    { return now - lastRefreshClock >= meterTiming::staleAfter; }
};

/** Whether a snapshot holds readings. The all-zero record a processor publishes before its meter
    is prepared holds none: its zeros would read as full-scale levels. */
bool carriesMeasurement (const MeterSnapshot& snapshot) noexcept;

/** What a prepared meter reads before its first block: no level, loudness or maximum yet (−inf),
    the loudness range, crests and stereo values 0. Stands in for a snapshot without readings. */
MeterSnapshot snapshotBeforeMeasuring() noexcept;

/** Whether two snapshots differ in any word but the block counter (bitwise, so NaN equals NaN). */
bool meterWordsDiffer (const MeterSnapshot& a, const MeterSnapshot& b) noexcept;

/** The newest snapshot, the one behind the held readouts, and the falling peak indicators. */
struct MeterReadings
{
    MeterSnapshot latest {};
    MeterSnapshot shown {};
    double lastReadoutTime = 0.0;           // clock seconds of the last refresh of shown
    float peakIndicatorLeft = meterTiming::peakIndicatorFloor;     // dB
    float peakIndicatorRight = meterTiming::peakIndicatorFloor;    // dB

    struct Update
    {
        bool latestChanged = false;         // bars, needles and stereo values need repainting
        bool readoutsChanged = false;       // the loudness and summary readouts need repainting
    };

    /** Takes a new snapshot at clock time now (seconds); one that carries no measurement is taken
        as snapshotBeforeMeasuring. */
    Update apply (const MeterSnapshot& snapshot, double now) noexcept;

    /** One 30 Hz tick of the peak indicators' fall; true when either moved. */
    bool fallPeakIndicators() noexcept;
};

/** The level a VU needle follows (dB): the peak-mode reading, or the RMS reading raised by
    3.0103 dB when RMS is read the AES17 way. */
float vuNeedleSource (const ChannelLevels& levels, bool peakMode, bool rmsAes17) noexcept;

/** The needle position (VU units) for a source (dB) and the dBFS that reads 0 VU: -21 for a
    source that is not finite, else clamped to -21 .. +4. */
float vuNeedleTarget (float sourceDb, float calibrationDb) noexcept;

/** The two eased VU needles (VU units, NaN until they first take a target). */
struct VuNeedles
{
    float left = std::numeric_limits<float>::quiet_NaN();
    float right = std::numeric_limits<float>::quiet_NaN();
    bool sourceIsPeak = false;              // the peak mode the positions belong to

    /** Eases both needles towards their targets over dt seconds; a needle that is NaN, belongs
        to the other peak mode or is within 0.005 of its target takes the target at once. True
        when either moved. */
    bool step (float targetLeft, float targetRight, bool peakMode, double dt) noexcept;

    /** Makes both needles take their next targets at once. */
    void reset() noexcept;
};

} // namespace quenlis
