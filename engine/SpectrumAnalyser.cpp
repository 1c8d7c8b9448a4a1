#include "SpectrumAnalyser.h"
#include "DigitalSilence.h"
#include "HalfFloat.h"
#include "LiveSpectrumState.h"
#include "LoudnessHistogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quenlis
{

namespace
{
    // The frame queues are longer than one frame plus a hop so that they move down only every
    // few frames instead of after each one.
    constexpr int frameQueueLength = 4 * spectrum::fftSize;
    constexpr float minBandHz = 20.0f;
    constexpr double bandsPerOctave = 24.0;
}

//==============================================================================
void WindowAccumulator::clear()
{
    frameIndex = 0;
    nextWindowStart = 0;
    slots.clear();
}

double finishWindow (const WindowSlot& slot, float* values) noexcept
{
    const int n = slot.frameCount;
    const double energy = n < 1 ? 0.0 : slot.energySum / n;
    const double loudness = loudnessOfEnergy (energy);

    if (n < 1 || ! std::isfinite (loudness))
    {
        std::fill (values, values + spectrum::numValues, spectrum::noDataDb);
        return loudness;
    }

    for (int row = 0; row < spectrum::numRows; ++row)
    {
        for (int b = 0; b < spectrum::numBands; ++b)
        {
            const double mean = slot.bandSums[(size_t) row][(size_t) b] / n;
            values[row * spectrum::numBands + b] = mean > 0.0 ? (float) (10.0 * std::log10 (mean) - loudness)
                                                             : spectrum::noDataDb;
        }
    }

    return loudness;
}

//==============================================================================
SpectrumAnalyser::SpectrumAnalyser() = default;
SpectrumAnalyser::~SpectrumAnalyser() = default;

bool SpectrumAnalyser::prepare (double sampleRate)
{
    if (! resampler.prepare (sampleRate))
    {
        prepared = false;
        return false;
    }

    if (resampler.isBypassing())
    {
        std::vector<float>().swap (outputLeft);
        std::vector<float>().swap (outputRight);
    }
    else
    {
        outputLeft.assign ((size_t) resampler.getMaxResampleOutput(), 0.0f);
        outputRight.assign ((size_t) resampler.getMaxResampleOutput(), 0.0f);
    }

    if (fft == nullptr)
        fft = std::make_unique<juce::dsp::FFT> (spectrum::fftOrder);

    frameLeft.assign ((size_t) frameQueueLength, 0.0f);
    frameRight.assign ((size_t) frameQueueLength, 0.0f);
    frameEnergyQueue.assign ((size_t) frameQueueLength, 0.0);
    fftLeft.assign ((size_t) (2 * fftSize), 0.0f);
    fftRight.assign ((size_t) (2 * fftSize), 0.0f);
    binPower.assign ((size_t) (spectrum::numRows * spectrum::numBins), 0.0f);
    buildWindowAndBandMap();

    const auto k = designKWeighting (spectrum::analysisRate);
    weightingLeft.setCoefficients (k);
    weightingRight.setCoefficients (k);

    prepared = true;
    reset();
    return true;
}

void SpectrumAnalyser::buildWindowAndBandMap()
{
    window.resize ((size_t) fftSize);
    windowSquares.resize ((size_t) fftSize);
    windowPowerSum = 0.0;

    for (int i = 0; i < fftSize; ++i)
    {
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / fftSize));
        windowSquares[(size_t) i] = (double) window[(size_t) i] * (double) window[(size_t) i];
        windowPowerSum += windowSquares[(size_t) i];
    }

    const double binWidth = spectrum::analysisRate / fftSize;
    bandMap.clear();

    for (int b = 0; b < spectrum::numBands; ++b)
    {
        const double lo = minBandHz * std::pow (2.0, b / bandsPerOctave);
        const double hi = minBandHz * std::pow (2.0, (b + 1) / bandsPerOctave);
        const int first = std::max (1, (int) std::floor (lo / binWidth + 0.5));
        const int last = std::min ((int) std::floor (hi / binWidth + 0.5), fftSize / 2 - 1);

        for (int k = first; k <= last; ++k)
        {
            const double overlap = std::min ((k + 0.5) * binWidth, hi) - std::max ((k - 0.5) * binWidth, lo);

            if (overlap > 0.0)
                bandMap.push_back ({ k, b, (float) (overlap / binWidth) });
        }

        bandEnds[(size_t) b] = (int) bandMap.size();
    }

    firstMappedBin = bandMap.front().bin;
    lastMappedBin = firstMappedBin;

    for (const auto& e : bandMap)
    {
        firstMappedBin = std::min (firstMappedBin, e.bin);
        lastMappedBin = std::max (lastMappedBin, e.bin);
    }
}

