#pragma once

#include "KWeighting.h"
#include "ReferenceCurve.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace quenlis
{

struct LiveSpectrumState;

/** Fixed quantities of the tonal analysis, all at the 48 kHz analysis rate. */
namespace spectrum
{
    constexpr double analysisRate = 48000.0;          // Hz
    constexpr int fftOrder = 13;
    constexpr int fftSize = 1 << fftOrder;            // samples per frame
    constexpr int hop = 2048;                         // samples between frames
    constexpr int numBins = fftSize / 2 + 1;
    constexpr int numBands = ReferenceCurve::numBands;
    constexpr int numRows = ReferenceCurve::numRows;  // stereo, mid, side
    constexpr int numValues = numRows * numBands;
    constexpr std::int64_t windowStep = 48000;        // samples (1 s)
    constexpr std::int64_t windowLength = 144000;     // samples (3 s)
    constexpr float noDataDb = -150.0f;
    constexpr int maxResampleInput = 2048;            // input frames per resample call

    /** Rates outside this range (Hz) are refused: they come from broken or crafted headers, and
        would ask for absurd filter lengths or buffers. */
    constexpr double minSourceRate = 1000.0;
    constexpr double maxSourceRate = 1536000.0;

    /** True when the analyser accepts this source rate in Hz. */
    bool isSupportedRate (double sampleRate) noexcept;

    /** Runs every compiled variant of the resampler's two-channel dot product (count a multiple
        of 16) into results: portable, SSE and AVX pairs, which must agree bit for bit. */
    void resamplerDotProducts (const float* taps, const float* a, const float* b, int count, float* results) noexcept;
}

/** Power of one analysed frame or window: three rows (stereo, mid, side) of 240 bands. */
using BandPowers = std::array<std::array<float, spectrum::numBands>, spectrum::numRows>;
using BandSums = std::array<std::array<double, spectrum::numBands>, spectrum::numRows>;

/** The share of one FFT bin that belongs to one band. */
struct BandMapEntry
{
    int bin = 0;
    int band = 0;
    float weight = 0.0f;
};

/** One 3 s analysis window being filled: sums over the frames centred inside it. */
struct WindowSlot
{
    std::int64_t start = 0;     // samples at 48 kHz
    BandSums bandSums {};
    double energySum = 0.0;
    int frameCount = 0;
};

/** Gathers analysed frames into overlapping windows (3 s long, one starting every second) and
    hands each finished window to a callback. Owned by one analysis; one thread at a time. */
struct WindowAccumulator
{
    std::int64_t windowStep = spectrum::windowStep;
    std::int64_t windowLength = spectrum::windowLength;
    std::int64_t frameIndex = 0;
    std::int64_t nextWindowStart = 0;
    int frameSize = spectrum::fftSize;
    int frameHop = spectrum::hop;
    std::deque<WindowSlot> slots;

    /** Drops every open window and restarts the frame count. */
    void clear();

    /** Adds one used frame; calls onFinished (const WindowSlot&) for every window it closes. */
    template <typename OnFinished>
    void addFrame (const BandPowers& bandPower, double frameEnergy, OnFinished&& onFinished);
};

/** Loudness of a finished window (LUFS, -inf when silent) and its 720 values in dB relative to
    it, row-major; -150 where there is no data. */
double finishWindow (const WindowSlot& slot, float* values) noexcept;

/** Turns a stereo signal at any rate into band powers of 8192-point Hann frames at 48 kHz,
    with each frame's K-weighted energy, and gathers them into 3 s windows.

    One thread at a time: an analysis job's pool thread, or the analysis thread under the live
    worker's mutex. Only prepare() allocates (besides window storage).
*/
class SpectrumAnalyser
{
public:
    SpectrumAnalyser();
    ~SpectrumAnalyser();

    /** Designs the resampler, allocates the buffers and resets. Returns false, and leaves the
        analyser unprepared, for a rate that is not finite or outside the supported range. */
    bool prepare (double sampleRate);

    bool isPrepared() const noexcept        { return prepared; }

    /** Empties the queues without reallocating. */
    void reset() noexcept;

    /** Resamples n frames (at most maxResampleInput) to 48 kHz; returns the frames written,
        at most getMaxResampleOutput(). A copy when bypassing. */
    int resample (const float* left, const float* right, int n, float* outLeft, float* outRight) noexcept;

    /** Feeds n frames at 48 kHz; appends every finished window to curve. */
    void accumulateOffline (const float* left, const float* right, int n,
                            WindowAccumulator& acc, ReferenceCurve& curve);

    /** Feeds n frames at 48 kHz into the live state; true when at least one frame was used. */
    bool accumulateLive (const float* left, const float* right, int n, LiveSpectrumState& live);

    /** Feeds n frames at the source rate: resampled in steps when needed, then accumulated. */
    void feedOffline (const float* left, const float* right, int n,
                      WindowAccumulator& acc, ReferenceCurve& curve);

    /** Live counterpart of feedOffline; true when at least one frame was used. */
    bool feedLive (const float* left, const float* right, int n, LiveSpectrumState& live);

    bool isBypassing() const noexcept       { return bypass; }
    bool hasExactPhases() const noexcept    { return exactPhases; }
    int getPhaseCount() const noexcept      { return phaseCount; }
    int getTapCount() const noexcept        { return tapCount; }
    int getHop() const noexcept             { return hop; }
    int getMaxResampleOutput() const noexcept;
    const std::vector<BandMapEntry>& getBandMap() const noexcept   { return bandMap; }

    /** Results of the last analysed frame. */
    const BandPowers& getBandPower() const noexcept     { return bandPower; }
    double getFrameEnergy() const noexcept              { return frameEnergy; }

    /** Computes the last frame from the newest 8192 queued samples and advances the queues. */
    void analyseFrame() noexcept;

    /** Off, digital silence runs through the weighting and every frame of it through the full
        transform too; the results are the same either way, so only comparisons turn it off. */
    void setSkipsSilentFrames (bool skip) noexcept      { skipSilentFrames = skip; }

private:
    template <typename OnFrame>
    void feedFrames (const float* left, const float* right, int n, OnFrame&& onFrame);

    template <typename Accumulate>
    void feedAnyRate (const float* left, const float* right, int n, Accumulate&& accumulate);

    void designResampler (double sampleRate);
    void buildWindowAndBandMap();
    void computeBinPowers() noexcept;
    void advanceFrameQueues() noexcept;

    bool prepared = false;
    bool skipSilentFrames = true;

    // Resampler
    double sourceRate = 0.0;
    bool bypass = true;
    std::int64_t inputRate = 48000, outputRate = 48000;
    bool exactPhases = true;
    int phaseCount = 1;
    int tapCount = 0;
    int halfLength = 0;
    int tapStride = 0;          // tapCount rounded up to whole vector lanes
    std::vector<float> phaseTable;
    std::vector<float> resampleLeft, resampleRight;
    int inputFill = 0;
    std::int64_t inputOrigin = 0;
    std::int64_t outputIndex = 0;
    int inputCapacity = 0;
    std::vector<float> outputLeft, outputRight;
    std::vector<float> interpolatedTaps;

    // Framing
    int fftSize = spectrum::fftSize;
    int hop = spectrum::hop;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    std::vector<double> windowSquares;
    std::vector<float> frameLeft, frameRight;
    std::vector<double> frameEnergyQueue;
    int queueBase = 0;          // physical index of the queues' first sample
    int queueFill = 0;
    int samplesSinceFrame = 0;
    int primedSamples = 0;
    int silentRun = 0;          // newest queued samples that are digital silence with zero energy (capped at fftSize)
    double windowPowerSum = 0.0;

    // K-weighting at 48 kHz
    KWeightingFilter weightingLeft, weightingRight;

    // Work buffers
    std::vector<float> fftLeft, fftRight;
    std::vector<float> binPower;        // rows stereo, mid, side of numBins each
    std::vector<BandMapEntry> bandMap;                  // in band order
    std::array<int, spectrum::numBands> bandEnds {};    // end of each band's entries
    int firstMappedBin = 1, lastMappedBin = 0;

    // Results of the last frame
    BandPowers bandPower {};
    double frameEnergy = 0.0;
    int frameAdvance = spectrum::hop;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyser)
};

//==============================================================================
template <typename OnFinished>
void WindowAccumulator::addFrame (const BandPowers& bandPower, double frameEnergy, OnFinished&& onFinished)
{
    const std::int64_t centre = frameIndex * frameHop + frameSize / 2;
    ++frameIndex;

    while (centre >= nextWindowStart)
    {
        slots.emplace_back();
        auto& slot = slots.back();
        slot.start = nextWindowStart;
        nextWindowStart += windowStep;
    }

    while (! slots.empty() && slots.front().start + windowLength <= centre)
    {
        onFinished (slots.front());
        slots.pop_front();
    }

    for (auto& slot : slots)
    {
        if (slot.start > centre || centre >= slot.start + windowLength)
            continue;

        for (size_t row = 0; row < bandPower.size(); ++row)
            for (size_t b = 0; b < bandPower[row].size(); ++b)
                slot.bandSums[row][b] += (double) bandPower[row][b];

        slot.energySum += frameEnergy;
        slot.frameCount += 1;
    }
}

} // namespace quenlis
