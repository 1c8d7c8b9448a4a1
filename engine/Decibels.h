#pragma once

#include <cmath>
#include <limits>

namespace quenlis
{

/** Amplitude (linear) to dB as 20 log10(x); -inf when x is not positive. */
inline float amplitudeToDb (double linear) noexcept
{
    return linear > 0.0 ? (float) (20.0 * std::log10 (linear)) : -std::numeric_limits<float>::infinity();
}

/** Power (mean square) to dB as 10 log10(x); -inf when x is not positive. */
inline float powerToDb (double power) noexcept
{
    return power > 0.0 ? (float) (10.0 * std::log10 (power)) : -std::numeric_limits<float>::infinity();
}

/** Samples in one 10 ms meter sub-block at a rate (at least 1). */
inline int tenMillisecondSamples (double sampleRate) noexcept
{
    const double n = std::isfinite (sampleRate) ? std::round (sampleRate / 100.0) : 0.0;
    return n >= 1.0 ? (n < 1.0e9 ? (int) n : 1000000000) : 1;
}

} // namespace quenlis
