#pragma once

#include "engine/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <functional>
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
inline std::vector<float> sineSegments (double sampleRate, double hz, std::initializer_list<SineSegment> segments)
{
    std::vector<float> out;
    double phase = 0.0;

    for (const auto& s : segments)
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
