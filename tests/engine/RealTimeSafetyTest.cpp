// The audio-thread paths of the meters, the crossover and the detector must not allocate.
#define QUENLIS_ALLOCATION_COUNTER_HOOKS
#include "support/AllocationCounter.h"

#include "MeterTestSignals.h"
#include "engine/BandSoloFilter.h"
#include "engine/TruePeakDetector.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace quenlis;
using namespace quenlis::test;

TEST (AllocationCounter, CountsThisThreadsAllocations)
{
    AllocationCounter counter;
    auto p = std::make_unique<int> (3);
    std::vector<float> v (100);
    EXPECT_EQ (counter.allocations(), 2);
}

TEST (RealTimeSafety, LoudnessMeterProcessAllocatesNothing)
{
    auto meter = std::make_unique<LoudnessMeter>();
    meter->prepare (48000.0);
    auto left = sineSegments (48000.0, 1000.0, { { -10.0, 4.0 } });
    auto right = left;
    right[3000] = std::numeric_limits<float>::quiet_NaN();  // takes the sanitising path too

    const int flags[] = { 0, LoudnessMeter::transportHasInfo, LoudnessMeter::transportHasInfo | LoudnessMeter::transportPlaying };
    AllocationCounter counter;

    for (size_t at = 0, block = 0; at + 512 <= left.size(); at += 512, ++block)
    {
        meter->process (left.data() + at, right.data() + at, 512, flags[(block / 50) % 3]);

        if (block % 97 == 0)
            meter->resetMeasurements();
    }

    const auto readings = meter->stereoReadings();
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_GT (meter->loudness.momentaryHistogram.getEntryCount(), 0u);
    EXPECT_TRUE (std::isfinite (readings.correlation));
}

TEST (RealTimeSafety, CrossoverAndDetectorAllocateNothing)
{
    BandSoloFilter filter;
    filter.prepare (48000.0);
    TruePeakDetector detector;
    auto left = sineSegments (48000.0, 700.0, { { -3.0, 1.0 } });
    auto right = left;
    const float crossovers[] = { 100.0f, 1000.0f, 5000.0f, 9000.0f, 15000.0f };

    AllocationCounter counter;
    float peak = 0.0f;

    for (size_t at = 0, block = 0; at + 256 <= left.size(); at += 256, ++block)
    {
        filter.setRequest ((int) (block / 20) % 7 - 1, 1 + (int) (block / 40) % 5, crossovers);
        filter.process (left.data() + at, right.data() + at, 256);

        for (size_t i = at; i < at + 256; ++i)
            peak = std::max (peak, detector.process (left[i]));
    }

    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_GT (peak, 0.0f);
}
