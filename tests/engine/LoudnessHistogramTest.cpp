#include "engine/LoudnessHistogram.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quenlis;

namespace
{
using quenlis::test::minusInf;

double energyOf (double lufs) { return std::pow (10.0, (lufs - loudnessOffsetDb) / 10.0); }

void addAt (LoudnessHistogram& h, double lufs, int times = 1)
{
    for (int i = 0; i < times; ++i)
        h.add (lufs, energyOf (lufs));
}
}

TEST (LoudnessHistogram, BinsAndGateBoundaries)
{
    EXPECT_EQ (LoudnessHistogram::binOf (-70.0), 1);
    EXPECT_EQ (LoudnessHistogram::binOf (-69.99), 3);
    EXPECT_EQ (LoudnessHistogram::binOf (-69.9951), 1);
    EXPECT_EQ (LoudnessHistogram::binOf (9.994), 15999);
    EXPECT_EQ (LoudnessHistogram::binOf (9.995), 16000);
    EXPECT_EQ (LoudnessHistogram::binOf (500.0), 16000);
    EXPECT_EQ (LoudnessHistogram::binOf (1e300), 16000);
    EXPECT_EQ (LoudnessHistogram::binOf (-1e300), 1);

    EXPECT_EQ (LoudnessHistogram::gateBin (minusInf), 0);
    EXPECT_EQ (LoudnessHistogram::gateBin (std::nan ("")), 0);
    EXPECT_EQ (LoudnessHistogram::gateBin (-70.0), 0);
    EXPECT_EQ (LoudnessHistogram::gateBin (-69.9974), 1);  // just past the centre of bin 1
    EXPECT_EQ (LoudnessHistogram::gateBin (-60.0), 2000);
    EXPECT_EQ (LoudnessHistogram::gateBin (100.0), 16000);
    EXPECT_EQ (LoudnessHistogram::gateBin (std::numeric_limits<double>::infinity()), 16000);

    EXPECT_DOUBLE_EQ (LoudnessHistogram::binCentre (0), -69.9975);
    EXPECT_DOUBLE_EQ (LoudnessHistogram::binCentre (20000), LoudnessHistogram::binCentre (15999));
}

TEST (LoudnessHistogram, EmptyAndCleared)
{
    LoudnessHistogram h;
    EXPECT_EQ (h.integratedLoudness(), minusInf);
    EXPECT_EQ (h.loudnessRange(), 0.0);

    addAt (h, -23.0, 10);
    EXPECT_EQ (h.getEntryCount(), 10u);
    h.clear();
    EXPECT_EQ (h.getEntryCount(), 0u);
    EXPECT_EQ (h.getEnergySum(), 0.0);
    EXPECT_EQ (h.integratedLoudness(), minusInf);
    EXPECT_EQ (h.loudnessRange(), 0.0);

    h.add (std::nan (""), 1.0);
    EXPECT_EQ (h.getEntryCount(), 0u);
}

TEST (LoudnessHistogram, IntegratedUsesRelativeGate)
{
    LoudnessHistogram h;
    addAt (h, -20.0, 100);
    EXPECT_NEAR (h.integratedLoudness(), -20.0, 1e-9);
    EXPECT_EQ (h.loudnessRange(), 0.0);  // constant loudness: both ranks share one bin

    // Quiet blocks more than 10 LU below the power mean are gated out entirely.
    addAt (h, -50.0, 100);
    EXPECT_NEAR (h.integratedLoudness(), -20.0, 1e-9);

    // Blocks above the relative gate take part in the power mean.
    LoudnessHistogram two;
    addAt (two, -20.0, 50);
    addAt (two, -26.0, 50);
    const double expected = 10.0 * std::log10 ((energyOf (-20.0) + energyOf (-26.0)) / 2.0) + loudnessOffsetDb;
    EXPECT_NEAR (two.integratedLoudness(), expected, 1e-9);
}

TEST (LoudnessHistogram, RangeFromRankPercentiles)
{
    // 100 blocks evenly from -30 to -10.2 LUFS: ranks 9 and 94 of the gated set.
    LoudnessHistogram h;
    for (int i = 0; i < 100; ++i)
        addAt (h, -30.0 + 0.2 * i);

    const double low = -30.0 + 0.2 * 9;
    const double high = -30.0 + 0.2 * 94;
    EXPECT_NEAR (h.loudnessRange(), high - low, LoudnessHistogram::binWidthLu);

    // Blocks more than 20 LU under the mean are left out of the range.
    addAt (h, -65.0, 50);
    EXPECT_NEAR (h.loudnessRange(), high - low, LoudnessHistogram::binWidthLu);
}
