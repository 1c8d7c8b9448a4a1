#pragma once

#include "LevelWindow.h"
#include "LoudnessSection.h"
#include "TruePeakOversampler.h"
#include "VuBallistics.h"

#include <array>

namespace quenlis
{

/** Correlation (-1..1), width (side/mid amplitude ratio) and balance (-1 left .. +1 right). */
struct StereoReadings
{
    float correlation = 0.0f, width = 0.0f, balance = 0.0f;
};

/** StereoReadings from the mean squares of left, right and their product. */
StereoReadings stereoReadingsFrom (double meanLL, double meanRR, double meanLR) noexcept;

/** The stereo meter: loudness, true and sample peak, RMS, crest, VU and stereo averages of a
    signal measured block by block. Runs on the audio thread for the mix and on a job thread for
    file analysis. Allocates only when constructed; process() neither allocates nor locks. */
class LoudnessMeter
{
public:
    static constexpr int scratchLength = 256;  // frames per sanitised chunk
    static constexpr int transportHasInfo = 1 << 0;
    static constexpr int transportPlaying = 1 << 8;
    static constexpr double stereoTimeConstantSeconds = 0.3;

    LoudnessMeter() noexcept;

    /** Sets every part up for the rate; keeps resetCount and blockCount. */
    void prepare (double sampleRate) noexcept;

    /** Measures one block; transportFlags bit 0: position known, bit 8: playing. */
    void process (const float* left, const float* right, int numFrames, int transportFlags) noexcept;

    /** Starts new integrated, range and maximum readings; the running displays continue. */
    void resetMeasurements() noexcept;

    StereoReadings stereoReadings() const noexcept { return stereoReadingsFrom (meanLL, meanRR, meanLR); }

    //  Parts and readings, read directly by the owner.
    LoudnessSection loudness;
    std::array<TruePeakOversampler, 2> truePeak;  // left, right
    std::array<LevelWindow, 2> level;
    std::array<VuBallistics, 2> vu;
    double stereoCoefficient = 0.0;
    double meanLL = 0.0, meanRR = 0.0, meanLR = 0.0;
    float truePeakMaxLeft = 0.0f, truePeakMaxRight = 0.0f;  // linear, since the last reset
    float blockTruePeak = 0.0f;                              // linear, the last block
    bool wasPlaying = false;
    bool measuring = true;
    int resetCount = 0;
    int blockCount = 0;

private:
    float scratchLeft[scratchLength], scratchRight[scratchLength];

    void setMeasuring (bool shouldMeasure) noexcept;
    void runStages (const float* left, const float* right, int n) noexcept;
    bool partsInStep() const noexcept;
    void runPartsInStep (const float* left, const float* right, int n) noexcept;
    void runPartsOneByOne (const float* left, const float* right, int n) noexcept;

    template <bool weighting, bool needles>
    void stepBothChannels (const float* left, const float* right, int n) noexcept;
};

} // namespace quenlis
