#pragma once

#include "engine/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace quenlis::test
{

constexpr double twoPi = 6.283185307179586;

/** One stretch of a sine at a peak level in dBFS (-inf dB: silence). */
struct SineSegment
{
    double dbfs;
    double seconds;
};

/** A sine whose phase runs on across the segments, identical in both channels. */
inline std::vector<float> repeatedSegments (double sampleRate, double hz, std::initializer_list<SineSegment> segments, int times);

inline std::vector<float> sineSegments (double sampleRate, double hz, std::initializer_list<SineSegment> segments)
{
    return repeatedSegments (sampleRate, hz, segments, 1);
}

/** The sine segments played `times` times in a row, the phase running on. */
inline std::vector<float> repeatedSegments (double sampleRate, double hz, std::initializer_list<SineSegment> segments, int times)
{
    std::vector<SineSegment> all;
    for (int i = 0; i < times; ++i)
        all.insert (all.end(), segments.begin(), segments.end());

    std::vector<float> out;
    double phase = 0.0;

    for (const auto& s : all)
    {
        const double amplitude = std::pow (10.0, s.dbfs / 20.0);
        const auto n = (size_t) std::llround (s.seconds * sampleRate);

        for (size_t i = 0; i < n; ++i)
        {
            out.push_back ((float) (amplitude * std::sin (phase)));
            phase = std::fmod (phase + twoPi * hz / sampleRate, twoPi);
        }
    }

    return out;
}

/** Uniform white noise in -peak..peak. */
inline std::vector<float> uniformNoise (size_t n, unsigned seed, float peak = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-peak, peak);
    std::vector<float> v (n);
    for (auto& s : v)
        s = d (rng);
    return v;
}

/** Feeds the same signal to both channels in blocks, calling `after` after each block with the
    number of frames fed so far. */
inline void feedMeter (LoudnessMeter& meter, const std::vector<float>& left, const std::vector<float>& right,
                       int blockSize, int transportFlags = 0,
                       const std::function<void (size_t)>& after = {})
{
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, left.size() - start);
        meter.process (left.data() + start, right.data() + start, n, transportFlags);

        if (after)
            after (start + (size_t) n);
    }
}

inline void feedMeter (LoudnessMeter& meter, const std::vector<float>& both, int blockSize)
{
    feedMeter (meter, both, both, blockSize);
}

} // namespace quenlis::test