void SpectrumAnalyser::reset() noexcept
{
    if (! prepared)
        return;

    resampler.reset();
    std::fill (frameLeft.begin(), frameLeft.end(), 0.0f);
    std::fill (frameRight.begin(), frameRight.end(), 0.0f);
    std::fill (frameEnergyQueue.begin(), frameEnergyQueue.end(), 0.0);
    queueBase = 0;
    queueFill = fftSize - hop;
    samplesSinceFrame = 0;
    primedSamples = 0;
    silentRun = queueFill;      // the zeros queued above
    weightingLeft.reset();
    weightingRight.reset();
}

//==============================================================================
void SpectrumAnalyser::analyseFrame() noexcept
{
    const int start = queueBase + queueFill - fftSize;
    jassert (start >= 0);
    const float* inLeft = frameLeft.data() + start;
    const float* inRight = frameRight.data() + start;
    const double* energies = frameEnergyQueue.data() + start;
    float* outLeft = fftLeft.data();
    float* outRight = fftRight.data();
    const double* squares = windowSquares.data();

    // A frame of nothing but digital silence that met the weighting at rest: its energies are
    // exact zeros, so are its frame energy and every band power, as computing them would give.
    if (skipSilentFrames && silentRun >= fftSize)
    {
        frameEnergy = 0.0;

        for (auto& row : bandPower)
            row.fill (0.0f);

        advanceFrameQueues();
        return;
    }

    double energy[4] {};

    // Four partial sums in a fixed order: the adder's latency is hidden, results stay the same
    // on every machine.
    for (int i = 0; i < fftSize; i += 4)
        for (int l = 0; l < 4; ++l)
            energy[l] += squares[i + l] * energies[i + l];

    frameEnergy = ((energy[0] + energy[2]) + (energy[1] + energy[3])) / windowPowerSum;

    // Digital silence transforms to exact zeros, and every band power of zeros is +0: the same
    // result without the transforms, which are most of an idle input's cost.
    if (skipSilentFrames && isDigitalSilence (inLeft, inRight, fftSize))
    {
        for (auto& row : bandPower)
            row.fill (0.0f);

        advanceFrameQueues();
        return;
    }

    for (int i = 0; i < fftSize; ++i)
    {
        const float w = window[(size_t) i];
        outLeft[i] = inLeft[i] * w;
        outRight[i] = inRight[i] * w;
    }

    // The transform reads the first fftSize values only; the rest of each buffer is its output.
    fft->performRealOnlyForwardTransform (fftLeft.data(), true);
    fft->performRealOnlyForwardTransform (fftRight.data(), true);

    computeBinPowers();

    // The map is in band order: each band's sum runs in registers, three rows side by side,
    // adding its entries in map order.
    const float* stereo = binPower.data();
    const float* mid = stereo + spectrum::numBins;
    const float* side = mid + spectrum::numBins;
    const BandMapEntry* entry = bandMap.data();

    for (int b = 0; b < spectrum::numBands; ++b)
    {
        const BandMapEntry* end = bandMap.data() + bandEnds[(size_t) b];
        double sum0 = 0.0, sum1 = 0.0, sum2 = 0.0;

        for (; entry != end; ++entry)
        {
            const double w = entry->weight;
            sum0 += w * (double) stereo[entry->bin];
            sum1 += w * (double) mid[entry->bin];
            sum2 += w * (double) side[entry->bin];
        }

        bandPower[0][(size_t) b] = (float) sum0;
        bandPower[1][(size_t) b] = (float) sum1;
        bandPower[2][(size_t) b] = (float) sum2;
    }

    advanceFrameQueues();
}

void SpectrumAnalyser::advanceFrameQueues() noexcept
{
    queueBase += hop;
    queueFill -= hop;

    if (queueBase + fftSize > frameQueueLength)
    {
        const auto keep = (size_t) queueFill;
        std::memmove (frameLeft.data(), frameLeft.data() + queueBase, keep * sizeof (float));
        std::memmove (frameRight.data(), frameRight.data() + queueBase, keep * sizeof (float));
        std::memmove (frameEnergyQueue.data(), frameEnergyQueue.data() + queueBase, keep * sizeof (double));
        queueBase = 0;
    }

    frameAdvance = hop;
}

