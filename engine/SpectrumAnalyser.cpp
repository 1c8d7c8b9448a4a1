#include "SpectrumAnalyser.h"
#include "DigitalSilence.h"
#include "HalfFloat.h"
#include "LiveSpectrumState.h"
#include "LoudnessHistogram.h"
#include "WindowedSinc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#if (defined (__x86_64__) || defined (__i386__)) && defined (__GNUC__) && defined (__SSE2__)
 #define QUENLIS_X86_SIMD 1
 #include <immintrin.h>
#else
 #define QUENLIS_X86_SIMD 0
#endif

namespace quenlis
{

namespace
{
    constexpr double kaiserBeta = 11.16326;
    constexpr int besselTerms = 59;
    constexpr double besselStopRatio = 1e-17;
    constexpr double kaiserLengthFactor = 14.357078426905355;
    constexpr double stopbandAttenuationDb = 102.0;
    constexpr double passbandFraction = 0.465;        // of the lower of the two Nyquist-doubled rates
    constexpr double maxPassbandHz = 20500.0;
    constexpr std::int64_t maxExactPhases = 4096;
    constexpr int interpolatedPhaseCount = 2048;
    constexpr std::int64_t fractionalRateScale = 1000;
    constexpr int inputQueueSpare = 4104;             // frames beyond the taps in the input queue
    // The frame queues are longer than one frame plus a hop so that they move down only every
    // few frames instead of after each one.
    constexpr int frameQueueLength = 4 * spectrum::fftSize;
    constexpr double bypassTolerance = 1e-9;          // Hz
    constexpr float minBandHz = 20.0f;
    constexpr double bandsPerOctave = 24.0;

    // Sixteen independent partial sums per channel in a fixed pattern: the compiler vectorises
    // them with enough chains to hide the adder latency, and every machine adds in the same
    // order, so results are reproducible bit for bit. count is a multiple of dotLanes.
    constexpr int dotLanes = 16;

    inline float sumLanes (const float* s) noexcept
    {
        float half[dotLanes / 2];

        for (int l = 0; l < dotLanes / 2; ++l)
            half[l] = s[l] + s[l + dotLanes / 2];

        return ((half[0] + half[4]) + (half[1] + half[5])) + ((half[2] + half[6]) + (half[3] + half[7]));
    }

    // Lane l (0..15) of each channel sums taps j + l over j = 0, 16, 32 ...; the lanes are then
    // added in sumLanes' fixed order. Every variant below computes exactly these sums.
    void dotTwoPortable (const float* taps, const float* a, const float* b, int count,
                         float& outA, float& outB) noexcept
    {
        float sumA[dotLanes] {}, sumB[dotLanes] {};

        for (int j = 0; j < count; j += dotLanes)
        {
            for (int l = 0; l < dotLanes; ++l)
            {
                sumA[l] += taps[j + l] * a[j + l];
                sumB[l] += taps[j + l] * b[j + l];
            }
        }

        outA = sumLanes (sumA);
        outB = sumLanes (sumB);
    }

   #if QUENLIS_X86_SIMD
    // Four SSE registers per channel: register r holds lanes 4r .. 4r + 3.
    void dotTwoSse (const float* taps, const float* a, const float* b, int count,
                    float& outA, float& outB) noexcept
    {
        __m128 accA[4], accB[4];

        for (int r = 0; r < 4; ++r)
            accA[r] = accB[r] = _mm_setzero_ps();

        for (int j = 0; j < count; j += dotLanes)
        {
            for (int r = 0; r < 4; ++r)
            {
                const __m128 t = _mm_loadu_ps (taps + j + 4 * r);
                accA[r] = _mm_add_ps (accA[r], _mm_mul_ps (t, _mm_loadu_ps (a + j + 4 * r)));
                accB[r] = _mm_add_ps (accB[r], _mm_mul_ps (t, _mm_loadu_ps (b + j + 4 * r)));
            }
        }

        alignas (16) float sumA[dotLanes], sumB[dotLanes];

        for (int r = 0; r < 4; ++r)
        {
            _mm_store_ps (sumA + 4 * r, accA[r]);
            _mm_store_ps (sumB + 4 * r, accB[r]);
        }

        outA = sumLanes (sumA);
        outB = sumLanes (sumB);
    }

