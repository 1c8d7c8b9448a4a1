// Reference signals of the broadcast loudness meter tests, generated here: stereo 1 kHz sines in
// segments, checked against the published tolerances at common sample rates.
#include "MeterTestSignals.h"

#include <gtest/gtest.h>

using namespace quenlis;
using namespace quenlis::test;

namespace
{
constexpr double loudnessTolerance = 0.1;  // LU
constexpr double rangeTolerance = 1.0;     // LU

// Runs each test once per sample rate. Every case takes a new meter from prepared(), so gated
// loudness and maxima never carry over from one case to the next.
class LoudnessCompliance : public testing::TestWithParam<double>
{
protected:
    double rate() const { return GetParam(); }
    // The number of samples in 10 ms: 441, 480 or 960 at the rates used here. Feeding blocks of
    // this size lets a test look at the meter after every sub-block.
    int subBlock() const { return (int) std::lround (rate() / 100.0); }

    LoudnessMeter prepared() const
    {
        LoudnessMeter m;
        m.prepare (rate());
        return m;
    }
};
}

// A sine at -23 dBFS in both channels reads -23 LUFS: each channel's mean square is 3.01 dB below
// its peak level, and adding the two channels gives the 3.01 dB back.
TEST_P (LoudnessCompliance, SteadySinesReadTheirLevel)
{
    for (double level : { -23.0, -33.0 })
    {
        auto meter = prepared();
        feedMeter (meter, sineSegments (rate(), 1000.0, { { level, 20.0 } }), 512);
        EXPECT_NEAR (meter.loudness.momentary, level, loudnessTolerance);
        EXPECT_NEAR (meter.loudness.shortTerm, level, loudnessTolerance);
        EXPECT_NEAR (meter.loudness.integrated, level, loudnessTolerance);
    }
}

TEST_P (LoudnessCompliance, IntegratedGating)
{
    struct Case
    {
        const char* name;
        // The list only refers to its elements; initialising the array of cases with braces keeps
        // them alive as long as the array.
        std::initializer_list<SineSegment> segments;
    };

    // In the first case the ungated mean is about -24.2 LUFS, which puts the relative gate near
    // -34.2, so the parts at -36 drop out and -23 remains. In the last case nothing is gated: 20.1
    // s at -20 and 40 s at -26 have a power mean of -23.0.
    const Case cases[] = {
        { "relative gate", { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } } },
        { "absolute and relative gate", { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } } },
        { "power mean above the gate", { { -26.0, 20.0 }, { -20.0, 20.1 }, { -26.0, 20.0 } } },
    };

    for (const auto& c : cases)
    {
        auto meter = prepared();
        feedMeter (meter, sineSegments (rate(), 1000.0, c.segments), 512);
        EXPECT_NEAR (meter.loudness.integrated, -23.0, loudnessTolerance) << c.name;
    }
}

// The pattern repeats every 3 s, as long as the window, so a window holds the same share of both
// levels wherever it starts: (1.34 * 0.01 + 1.66 * 0.001) / 3 = 0.00502, or -22.99 dB.
TEST_P (LoudnessCompliance, ShortTermOfAlternatingTonesIsConstant)
{
    // 1.34 s at -20 dBFS, 1.66 s at -30 dBFS, 20 times: every 3 s window reads -23 LUFS.
    const auto signal = repeatedSegments (rate(), 1000.0, { { -20.0, 1.34 }, { -30.0, 1.66 } }, 20);

    auto meter = prepared();
    int checked = 0;
    feedMeter (meter, signal, signal, subBlock(), 0, [&] (size_t done)
    {
        if ((double) done >= 3.0 * rate())
        {
            // A failing ASSERT leaves only the lambda; the feed goes on with the next block.
            ASSERT_NEAR (meter.loudness.shortTerm, -23.0, loudnessTolerance) << done;
            ++checked;
        }
    });
    // 60 s hold 6000 sub-blocks, and the first 299 come before the window is full, so about 5700
    // checks are expected. The count proves that the condition above was met.
    EXPECT_GT (checked, 5000);
}

TEST_P (LoudnessCompliance, MomentaryOfAlternatingTonesIsConstant)
{
    // 0.18 s at -20 dBFS, 0.22 s at -30 dBFS, repeated: every 400 ms window reads -23 LUFS.
    const auto signal = repeatedSegments (rate(), 1000.0, { { -20.0, 0.18 }, { -30.0, 0.22 } }, 50);

    auto meter = prepared();
    feedMeter (meter, signal, signal, subBlock(), 0, [&] (size_t done)
    {
        if ((double) done >= 0.4 * rate())
        {
            ASSERT_NEAR (meter.loudness.momentary, -23.0, loudnessTolerance) << done;
        }
    });
}

