#include "MeterTestSignals.h"
#include "engine/WindowedSinc.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cstring>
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

TEST (LevelWindow, FullScaleSine)
{
    LevelWindow w;
    w.prepare (48000.0);
    EXPECT_EQ (w.peak, -infF);
    EXPECT_EQ (w.rms, -infF);
    EXPECT_EQ (w.peakMax, -infF);
    EXPECT_EQ (w.crest, 0.0f);

    const auto sine = sineSegments (48000.0, 1000.0, { { 0.0, 4.0 } });
    w.process (sine.data(), (int) sine.size());
    EXPECT_NEAR (w.peak, 0.0f, 0.01f);
    EXPECT_NEAR (w.rms, -3.01f, 0.01f);
    EXPECT_NEAR (w.rmsHold, -3.01f, 0.01f);
    EXPECT_NEAR (w.crest, 3.01f, 0.01f);
    EXPECT_NEAR (w.peakMax, 0.0f, 0.01f);

    w.clearMaxima();
    EXPECT_EQ (w.peakMax, -infF);
    EXPECT_EQ (w.rmsMax, -infF);
    EXPECT_NEAR (w.rms, -3.01f, 0.01f);
}

TEST (LevelWindow, HoldTimesOfAClick)
{
    LevelWindow w;
    w.prepare (48000.0);
    std::vector<float> x (48000 * 4, 0.0f);
    x[100] = 0.5f;

    const auto readAfter = [&] (double seconds)
    {
        LevelWindow copy = w;
        copy.process (x.data(), (int) std::lround (seconds * 48000.0));
        return copy;
    };

    EXPECT_NEAR (readAfter (0.045).peak, -6.02f, 0.01f);
    EXPECT_EQ (readAfter (0.06).peak, -infF);
    EXPECT_NEAR (readAfter (0.06).peakHold, -6.02f, 0.01f);
    EXPECT_NEAR (readAfter (1.99).peakHold, -6.02f, 0.01f);
    EXPECT_EQ (readAfter (2.02).peakHold, -infF);
    EXPECT_GT (readAfter (2.9).crest, 20.0f);
    EXPECT_EQ (readAfter (3.02).crest, 0.0f);  // the last 3 s are silent
    EXPECT_NEAR (readAfter (3.5).peakMax, -6.02f, 0.01f);
}

TEST (VuBallistics, NeedleRisesTo99PercentIn300ms)
{
    VuBallistics vu;
    vu.design (48000.0);
    EXPECT_NEAR (vu.omega, 13.1255, 1e-3);
    EXPECT_EQ (vu.vu, -infF);

    // A constant level steps the needle without ripple; its rest value is 1.
    const std::vector<float> step (48000, (float) (1.0 / VuBallistics::sineRmsScale));
    vu.process (step.data(), 14400);
    EXPECT_NEAR (vu.needle, 0.99, 0.002);
    vu.process (step.data(), 48000);
    EXPECT_NEAR (vu.needle, 1.0, 1e-4);
}

TEST (VuBallistics, SineSettlesAtItsRms)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        VuBallistics vu;
        vu.design (rate);
        const auto sine = sineSegments (rate, 1000.0, { { 0.0, 4.0 } });
        vu.process (sine.data(), (int) sine.size());
        EXPECT_NEAR (vu.vu, -3.01f, 0.05f) << rate;
        EXPECT_NEAR (vu.vuLongTerm, -3.01f, 0.05f) << rate;
        EXPECT_NEAR (vu.vuPeak, 0.0f, 0.05f) << rate;
        EXPECT_NEAR (vu.vuMax, -2.89f, 0.05f) << rate;  // the needle overshoots by about 1.5 %

        vu.clearMaxima();
        EXPECT_EQ (vu.vuMax, -infF);
        EXPECT_EQ (vu.vuPeakMax, -infF);
    }
}

