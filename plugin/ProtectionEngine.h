#pragma once

#include "ProtectionStatus.h"
#include "engine/TruePeakDetector.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace quenlis
{

/** count + more for non-negative counts, stopping at the largest int instead of wrapping. */
constexpr int saturatingAdd (int count, int more) noexcept
{
    return more > std::numeric_limits<int>::max() - count ? std::numeric_limits<int>::max() : count + more;
}

/** The overload guard at the end of the block path: mutes the output for good (until re-armed)
    once a sample or its true-peak estimate goes over the limit. With lookahead the signal runs
    through a short delay so the trip fades the output out before the overloading sample leaves.

    prepare() runs on a host thread while no block is processed; everything else on the audio
    thread, without allocating. */
class ProtectionEngine
{
public:
    using State = ProtectionStatus::State;
    static constexpr State off = ProtectionStatus::off, armed = ProtectionStatus::armed, tripped = ProtectionStatus::tripped;

    static constexpr double minLookaheadMs = 1.0, maxLookaheadMs = 5.0;
    static constexpr int minLookaheadSamples = 17;
    static constexpr int fadeMarginSamples = 16;        // silence reached this early
    static constexpr double recoverySeconds = 0.05;     // re-arm gain ramp
    static constexpr float truePeakTolerance = 1.0001f;

    /** Sets each of n samples that lies over lim in magnitude, or is not a number, to 0; returns
        how many were. */
    static int zeroOverLimit (float* samples, int n, float lim) noexcept;

    /** Delay of the lookahead at a rate: 0 when off, else 1..5 ms but at least 17 samples. */
    static int lookaheadSamplesFor (bool on, double ms, double sampleRate) noexcept;

    /** Delay-line length that holds the longest lookahead at a rate. */
    static int capacityFor (double sampleRate) noexcept;

    /** Sizes the delay lines for the rate and starts clean; a tripped guard becomes armed. */
    void prepare (double newSampleRate, bool lookahead, double ms);

    /** Takes a new lookahead setting; true when it changed, which clears delay and fade. */
    bool applyLookahead (bool on, double ms) noexcept;

    void applyArming (bool shouldBeArmed) noexcept;
    void setLimitDb (float limitDb) noexcept;

    /** A tripped guard arms again, its gain rising from 0 once the delay has refilled. */
    void rearm() noexcept;

    /** Puts count samples (oldest first) into the lookahead's delay in place of what it holds
        there, the first of them at place first in the order they leave it (0 leaves next);
        nothing happens unless that span lies within the current delay. */
    void refillDelay (const float* left, const float* right, int first, int count) noexcept;

    /** The host stopped running the plug-in: the delay starts empty again, the state stays. */
    void forgetDelay() noexcept  { clearDelay(); }

    /** Guards n samples in place; monoHere sums the channels on the way out. Without guarding
        (an offline render) the samples only pass the delay: nothing trips or mutes, and the
        state stays as it was for when real-time playback resumes. */
    void process (float* left, float* right, int n, bool monoHere, bool guarding = true) noexcept;

    /** Bypassed processing: n samples only pass the lookahead's delay, which the guarded path
        shares, so the delayed signal runs on unbroken into a bypass and out of it. The detectors
        keep the history of what went in; nothing is guarded, faded or counted. */
    void passBypassed (float* left, float* right, int n) noexcept;

    double sampleRate = 48000.0;
    double blockHostTime = -1.0;                        // seconds of the block's first sample
    double lookaheadMs = 2.0;
    int lookaheadOn = 0;
    int state = armed;
    float limitLinear = 1.0f;
    float tripPeak = 0.0f;                              // linear
    double tripHostTime = -1.0;                         // seconds
    std::int64_t tripTimeMs = 0;                        // wall clock, ms since 1970
    float gain = 1.0f;
    float recoveryStep = 0.0f;                          // per sample
    int lookaheadSamples = 0;
    int writeIndex = 0;
    std::vector<float> delayLeft, delayRight;
    TruePeakDetector detectorLeft, detectorRight;

    // The detector's estimate can exceed the last 16 samples' largest magnitude by at most
    // detectorGain. While every one of them lies under safeLevel no trip is possible and the
    // estimate is not needed: its history is then kept here and replayed when it is.
    float detectorGain = 1.0f;
    float safeLevel = 0.0f;
    float recentLeft[TruePeakDetector::numTaps] {}, recentRight[TruePeakDetector::numTaps] {};
    int recentIndex = 0;
    int samplesSinceLoud = TruePeakDetector::numTaps;
    bool detectorsCurrent = true;
    float gainAtTrip = 1.0f;
    int fadeLength = 0;
    int fadePosition = 0;
    int holdSamples = 0;

private:
    void trip (float peak, int sampleIndex) noexcept;
    void clearDelay() noexcept;
    void processLookahead (float* left, float* right, int n, bool monoHere) noexcept;
    int passQuietStretch (float* left, float* right, int n, bool monoHere) noexcept;
    void processDirect (float* left, float* right, int n, bool monoHere) noexcept;
    void keepRecent (float x, float y) noexcept;        // the detectors' replayable history
    float truePeak (float x, float y) noexcept;
    void clearDetectors() noexcept;
};

} // namespace quenlis
