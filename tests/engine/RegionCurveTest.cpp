#include "engine/RegionCurve.h"
#include "engine/CurveStatistics.h"
#include "engine/HalfFloat.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenlis;

namespace
{
using quenlis::test::infF;
constexpr double infD = std::numeric_limits<double>::infinity();

/** A track of the given length with flat series: momentary and short-term -20 LUFS, true peak
    -3 dBTP, sample peak -4 dBFS, left and right power 0.1 with cross power 0.05, every window
    at -20 LUFS with tonal value -30 dB. */
ReferenceCurve flatTrack (int seconds)
{
    ReferenceCurve c;
    c.durationSeconds = seconds;
    c.integrated = -20.0;
    c.samplePeakMax = -4.0;
    c.rms = { 1.0f, 2.0f, 3.0f };
    const size_t blocks = (size_t) seconds * 10;
    const float values[] = { -20.0f, -20.0f, -3.0f, -4.0f, 0.1f, 0.1f, 0.05f };

    for (size_t s = 0; s < 7; ++s)
        c.blocks[s].assign (blocks, values[s]);

    for (size_t s = 0; s < 3; ++s)
        c.timeSeries[s] = c.blocks[s];

    for (int j = 0; j + 3 <= seconds; ++j)
    {
        c.windowLoudness.push_back (-20.0f);
        WindowRecord w;
        w.values.fill (floatToHalf (-30.0f));
        w.values[0] = floatToHalf ((float) j);      // tells the windows apart
        c.windows.push_back (w);
    }

    c.regions.push_back ({ "1", "a", 1.0, 2.0, true });
    return c;
}

std::vector<float> firstValues (const ReferenceCurve& c)
{
    std::vector<float> v;

    for (const auto& w : c.windows)
        v.push_back (halfToFloat (w.values[0]));

    return v;
}
}

TEST (Regions, TimeTextsAndLabels)
{
    const std::pair<double, const char*> times[] = {
        { 7.0, "0:07" }, { 765.0, "12:45" }, { 59.99, "0:59" }, { 3599.0, "59:59" }, { 3600.0, "1:00:00" },
        { 3723.0, "1:02:03" }, { -5.0, "0:00" }, { std::nan (""), "0:00" }, { 36000.0, "10:00:00" },
    };

    for (const auto& [seconds, text] : times)
        EXPECT_EQ (formatTime (seconds), text) << seconds;

    EXPECT_EQ (regionLabel ({ "1", "", 65.0, -1.0, true }), "from 1:05");
    EXPECT_EQ (regionLabel ({ "1", "", 5.0, 5.0, true }), "from 0:05");
    EXPECT_EQ (regionLabel ({ "1", "", 5.0, 70.0, true }), juce::String (juce::CharPointer_UTF8 ("0:05\xe2\x80\x93" "1:10")));
}

TEST (Regions, ALengthAgreesWithTheBoundsAsTheyRead)
{
    struct Case { double start, end; const char* length; };
    const Case cases[] = {
        { 10.091, 20.0, "0:10" },       // 0:10–0:20
        { 10.9, 21.2, "0:11" },         // 0:10–0:21, though 10.3 s long
        { 59.5, 60.4, "0:01" },         // 0:59–1:00
        { 3599.9, 3600.0, "0:01" },     // 59:59–1:00:00
        { -2.0, 5.5, "0:05" },          // a start before 0 reads 0:00
        { 0.0, 7200.0, "2:00:00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatTimeSpan (c.start, c.end), c.length) << c.start << " to " << c.end;
}

TEST (Regions, LookupAndRemovalByIdentifier)
{
    RegionList regions { { "1", "a", 0, 1, true }, { "2", "b", 1, 2, true }, { "1", "c", 2, 3, true } };
    EXPECT_EQ (findRegionIndex (regions, "1"), 0);
    EXPECT_EQ (findRegionIndex (regions, "2"), 1);
    EXPECT_EQ (findRegionIndex (regions, "3"), -1);

    removeRegion (regions, "3");
    EXPECT_EQ (regions.size(), 3u);
    removeRegion (regions, "1");
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0].name, "b");
}

TEST (Regions, ShortRangeUsesItsBlocksAndTheBestOverlappingWindow)
{
    auto source = flatTrack (60);
    source.id = "42";
    source.name = "Track";
    source.blocks[momentary][99] = -1.0f;      // before the range
    source.blocks[momentary][102] = -2.0f;     // in the range, but its 400 ms window is not
    source.blocks[momentary][110] = -10.0f;
    source.blocks[truePeak][100] = -0.5f;
    source.blocks[truePeak][120] = 0.0f;       // after the range
    source.blocks[samplePeak][119] = -1.5f;

    const auto r = buildRegionCurve (source, 10.0, 12.0);
    EXPECT_EQ (r.id, "42");
    EXPECT_EQ (r.name, "Track");
    EXPECT_EQ (r.durationSeconds, 60.0);
    EXPECT_EQ (r.regions.size(), 1u);
    EXPECT_TRUE (r.blocks[0].empty() && r.timeSeries[0].empty() && r.unknownChunks.empty());

    EXPECT_EQ (r.maxMomentary, -10.0);
    EXPECT_EQ (r.maxShortTerm, -infD);         // no 3 s window inside 2 s
    EXPECT_TRUE (std::isnan (r.lra));
    EXPECT_EQ (r.truePeakMax, -0.5);
    EXPECT_EQ (r.samplePeakMax, -1.5);

    // 16 blocks at -20 and one at -10, power mean with the relative gate of 10 LU.
    const double expected = 10.0 * std::log10 ((16.0 * std::pow (10.0, -2.0) + std::pow (10.0, -1.0)) / 17.0);
    EXPECT_NEAR (r.integrated, expected, 1.0e-9);
    EXPECT_NEAR (r.plr, -0.5 - r.integrated, 1.0e-12);

    // Windows 9 and 10 both overlap by 2 s: the first wins.
    EXPECT_EQ (firstValues (r), (std::vector<float> { 9.0f }));
    EXPECT_EQ (r.curves[1][0], 9.0f);
    EXPECT_EQ (r.curves[4][5], -30.0f);
    EXPECT_EQ (r.absoluteGate, -70.0);
    EXPECT_EQ (r.relativeGate, -10.0);
}