TEST (VuBallistics, SilenceSettlesAndNonFiniteStateClears)
{
    VuBallistics vu;
    vu.design (48000.0);
    const auto sine = sineSegments (48000.0, 1000.0, { { 0.0, 1.0 } });
    vu.process (sine.data(), (int) sine.size());

    const std::vector<float> silence (48000 * 4, 0.0f);
    vu.process (silence.data(), (int) silence.size());
    EXPECT_EQ (vu.needle, 0.0);
    EXPECT_EQ (vu.vu, -infF);
    EXPECT_NEAR (vu.vuPeak, -4.0f * 20.0f / 1.7f, 0.2f);  // the peak follower falls 11.76 dB/s

    const float huge[] = { 3.0e38f, 3.0e38f };
    for (int i = 0; i < 50; ++i)
        vu.process (huge, 2);
    EXPECT_TRUE (std::isfinite (vu.needle));
    EXPECT_TRUE (std::isfinite (vu.vuPeakLevel));
}

// A window that has seen only zero sub-blocks for longer than its ring skips the sums; its
// readings must match a window that always sums, through silence, cleared maxima and new signal.
TEST (LevelWindowSilence, SkippingAZeroRingMatchesTheFullSums)
{
    std::vector<float> x;
    const auto tone = [&x] (int frames, double gain)
    {
        for (int i = 0; i < frames; ++i)
            x.push_back ((float) (gain * std::sin (0.07 * i)));
    };

    x.resize (48000 * 4, 0.0f);   // silent since loading
    tone (48000, 0.5);
    x.resize (x.size() + 48000 * 5, 0.0f);
    tone (1, 0.25);
    x.resize (x.size() + 48000 * 4, 0.0f);
    tone (4800, 0.01);

    LevelWindow skipping, summing;
    skipping.prepare (48000.0);
    summing.prepare (48000.0);
    const int sub = skipping.subBlockLength;
    bool skipped = false;

    for (size_t start = 0; start + (size_t) sub <= x.size(); start += (size_t) sub)
    {
        if (start == (size_t) 48000 * 8)
        {
            skipping.clearMaxima();
            summing.clearMaxima();
        }

        skipped |= skipping.zeroSubBlocks > LevelWindow::ringLength;
        summing.zeroSubBlocks = 0;
        skipping.process (x.data() + start, sub);
        summing.process (x.data() + start, sub);

        const float a[] = { skipping.peak, skipping.peakHold, skipping.peakMax, skipping.rms, skipping.rmsHold, skipping.rmsMax, skipping.crest };
        const float b[] = { summing.peak, summing.peakHold, summing.peakMax, summing.rms, summing.rmsHold, summing.rmsMax, summing.crest };

        for (size_t k = 0; k < std::size (a); ++k)
            ASSERT_EQ (a[k], b[k]) << "reading " << k << " at sample " << start;

        ASSERT_EQ (skipping.ringIndex, summing.ringIndex);
    }

    EXPECT_TRUE (skipped);
}

