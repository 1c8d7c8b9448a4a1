#pragma once

#include "ProtectionStatus.h"
#include "SequenceLocked.h"

#include <cstdint>

namespace quenlis
{

class LoudnessMeter;

/** One channel's level readings in the meter snapshot (dB, true peak in dBTP). */
struct ChannelLevels
{
    float peak, peakHold, peakMax, rms, rmsHold, rmsMax, crest, truePeakMax, vu, vuLongTerm, vuMax, vuPeak, vuPeakMax;
};

/** The meter readings the audio thread publishes every block: 39 words. */
struct MeterSnapshot
{
    float momentary, shortTerm, integrated;     // LUFS
    float loudnessRange;                        // LU
    float maxMomentary, maxShortTerm;           // LUFS
    float truePeakMax;                          // dBTP, both channels
    ChannelLevels left, right;
    float correlation;                          // -1..1
    float width;                                // side/mid ratio
    float balance;                              // -1 left .. +1 right
    std::int32_t measuring;                     // 0/1
    std::int32_t resetCount;
    std::int32_t blockCount;
};

static_assert (sizeof (MeterSnapshot) == 39 * sizeof (std::uint32_t));

/** The audio thread's protection state as published: ten words. */
struct ProtectionRecord
{
    std::int32_t state;             // 0 off, 1 armed, 2 tripped
    float limitDb;                  // as requested, unclamped
    float tripPeak;                 // linear
    std::int32_t unused;
    double tripHostTime;            // seconds, -1 unknown
    std::int64_t tripTimeMs;        // milliseconds since 1970
    std::int32_t lookaheadSamples;
    std::int32_t clampedSamples;
};

static_assert (sizeof (ProtectionRecord) == 10 * sizeof (std::uint32_t));

/** The band solo configuration from the message thread to the audio thread: seven words. */
struct BandSplit
{
    static constexpr int maxEdges = 5;
    static constexpr float defaultEdges[maxEdges] { 120.0f, 500.0f, 4000.0f, 8000.0f, 12000.0f };   // Hz

    std::int32_t solo;              // -1 none, else band 0..count
    std::int32_t count;             // crossovers in use, 1..5
    float edges[maxEdges];          // Hz

    /** The split the audio thread may use: count 1..5, finite edges, solo -1..count. */
    BandSplit sanitised() const noexcept;
};

static_assert (sizeof (BandSplit) == 7 * sizeof (std::uint32_t));

/** The 39 words of a meter's current readings. */
MeterSnapshot makeMeterSnapshot (const LoudnessMeter& meter) noexcept;

/** The editor's view of a protection record; record null when it could not be read. */
ProtectionStatus makeProtectionStatus (const ProtectionRecord* record, bool armed, bool lookaheadOn) noexcept;

} // namespace quenlis
