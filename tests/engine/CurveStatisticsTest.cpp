#include "engine/CurveStatistics.h"
#include "engine/HalfFloat.h"
#include "support/TestValues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace quenlis;

namespace
{
using quenlis::test::nanF;
using quenlis::test::infF;

WindowRecord filledWindow (float value)
{
    WindowRecord record;
    record.values.fill (floatToHalf (value));
    return record;
}
}

TEST (ReferenceCurve, DefaultRecord)
{
    const ReferenceCurve c;
    EXPECT_EQ (c.sourceType, "file");
    EXPECT_EQ (c.absoluteGate, -70.0);
    EXPECT_EQ (c.relativeGate, -10.0);
    EXPECT_EQ (c.analysisVersion, 0);
    ASSERT_TRUE (c.markers.isArray());
    EXPECT_EQ (c.markers.size(), 0);

    for (double v : { c.integrated, c.maxShortTerm, c.maxMomentary, c.truePeakMax, c.samplePeakMax })
        EXPECT_TRUE (std::isinf (v) && v < 0);

    EXPECT_EQ (c.lra, 0.0);
    EXPECT_EQ (c.plr, 0.0);

    for (const auto* p : { &c.rms, &c.correlation, &c.width, &c.balance })
    {
        EXPECT_EQ (p->p10, 0.0f);
        EXPECT_EQ (p->p50, 0.0f);
        EXPECT_EQ (p->p90, 0.0f);
    }

    for (const auto& series : c.blocks)
        EXPECT_TRUE (series.empty());

    for (const auto& series : c.timeSeries)
        EXPECT_TRUE (series.empty());

    EXPECT_TRUE (c.regions.empty() && c.windows.empty() && c.windowLoudness.empty() && c.unknownChunks.empty());

    for (const auto& curve : c.curves)
        for (float v : curve)
            EXPECT_EQ (v, 0.0f);
}

TEST (ReferenceCurve, CopiesAreDeep)
{
    ReferenceCurve source;
    source.name = "Song";
    source.windowLoudness = { -14.0f, -15.0f };
    source.windows = { filledWindow (-3.0f), filledWindow (-4.0f) };
    source.curves[4][100] = -7.5f;

    auto copy = source;
    EXPECT_EQ (copy.name, source.name);
    EXPECT_EQ (copy.windowLoudness, source.windowLoudness);
    EXPECT_EQ (copy.windows[1].values, source.windows[1].values);
    EXPECT_EQ (copy.curves, source.curves);

    copy.windowLoudness[0] = 0.0f;
    copy.windows[0].values[0] = 0;
    EXPECT_EQ (source.windowLoudness[0], -14.0f);
    EXPECT_EQ (source.windows[0].values[0], floatToHalf (-3.0f));

    ReferenceCurve moved = std::move (copy);
    EXPECT_EQ (moved.name, "Song");
}

TEST (ReferenceCurve, LoudnessSeriesFallsBackToTimeSeries)
{
    ReferenceCurve c;
    c.timeSeries = { std::vector<float> { -20.0f }, std::vector<float> { -21.0f }, std::vector<float> { -1.0f } };
    EXPECT_EQ (c.loudnessSeries (momentary), std::vector<float> { -20.0f });
    EXPECT_EQ (c.loudnessSeries (truePeak), std::vector<float> { -1.0f });

    c.blocks[momentary] = { -10.0f };
    c.blocks[shortTerm] = { -11.0f };
    c.blocks[truePeak] = { -2.0f };
    EXPECT_EQ (c.loudnessSeries (shortTerm), std::vector<float> { -11.0f });
}

TEST (ReferenceCurve, StartPoints)
{
    ReferenceCurve::Region r;
    r.start = 5.0;
    r.end = -1.0;
    EXPECT_TRUE (r.isStartPoint());
    r.end = 5.0;
    EXPECT_TRUE (r.isStartPoint());
    r.end = 5.1;
    EXPECT_FALSE (r.isStartPoint());
}