    // Two AVX registers per channel: register r holds lanes 8r .. 8r + 7. Multiply and add stay
    // separate operations (no fused multiply-add), so the sums match the other variants.
    __attribute__ ((target ("avx")))
    void dotTwoAvx (const float* taps, const float* a, const float* b, int count,
                    float& outA, float& outB) noexcept
    {
        __m256 accA0 = _mm256_setzero_ps(), accA1 = _mm256_setzero_ps();
        __m256 accB0 = _mm256_setzero_ps(), accB1 = _mm256_setzero_ps();

        for (int j = 0; j < count; j += dotLanes)
        {
            const __m256 t0 = _mm256_loadu_ps (taps + j), t1 = _mm256_loadu_ps (taps + j + 8);
            accA0 = _mm256_add_ps (accA0, _mm256_mul_ps (t0, _mm256_loadu_ps (a + j)));
            accA1 = _mm256_add_ps (accA1, _mm256_mul_ps (t1, _mm256_loadu_ps (a + j + 8)));
            accB0 = _mm256_add_ps (accB0, _mm256_mul_ps (t0, _mm256_loadu_ps (b + j)));
            accB1 = _mm256_add_ps (accB1, _mm256_mul_ps (t1, _mm256_loadu_ps (b + j + 8)));
        }

        alignas (32) float sumA[dotLanes], sumB[dotLanes];
        _mm256_store_ps (sumA, accA0);
        _mm256_store_ps (sumA + 8, accA1);
        _mm256_store_ps (sumB, accB0);
        _mm256_store_ps (sumB + 8, accB1);
        outA = sumLanes (sumA);
        outB = sumLanes (sumB);
    }
   #endif

    using DotTwo = void (*) (const float*, const float*, const float*, int, float&, float&) noexcept;

    DotTwo chooseDotTwo() noexcept
    {
       #if QUENLIS_X86_SIMD
        return __builtin_cpu_supports ("avx") ? dotTwoAvx : dotTwoSse;
       #else
        return dotTwoPortable;
       #endif
    }

    const DotTwo dotTwo = chooseDotTwo();

    // Newest samples first: a signal shows itself at once, silence is read through.
    bool isDigitalSilence (const float* samples, int count) noexcept
    {
        for (int i = count; --i >= 0;)
            if (samples[i] != 0.0f)
                return false;

        return true;
    }
}

void spectrum::resamplerDotProducts (const float* taps, const float* a, const float* b, int count, float* results) noexcept
{
    dotTwoPortable (taps, a, b, count, results[0], results[1]);
   #if QUENLIS_X86_SIMD
    dotTwoSse (taps, a, b, count, results[2], results[3]);
    dotTwoAvx (taps, a, b, count, results[4], results[5]);
   #else
    for (int i = 2; i < 6; ++i)
        results[i] = results[i & 1];
   #endif
}

bool spectrum::isSupportedRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate >= minSourceRate && sampleRate <= maxSourceRate;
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
    if (! spectrum::isSupportedRate (sampleRate))
    {
        prepared = false;
        return false;
    }

