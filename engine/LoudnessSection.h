#pragma once

#include "KWeighting.h"
#include "LoudnessHistogram.h"

#include <array>
#include <cstdint>

namespace quenlis
{

/** The loudness part of the stereo meter: weighting filters, 10 ms sub-blocks, momentary (400 ms)
    and short-term (3 s) loudness, and the gated integrated loudness, loudness range and maxima
    since the last reset. Allocates in the constructor only; process() is real-time safe. One
    thread per instance (the audio thread, a job thread or the analysis thread). */
class LoudnessSection
{
public:
    static constexpr int ringLength = 300;           // sub-blocks in the 3 s window
    static constexpr int momentarySubBlocks = 40;    // 400 ms
    static constexpr int entryInterval = 10;         // histogram entries every 100 ms
    static constexpr int subBlockCountLimit = 1 << 30;

    LoudnessSection();

    /** Designs the weighting for the rate and clears every state, reading and histogram. */
    void prepare (double sampleRate) noexcept;

    /** Weights and measures n frames. The samples must be finite. */
    void process (const float* left, const float* right, int n) noexcept;

    /** Starts new integrated, range and maximum readings; the running windows continue. */
    void resetMeasurements() noexcept;

    //  State, read directly by the owner.
    std::array<KWeightingFilter, 2> filters;  // left, right
    int subBlockLength = 480;
    int subBlockFill = 0;
    double subBlockEnergy = 0.0;
    std::array<double, ringLength> energyRing {};
    int ringIndex = 0;
    int subBlockCount = 0;   // complete sub-blocks since the reset; -1 after a mid-sub-block reset
    int entryPhase = 0;      // subBlockCount modulo 10, kept running after subBlockCount saturates
    int zeroSubBlocks = 0;   // sub-blocks in a row with zero energy, counted up to the ring's length
    std::uint32_t closedSubBlocks = 0;   // since construction, wrapping: a reader finds the ring's new entries by it
    bool measuring = true;
    LoudnessHistogram momentaryHistogram, shortTermHistogram;

    //  Readings: LUFS (-inf when there is nothing to show, or only a level below meterFloorDb) and LU.
    double momentary, shortTerm, integrated, maxMomentary, maxShortTerm;
    double loudnessRange = 0.0;

private:
    friend class LoudnessMeter;   // its one-pass loop runs the filters and closes the sub-blocks

    void closeSubBlock() noexcept;
    bool filtersAtRest() const noexcept;
    void clearMeasurements() noexcept;
};

} // namespace quenlis
