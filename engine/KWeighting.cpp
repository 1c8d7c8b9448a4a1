#include "KWeighting.h"

#include <cmath>

namespace quenlis
{

namespace
{
    // pi * f0 for each stage, and the stage constants, as the loudness standard's 48 kHz
    // filters imply them, so that any rate reproduces them.
    constexpr double shelfPiF0 = 5284.078578647628;      // f0 = 1681.974450955533 Hz
    constexpr double shelfQ = 0.7071752369554196;
    constexpr double shelfVh = 1.5848647011308556;       // +3.999843853973347 dB
    constexpr double shelfVb = 1.2587209302325617;       // Vh^0.4996667741545416
    constexpr double highPassPiF0 = 119.8061151453059;   // f0 = 38.13547087602444 Hz
    constexpr double highPassQ = 0.5003270373238773;
    constexpr double halfPi = 1.5707963267948966;

    // tan(pi f0 / fs), or a negative value when the rate cannot represent f0.
    double prewarp (double piF0, double sampleRate) noexcept
    {
        if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
            return -1.0;

        const double angle = piF0 / sampleRate;
        return angle < halfPi ? std::tan (angle) : -1.0;
    }
}

KWeightingCoefficients designKWeighting (double sampleRate) noexcept
{
    KWeightingCoefficients result;

    const double ks = prewarp (shelfPiF0, sampleRate);

    if (ks > 0.0)
    {
        const double k2 = ks * ks;
        const double a0 = 1.0 + ks / shelfQ + k2;
        auto& s = result.shelf;
        s.b0 = (shelfVh + shelfVb * ks / shelfQ + k2) / a0;
        s.b1 = 2.0 * (k2 - shelfVh) / a0;
        s.b2 = (shelfVh - shelfVb * ks / shelfQ + k2) / a0;
        s.a1 = 2.0 * (k2 - 1.0) / a0;
        s.a2 = (1.0 - ks / shelfQ + k2) / a0;
    }

    const double kh = prewarp (highPassPiF0, sampleRate);

    if (kh > 0.0)
    {
        const double k2 = kh * kh;
        const double a0 = 1.0 + kh / highPassQ + k2;
        auto& h = result.highPass;
        // The numerator stays unnormalised: the standard's filter has unity gain at this scale.
        h.b0 = 1.0;
        h.b1 = -2.0;
        h.b2 = 1.0;
        h.a1 = 2.0 * (k2 - 1.0) / a0;
        h.a2 = (1.0 - kh / highPassQ + k2) / a0;
    }

    return result;
}

} // namespace quenlis