void SpectrumAnalyser::computeBinPowers() noexcept
{
    const double scale = 2.0 / ((double) fftSize * windowPowerSum);
    const float* xl = fftLeft.data();
    const float* xr = fftRight.data();
    float* stereo = binPower.data();
    float* mid = stereo + spectrum::numBins;
    float* side = mid + spectrum::numBins;

    for (int k = firstMappedBin; k <= lastMappedBin; ++k)
    {
        const double lr = xl[2 * k], li = xl[2 * k + 1];
        const double rr = xr[2 * k], ri = xr[2 * k + 1];
        const double midRe = (lr + rr) / 2.0, midIm = (li + ri) / 2.0;
        const double sideRe = (lr - rr) / 2.0, sideIm = (li - ri) / 2.0;
        stereo[k] = (float) (((lr * lr + li * li) + (rr * rr + ri * ri)) * scale);
        mid[k] = (float) ((midRe * midRe + midIm * midIm) * scale);
        side[k] = (float) ((sideRe * sideRe + sideIm * sideIm) * scale);
    }
}

//==============================================================================
template <typename OnFrame>
void SpectrumAnalyser::feedFrames (const float* left, const float* right, int n, OnFrame&& onFrame)
{
    // An analyser whose rate was refused takes nothing.
    if (! prepared)
        return;

    for (int i = 0; i < n;)
    {
        const int run = std::min (n - i, hop - samplesSinceFrame);
        float* ql = frameLeft.data() + queueBase + queueFill;
        float* qr = frameRight.data() + queueBase + queueFill;
        double* qe = frameEnergyQueue.data() + queueBase + queueFill;

        // Zeros into the weighting at rest give zero energies and leave it at rest.
        if (skipSilentFrames && weightingLeft.atRest() && weightingRight.atRest() && isDigitalSilence (left + i, right + i, run))
        {
            std::copy (left + i, left + i + run, ql);
            std::copy (right + i, right + i + run, qr);
            std::fill (qe, qe + run, 0.0);
            silentRun = std::min (silentRun + run, fftSize);
        }
        else
        {
            for (int j = 0; j < run; ++j)
            {
                const float l = left[i + j], r = right[i + j];
                ql[j] = l;
                qr[j] = r;
                const double yl = weightingLeft.process ((double) l);
                const double yr = weightingRight.process ((double) r);
                qe[j] = yl * yl + yr * yr;
            }

            silentRun = 0;
        }

        queueFill += run;
        samplesSinceFrame += run;
        i += run;

        if (samplesSinceFrame == hop)
        {
            samplesSinceFrame = 0;

            if (primedSamples < fftSize)
                primedSamples += hop;

            analyseFrame();

            if (primedSamples >= fftSize)
                onFrame();
        }
    }
}

void SpectrumAnalyser::accumulateOffline (const float* left, const float* right, int n,
                                          WindowAccumulator& acc, ReferenceCurve& curve)
{
    std::array<float, spectrum::numValues> values;

    feedFrames (left, right, n, [&]
    {
        acc.addFrame (bandPower, frameEnergy, [&] (const WindowSlot& slot)
        {
            const double loudness = finishWindow (slot, values.data());
            curve.windowLoudness.push_back ((float) loudness);
            WindowRecord record;

            for (size_t v = 0; v < values.size(); ++v)
                record.values[v] = floatToHalf (values[v]);

            curve.windows.push_back (record);
        });
    });
}

bool SpectrumAnalyser::accumulateLive (const float* left, const float* right, int n, LiveSpectrumState& live)
{
    bool completed = false;

    feedFrames (left, right, n, [&]
    {
        live.addFrame (bandPower, frameEnergy);
        completed = true;
    });

    return completed;
}

template <typename Accumulate>
void SpectrumAnalyser::feedAnyRate (const float* left, const float* right, int n, Accumulate&& accumulate)
{
    if (! prepared)
        return;

    if (resampler.isBypassing())
    {
        accumulate (left, right, n);
        return;
    }

    for (int i = 0; i < n; i += spectrum::maxResampleInput)
    {
        const int step = std::min (spectrum::maxResampleInput, n - i);
        const int made = resampler.resample (left + i, right + i, step, outputLeft.data(), outputRight.data());
        accumulate (outputLeft.data(), outputRight.data(), made);
    }
}

void SpectrumAnalyser::feedOffline (const float* left, const float* right, int n,
                                    WindowAccumulator& acc, ReferenceCurve& curve)
{
    feedAnyRate (left, right, n, [&] (const float* l, const float* r, int count)
    {
        accumulateOffline (l, r, count, acc, curve);
    });
}

bool SpectrumAnalyser::feedLive (const float* left, const float* right, int n, LiveSpectrumState& live)
{
    bool completed = false;

    feedAnyRate (left, right, n, [&] (const float* l, const float* r, int count)
    {
        completed = accumulateLive (l, r, count, live) || completed;
    });

    return completed;
}

} // namespace quenlis