// Needles at rest skip digital silence in the stereo loop; it must still move both needles
// exactly as one channel at a time does, through silence since loading, signal on one side only,
// settling back to rest and new signal, in odd block sizes.
TEST (VuBallisticsSilence, StereoLoopWithRestingNeedlesMatchesOneChannelAtATime)
{
    std::vector<float> l, r;
    const auto add = [&] (int frames, double gainL, double gainR)
    {
        for (int i = 0; i < frames; ++i)
        {
            l.push_back ((float) (gainL * std::sin (0.05 * i)));
            r.push_back ((float) (gainR * std::sin (0.011 * i)));
        }
    };

    add (48000 * 2, 0.0, 0.0);
    add (24000, 0.5, 0.0);
    add (48000 * 12, 0.0, 0.0);
    add (1, 0.0, 0.3);
    add (48000 * 12, 0.0, 0.0);
    add (9000, 0.2, 0.1);

    VuBallistics stereo[2], single[2];

    for (auto* v : { &stereo[0], &stereo[1], &single[0], &single[1] })
        v->design (48000.0);

    int restingBlocks = 0;
    const int total = (int) l.size();

    for (int start = 0; start < total; start += 347)
    {
        const int n = std::min (347, total - start);
        restingBlocks += stereo[0].needle == 0.0 && stereo[1].needle == 0.0 && stereo[0].vuPeakLevel == 0.0 && stereo[1].vuPeakLevel == 0.0;
        VuBallistics::processStereo (stereo[0], stereo[1], l.data() + start, r.data() + start, n);
        single[0].process (l.data() + start, n);
        single[1].process (r.data() + start, n);

        for (int c = 0; c < 2; ++c)
        {
            const auto& a = stereo[c];
            const auto& b = single[c];
            ASSERT_TRUE (a.needle == b.needle && a.velocity == b.velocity && a.peakEnvelope == b.peakEnvelope
                         && a.vuPeakLevel == b.vuPeakLevel && a.needleRingSum == b.needleRingSum) << c << " at " << start;
            const float x[] = { a.vu, a.vuLongTerm, a.vuMax, a.vuPeak, a.vuPeakMax };
            const float y[] = { b.vu, b.vuLongTerm, b.vuMax, b.vuPeak, b.vuPeakMax };

            for (size_t k = 0; k < std::size (x); ++k)
                ASSERT_EQ (x[k], y[k]) << "reading " << k << " of " << c << " at " << start;
        }
    }

    EXPECT_GT (restingBlocks, 2 * 48000 / 347);   // settled after each signal, not only at the start
}

// The meter closes both channels' level windows together, their ring sums side by side; every
// ring and reading must be that of each window closing on its own, also while one channel rests
// on a ring of zeros (and skips its sums) and the other does not.
TEST (LevelWindow, ClosingBothChannelsTogetherMatchesClosingEachAlone)
{
    const double rate = 48000.0;
    const auto noise = uniformNoise ((size_t) (6 * rate), 3, 0.5f);
    std::vector<float> left (noise.size()), right (noise.size());

    for (size_t i = 0; i < noise.size(); ++i)
    {
        left[i] = i < (size_t) rate ? noise[i] : 0.0f;   // silent, and resting, after the first second
        right[i] = 0.3f * (float) std::sin (0.01 * (double) i) + 0.1f * noise[i];
    }

    LoudnessMeter meter;
    meter.prepare (rate);
    std::array<LevelWindow, 2> alone;

    for (auto& w : alone)
        w.prepare (rate);

    for (size_t at = 0; at < left.size(); at += 700)
    {
        const int n = (int) std::min<size_t> (700, left.size() - at);
        meter.process (left.data() + at, right.data() + at, n, 0);
        alone[0].process (left.data() + at, n);
        alone[1].process (right.data() + at, n);

        for (size_t c = 0; c < 2; ++c)
        {
            const auto& a = meter.level[c];
            const auto& b = alone[c];
            ASSERT_EQ (a.energyRing, b.energyRing) << c << " at " << at;
            ASSERT_EQ (a.peakRing, b.peakRing) << c << " at " << at;
            ASSERT_EQ (a.rmsRing, b.rmsRing) << c << " at " << at;
            ASSERT_EQ (a.ringIndex, b.ringIndex);
            ASSERT_EQ (a.zeroSubBlocks, b.zeroSubBlocks);
            const float readingsA[] = { a.peak, a.peakHold, a.peakMax, a.rms, a.rmsHold, a.rmsMax, a.crest };
            const float readingsB[] = { b.peak, b.peakHold, b.peakMax, b.rms, b.rmsHold, b.rmsMax, b.crest };
            ASSERT_EQ (0, std::memcmp (readingsA, readingsB, sizeof (readingsA))) << c << " at " << at;
        }
    }

    EXPECT_GT (meter.level[0].zeroSubBlocks, LevelWindow::ringLength);
    EXPECT_EQ (meter.level[1].zeroSubBlocks, 0);
}
