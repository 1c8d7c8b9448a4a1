#include "TruePeakOversampler.h"
#include "WindowedSinc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include <immintrin.h>

namespace quenlis
{

namespace
{
    constexpr int taps = TruePeakOversampler::tapsPerPhase;
    constexpr int lanesStride = TruePeakOversampler::maxFactor;
    constexpr double kaiserBeta = 7.0;
    constexpr int besselMaxTerms = 63;
    constexpr double besselStopRatio = 1.0e-17;
    constexpr int highRateFactor = 4;
    constexpr double highRate = 96000.0;

    // Largest |y| over `Lanes` phases and n outputs; output i uses hist[i .. i + 47]. The
    // samples are the vector lanes, so the 48-tap sums of eight phases run side by side with
    // one broadcast coefficient per phase and tap. A NaN output leaves the peak unchanged
    // (maxps returns its second operand when either is NaN).
    template <int Lanes>
    float polyphasePeakSse2 (const float* hist, int n, const float* splat) noexcept
    {
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 index = _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f);
        __m128 peak = _mm_setzero_ps();

        for (int i = 0; i < n; i += 4)
        {
            __m128 acc[(size_t) Lanes];
            for (int j = 0; j < Lanes; ++j)
                acc[j] = _mm_setzero_ps();

            for (int t = 0; t < taps; ++t)
            {
                const __m128 x = _mm_loadu_ps (hist + i + t);
                const float* c = splat + t * lanesStride * 4;

                for (int j = 0; j < Lanes; ++j)
                    acc[j] = _mm_add_ps (acc[j], _mm_mul_ps (_mm_load_ps (c + 4 * j), x));
            }

            __m128 m = _mm_setzero_ps();
            for (int j = 0; j < Lanes; ++j)
                m = _mm_max_ps (_mm_and_ps (acc[j], absMask), m);

            // Outputs past the end of the chunk are computed from padding: mask them out.
            m = _mm_and_ps (m, _mm_cmplt_ps (index, _mm_set1_ps ((float) (n - i))));
            peak = _mm_max_ps (m, peak);
        }

        alignas (16) float out[4];
        _mm_store_ps (out, peak);
        return std::max (std::max (out[0], out[1]), std::max (out[2], out[3]));
    }

    template <int Lanes>
    __attribute__ ((target ("avx2,fma")))
    float polyphasePeakAvx2 (const float* hist, int n, const float* coefficients) noexcept
    {
        // Two vectors of samples share each broadcast coefficient, four phases at a time: fewer
        // loads per multiply than one vector with all phases, and the same sums in the same order.
        constexpr int group = 4;
        static_assert (Lanes % group == 0);

        const __m256 absMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        const __m256 index = _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
        __m256 peak = _mm256_setzero_ps();

        for (int i = 0; i < n; i += 16)
        {
            __m256 m0 = _mm256_setzero_ps(), m1 = _mm256_setzero_ps();

            for (int j0 = 0; j0 < Lanes; j0 += group)
            {
                __m256 acc0[group], acc1[group];
                for (int j = 0; j < group; ++j)
                    acc0[j] = acc1[j] = _mm256_setzero_ps();

                for (int t = 0; t < taps; ++t)
                {
                    const __m256 x0 = _mm256_loadu_ps (hist + i + t);
                    const __m256 x1 = _mm256_loadu_ps (hist + i + 8 + t);
                    const float* c = coefficients + t * lanesStride + j0;

                    for (int j = 0; j < group; ++j)
                    {
                        const __m256 k = _mm256_broadcast_ss (c + j);
                        acc0[j] = _mm256_fmadd_ps (k, x0, acc0[j]);
                        acc1[j] = _mm256_fmadd_ps (k, x1, acc1[j]);
                    }
                }

                for (int j = 0; j < group; ++j)
                {
                    m0 = _mm256_max_ps (_mm256_and_ps (acc0[j], absMask), m0);
                    m1 = _mm256_max_ps (_mm256_and_ps (acc1[j], absMask), m1);
                }
            }

            // Outputs past the end of the chunk are computed from padding: mask them out.
            m0 = _mm256_and_ps (m0, _mm256_cmp_ps (index, _mm256_set1_ps ((float) (n - i)), _CMP_LT_OQ));
            m1 = _mm256_and_ps (m1, _mm256_cmp_ps (index, _mm256_set1_ps ((float) (n - i - 8)), _CMP_LT_OQ));
            peak = _mm256_max_ps (_mm256_max_ps (m0, m1), peak);
        }

        const __m128 half = _mm_max_ps (_mm256_castps256_ps128 (peak), _mm256_extractf128_ps (peak, 1));
        alignas (16) float out[4];
        _mm_store_ps (out, half);
        return std::max (std::max (out[0], out[1]), std::max (out[2], out[3]));
    }

