#include "MeterTestSignals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quenlis;
using namespace quenlis::test;

namespace
{
constexpr double minusInf = -std::numeric_limits<double>::infinity();
constexpr int playing = LoudnessMeter::transportHasInfo | LoudnessMeter::transportPlaying;
constexpr int stopped = LoudnessMeter::transportHasInfo;

struct MeterFixture : ::testing::Test
{
    LoudnessMeter meter;
    std::vector<float> tone = sineSegments (48000.0, 1000.0, { { -18.0, 1.0 } });

    MeterFixture() { meter.prepare (48000.0); }

    // Feeds n sub-blocks of the tone (wrapping around it) with the given flags.
    void subBlocks (int n, int flags = 0)
    {
        for (int i = 0; i < n; ++i)
        {
            const size_t at = (size_t) ((meter.blockCount * 480) % 48000);
            meter.process (tone.data() + at, tone.data() + at, 480, flags);
        }
    }
};
}

TEST_F (MeterFixture, CalibrationSineReadsItsLevel)
{
    subBlocks (40);
    EXPECT_NEAR (meter.loudness.momentary, -18.0, 0.02);
    EXPECT_NEAR (meter.loudness.integrated, -18.0, 0.02);
    EXPECT_EQ (meter.blockCount, 40);
}

TEST_F (MeterFixture, IntegratedWaitsFor400msAndMaxShortTermFor3s)
{
    subBlocks (39);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    EXPECT_EQ (meter.loudness.maxMomentary, minusInf);
    subBlocks (1);
    EXPECT_TRUE (std::isfinite (meter.loudness.integrated));

    subBlocks (259);
    EXPECT_EQ (meter.loudness.maxShortTerm, minusInf);
    EXPECT_EQ (meter.loudness.shortTermHistogram.getEntryCount(), 0u);
    subBlocks (1);
    EXPECT_NEAR (meter.loudness.maxShortTerm, -18.0, 0.05);
    EXPECT_EQ (meter.loudness.shortTermHistogram.getEntryCount(), 1u);
    EXPECT_EQ (meter.loudness.loudnessRange, 0.0);  // constant loudness
}

TEST_F (MeterFixture, TransportRule)
{
    // Position known, host stopped: readings follow, nothing accumulates.
    subBlocks (100, stopped);
    EXPECT_FALSE (meter.measuring);
    EXPECT_FALSE (meter.loudness.measuring);
    EXPECT_FALSE (meter.level[1].measuring);
    EXPECT_NEAR (meter.loudness.momentary, -18.0, 0.02);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    EXPECT_EQ (meter.loudness.maxMomentary, minusInf);
    EXPECT_EQ (meter.truePeakMaxLeft, 0.0f);
    EXPECT_EQ (meter.level[0].peakMaxLinear, 0.0);
    EXPECT_EQ (meter.vu[0].vuMaxLinear, 0.0);
    EXPECT_EQ (meter.resetCount, 0);

    // Play: one reset, then measuring.
    subBlocks (1, playing);
    EXPECT_EQ (meter.resetCount, 1);
    EXPECT_TRUE (meter.measuring && meter.vu[1].measuring);
    subBlocks (60, playing);
    EXPECT_EQ (meter.resetCount, 1);
    EXPECT_TRUE (std::isfinite (meter.loudness.integrated));
    EXPECT_GT (meter.truePeakMaxRight, 0.12f);

    // Stop keeps the readings; play again starts new ones.
    subBlocks (5, stopped);
    EXPECT_TRUE (std::isfinite (meter.loudness.integrated));
    subBlocks (1, playing);
    EXPECT_EQ (meter.resetCount, 2);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    EXPECT_EQ (meter.loudness.maxShortTerm, minusInf);
    EXPECT_EQ (meter.truePeakMaxLeft, meter.blockTruePeak);  // only the block that started play

    // Without transport information the meter measures again.
    subBlocks (1, stopped);
    subBlocks (1, 0);
    EXPECT_TRUE (meter.measuring && meter.level[0].measuring);
}

