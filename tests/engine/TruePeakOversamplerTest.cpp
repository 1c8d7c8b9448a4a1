#include "MeterTestSignals.h"
#include "engine/WindowedSinc.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace quenlis;
using namespace quenlis::test;

namespace
{
using quenlis::test::infF;

// The interpolator evaluated directly in double from its coefficients over the whole signal, or
// over the outputs of samples [begin, end).
double referenceTruePeak (const TruePeakOversampler& tp, const std::vector<float>& x,
                          size_t begin = 0, size_t end = std::numeric_limits<size_t>::max())
{
    double peak = 0.0;

    for (size_t i = begin; i < std::min (end, x.size()); ++i)
    {
        peak = std::max (peak, (double) std::abs (x[i]));

        for (int j = 0; j < tp.factor; ++j)
        {
            double y = 0.0;
            for (int t = 0; t < TruePeakOversampler::tapsPerPhase; ++t)
            {
                const auto at = (long) i - (TruePeakOversampler::tapsPerPhase - 1) + t;
                y += at >= 0 ? (double) tp.coefficient (t, j) * x[(size_t) at] : 0.0;
            }
            peak = std::max (peak, std::abs (y));
        }
    }

    return peak;
}

// Every kernel up to the widest this CPU runs.
std::vector<TruePeakOversampler::Kernel> kernelsOfThisCpu()
{
    using Kernel = TruePeakOversampler::Kernel;
    std::vector<Kernel> kernels;

    for (auto k : { Kernel::sse2, Kernel::avx2, Kernel::avx512 })
        if (k <= TruePeakOversampler::widestKernel())
            kernels.push_back (k);

    return kernels;
}

const char* kernelName (TruePeakOversampler::Kernel k)
{
    return k == TruePeakOversampler::Kernel::avx512 ? " avx512" : (k == TruePeakOversampler::Kernel::avx2 ? " avx2" : " sse2");
}

}

TEST (TruePeakOversampler, FactorAndPhasesFollowTheRate)
{
    for (const auto& [rate, factor] : { std::pair { 44100.0, 8 }, std::pair { 48000.0, 8 }, std::pair { 96000.0, 4 }, std::pair { 192000.0, 4 } })
    {
        TruePeakOversampler tp;
        tp.design (rate);
        ASSERT_EQ (tp.factor, factor) << rate;

        for (int j = 0; j < TruePeakOversampler::maxFactor; ++j)
        {
            double sum = 0.0;
            for (int t = 0; t < TruePeakOversampler::tapsPerPhase; ++t)
                sum += tp.coefficient (t, j);
            EXPECT_NEAR (sum, j < factor ? 1.0 : 0.0, 1e-5) << rate << " phase " << j;
        }

        // Phase 0 is a pure delay of 24 samples.
        EXPECT_NEAR (tp.coefficient (TruePeakOversampler::tapsPerPhase / 2 - 1, 0), 1.0f, 1e-6f);
    }
}

TEST (TruePeakOversampler, EveryKernelMatchesTheDirectSum)
{
    // Block sizes that split chunks and SIMD groups unevenly.
    const auto x = uniformNoise (3000, 7);

    for (double rate : { 48000.0, 96000.0 })
    {
        for (auto kernel : kernelsOfThisCpu())
        {
            TruePeakOversampler tp;
            tp.design (rate);
            tp.kernel = kernel;

            float peak = 0.0f;
            size_t at = 0;
            for (int n : { 1, 7, 511, 513, 1024, 3, 941 })
            {
                peak = std::max (peak, tp.blockPeak (x.data() + at, n));
                at += (size_t) n;
            }
            ASSERT_EQ (at, x.size());

            TruePeakOversampler reference;
            reference.design (rate);
            EXPECT_NEAR (peak, referenceTruePeak (reference, x), 1e-5) << rate << kernelName (kernel);
        }
    }
}