    designResampler (sampleRate);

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

void SpectrumAnalyser::designResampler (double sampleRate)
{
    sourceRate = sampleRate;
    bypass = std::abs (sampleRate - spectrum::analysisRate) < bypassTolerance;

    inputRate = std::llround (sampleRate);
    outputRate = (std::int64_t) spectrum::analysisRate;
    const auto divisor = std::gcd (inputRate, outputRate);
    const bool whole = sampleRate == std::floor (sampleRate);

    if (whole && outputRate / divisor <= maxExactPhases)
    {
        exactPhases = true;
        phaseCount = (int) (outputRate / divisor);
    }
    else
    {
        exactPhases = false;
        inputRate = std::llround ((double) fractionalRateScale * sampleRate);
        outputRate = (std::int64_t) spectrum::analysisRate * fractionalRateScale;
        phaseCount = interpolatedPhaseCount;
    }

    const double h = std::min (spectrum::analysisRate, sampleRate);
    const double passband = std::min (passbandFraction * h, maxPassbandHz);
    const double transition = (h - 2.0 * passband) / sampleRate;
    const auto m = ((int) std::ceil (stopbandAttenuationDb / (transition * kaiserLengthFactor)) + 2) / 2;
    halfLength = ((m + 3) / 4) * 4;
    tapCount = 2 * halfLength;
    tapStride = ((tapCount + dotLanes - 1) / dotLanes) * dotLanes;
    inputCapacity = tapCount + inputQueueSpare;

    if (bypass)
    {
        for (auto* v : { &phaseTable, &resampleLeft, &resampleRight, &outputLeft, &outputRight, &interpolatedTaps })
            std::vector<float>().swap (*v);

        return;
    }

    const double cutoff = h / sampleRate;
    const double i0Beta = besselI0 (kaiserBeta, besselTerms, besselStopRatio);
    // Rows are padded with zero taps to a whole number of lanes.
    phaseTable.assign ((size_t) (phaseCount + 1) * (size_t) tapStride, 0.0f);
    std::vector<double> row ((size_t) tapCount);

    for (int i = 0; i <= phaseCount; ++i)
    {
        const double fraction = (double) i / phaseCount;
        double sum = 0.0;

        for (int j = 0; j < tapCount; ++j)
        {
            const double x = j - halfLength + 1 - fraction;
            const double arg = juce::MathConstants<double>::pi * cutoff * x;
            const double sinc = std::abs (cutoff * x) < 1e-12 ? 1.0 : std::sin (arg) / arg;
            const double r = x / halfLength;
            const double w = std::abs (r) < 1.0 ? besselI0 (kaiserBeta * std::sqrt (1.0 - r * r), besselTerms, besselStopRatio) / i0Beta : 0.0;
            row[(size_t) j] = sinc * cutoff * w;
            sum += row[(size_t) j];
        }

        auto* dest = phaseTable.data() + (size_t) i * (size_t) tapStride;

        for (int j = 0; j < tapCount; ++j)
            dest[j] = (float) (row[(size_t) j] / sum);
    }

    // The padding taps read up to tapStride - tapCount samples past the queue's end.
    resampleLeft.assign ((size_t) (inputCapacity + dotLanes), 0.0f);
    resampleRight.assign ((size_t) (inputCapacity + dotLanes), 0.0f);
    outputLeft.assign ((size_t) getMaxResampleOutput(), 0.0f);
    outputRight.assign ((size_t) getMaxResampleOutput(), 0.0f);
    interpolatedTaps.assign ((size_t) tapStride, 0.0f);
}

int SpectrumAnalyser::getMaxResampleOutput() const noexcept
{
    if (bypass)
        return spectrum::maxResampleInput;

    const std::int64_t scaled = spectrum::maxResampleInput * outputRate;
    return (int) ((scaled + inputRate - 1) / inputRate) + 2;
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

    if (! bypass)
    {
        std::fill (resampleLeft.begin(), resampleLeft.end(), 0.0f);
        std::fill (resampleRight.begin(), resampleRight.end(), 0.0f);
        inputFill = halfLength;
        inputOrigin = -halfLength;
        outputIndex = 0;
    }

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
int SpectrumAnalyser::resample (const float* left, const float* right, int n,
                                float* outLeft, float* outRight) noexcept
{
    jassert (n <= spectrum::maxResampleInput);
    n = prepared ? juce::jlimit (0, spectrum::maxResampleInput, n) : 0;

    if (bypass)
    {
        std::copy (left, left + n, outLeft);
        std::copy (right, right + n, outRight);
        return n;
    }

    // The input position of output q is q * inputRate / outputRate: a whole part and a
    // remainder, stepped exactly in integers.
    const std::int64_t wholeStep = inputRate / outputRate;
    const std::int64_t remainderStep = inputRate % outputRate;
    int written = 0;
    int consumed = 0;

    while (consumed < n)
    {
        const int piece = std::min (n - consumed, inputCapacity - inputFill);
        jassert (piece > 0);
        std::copy (left + consumed, left + consumed + piece, resampleLeft.data() + inputFill);
        std::copy (right + consumed, right + consumed + piece, resampleRight.data() + inputFill);
        inputFill += piece;
        consumed += piece;

        const std::int64_t product = outputIndex * inputRate;
        std::int64_t whole = product / outputRate;
        std::int64_t remainder = product % outputRate;
        const std::int64_t available = inputOrigin + inputFill;

        while (whole + halfLength < available)
        {
            const float* taps;

            if (exactPhases)
            {
                taps = phaseTable.data() + (size_t) ((phaseCount * remainder) / outputRate) * (size_t) tapStride;
            }
            else
            {
                const double x = (double) (remainder * phaseCount) / (double) outputRate;
                const int k = std::min (phaseCount - 1, (int) std::floor (x));
                const double t = x - k;
                const float* row0 = phaseTable.data() + (size_t) k * (size_t) tapStride;
                const float* row1 = row0 + tapStride;

                for (int j = 0; j < tapCount; ++j)
                    interpolatedTaps[(size_t) j] = (float) (row0[j] + ((double) row1[j] - (double) row0[j]) * t);

                taps = interpolatedTaps.data();
            }

            const auto first = (size_t) (whole - halfLength + 1 - inputOrigin);
            dotTwo (taps, resampleLeft.data() + first, resampleRight.data() + first, tapStride,
                    outLeft[written], outRight[written]);
            ++written;
            ++outputIndex;
            whole += wholeStep;
            remainder += remainderStep;

            if (remainder >= outputRate)
            {
                remainder -= outputRate;
                ++whole;
            }
        }

        // After outputRate outputs the phase pattern repeats: rebase so that positions stay small
        // however long the live analysis runs.
        while (outputIndex >= outputRate)
        {
            outputIndex -= outputRate;
            inputOrigin -= inputRate;
            whole -= inputRate;
        }

        const std::int64_t firstNeeded = whole - halfLength + 1;
        const auto drop = (int) juce::jlimit ((std::int64_t) 0, (std::int64_t) inputFill, firstNeeded - inputOrigin);

        if (drop > 0)
        {
            const auto keep = (size_t) (inputFill - drop);
            std::memmove (resampleLeft.data(), resampleLeft.data() + drop, keep * sizeof (float));
            std::memmove (resampleRight.data(), resampleRight.data() + drop, keep * sizeof (float));
            inputFill -= drop;
            inputOrigin += drop;
        }
    }

    return written;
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
    if (skipSilentFrames && isDigitalSilence (inLeft, fftSize) && isDigitalSilence (inRight, fftSize))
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

    if (bypass)
    {
        accumulate (left, right, n);
        return;
    }

    for (int i = 0; i < n; i += spectrum::maxResampleInput)
    {
        const int step = std::min (spectrum::maxResampleInput, n - i);
        const int made = resample (left + i, right + i, step, outputLeft.data(), outputRight.data());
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