TEST_F (MeterFixture, FlagsZeroMeasureFromTheFirstBlock)
{
    subBlocks (40, 0);
    EXPECT_TRUE (std::isfinite (meter.loudness.integrated));
    EXPECT_EQ (meter.resetCount, 0);
}

TEST_F (MeterFixture, ResetInsideASubBlockSkipsThatSubBlock)
{
    subBlocks (50);
    meter.process (tone.data(), tone.data(), 100, 0);
    meter.resetMeasurements();
    EXPECT_EQ (meter.loudness.subBlockCount, -1);
    EXPECT_EQ (meter.resetCount, 1);
    EXPECT_TRUE (std::isfinite (meter.loudness.momentary));  // running displays continue

    // Finish the mixed sub-block, then 39 more: still short of 400 ms of fresh audio.
    meter.process (tone.data(), tone.data(), 380, 0);
    EXPECT_EQ (meter.loudness.subBlockCount, 0);
    subBlocks (39);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    subBlocks (1);
    EXPECT_TRUE (std::isfinite (meter.loudness.integrated));

    // A reset on a sub-block boundary counts from 0.
    meter.resetMeasurements();
    EXPECT_EQ (meter.loudness.subBlockCount, 0);
}

TEST_F (MeterFixture, SilenceAndEmptyBlocks)
{
    const std::vector<float> silence (48000, 0.0f);
    feedMeter (meter, silence, 512);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    EXPECT_EQ (meter.loudness.loudnessRange, 0.0);
    EXPECT_EQ (meter.loudness.momentary, minusInf);
    EXPECT_EQ (meter.level[0].crest, 0.0f);

    const int blocks = meter.blockCount;
    const auto before = meter.loudness.subBlockFill;
    meter.process (nullptr, nullptr, 0, 0);
    meter.process (nullptr, nullptr, -5, 0);
    EXPECT_EQ (meter.blockCount, blocks + 2);
    EXPECT_EQ (meter.loudness.subBlockFill, before);
    EXPECT_EQ (meter.blockTruePeak, 0.0f);
}

TEST (LoudnessSection, AbsoluteGateBoundary)
{
    // A new section passes the signal unweighted, so a constant c gives mean energy 2 c^2.
    const auto constantAt = [] (double lufs) { return (float) std::sqrt (std::pow (10.0, (lufs + 0.691) / 10.0) / 2.0); };

    for (const auto& [lufs, enters] : { std::pair { -69.99, true }, std::pair { -70.0001, false } })
    {
        LoudnessSection section;
        const std::vector<float> x (480 * 40, constantAt (lufs));
        section.process (x.data(), x.data(), (int) x.size());
        EXPECT_NEAR (section.momentary, lufs, 1e-4);
        EXPECT_EQ (section.momentaryHistogram.getEntryCount(), enters ? 1u : 0u) << lufs;
    }
}

TEST (LoudnessSection, KeepsUpdatingAfterTheCounterSaturates)
{
    LoudnessSection section;
    section.prepare (48000.0);
    const auto tone = sineSegments (48000.0, 1000.0, { { -20.0, 1.0 } });
    section.process (tone.data(), tone.data(), 48000);

    section.subBlockCount = LoudnessSection::subBlockCountLimit - 5;
    const auto momentaryEntries = section.momentaryHistogram.getEntryCount();
    const auto shortTermEntries = section.shortTermHistogram.getEntryCount();

    for (int second = 0; second < 4; ++second)
        section.process (tone.data(), tone.data(), 48000);

    EXPECT_EQ (section.subBlockCount, LoudnessSection::subBlockCountLimit);
    EXPECT_EQ (section.momentaryHistogram.getEntryCount(), momentaryEntries + 40);
    EXPECT_EQ (section.shortTermHistogram.getEntryCount(), shortTermEntries + 40);
    EXPECT_NEAR (section.integrated, -20.0, 0.05);
}

