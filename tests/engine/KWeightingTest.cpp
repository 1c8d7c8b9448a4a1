#include "engine/KWeighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace quenlis;

namespace
{
// Magnitude in dB of the whole weighting at a frequency.
double weightingGainDb (const KWeightingCoefficients& k, double hz, double sampleRate)
{
    const auto z = std::polar (1.0, -2.0 * 3.141592653589793 * hz / sampleRate);
    auto stage = [z] (const BiquadCoefficients& c)
    {
        return (c.b0 + c.b1 * z + c.b2 * z * z) / (1.0 + c.a1 * z + c.a2 * z * z);
    };
    return 20.0 * std::log10 (std::abs (stage (k.shelf) * stage (k.highPass)));
}
}

TEST (KWeighting, ReproducesThe48kHzReferenceFilters)
{
    const auto k = designKWeighting (48000.0);
    EXPECT_NEAR (k.shelf.b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR (k.shelf.b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR (k.shelf.b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR (k.shelf.a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR (k.shelf.a2, 0.73248077421585, 1e-9);
    EXPECT_EQ (k.highPass.b0, 1.0);
    EXPECT_EQ (k.highPass.b1, -2.0);
    EXPECT_EQ (k.highPass.b2, 1.0);
    EXPECT_NEAR (k.highPass.a1, -1.99004745483398, 1e-9);
    EXPECT_NEAR (k.highPass.a2, 0.99007225036621, 1e-9);
}

TEST (KWeighting, SameResponseAtOtherRates)
{
    const auto reference = designKWeighting (48000.0);

    for (double rate : { 44100.0, 88200.0, 96000.0, 192000.0 })
    {
        const auto k = designKWeighting (rate);

        for (double hz : { 20.0, 100.0, 997.0, 5000.0 })
            EXPECT_NEAR (weightingGainDb (k, hz, rate), weightingGainDb (reference, hz, 48000.0), 0.05)
                << rate << " Hz rate, " << hz << " Hz";
    }

    // The calibration the -0.691 offset relies on.
    EXPECT_NEAR (weightingGainDb (reference, 997.0, 48000.0), 0.691, 0.01);
}

TEST (KWeighting, UnusableRatesPassThrough)
{
    for (double rate : { 0.0, -48000.0, std::nan (""), 1000.0 })
    {
        const auto k = designKWeighting (rate);
        EXPECT_EQ (k.shelf.b0, 1.0);
        EXPECT_EQ (k.shelf.a1, 0.0);
    }

    KWeightingFilter filter;
    filter.setCoefficients (designKWeighting (std::nan ("")));
    EXPECT_EQ (filter.process (0.25), 0.25 * 1.0);
}

TEST (KWeighting, FilterRunsTransposedDirectFormTwo)
{
    KWeightingFilter filter;
    filter.setCoefficients (designKWeighting (48000.0));
    const auto c = filter.shelf.coefficients;

    // Impulse response of the shelf alone: b0, then b1 - a1 b0.
    BiquadFilter shelf { c };
    EXPECT_DOUBLE_EQ (shelf.process (1.0), c.b0);
    EXPECT_DOUBLE_EQ (shelf.process (0.0), c.b1 - c.a1 * c.b0);

    // DC is blocked by the high-pass.
    double y = 0.0;
    for (int i = 0; i < 48000 * 2; ++i)
        y = filter.process (1.0);
    EXPECT_NEAR (y, 0.0, 1e-6);

    filter.reset();
    EXPECT_EQ (filter.shelf.s1, 0.0);
    EXPECT_EQ (filter.highPass.s2, 0.0);
}
