#include "MeterTestSignals.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

using namespace quenlis;
using namespace quenlis::test;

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