TEST (TruePeakOversampler, TheFusedKernelsAreExactlyAFusedSumInTapOrder)
{
    // Meter readings stay the same to the bit whatever way the kernel is arranged: each output is
    // the fused multiply-add of taps 0..47 in order, from zero.
    const auto x = uniformNoise (3000, 11);
    bool ran = false;

    for (double rate : { 48000.0, 96000.0 })
    {
        for (auto kernel : kernelsOfThisCpu())
        {
            if (kernel == TruePeakOversampler::Kernel::sse2)
                continue;

            ran = true;
            TruePeakOversampler tp;
            tp.design (rate);
            tp.kernel = kernel;

            std::vector<float> padded (TruePeakOversampler::historyLength, 0.0f);
            padded.insert (padded.end(), x.begin(), x.end());
            size_t at = 0;

            for (int n : { 1, 7, 511, 513, 1024, 3, 941 })
            {
                float expected = 0.0f;

                for (size_t i = at; i < at + (size_t) n; ++i)
                {
                    expected = std::max (expected, std::abs (x[i]));

                    for (int j = 0; j < tp.factor; ++j)
                    {
                        float acc = 0.0f;
                        for (int t = 0; t < TruePeakOversampler::tapsPerPhase; ++t)
                            acc = std::fma (tp.coefficient (t, j), padded[i + (size_t) t], acc);
                        expected = std::max (expected, std::abs (acc));
                    }
                }

                EXPECT_EQ (tp.blockPeak (x.data() + at, n), expected) << rate << kernelName (kernel) << " block at " << at;
                at += (size_t) n;
            }
        }
    }

    if (! ran)
        GTEST_SKIP() << "this CPU has no AVX2";
}

TEST (TruePeakOversampler, SilenceReadsZeroOnlyOnceTheFilterHasEmptied)
{
    // Bursts ending at different distances from the following silence: each block reads what the
    // direct sum gives for its own samples, so ringing into the zeros is kept and a block reads
    // exactly 0 only when nothing in the filter's reach is non-zero.
    std::vector<float> x (4000, 0.0f);
    for (const auto& [at, length] : { std::pair { 0, 1 }, std::pair { 700, 30 }, std::pair { 760, 1 }, std::pair { 2000, 600 } })
        for (int i = 0; i < length; ++i)
            x[(size_t) (at + i)] = (i % 2 == 0 ? 0.9f : -0.9f);
    x[3999] = -0.0f;

    for (auto kernel : kernelsOfThisCpu())
    {
        TruePeakOversampler tp;
        tp.design (48000.0);
        tp.kernel = kernel;

        TruePeakOversampler reference;
        reference.design (48000.0);
        size_t at = 0;
        int silentBlocks = 0;

        for (int i = 0; at < x.size(); ++i)
        {
            const size_t n = std::min (x.size() - at, (size_t) (i % 3 == 0 ? 8 : (i % 3 == 1 ? 45 : 530)));
            const float peak = tp.blockPeak (x.data() + at, (int) n);
            const double expected = referenceTruePeak (reference, x, at, at + n);
            ASSERT_NEAR (peak, expected, 1e-5) << "block at " << at << kernelName (kernel);
            if (expected == 0.0)
            {
                EXPECT_EQ (peak, 0.0f) << "block at " << at;
                ++silentBlocks;
            }
            at += n;
        }

        EXPECT_GT (silentBlocks, 3);
    }
}

TEST (TruePeakOversampler, EmptyAndNonFiniteBlocks)
{
    TruePeakOversampler tp;
    tp.design (48000.0);
    EXPECT_EQ (tp.blockPeak (nullptr, 0), 0.0f);

    std::vector<float> x (600, 0.25f);
    x[550] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (tp.blockPeak (x.data(), (int) x.size()), infF);

    x[550] = -infF;
    tp.design (48000.0);
    EXPECT_EQ (tp.blockPeak (x.data(), (int) x.size()), infF);

    // Finite input that overflows the filter still reads +inf, never NaN.
    std::vector<float> huge (64, 3.0e38f);
    for (size_t i = 1; i < huge.size(); i += 2)
        huge[i] = -3.0e38f;
    tp.design (48000.0);
    EXPECT_EQ (tp.blockPeak (huge.data(), (int) huge.size()), infF);
}
