#pragma once

#include "KWeighting.h"
#include "ReferenceCurve.h"
#include "SpectrumResampler.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace quenlis
{

struct LiveSpectrumState;

/** Fixed quantities of the tonal analysis, all at the 48 kHz analysis rate (the rates and the
    resampler's limits are in SpectrumResampler.h). */
namespace spectrum
{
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

    int getHop() const noexcept             { return hop; }
    const std::vector<BandMapEntry>& getBandMap() const noexcept   { return bandMap; }

    /** Results of the last analysed frame. */
    const BandPowers& getBandPower() const noexcept     { return bandPower; }
    double getFrameEnergy() const noexcept              { return frameEnergy; }

    /** Off, digital silence runs through the weighting and every frame of it through the full
        transform too; the results are the same either way, so only comparisons turn it off. */
    void setSkipsSilentFrames (bool skip) noexcept      { skipSilentFrames = skip; }

private:
    template <typename OnFrame>
    void feedFrames (const float* left, const float* right, int n, OnFrame&& onFrame);

    template <typename Accumulate>
    void feedAnyRate (const float* left, const float* right, int n, Accumulate&& accumulate);

    /** Computes the last frame from the newest 8192 queued samples and advances the queues. */
    void analyseFrame() noexcept;

    void buildWindowAndBandMap();
    void computeBinPowers() noexcept;
    void advanceFrameQueues() noexcept;

    bool prepared = false;
    bool skipSilentFrames = true;

    SpectrumResampler resampler;
    std::vector<float> outputLeft, outputRight;     // resampled audio on its way to the frames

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