    // The AVX2 kernel with sixteen samples to a vector and four vectors sharing each broadcast
    // coefficient: the same fused sums in the same order, in half the instructions per output.
    template <int Lanes>
    __attribute__ ((target ("avx512f")))
    float polyphasePeakAvx512 (const float* hist, int n, const float* coefficients) noexcept
    {
        constexpr int group = 4;
        constexpr int vectors = 4;
        constexpr int width = 16;
        static_assert (Lanes % group == 0);

        // The last pass of a full chunk reads up to the end of the padding.
        constexpr int step = vectors * width;
        static_assert ((TruePeakOversampler::chunkLength - 1) / step * step + step + taps - 1
                       <= TruePeakOversampler::historyLength + TruePeakOversampler::chunkLength + TruePeakOversampler::simdPadding);

        const __m512 index = _mm512_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f,
                                             8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f);
        __m512 peak = _mm512_setzero_ps();

        for (int i = 0; i < n; i += step)
        {
            __m512 m[vectors];
            for (int v = 0; v < vectors; ++v)
                m[v] = _mm512_setzero_ps();

            for (int j0 = 0; j0 < Lanes; j0 += group)
            {
                __m512 acc[vectors][group];
                for (int v = 0; v < vectors; ++v)
                    for (int j = 0; j < group; ++j)
                        acc[v][j] = _mm512_setzero_ps();

                for (int t = 0; t < taps; ++t)
                {
                    __m512 x[vectors];
                    for (int v = 0; v < vectors; ++v)
                        x[v] = _mm512_loadu_ps (hist + i + v * width + t);

                    const float* c = coefficients + t * lanesStride + j0;

                    for (int j = 0; j < group; ++j)
                    {
                        const __m512 k = _mm512_set1_ps (c[j]);
                        for (int v = 0; v < vectors; ++v)
                            acc[v][j] = _mm512_fmadd_ps (k, x[v], acc[v][j]);
                    }
                }

                for (int v = 0; v < vectors; ++v)
                    for (int j = 0; j < group; ++j)
                        m[v] = _mm512_max_ps (_mm512_abs_ps (acc[v][j]), m[v]);
            }

            // Outputs past the end of the chunk are computed from padding: leave them out.
            for (int v = 0; v < vectors; ++v)
            {
                const auto live = _mm512_cmp_ps_mask (index, _mm512_set1_ps ((float) (n - i - v * width)), _CMP_LT_OQ);
                peak = _mm512_max_ps (_mm512_maskz_mov_ps (live, m[v]), peak);
            }
        }

        alignas (64) float out[width];
        _mm512_store_ps (out, peak);
        return *std::max_element (std::begin (out), std::end (out));
    }

    // Copies n samples to out; returns the largest |x| and sets nonFinite when a sample is NaN or
    // infinite. A NaN leaves the peak unchanged, as std::max (peak, |x|) does.
    float copyWithPeak (const float* in, float* out, int n, bool& nonFinite) noexcept
    {
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
        __m128 peak = _mm_setzero_ps(), bad = _mm_setzero_ps();
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            const __m128 x = _mm_loadu_ps (in + i);
            _mm_storeu_ps (out + i, x);
            const __m128 a = _mm_and_ps (x, absMask);
            peak = _mm_max_ps (a, peak);
            bad = _mm_or_ps (bad, _mm_cmpnlt_ps (a, infinity));   // true for infinity and NaN
        }

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, peak);
        float result = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
        bool anyBad = _mm_movemask_ps (bad) != 0;

        for (; i < n; ++i)
        {
            const float x = in[i];
            out[i] = x;
            anyBad |= ! std::isfinite (x);
            result = std::max (result, std::abs (x));
        }

        nonFinite = anyBad;
        return result;
    }
}

