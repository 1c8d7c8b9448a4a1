/*
 * Crossfades two stereo signals in place and works out the gain for the second one. prepare turns
 * the fade and glide times into per-sample values; process carries position and gain from block to
 * block, so a ramp can span several blocks.
 */
#include "ABMix.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace quenlis
{

namespace
{
    constexpr float maxMatchDb = 40.0f;
    constexpr float limitMarginDb = 0.1f;
}

void ABMix::prepare (double sampleRate) noexcept
{
    // At 48 kHz, 0.015 s is 720 samples, so step is 1/720; the floor of 1 avoids dividing by zero.
    step = (float) (1.0 / std::max (1.0, crossfadeSeconds * sampleRate));
    gainCoefficient = (float) (1.0 - std::exp (-1.0 / std::max (1.0, gainGlideSeconds * sampleRate)));
}

void ABMix::process (float* left, float* right, const float* bLeft, const float* bRight, int m, float targetGain) noexcept
{
    // While B is silent its gain jumps to the target, so the next fade starts at the right level.
    if (! gainInitialised || (position == 0.0f && ! bSelected))
    {
        gain = targetGain;
        gainInitialised = true;
    }

    const float target = bSelected ? 1.0f : 0.0f;

    if (position == 0.0f && target == 0.0f)
        return;

    constexpr float halfPi = juce::MathConstants<float>::halfPi;

    // The ramps run in locals: members could alias the channel buffers and would pin every
    // step to memory.
    float p = position, g = gain;
    const float stepSize = step, coefficient = gainCoefficient;

    for (int i = 0; i < m; ++i)
    {
        // min and max stop exactly on target, which the comparisons with 0 and 1 rely on.
        if (p != target)
            p = target > p ? std::min (target, p + stepSize) : std::max (target, p - stepSize);

        g += (targetGain - g) * coefficient;

        if (p == 1.0f)
        {
            left[i] = g * bLeft[i];
            right[i] = g * bRight[i];
        }
        else
        {
            const float s = std::sin (p * halfPi), c = std::cos (p * halfPi);
            left[i] = left[i] * c + bLeft[i] * g * s;
            right[i] = right[i] * c + bRight[i] * g * s;
        }
    }

    position = p;
    gain = g;
}

LevelMatchGain levelMatchGain (const LevelMatchInput& in) noexcept
{
    LevelMatchGain out;

    if (in.matchLevel && std::isfinite (in.referenceLoudness) && std::isfinite (in.matchedLoudness))
        out.gainDb = std::clamp ((float) in.matchedLoudness - in.referenceLoudness, -maxMatchDb, maxMatchDb);

    if (std::isfinite (in.referencePeak) && in.protectionActive)
    {
        // With a limit of -1 dB and a peak of -3 dB the ceiling is 1.9 dB, so a 6 dB match is cut
        // to 1.9 and marked limited.
        const float ceiling = in.limitDb - limitMarginDb - in.referencePeak;
        out.limited = out.gainDb > ceiling;
        out.gainDb = std::min (out.gainDb, ceiling);
    }

    return out;
}

} // namespace quenlis