TEST_F (MeterFixture, NonFiniteSamplesCountAsSilenceExceptForTruePeak)
{
    LoudnessMeter reference;
    reference.prepare (48000.0);

    auto left = sineSegments (48000.0, 1000.0, { { -10.0, 0.5 } });
    auto right = left;
    const auto clean = left;
    feedMeter (reference, [&] { auto z = clean; z[1000] = 0.0f; z[7000] = 0.0f; return z; }(), right, 512);

    left[1000] = std::numeric_limits<float>::quiet_NaN();
    left[7000] = std::numeric_limits<float>::infinity();
    float firstBlockPeak = 0.0f;
    feedMeter (meter, left, right, 512, 0, [&] (size_t done)
    {
        if (done == 1024)
            firstBlockPeak = meter.blockTruePeak;
    });

    EXPECT_EQ (firstBlockPeak, std::numeric_limits<float>::infinity());
    EXPECT_EQ (meter.truePeakMaxLeft, std::numeric_limits<float>::infinity());
    EXPECT_LT (meter.truePeakMaxRight, 0.33f);
    EXPECT_DOUBLE_EQ (meter.loudness.momentary, reference.loudness.momentary);
    EXPECT_EQ (meter.level[0].rms, reference.level[0].rms);
    EXPECT_EQ (meter.level[0].peakHold, reference.level[0].peakHold);
    EXPECT_EQ (meter.vu[0].vu, reference.vu[0].vu);
    EXPECT_DOUBLE_EQ (meter.meanLR, reference.meanLR);
}

TEST (LoudnessMeterStereo, CorrelationWidthBalance)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const auto tone = sineSegments (48000.0, 440.0, { { -6.0, 2.0 } });
    std::vector<float> inverted (tone.size());
    std::transform (tone.begin(), tone.end(), inverted.begin(), [] (float x) { return -x; });

    feedMeter (meter, tone, inverted, 512);
    auto r = meter.stereoReadings();
    EXPECT_NEAR (r.correlation, -1.0f, 1e-6f);
    EXPECT_EQ (r.width, 100.0f);
    EXPECT_NEAR (r.balance, 0.0f, 1e-6f);

    meter.prepare (48000.0);
    feedMeter (meter, tone, tone, 512);
    r = meter.stereoReadings();
    EXPECT_NEAR (r.correlation, 1.0f, 1e-6f);
    EXPECT_NEAR (r.width, 0.0f, 1e-6f);

    const std::vector<float> silence (tone.size(), 0.0f);
    meter.prepare (48000.0);
    feedMeter (meter, tone, silence, 512);
    r = meter.stereoReadings();
    EXPECT_NEAR (r.balance, -1.0f, 1e-6f);
    EXPECT_EQ (r.correlation, 0.0f);
    EXPECT_NEAR (r.width, 1.0f, 1e-6f);

    const auto quiet = stereoReadingsFrom (0.0, 0.0, 0.0);
    EXPECT_EQ (quiet.width, 0.0f);
    EXPECT_EQ (quiet.correlation, 0.0f);
    EXPECT_EQ (quiet.balance, 0.0f);
}

TEST (LoudnessMeterStereo, PrepareKeepsCountersAndClearsMaxima)
{
    LoudnessMeter meter;
    meter.prepare (44100.0);
    const auto tone = sineSegments (44100.0, 1000.0, { { -3.0, 1.0 } });
    feedMeter (meter, tone, tone, 441, LoudnessMeter::transportHasInfo | LoudnessMeter::transportPlaying);
    EXPECT_EQ (meter.resetCount, 1);
    const int blocks = meter.blockCount;

    meter.prepare (96000.0);
    EXPECT_EQ (meter.resetCount, 1);
    EXPECT_EQ (meter.blockCount, blocks);
    EXPECT_FALSE (meter.wasPlaying);
    EXPECT_EQ (meter.truePeakMaxLeft, 0.0f);
    EXPECT_EQ (meter.loudness.subBlockLength, 960);
    EXPECT_EQ (meter.truePeak[0].factor, 4);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    EXPECT_EQ (meter.meanLL, 0.0);
}