TEST_P (LoudnessCompliance, MaximaOfBurstsAtAnyOffset)
{
    // Bursts at -23 dBFS, each a little longer than its window, starting at offsets that do not
    // line up with the 10 ms sub-blocks.
    for (const auto& [burst, isShortTerm] : { std::pair { 0.41, false }, std::pair { 3.01, true } })
    {
        auto meter = prepared();
        std::vector<float> signal;

        for (int i = 0; i < 10; ++i)
        {
            // The gap at -200 dBFS is practically silent. Windows that reach into it read below
            // -23, so they cannot raise the maximum; a burst 10 ms longer than its window always
            // contains one whole window on the sub-block grid.
            const auto part = sineSegments (rate(), 1000.0, { { -200.0, 0.5 + 0.00137 * i }, { -23.0, burst } });
            signal.insert (signal.end(), part.begin(), part.end());
        }

        feedMeter (meter, signal, 512);
        const double maximum = isShortTerm ? meter.loudness.maxShortTerm : meter.loudness.maxMomentary;
        EXPECT_NEAR (maximum, -23.0, loudnessTolerance) << burst;
    }
}

TEST_P (LoudnessCompliance, LoudnessRange)
{
    struct Case
    {
        std::initializer_list<SineSegment> segments;
        double range;
    };

    // The range depends on which level survives a gate 20 LU below the mean. In the last case the
    // mean is near -26.7, so the parts at -50 fall under the gate at -46.7 and the range spans -35
    // to -20. In the third the gate is near -43, so -40 still counts.
    const Case cases[] = {
        { { { -20.0, 20.0 }, { -30.0, 20.0 } }, 10.0 },
        { { { -20.0, 20.0 }, { -15.0, 20.0 } }, 5.0 },
        { { { -40.0, 20.0 }, { -20.0, 20.0 } }, 20.0 },
        { { { -50.0, 20.0 }, { -35.0, 20.0 }, { -20.0, 20.0 }, { -35.0, 20.0 }, { -50.0, 20.0 } }, 15.0 },
    };

    for (const auto& c : cases)
    {
        auto meter = prepared();
        feedMeter (meter, sineSegments (rate(), 1000.0, c.segments), 512);
        EXPECT_NEAR (meter.loudness.loudnessRange, c.range, rangeTolerance) << c.range;
    }
}

TEST_P (LoudnessCompliance, TruePeakOfSinesBetweenSamples)
{
    // Frequency as a fraction of the rate or in Hz, phase in degrees, peak level in dBFS.
    struct Case
    {
        double fraction, hz, phaseDegrees, dbfs;
    };

    const Case cases[] = {
        { 0.25, 0.0, 45.0, 0.0 },     // samples at -3.01 dBFS, true peak 0 dBTP
        { 0.25, 0.0, 60.0, -6.0 },
        { 1.0 / 6.0, 0.0, 60.0, -6.0 },
        { 1.0 / 8.0, 0.0, 67.5, -6.0 },
        { 0.0, 997.0, 17.0, -0.5 },
        { 0.0, 7919.0, 123.0, -1.0 },
        { 0.0, 15013.0, 71.0, -3.0 },
        { 0.0, 19391.0, 29.0, -3.0 },
        { 0.37, 0.0, 11.0, -2.0 },
    };

    for (const auto& c : cases)
    {
        // A frequency given in Hz wins over the fraction, which is used when hz is 0: 0.37 at
        // 48000 is 17760 Hz. Fractions keep the samples at the same phases at every rate.
        const double hz = c.hz > 0.0 ? c.hz : c.fraction * rate();
        const double amplitude = std::pow (10.0, c.dbfs / 20.0);
        const double phase0 = c.phaseDegrees * twoPi / 360.0;
        std::vector<float> left ((size_t) (rate() / 2));

        for (size_t i = 0; i < left.size(); ++i)
            left[i] = (float) (amplitude * std::sin (phase0 + twoPi * hz * (double) i / rate()));

        // The first blocks hold the switch-on transient of the sine: measure the steady part.
        const std::vector<float> right (left.size(), 0.0f);
        auto meter = prepared();
        feedMeter (meter, left, right, 512, 0, [&meter] (size_t done)
        {
            // Works because blocks of 512 end exactly at sample 4096; the reset drops the maximum
            // that the transient left behind.
            if (done == 512 * 8)
                meter.resetMeasurements();
        });

        const double measured = 20.0 * std::log10 ((double) meter.truePeakMaxLeft);
        EXPECT_LE (measured, c.dbfs + 0.2) << hz << " Hz at " << rate();
        EXPECT_GE (measured, c.dbfs - 0.4) << hz << " Hz at " << rate();
    }
}

// Test names may hold only letters, digits and underscores, so the rate is printed as a whole
// number.
INSTANTIATE_TEST_SUITE_P (Rates, LoudnessCompliance, testing::Values (44100.0, 48000.0, 96000.0),
                          [] (const auto& rateInfo) { return std::to_string ((int) rateInfo.param); });
