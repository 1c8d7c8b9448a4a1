#include "engine/TruePeakDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quenlis;

TEST (TruePeakDetector, ConstantInputHasUnitGain)
{
    TruePeakDetector d;
    float y = 0.0f;
    for (int i = 0; i < 16; ++i)
        y = d.process (0.5f);
    EXPECT_NEAR (y, 0.5f, 1e-6f);

    for (int p = 0; p < TruePeakDetector::numPhases; ++p)
    {
        double sum = 0.0;
        for (int t = 0; t < TruePeakDetector::numTaps; ++t)
            sum += d.tap (t, p);
        EXPECT_NEAR (sum, 1.0, 1e-6) << p;
    }
}

TEST (TruePeakDetector, ImpulseIsReproducedSevenSamplesLater)
{
    TruePeakDetector d;
    float results[24];
    results[0] = d.process (1.0f);
    for (int i = 1; i < 24; ++i)
        results[i] = d.process (0.0f);

    EXPECT_EQ (results[7], 1.0f);
    for (int i = 0; i < 24; ++i)
    {
        if (i == 7)
            continue;
        EXPECT_LT (results[i], 1.0f) << i;
    }
}

TEST (TruePeakDetector, QuarterRateSineBetweenSamples)
{
    // Full-scale sine at fs/4 sampled at +-45 degrees: every sample is +-0.7071.
    TruePeakDetector d;
    float y[64];
    for (int i = 0; i < 64; ++i)
        y[i] = d.process ((float) std::sin (0.7853981633974483 + 1.5707963267948966 * i));

    for (int i = 32; i < 64; i += 2)
    {
        EXPECT_NEAR (std::max (y[i], y[i + 1]), 1.0003f, 2e-4f) << i;
        EXPECT_NEAR (std::min (y[i], y[i + 1]), 0.7071f, 2e-4f) << i;
    }
}

TEST (TruePeakDetector, NonFiniteInputTripsAtOnce)
{
    TruePeakDetector d;
    for (int i = 0; i < 20; ++i)
        d.process (0.25f);

    EXPECT_EQ (d.process (std::numeric_limits<float>::quiet_NaN()), std::numeric_limits<float>::infinity());
    EXPECT_EQ (d.process (-std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());

    // The NaN and inf stay in the history for 16 samples; the estimates never turn NaN.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE (std::isnan (d.process (0.25f)));
    EXPECT_NEAR (d.process (0.25f), 0.25f, 1e-6f);

    d.prepare();
    EXPECT_EQ (d.process (0.0f), 0.0f);
}
