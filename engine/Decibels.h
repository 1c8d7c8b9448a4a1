#pragma once

#include <cmath>
#include <limits>

namespace quenlis
{

/** The lowest level a meter reports, in dBFS, dBTP and LUFS alike. Below it a reading says
    nothing a listener can use (the fading tail of the loudness weighting after the input stops,
    a peak follower falling towards zero), so it reads as no value: -inf. The gated integrated
    loudness and range never reach it (their gate is at -70 LUFS). */
constexpr float meterFloorDb = -100.0f;

/** A level (dB) as a meter reports it: -inf below meterFloorDb or when not a number, else the
    level itself. */
inline double meterReading (double db) noexcept
{
    return db >= (double) meterFloorDb ? db : -std::numeric_limits<double>::infinity();
}

inline float meterReading (float db) noexcept
{
    return db >= meterFloorDb ? db : -std::numeric_limits<float>::infinity();
}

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

/** amplitudeToDb as a meter reports it: -inf below meterFloorDb. */
inline float amplitudeReading (double linear) noexcept
{
    return meterReading (amplitudeToDb (linear));
}

/** powerToDb as a meter reports it: -inf below meterFloorDb. */
inline float powerReading (double power) noexcept
{
    return meterReading (powerToDb (power));
}

/** Samples in one 10 ms meter sub-block at a rate (at least 1). */
inline int tenMillisecondSamples (double sampleRate) noexcept
{
    const double n = std::isfinite (sampleRate) ? std::round (sampleRate / 100.0) : 0.0;
    return n >= 1.0 ? (n < 1.0e9 ? (int) n : 1000000000) : 1;
}

} // namespace quenlis
