#include "SpectrumResampler.h"
#include "WindowedSinc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
    constexpr double bypassTolerance = 1e-9;          // Hz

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
bool SpectrumResampler::prepare (double sampleRate)
{
    prepared = spectrum::isSupportedRate (sampleRate);

    if (prepared)
    {
        design (sampleRate);
        reset();
    }

    return prepared;
}

void SpectrumResampler::design (double sampleRate)
{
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
        for (auto* v : { &phaseTable, &resampleLeft, &resampleRight, &interpolatedTaps })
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
    interpolatedTaps.assign ((size_t) tapStride, 0.0f);
}

int SpectrumResampler::getMaxResampleOutput() const noexcept
{
    if (bypass)
        return spectrum::maxResampleInput;

    const std::int64_t scaled = spectrum::maxResampleInput * outputRate;
    return (int) ((scaled + inputRate - 1) / inputRate) + 2;
}

void SpectrumResampler::reset() noexcept
{
    if (! prepared || bypass)
        return;

    std::fill (resampleLeft.begin(), resampleLeft.end(), 0.0f);
    std::fill (resampleRight.begin(), resampleRight.end(), 0.0f);
    inputFill = halfLength;
    inputOrigin = -halfLength;
    outputIndex = 0;
}

int SpectrumResampler::resample (const float* left, const float* right, int n,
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

} // namespace quenlis
