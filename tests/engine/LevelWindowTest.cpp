/*
 * Checks the readings of a level window against levels worked out by hand, and its shortcuts
 * against slower computations of the same result. A window is prepared with a sample rate, then
 * fed samples, and its readings are plain fields that can be looked at after each call. The last
 * two tests feed one signal to two computations in step and demand equal readings after each call,
 * so both sides must close their sub-blocks at the same samples. They also look at the count of
 * zero sub-blocks, to prove that the resting state was really reached.
 */
#include "MeterTestSignals.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quenlis;
using namespace quenlis::test;

// A sine of amplitude 1 has a peak of 0 dB and an RMS of 1 / sqrt (2), which is -3.01 dB; the
// crest is the distance between them, 3.01 dB. Before any signal the levels are minus infinity,
// but the crest is 0.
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

    // Clearing touches the maxima only: the running RMS keeps its value, as its window still holds
    // the sine.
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
        // Each reading starts from a copy of the prepared window, so the times are independent of
        // each other and of their order. The longest, 3.5 s, takes 168000 of the 192000 samples.
        LevelWindow copy = w;
        copy.process (x.data(), (int) std::lround (seconds * 48000.0));
        return copy;
    };

    EXPECT_NEAR (readAfter (0.045).peak, -6.02f, 0.01f);
    EXPECT_EQ (readAfter (0.06).peak, -infF);
    EXPECT_NEAR (readAfter (0.06).peakHold, -6.02f, 0.01f);
    EXPECT_NEAR (readAfter (1.99).peakHold, -6.02f, 0.01f);
    EXPECT_EQ (readAfter (2.02).peakHold, -infF);
    // One sample of 0.5 among about 139200 has an RMS some 51 dB below its peak, so the crest is
    // far above 20 dB while the click is in the window.
    EXPECT_GT (readAfter (2.9).crest, 20.0f);
    EXPECT_EQ (readAfter (3.02).crest, 0.0f);  // the last 3 s are silent
    EXPECT_NEAR (readAfter (3.5).peakMax, -6.02f, 0.01f);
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
        // The maxima are cleared 3 s into the silence after the first tone. The comparison needs a
        // sub-block to start exactly at sample 384000, so the sub-block length must divide it, as
        // 480 does.
        if (start == (size_t) 48000 * 8)
        {
            skipping.clearMaxima();
            summing.clearMaxima();
        }

        skipped |= skipping.zeroSubBlocks > LevelWindow::ringLength;
        // Setting the count back before each single sub-block keeps it from ever reaching the ring
        // length, so this window goes on summing.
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

    // Blocks of 700 do not line up with the sub-blocks, so these also close in the middle of a
    // call. The last block has only 300 samples.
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
            // Comparing the bytes is stricter than comparing the floats: 0.0 and -0.0 would count
            // as different.
            ASSERT_EQ (0, std::memcmp (readingsA, readingsB, sizeof (readingsA))) << c << " at " << at;
        }
    }

    EXPECT_GT (meter.level[0].zeroSubBlocks, LevelWindow::ringLength);
    EXPECT_EQ (meter.level[1].zeroSubBlocks, 0);
}
