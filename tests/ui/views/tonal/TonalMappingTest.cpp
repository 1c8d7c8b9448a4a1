#include "TonalTestSupport.h"
#include "ui/views/tonal/TonalMapping.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenlis;

TEST (TonalMapping, FrequencyAxisSpansTenOctavesFromTwentyHertz)
{
    const PlotMapping m { { 42.0f, 78.0f, 600.0f, 300.0f }, -60.0f, -12.0f };

    EXPECT_FLOAT_EQ (m.xForFrequency (20.0), 42.0f);
    EXPECT_FLOAT_EQ (m.xForFrequency (20480.0), 642.0f);
    EXPECT_NEAR (m.xForFrequency (bandCentreHz (0)), 42.0f + 600.0f * 0.5f / 240.0f, 1.0e-3f);
    EXPECT_NEAR (m.xForFrequency (bandCentreHz (239)), 42.0f + 600.0f * 239.5f / 240.0f, 1.0e-3f);
    EXPECT_NEAR (m.frequencyForX (m.xForFrequency (1234.0)), 1234.0, 1.0e-3);

    EXPECT_FLOAT_EQ (m.yForLevel (-12.0f), 78.0f);
    EXPECT_FLOAT_EQ (m.yForLevel (-60.0f), 378.0f);
    EXPECT_FLOAT_EQ (m.yForLevel (-36.0f), 228.0f);

    // Degenerate plots map to their edge instead of dividing by zero.
    const PlotMapping flat { { 42.0f, 78.0f, 0.0f, 0.0f }, -30.0f, -30.0f };
    EXPECT_EQ (flat.frequencyForX (100.0f), 20.0);
    EXPECT_EQ (flat.yForLevel (-10.0f), 78.0f);
}

TEST (TonalMapping, TiltTurnsAboutOneKilohertz)
{
    EXPECT_DOUBLE_EQ (tiltOffsetDb (2000.0, 4.5), 1.5);
    EXPECT_DOUBLE_EQ (tiltOffsetDb (500.0, 4.5), -1.5);
    EXPECT_DOUBLE_EQ (tiltOffsetDb (2000.0, 0.0), -3.0);
    EXPECT_DOUBLE_EQ (tiltOffsetDb (123.0, 3.0), 0.0);

    BandCurve in, out;

    for (size_t b = 0; b < in.size(); ++b)
        in[b] = -30.0f + (float) (b % 7);

    applyDisplayTransform (in.data(), out.data(), 0.0, 3.0);
    EXPECT_EQ (in, out);

    // Smoothing first (a flat curve stays flat), then the tilt.
    in.fill (-20.0f);
    applyDisplayTransform (in.data(), in.data(), 2.0, 4.5);

    for (int b = 0; b < ReferenceCurve::numBands; ++b)
        ASSERT_NEAR (in[(size_t) b], -20.0 + 1.5 * std::log2 (bandCentreHz (b) / 1000.0), 1.0e-4) << b;
}

TEST (TonalMapping, ChannelRowAndCrossoverChanges)
{
    EXPECT_EQ (channelRow (-3), 0);
    EXPECT_EQ (channelRow (1), 1);
    EXPECT_EQ (channelRow (7), 2);

    EXPECT_FALSE (crossoversDiffer ({ 120.0, 500.0 }, { 120.0, 500.0 }));
    EXPECT_TRUE (crossoversDiffer ({ 120.0, 500.0 }, { 120.0 }));
    EXPECT_TRUE (crossoversDiffer ({ 120.0, 500.0 }, { 120.0, 505.0 }));
    EXPECT_TRUE (crossoversDiffer ({ std::nan ("") }, { std::nan ("") }));
}

