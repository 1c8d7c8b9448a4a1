#include "MeterTestSignals.h"
#include "engine/BandSoloFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace quenlis;
using namespace quenlis::test;

namespace
{
const float threeCrossovers[] = { 120.0f, 500.0f, 4000.0f, 8000.0f, 12000.0f };


void run (BandSoloFilter& f, std::vector<float>& left, std::vector<float>& right, int block = 256)
{
    for (size_t at = 0; at < left.size(); at += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, left.size() - at);
        f.process (left.data() + at, right.data() + at, n);
    }
}

void runSilence (BandSoloFilter& f, int frames)
{
    std::vector<float> l ((size_t) frames, 0.0f), r ((size_t) frames, 0.0f);
    run (f, l, r);
}
}

TEST (BandSoloFilter, SoloOffIsBitExact)
{
    BandSoloFilter f;
    f.prepare (48000.0);
    f.setRequest (-1, 3, threeCrossovers);
    const auto inL = uniformNoise (5000, 1), inR = uniformNoise (5000, 2);
    auto l = inL, r = inR;
    run (f, l, r);
    EXPECT_EQ (std::memcmp (l.data(), inL.data(), l.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (r.data(), inR.data(), r.size() * sizeof (float)), 0);

    // Solo, then off again: once the fade-out ends the signal passes untouched.
    f.setRequest (1, 3, threeCrossovers);
    runSilence (f, 2000);
    f.setRequest (-1, 3, threeCrossovers);
    runSilence (f, 960);
    EXPECT_EQ (f.getCurrentBand(), -1);
    EXPECT_FALSE (f.isCrossfading());
    l = inL;
    r = inR;
    run (f, l, r);
    EXPECT_EQ (std::memcmp (l.data(), inL.data(), l.size() * sizeof (float)), 0);
}

TEST (BandSoloFilter, CrossfadesLast20ms)
{
    for (const auto& [rate, length] : { std::pair { 48000.0, 960 }, std::pair { 44100.0, 882 } })
    {
        BandSoloFilter f;
        f.prepare (rate);
        EXPECT_EQ (f.getCrossfadeLength(), length);
        f.setRequest (1, 3, threeCrossovers);
        runSilence (f, length - 1);
        EXPECT_TRUE (f.isCrossfading());
        runSilence (f, 1);
        EXPECT_FALSE (f.isCrossfading());
        EXPECT_EQ (f.getCurrentBand(), 1);

        f.setRequest (-1, 3, threeCrossovers);
        runSilence (f, length - 1);
        EXPECT_TRUE (f.isCrossfading());
        runSilence (f, 1);
        EXPECT_EQ (f.getCurrentBand(), -1);
    }
}

TEST (BandSoloFilter, BandsSumToAnAllPass)
{
    constexpr double rate = 48000.0;
    constexpr size_t length = 16384;

    for (int count : { 1, 3, 5 })
    {
        std::vector<double> sum (length, 0.0);

        for (int band = 0; band <= count; ++band)
        {
            BandSoloFilter f;
            f.prepare (rate);
            f.setRequest (band, count, threeCrossovers);
            runSilence (f, 960);  // fade in on silence: the states stay 0
            ASSERT_EQ (f.getCurrentBand(), band);

            std::vector<float> l (length, 0.0f), r (length, 0.0f);
            l[0] = 1.0f;
            run (f, l, r);
            for (size_t i = 0; i < length; ++i)
                sum[i] += l[i];
        }

        for (double hz = 20.0; hz < 20000.0; hz *= 1.25)
        {
            std::complex<double> h = 0.0;
            for (size_t i = 0; i < length; ++i)
                h += sum[i] * std::polar (1.0, -2.0 * 3.141592653589793 * hz * (double) i / rate);
            EXPECT_NEAR (20.0 * std::log10 (std::abs (h)), 0.0, 0.01) << count << " crossovers, " << hz << " Hz";
        }
    }
}

TEST (BandSoloFilter, CrossoversAreClampedToTheUsableRange)
{
    BandSoloFilter f;
    f.prepare (48000.0);
    const float request[] = { 5.0f, 30000.0f };
    f.setRequest (0, 2, request);
    runSilence (f, 16);
    EXPECT_NEAR (f.getDesignedHz (0), 10.0f, 1e-3f);
    EXPECT_NEAR (f.getDesignedHz (1), 23520.0f, 0.5f);
}

TEST (BandSoloFilter, UnusableCrossoversNeverTurnTheOutputToNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float requests[][3] = { { 0.0f, 500.0f, 4000.0f }, { -5.0f, nan, 4000.0f }, { 120.0f, inf, -inf } };

    for (const auto& request : requests)
    {
        BandSoloFilter f;
        f.prepare (48000.0);
        f.setRequest (1, 3, threeCrossovers);
        auto l = uniformNoise (4800, 3), r = uniformNoise (4800, 4);
        run (f, l, r);

        // Moving to unusable values glides toward the 10 Hz floor.
        f.setRequest (1, 3, request);
        l = uniformNoise (48000, 5);
        r = uniformNoise (48000, 6);
        run (f, l, r);

        for (size_t i = 0; i < l.size(); ++i)
            ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;

        for (int c = 0; c < 3; ++c)
        {
            const float expected = std::isfinite (request[c]) && request[c] >= 10.0f ? request[c] : 10.0f;
            EXPECT_EQ (f.getGlideFrequency (c), expected) << c;
        }

        // And when soloing starts from them.
        BandSoloFilter fresh;
        fresh.setRequest (2, 3, request);
        fresh.prepare (48000.0);
        run (fresh, l, r);
        for (size_t i = 0; i < l.size(); ++i)
            ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;
    }
}

TEST (BandSoloFilter, CrossoverGlidesInLogFrequency)
{
    BandSoloFilter f;
    f.prepare (48000.0);
    f.setRequest (1, 3, threeCrossovers);
    runSilence (f, 960);

    const float moved[] = { 120.0f, 1000.0f, 4000.0f };
    f.setRequest (1, 3, moved);

    // Log-frequency glide with a 30 ms time constant: halfway (707 Hz) after about 30 ms ln 2.
    runSilence (f, 1008);
    const float early = f.getGlideFrequency (1);
    EXPECT_GT (early, 690.0f);
    EXPECT_LT (early, 730.0f);
    EXPECT_FALSE (f.isCrossfading());

    runSilence (f, 48000 * 3 / 10 - 1008);
    EXPECT_LT (f.getGlideFrequency (1), 1000.0f);
    EXPECT_GT (f.getGlideFrequency (1), 999.9f);

    runSilence (f, 48000 / 10);
    EXPECT_EQ (f.getGlideFrequency (1), 1000.0f);
    EXPECT_NEAR (f.getDesignedHz (1), 1000.0f, 0.05f);
    EXPECT_EQ (f.getGlideFrequency (0), 120.0f);
}

TEST (BandSoloFilter, CountChangeFadesOutThenIn)
{
    BandSoloFilter f;
    f.prepare (48000.0);
    f.setRequest (1, 3, threeCrossovers);
    runSilence (f, 960);

    f.setRequest (1, 2, threeCrossovers);
    runSilence (f, 960);
    EXPECT_EQ (f.getCurrentBand(), -1);  // faded out to the unfiltered signal
    runSilence (f, 960);
    EXPECT_EQ (f.getCurrentBand(), 1);   // redesigned for two crossovers and faded in
}
