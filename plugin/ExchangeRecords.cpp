#include "ExchangeRecords.h"

#include "engine/Decibels.h"
#include "engine/LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    ChannelLevels channelLevels (const LevelWindow& level, const VuBallistics& vu, float truePeakMaxLinear) noexcept
    {
        return { level.peak, level.peakHold, level.peakMax, level.rms, level.rmsHold, level.rmsMax, level.crest,
                 amplitudeReading (truePeakMaxLinear), vu.vu, vu.vuLongTerm, vu.vuMax, vu.vuPeak, vu.vuPeakMax };
    }
}

BandSplit BandSplit::sanitised() const noexcept
{
    BandSplit s = *this;
    s.count = count <= 0 ? 1 : (count > maxEdges ? maxEdges : count);

    for (int k = 0; k < s.count; ++k)
        if (! std::isfinite (s.edges[k]))
            s.edges[k] = 1000.0f;

    if (s.solo < -1 || s.solo > s.count)
        s.solo = -1;

    return s;
}

MeterSnapshot makeMeterSnapshot (const LoudnessMeter& meter) noexcept
{
    const auto& l = meter.loudness;
    const auto stereo = meter.stereoReadings();

    MeterSnapshot s;
    s.momentary = (float) l.momentary;
    s.shortTerm = (float) l.shortTerm;
    s.integrated = (float) l.integrated;
    s.loudnessRange = (float) l.loudnessRange;
    s.maxMomentary = (float) l.maxMomentary;
    s.maxShortTerm = (float) l.maxShortTerm;
    s.truePeakMax = amplitudeReading (std::max (meter.truePeakMaxLeft, meter.truePeakMaxRight));
    s.left = channelLevels (meter.level[0], meter.vu[0], meter.truePeakMaxLeft);
    s.right = channelLevels (meter.level[1], meter.vu[1], meter.truePeakMaxRight);
    s.correlation = stereo.correlation;
    s.width = stereo.width;
    s.balance = stereo.balance;
    s.measuring = meter.measuring ? 1 : 0;
    s.resetCount = meter.resetCount;
    s.blockCount = meter.blockCount;
    return s;
}

ProtectionStatus makeProtectionStatus (const ProtectionRecord* record, bool armed, bool lookaheadOn) noexcept
{
    ProtectionStatus status;
    status.lookaheadOn = lookaheadOn;

    if (record == nullptr)
    {
        status.state = armed ? 1 : 0;
        status.hostTimeSeconds = 0.0;
        return status;
    }

    status.state = ! armed ? 0 : (record->state == 2 ? 2 : 1);
    status.limitDb = record->limitDb;
    status.peak = record->tripPeak;
    status.hostTimeSeconds = record->tripHostTime;
    status.tripTimeMs = record->tripTimeMs;
    status.lookaheadSamples = record->lookaheadSamples;
    return status;
}

} // namespace quenlis