TEST (TonalBandStatistics, PercentilesInterpolateOverUsedWindows)
{
    // 11 windows, levels 0..10 dB per bin; a band of k bins is 10 log10(k) above the bin level.
    std::vector<float> loudness (11, -14.0f), levels;

    for (int w = 0; w < 11; ++w)
        levels.push_back ((float) w);

    const auto reference = test::makeFlatWindowReference (loudness, levels);
    const auto map = bandMapForCrossovers ({ 1000.0 });
    int below = 0;

    for (auto band : map)
        below += band == 0 ? 1 : 0;

    const auto stats = referenceBandStatistics (reference, 0, map, 2);
    ASSERT_EQ (stats.size(), 6u);

    const auto gain0 = 10.0f * std::log10 ((float) below), gain1 = 10.0f * std::log10 ((float) (240 - below));
    EXPECT_NEAR (stats[0], 1.0f + gain0, 1.0e-3f);
    EXPECT_NEAR (stats[1], 5.0f + gain0, 1.0e-3f);
    EXPECT_NEAR (stats[2], 9.0f + gain0, 1.0e-3f);
    EXPECT_NEAR (stats[4], 5.0f + gain1, 1.0e-3f);

    // The Side row sits 20 dB above the Stereo row in this fixture.
    EXPECT_NEAR (referenceBandStatistics (reference, 2, map, 2)[1], 25.0f + gain0, 1.0e-3f);
}

TEST (TonalBandStatistics, GatesAreStrictAndExtraRecordsAreIgnored)
{
    // integrated -14 + relative gate -10: a window must be louder than -24 LUFS and -70 LUFS.
    auto reference = test::makeFlatWindowReference ({ -24.0f, -23.5f, -70.0f, -10.0f }, { 0.0f, 3.0f, 6.0f, 9.0f, 12.0f });
    const auto map = bandMapForCrossovers ({ 120.0, 500.0, 4000.0 });

    const auto stats = referenceBandStatistics (reference, 0, map, 4);
    ASSERT_EQ (stats.size(), 12u);
    const auto gain = 10.0f * std::log10 ((float) std::count (map.begin(), map.end(), 3));
    // Windows 1 and 3 are used (levels 3 and 9); window 4 has no loudness value.
    EXPECT_NEAR (stats[9], 3.6f + gain, 1.0e-3f);
    EXPECT_NEAR (stats[10], 6.0f + gain, 1.0e-3f);
    EXPECT_NEAR (stats[11], 8.4f + gain, 1.0e-3f);

    // A single used window gives one value for all three percentiles.
    reference.windowLoudness = { -20.0f };
    const auto single = referenceBandStatistics (reference, 0, map, 4);
    EXPECT_EQ (single[0], single[1]);
    EXPECT_EQ (single[1], single[2]);

    // Every window gated out: NaN per band; no window records: nothing.
    reference.windowLoudness = { -80.0f };
    const auto gatedOut = referenceBandStatistics (reference, 0, map, 4);
    ASSERT_EQ (gatedOut.size(), 12u);
    EXPECT_TRUE (std::all_of (gatedOut.begin(), gatedOut.end(), [] (float v) { return std::isnan (v); }));

    reference.windows.clear();
    EXPECT_TRUE (referenceBandStatistics (reference, 0, map, 4).empty());
}

TEST (TonalBandStatistics, SilentBandsCountAsMinus150AndHalfFloatsDecodeExactly)
{
    auto reference = test::makeFlatWindowReference ({ -14.0f }, { 0.0f });
    auto& values = reference.windows[0].values;

    // Band 0 (below 120 Hz) is all -inf; one bin of band 1 is the smallest subnormal half.
    const auto map = bandMapForCrossovers ({ 120.0, 500.0 });

    for (int b = 0; b < ReferenceCurve::numBands; ++b)
    {
        if (map[(size_t) b] == 0)
            values[(size_t) b] = 0xfc00;    // -inf
        else if (map[(size_t) b] == 1)
            values[(size_t) b] = 0xfc00;
    }

    const auto firstOfBand1 = (size_t) std::count (map.begin(), map.end(), 0);
    values[firstOfBand1] = 0x0001;          // 2^-24 dB: 0 dB power within rounding

    const auto stats = referenceBandStatistics (reference, 0, map, 3);
    EXPECT_EQ (stats[1], -150.0f);
    EXPECT_NEAR (stats[4], 0.0f, 1.0e-5f);
}
