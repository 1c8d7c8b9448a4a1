#pragma once

namespace quenlis
{

/** Coefficients of one biquad with a0 normalised to 1. The defaults pass the signal through. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** The two stages of the loudness weighting (shelf, then high-pass) for one sample rate. */
struct KWeightingCoefficients
{
    BiquadCoefficients shelf;
    BiquadCoefficients highPass;
};

/** Designs the two loudness-weighting stages for a sample rate in Hz with the bilinear
    transform. A rate that is not finite or too low to hold a stage gives that stage
    pass-through coefficients. Pure function; any thread. */
KWeightingCoefficients designKWeighting (double sampleRate) noexcept;

/** One biquad in transposed direct form II with double state. Real-time safe. */
struct BiquadFilter
{
    BiquadCoefficients coefficients;
    double s1 = 0.0, s2 = 0.0;

    double process (double x) noexcept
    {
        const auto& c = coefficients;
        const double y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0; }
};

/** The loudness weighting of one channel: shelf, then high-pass. Real-time safe once set up. */
struct KWeightingFilter
{
    BiquadFilter shelf, highPass;

    /** Takes new coefficients and clears both states. */
    void setCoefficients (const KWeightingCoefficients& c) noexcept
    {
        shelf.coefficients = c.shelf;
        highPass.coefficients = c.highPass;
        reset();
    }

    double process (double x) noexcept { return highPass.process (shelf.process (x)); }

    /** True while every state is exactly zero: zeros in then give zeros out. */
    bool atRest() const noexcept { return shelf.s1 == 0.0 && shelf.s2 == 0.0 && highPass.s1 == 0.0 && highPass.s2 == 0.0; }

    void reset() noexcept
    {
        shelf.reset();
        highPass.reset();
    }
};

} // namespace quenlis
