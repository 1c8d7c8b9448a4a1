#include "VuBallistics.h"
#include "Decibels.h"
#include "DigitalSilence.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    constexpr double dampedFrequency = 0.5990005970621243;   // sqrt(1 - damping^2)
    constexpr double dampingRatio = 1.3368076453454478;      // damping / dampedFrequency
    constexpr double peakAttackSeconds = 0.01;
    constexpr double peakFallSeconds = 1.7;                  // time to fall 20 dB
    constexpr double flushLevel = 1.0e-10;
    constexpr double flushVelocity = 1.0e-7;

    double unitStep (double t) noexcept
    {
        return 1.0 - std::exp (-VuBallistics::damping * t)
                         * (std::cos (dampedFrequency * t) + dampingRatio * std::sin (dampedFrequency * t));
    }
}

VuBallistics::VuBallistics() noexcept
{
    design (48000.0);
}

double VuBallistics::unitStepTime99() noexcept
{
    double t = 0.0;

    while (unitStep (t) < 0.99)
        t += 0.01;

    double lo = t - 0.01, hi = t;

    for (int i = 0; i < 60; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (unitStep (mid) < 0.99 ? lo : hi) = mid;
    }

    return 0.5 * (lo + hi);
}

void VuBallistics::design (double sampleRate) noexcept
{
    const double rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    const double t99 = unitStepTime99();

    dt = 1.0 / rate;
    omega = t99 / riseTimeSeconds;
    peakAttack = 1.0 - std::exp (-1.0 / (peakAttackSeconds * rate));
    peakDecay = std::pow (10.0, -1.0 / (peakFallSeconds * rate));
    subBlockLength = tenMillisecondSamples (rate);
    needle = velocity = peakEnvelope = vuPeakLevel = 0.0;
    sampleCounter = 0;
    needleRing.fill (0.0);
    needleRingSum = 0.0;
    needleRingIndex = 0;
    clearMaxima();
    vu = vuLongTerm = vuPeak = amplitudeToDb (0.0);
}

void VuBallistics::clearMaxima() noexcept
{
    vuMaxLinear = vuPeakMaxLinear = 0.0;
    vuMax = vuPeakMax = amplitudeToDb (0.0);
}

void VuBallistics::clearNonFiniteState() noexcept
{
    if (! std::isfinite (needle) || ! std::isfinite (vuPeakLevel) || ! std::isfinite (peakEnvelope))
        needle = velocity = peakEnvelope = vuPeakLevel = 0.0;
}

void VuBallistics::process (const float* samples, int n) noexcept
{
    for (int done = 0; done < n;)
    {
        const int run = std::min (n - done, subBlockLength - sampleCounter);
        RunState state (*this);

        for (int i = 0; i < run; ++i)
            state.advance (samples[done + i]);

        state.storeTo (*this);
        done += run;

        if ((sampleCounter += run) >= subBlockLength)
            closeSubBlock();
    }

    clearNonFiniteState();
}

void VuBallistics::processStereo (VuBallistics& left, VuBallistics& right, const float* l, const float* r, int n) noexcept
{
    // Both needles share a sub-block cadence when designed for the same rate; otherwise each
    // runs on its own.
    if (left.subBlockLength != right.subBlockLength || left.sampleCounter != right.sampleCounter || &left == &right)
    {
        left.process (l, n);
        right.process (r, n);
        return;
    }

    for (int done = 0; done < n;)
    {
        const int run = std::min (n - done, left.subBlockLength - left.sampleCounter);

        // Needles and envelopes settled at exactly zero stay there on zeros (the flush in
        // closeSubBlock puts them there): a track at rest skips the steps.
        if (! (left.isAtRest() && right.isAtRest() && isDigitalSilence (l + done, r + done, run)))
        {
            RunState a (left), b (right);

            for (int i = 0; i < run; ++i)
            {
                a.advance (l[done + i]);
                b.advance (r[done + i]);
            }

            a.storeTo (left);
            b.storeTo (right);
        }

        done += run;
        left.sampleCounter += run;
        right.sampleCounter += run;

        if (left.sampleCounter >= left.subBlockLength)
        {
            left.closeSubBlock();
            right.closeSubBlock();
        }
    }

    left.clearNonFiniteState();
    right.clearNonFiniteState();
}

void VuBallistics::closeSubBlock() noexcept
{
    sampleCounter = 0;

    // Flush tiny values so a silent needle settles at exactly 0 and stays out of denormals.
    if (std::abs (needle) < flushLevel && std::abs (velocity) < flushVelocity)
        needle = velocity = 0.0;

    if (peakEnvelope < flushLevel)
        peakEnvelope = 0.0;

    if (vuPeakLevel < flushLevel)
        vuPeakLevel = 0.0;

    const double n = std::max (needle, 0.0);
    needleRingSum += n - needleRing[(size_t) needleRingIndex];
    needleRing[(size_t) needleRingIndex] = n;
    needleRingIndex = (needleRingIndex + 1) % ringLength;

    if (needleRingIndex == 0)
    {
        // Recomputed once per lap so rounding drift cannot accumulate.
        needleRingSum = 0.0;
        for (double v : needleRing)
            needleRingSum += v;
    }

    if (measuring)
    {
        vuMaxLinear = std::max (vuMaxLinear, n);
        vuPeakMaxLinear = std::max (vuPeakMaxLinear, vuPeakLevel);
    }

    vu = amplitudeReading (needle);
    vuLongTerm = amplitudeReading (needleRingSum / ringLength);
    vuMax = amplitudeReading (vuMaxLinear);
    vuPeak = amplitudeReading (vuPeakLevel);
    vuPeakMax = amplitudeReading (vuPeakMaxLinear);
}

} // namespace quenlis