TruePeakOversampler::Kernel TruePeakOversampler::widestKernel() noexcept
{
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx512f"))
        return Kernel::avx512;

    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return Kernel::avx2;

    return Kernel::sse2;
}

TruePeakOversampler::TruePeakOversampler() noexcept
{
    design (48000.0);
}

void TruePeakOversampler::design (double sampleRate) noexcept
{
    factor = sampleRate < highRate ? maxFactor : highRateFactor;
    kernel = widestKernel();

    const int length = taps * factor;
    const double half = length / 2.0;
    const double windowNorm = besselI0 (kaiserBeta, besselMaxTerms, besselStopRatio);
    double prototype[taps * maxFactor];

    for (int i = 0; i < length; ++i)
    {
        const double t = (i - half) / factor;
        const double r = (i - half) / half;
        const double w = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r)), besselMaxTerms, besselStopRatio)
                         / windowNorm;
        prototype[i] = normalisedSinc (t) * w;
    }

    std::fill (std::begin (coefficients), std::end (coefficients), 0.0f);

    for (int j = 0; j < factor; ++j)
    {
        double sum = 0.0;
        for (int k = 0; k < taps; ++k)
            sum += prototype[j + k * factor];

        // Tap 47 meets the newest sample; each phase has unit gain at 0 Hz.
        for (int k = 0; k < taps; ++k)
            coefficients[(taps - 1 - k) * maxFactor + j] = (float) (prototype[j + k * factor] / sum);
    }

    for (int c = 0; c < taps * maxFactor; ++c)
        for (int r = 0; r < 4; ++r)
            splatCoefficients[c * 4 + r] = coefficients[c];

    std::fill (std::begin (history), std::end (history), 0.0f);
    trailingZeros = historyLength;
    lastBlockNonFinite = false;
}

float TruePeakOversampler::blockPeak (const float* samples, int n) noexcept
{
    float peak = 0.0f;
    bool nonFinite = false;
    float* chunk = history + historyLength;

    for (int start = 0; start < n; start += chunkLength)
    {
        const int count = std::min (chunkLength, n - start);
        bool chunkNonFinite = false;
        const float chunkPeak = copyWithPeak (samples + start, chunk, count, chunkNonFinite);

        nonFinite |= chunkNonFinite;
        peak = std::max (peak, chunkPeak);
        const bool silentChunk = chunkPeak == 0.0f && ! chunkNonFinite;

        // Digital silence with only zeros in the filter's reach interpolates to exactly 0: a host
        // at rest feeds nothing else, so the filter is skipped.
        if (! (silentChunk && trailingZeros >= historyLength))
        {
            float filtered;

            const bool full = factor == maxFactor;

            if (kernel == Kernel::avx512)
                filtered = full ? polyphasePeakAvx512<maxFactor> (history, count, coefficients)
                                : polyphasePeakAvx512<highRateFactor> (history, count, coefficients);
            else if (kernel == Kernel::avx2)
                filtered = full ? polyphasePeakAvx2<maxFactor> (history, count, coefficients)
                                : polyphasePeakAvx2<highRateFactor> (history, count, coefficients);
            else
                filtered = full ? polyphasePeakSse2<maxFactor> (history, count, splatCoefficients)
                                : polyphasePeakSse2<highRateFactor> (history, count, splatCoefficients);

            peak = std::max (peak, filtered);
        }

        if (silentChunk)
        {
            trailingZeros = std::min (trailingZeros + count, historyLength);
        }
        else
        {
            trailingZeros = 0;
            for (int i = count - 1; i >= 0 && chunk[i] == 0.0f && trailingZeros < historyLength; --i)
                ++trailingZeros;
        }

        std::memmove (history, history + count, sizeof (float) * historyLength);
    }

    lastBlockNonFinite = nonFinite;

    if (nonFinite || ! std::isfinite (peak))
        return std::numeric_limits<float>::infinity();

    return peak;
}

} // namespace quenlis
