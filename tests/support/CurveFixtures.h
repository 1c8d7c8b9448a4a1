#pragma once

#include "engine/CurveStatistics.h"
#include "engine/HalfFloat.h"

#include <cmath>
#include <random>

namespace quenlis::fixtures
{

/** A record shaped like an analysis result of the given length: block series, time series (the
    block values at half precision, so they survive the file exactly), 3 s windows, curves,
    statistics and two regions. */
inline ReferenceCurve makeAnalysedCurve (double seconds, unsigned seed = 1)
{
    ReferenceCurve c;
    std::mt19937 rng (seed);
    std::normal_distribution<float> loudness (-14.0f, 3.0f), tonal (-30.0f, 8.0f), peak (-3.0f, 1.5f);
    std::uniform_real_distribution<float> power (0.001f, 0.2f);

    c.id = "7";
    c.name = "Night Drive";
    c.colour = "#4FA3FF";
    c.sourcePath = "/music/night drive.flac";
    c.sourceHash = juce::String::repeatedString ("ab", 32);
    c.sourceSize = 41234567;
    c.durationSeconds = seconds;
    c.sampleRate = 44100.0;
    c.channels = 2;
    c.created = "2026-12-16T10:00:00Z";
    c.analysisVersion = 2;
    c.integrated = -13.5;
    c.maxShortTerm = -9.25;
    c.maxMomentary = -7.5;
    c.truePeakMax = -0.75;
    c.samplePeakMax = -1.0;
    c.lra = 6.5;
    c.plr = 12.75;
    c.rms = { -16.0f, -13.0f, -11.0f };
    c.correlation = { 0.5f, 0.75f, 0.875f };
    c.width = { 0.25f, 0.375f, 0.5f };
    c.balance = { -0.0625f, 0.0f, 0.0625f };

    const auto blockCount = (size_t) std::floor (seconds * ReferenceCurve::blocksPerSecond);

    for (size_t k = 0; k < blockCount; ++k)
    {
        const float level = loudness (rng);
        c.blocks[momentary].push_back (level);
        c.blocks[shortTerm].push_back (level + 1.0f);
        c.blocks[truePeak].push_back (peak (rng));
        c.blocks[samplePeak].push_back (c.blocks[truePeak].back() - 0.25f);
        const float left = power (rng), right = power (rng);
        c.blocks[leftPower].push_back (left);
        c.blocks[rightPower].push_back (right);
        c.blocks[crossPower].push_back (0.8f * std::sqrt (left * right));
    }

    for (int s = 0; s < ReferenceCurve::numTimeSeries; ++s)
        for (float v : c.blocks[(size_t) s])
            c.timeSeries[(size_t) s].push_back (halfToFloat (floatToHalf (v)));

    const int windowCount = std::max (0, (int) std::floor (seconds) - 2);

    for (int j = 0; j < windowCount; ++j)
    {
        c.windowLoudness.push_back (loudness (rng));
        WindowRecord record;

        for (auto& v : record.values)
            v = floatToHalf (tonal (rng));

        c.windows.push_back (record);
    }

    computeGatedCurves (c, c.absoluteGate, c.relativeGate);

    c.regions.push_back ({ "1", "Intro", 0.0, 12.5, false });
    c.regions.push_back ({ "2", "Drop", 30.0, -1.0, true });
    return c;
}

} // namespace quenlis::fixtures