TEST (Regions, LongRangeTakesTheWindowsInsideAndTheirStereoStatistics)
{
    auto source = flatTrack (60);

    for (size_t k = 0; k < 29; ++k)
        source.blocks[shortTerm][k] = -1.0f;   // their 3 s window starts before the range

    const auto r = buildRegionCurve (source, 0.0, 40.0);
    EXPECT_EQ (r.maxShortTerm, -20.0);
    EXPECT_EQ (r.lra, 0.0);
    EXPECT_NEAR (r.integrated, -20.0, 1.0e-9);
    EXPECT_EQ (r.windows.size(), 38u);         // windows 0..37 end by 40 s
    EXPECT_EQ (firstValues (r).back(), 37.0f);
    EXPECT_NEAR (r.rms.p50, -10.0f, 1.0e-5);
    EXPECT_NEAR (r.correlation.p10, 0.5f, 1.0e-6);
    EXPECT_NEAR (r.width.p90, std::sqrt (1.0f / 3.0f), 1.0e-6);
    EXPECT_NEAR (r.balance.p50, 0.0f, 1.0e-6);

    // The end is limited by the track's length.
    const auto tail = buildRegionCurve (source, 50.0, 1000.0);
    EXPECT_EQ (firstValues (tail), (std::vector<float> { 50, 51, 52, 53, 54, 55, 56, 57 }));
    EXPECT_EQ (tail.lra, 0.0);
}

TEST (Regions, SilentRegionFallsBackToWindowsAndDropsTheRelativeGate)
{
    auto source = flatTrack (60);

    for (size_t k = 100; k < 300; ++k)
        source.blocks[momentary][k] = source.blocks[shortTerm][k] = -infF;

    for (size_t j = 10; j <= 27; ++j)
        source.windowLoudness[j] = -infF;

    const auto r = buildRegionCurve (source, 10.0, 30.0);
    EXPECT_EQ (r.integrated, -infD);
    EXPECT_EQ (r.plr, 0.0);
    EXPECT_EQ (r.maxMomentary, -infD);
    EXPECT_EQ (r.windows.size(), 18u);

    for (const auto& curve : r.curves)
        for (float v : curve)
            ASSERT_TRUE (std::isnan (v));

    // Quiet but not silent windows: nothing passes the relative gate of the loud blocks, so the
    // curves come from the absolute gate alone.
    auto quiet = flatTrack (60);

    for (size_t j = 10; j <= 27; ++j)
        quiet.windowLoudness[j] = -50.0f;

    const auto q = buildRegionCurve (quiet, 10.0, 30.0);
    EXPECT_EQ (q.curves[1][0], 18.5f);         // median of windows 10..27
    EXPECT_EQ (q.relativeGate, -10.0);
}

TEST (Regions, SourceWithoutBlocksUsesTimeSeriesAndKeepsItsStatistics)
{
    auto source = flatTrack (60);

    for (auto& series : source.blocks)
        series.clear();

    source.timeSeries[truePeak][150] = -0.25f;
    const auto r = buildRegionCurve (source, 10.0, 25.0);
    EXPECT_NEAR (r.integrated, -20.0, 1.0e-9);
    EXPECT_EQ (r.truePeakMax, -0.25);
    EXPECT_EQ (r.samplePeakMax, -4.0);
    EXPECT_EQ (r.rms.p50, 2.0f);
    EXPECT_EQ (r.windows.size(), 13u);
}

TEST (Regions, RangeBeyondTheTrackCoversNoBlock)
{
    auto source = flatTrack (60);
    source.windowLoudness[0] = -17.0f;

    for (double start : { 100.0, 30.0 })
    {
        const auto r = buildRegionCurve (source, start, start + 0.05);
        EXPECT_EQ (r.maxMomentary, -infD);
        EXPECT_EQ (r.maxShortTerm, -infD);
        EXPECT_EQ (r.truePeakMax, -infD);
        EXPECT_EQ (r.samplePeakMax, -infD);
        EXPECT_TRUE (std::isnan (r.lra));
        EXPECT_EQ (r.plr, 0.0);
        ASSERT_EQ (r.windows.size(), 1u);
    }

    // Beyond the end no window overlaps by more than -1 s: window 0 stands in.
    const auto beyond = buildRegionCurve (source, 100.0, 120.0);
    EXPECT_EQ (firstValues (beyond), (std::vector<float> { 0.0f }));
    EXPECT_NEAR (beyond.integrated, -17.0, 1.0e-5);

    // A source without windows gives NaN curves.
    ReferenceCurve empty;
    const auto none = buildRegionCurve (empty, 0.0, 10.0);
    EXPECT_TRUE (none.windows.empty());
    EXPECT_TRUE (std::isnan (none.curves[0][0]));
    EXPECT_EQ (none.integrated, -infD);
}