TEST (HalfFloat, ConvertsSpecialValuesExactly)
{
    struct Case { std::uint16_t bits; float value; };
    const Case cases[] {
        { 0x0000, 0.0f }, { 0x8000, -0.0f }, { 0x3c00, 1.0f }, { 0xc000, -2.0f },
        { 0x7bff, 65504.0f }, { 0x0400, 6.103515625e-05f },          // largest, smallest normal
        { 0x0001, 5.9604644775390625e-08f }, { 0x03ff, 6.097555160522461e-05f },  // subnormals
        { 0x7c00, infF }, { 0xfc00, -infF }, { 0x3555, 0.333251953125f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (halfToFloat (c.bits), c.value) << std::hex << c.bits;
        EXPECT_EQ (floatToHalf (c.value), c.bits) << c.value;
    }

    EXPECT_TRUE (std::isnan (halfToFloat (0x7e00)));
    EXPECT_TRUE (std::isnan (halfToFloat (0xfc01)));
    EXPECT_TRUE (std::isnan (halfToFloat (floatToHalf (nanF))));
    EXPECT_TRUE (std::signbit (halfToFloat (0x8000)));
}

TEST (HalfFloat, RoundsToNearestEven)
{
    EXPECT_EQ (floatToHalf (1.0f + 1.0f / 2048.0f), 0x3c00);          // halfway, even stays
    EXPECT_EQ (floatToHalf (1.0f + 3.0f / 2048.0f), 0x3c02);          // halfway, odd rounds up
    EXPECT_EQ (floatToHalf (1.0f + 1.0f / 2048.0f + 1e-7f), 0x3c01);  // above halfway
    EXPECT_EQ (floatToHalf (65520.0f), 0x7c00);                       // rounds up to infinity
    EXPECT_EQ (floatToHalf (65519.0f), 0x7bff);
    EXPECT_EQ (floatToHalf (1.0e-9f), 0x0000);
    EXPECT_EQ (floatToHalf (2.98023223876953125e-08f), 0x0000);       // half of the smallest: even
    EXPECT_EQ (floatToHalf (8.940696716308594e-08f), 0x0002);         // 1.5 * smallest: to even

    // Every finite half survives a round trip.
    for (std::uint32_t bits = 0; bits < 0x10000; ++bits)
    {
        const auto h = (std::uint16_t) bits;
        if ((h & 0x7c00) != 0x7c00)
        {
            ASSERT_EQ (floatToHalf (halfToFloat (h)), h) << std::hex << h;
        }
    }
}

TEST (Percentiles, Rule)
{
    std::vector<float> one { 5.0f };
    auto p = percentileTriple (one);
    EXPECT_EQ (p.p10, 5.0f);
    EXPECT_EQ (p.p50, 5.0f);
    EXPECT_EQ (p.p90, 5.0f);

    std::vector<float> two { 10.0f, 0.0f };
    p = percentileTriple (two);
    EXPECT_FLOAT_EQ (p.p10, 1.0f);
    EXPECT_FLOAT_EQ (p.p50, 5.0f);
    EXPECT_FLOAT_EQ (p.p90, 9.0f);
    EXPECT_EQ (two, (std::vector<float> { 0.0f, 10.0f }));

    std::vector<float> none;
    p = percentileTriple (none);
    EXPECT_TRUE (std::isnan (p.p10) && std::isnan (p.p50) && std::isnan (p.p90));
}

TEST (Percentiles, NaNSortsLastAndSafely)
{
    // Many NaNs among numbers: a comparator without a strict weak order can run off the end
    // of the range in std::sort; this one keeps NaN after every number.
    std::mt19937 rng (7);
    std::vector<float> values;

    for (int i = 0; i < 5000; ++i)
        values.push_back (rng() % 3 == 0 ? nanF : (float) (rng() % 1000) - 500.0f);

    const auto nanCount = std::count_if (values.begin(), values.end(), [] (float v) { return std::isnan (v); });
    const auto p = percentileTriple (values);
    EXPECT_TRUE (std::is_sorted (values.begin(), values.end() - nanCount));

    for (auto it = values.end() - nanCount; it != values.end(); ++it)
        EXPECT_TRUE (std::isnan (*it));

    EXPECT_FALSE (std::isnan (p.p10));
    EXPECT_TRUE (std::isnan (p.p90));   // the top of the order is NaN
}

TEST (WindowGate, StrictComparisonsAndNaN)
{
    ReferenceCurve c;
    c.integrated = -20.0;
    c.windowLoudness = { -70.0f, -69.9f, -30.0f, -29.9f, nanF, -10.0f };
    EXPECT_EQ (windowGateMask (c, -70.0, -10.0), (std::vector<bool> { false, false, false, true, false, true }));

    c.integrated = -std::numeric_limits<double>::infinity();
    EXPECT_EQ (windowGateMask (c, -70.0, -10.0), (std::vector<bool> { false, true, true, true, false, true }));

    c.integrated = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (windowGateMask (c, -70.0, -10.0), std::vector<bool> (6, false));

    c.windowLoudness.clear();
    EXPECT_TRUE (windowGateMask (c, -70.0, -10.0).empty());
}

TEST (GatedCurves, NoWindowKeptGivesNaN)
{
    ReferenceCurve c;
    c.windowLoudness = { -80.0f, -75.0f };
    c.windows = { filledWindow (-3.0f), filledWindow (-4.0f) };

    EXPECT_EQ (computeGatedCurves (c, -70.0, -10.0), 0);

    for (const auto& curve : c.curves)
        for (float v : curve)
            ASSERT_TRUE (std::isnan (v));

    ReferenceCurve empty;
    EXPECT_EQ (computeGatedCurves (empty, -60.0, -8.0), 0);
    EXPECT_TRUE (std::isnan (empty.curves[8][239]));
    EXPECT_EQ (empty.absoluteGate, -60.0);
    EXPECT_EQ (empty.relativeGate, -8.0);
}

TEST (GatedCurves, OneWindowGivesItsValues)
{
    ReferenceCurve c;
    c.integrated = -14.0;
    c.windowLoudness = { -80.0f, -14.0f };
    c.windows = { filledWindow (-50.0f), WindowRecord {} };

    for (size_t i = 0; i < 720; ++i)
        c.windows[1].values[i] = floatToHalf (-(float) i / 8.0f);

    EXPECT_EQ (computeGatedCurves (c, -70.0, -10.0), 1);

    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            for (int b = 0; b < 240; ++b)
                ASSERT_EQ (c.curves[(size_t) (row * 3 + k)][(size_t) b], -(float) (row * 240 + b) / 8.0f);
}

TEST (GatedCurves, PercentilesPerCellIgnoreGatedWindows)
{
    ReferenceCurve c;
    c.integrated = -14.0;

    for (int j = 0; j < 11; ++j)
    {
        c.windowLoudness.push_back (-14.0f);
        c.windows.push_back (filledWindow ((float) -j));
    }

    c.windowLoudness.push_back (-90.0f);    // a loud tonal value in a gated-out window
    c.windows.push_back (filledWindow (40.0f));

    EXPECT_EQ (computeGatedCurves (c, -70.0, -10.0), 11);
    EXPECT_FLOAT_EQ (c.curves[0][0], -9.0f);
    EXPECT_FLOAT_EQ (c.curves[1][17], -5.0f);
    EXPECT_FLOAT_EQ (c.curves[8][239], -1.0f);
}

TEST (BandGroups, MapAndAggregation)
{
    const auto map = bandMapForCrossovers ({ 120.0, 500.0, 4000.0 });
    EXPECT_EQ (map[0], 0);
    EXPECT_EQ (map[239], 3);
    EXPECT_TRUE (std::is_sorted (map.begin(), map.end()));
    EXPECT_LT (bandCentreHz (map.size() - 1), 20480.0);

    for (int b = 0; b < 240; ++b)
        EXPECT_EQ (map[(size_t) b] > 0, bandCentreHz (b) >= 120.0);

    std::array<float, 240> curve;
    curve.fill (-10.0f);
    std::array<int, 240> allFirst {};
    const auto groups = aggregateBands (curve.data(), allFirst.data(), 2);
    ASSERT_EQ (groups.size(), 2u);
    EXPECT_NEAR (groups[0], -10.0 + 10.0 * std::log10 (240.0), 1e-4);
    EXPECT_EQ (groups[1], -150.0f);

    curve[3] = nanF;
    EXPECT_EQ (aggregateBands (curve.data(), allFirst.data(), 1)[0], -150.0f);
}

TEST (SmoothCurve, WidthsAndEnds)
{
    std::array<float, 240> curve;
    for (size_t b = 0; b < curve.size(); ++b)
        curve[b] = (b % 2 == 0) ? -3.0f : -17.25f;
    curve[10] = -std::numeric_limits<float>::infinity();

    std::array<float, 240> out;
    smoothCurve (curve.data(), out.data(), 0.04);   // a = 0: finite values unchanged

    for (size_t b = 0; b < curve.size(); ++b)
    {
        if (b != 10)
        {
            EXPECT_NEAR (out[b], curve[b], 1e-5) << b;
        }
    }

    EXPECT_EQ (out[10], curve[10]);     // no power: the input is copied

    auto power = [] (float db) { return std::pow (10.0, db / 10.0); };
    smoothCurve (curve.data(), out.data(), 0.1);    // a = 1
    const double middle = (0.5 * power (curve[4]) + power (curve[5]) + 0.5 * power (curve[6])) / 2.0;
    EXPECT_NEAR (out[5], 10.0 * std::log10 (middle), 1e-4);
    const double first = (power (curve[0]) + 0.5 * power (curve[1])) / 1.5;
    EXPECT_NEAR (out[0], 10.0 * std::log10 (first), 1e-4);

    auto inPlace = curve;
    smoothCurve (inPlace.data(), inPlace.data(), 1.0);
    smoothCurve (curve.data(), out.data(), 1.0);
    EXPECT_EQ (inPlace, out);
}
