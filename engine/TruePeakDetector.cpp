#include "TruePeakDetector.h"
#include "WindowedSinc.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include <emmintrin.h>

namespace quenlis
{

namespace
{
    constexpr int prototypeHalf = 128;   // 256 taps, n = -128 .. 127
    constexpr double kaiserBeta = 6.0;
    constexpr int besselTerms = 39;
}

void TruePeakDetector::prepare() noexcept
{
    const double windowNorm = besselI0 (kaiserBeta, besselTerms, 0.0);

    const auto prototype = [windowNorm] (int n)
    {
        const double r = n / (double) prototypeHalf;
        const double w = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r)), besselTerms, 0.0) / windowNorm;
        return normalisedSinc (n / (double) numPhases) * w;
    };

    for (int p = 0; p < numPhases; ++p)
    {
        double h[numTaps];
        double sum = 0.0;

        for (int t = 0; t < numTaps; ++t)
        {
            h[t] = prototype (p + numPhases * t - prototypeHalf);
            sum += h[t];
        }

        for (int t = 0; t < numTaps; ++t)
            taps[t][p] = (float) (h[t] / sum);
    }

    std::fill (std::begin (history), std::end (history), 0.0f);
    writeIndex = 0;
}

float TruePeakDetector::process (float x) noexcept
{
    history[writeIndex] = history[writeIndex + numTaps] = x;
    writeIndex = (writeIndex + 1) & (numTaps - 1);

    if (! std::isfinite (x))
        return std::numeric_limits<float>::infinity();

    const float* h = history + writeIndex;
    __m128 acc[numPhases / 4];

    for (auto& a : acc)
        a = _mm_setzero_ps();

    for (int t = 0; t < numTaps; ++t)
    {
        const __m128 v = _mm_set1_ps (h[t]);

        for (int q = 0; q < numPhases / 4; ++q)
            acc[q] = _mm_add_ps (acc[q], _mm_mul_ps (_mm_load_ps (taps[t] + 4 * q), v));
    }

    // maxps keeps its second operand when the first is NaN, so NaN phases are skipped.
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 m = _mm_setzero_ps();

    for (auto& a : acc)
        m = _mm_max_ps (_mm_and_ps (a, absMask), m);

    m = _mm_max_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 0, 3, 2)));
    m = _mm_max_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (2, 3, 0, 1)));
    return _mm_cvtss_f32 (m);
}

} // namespace quenlis
