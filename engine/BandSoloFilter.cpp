#include "BandSoloFilter.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    constexpr double pi = 3.141592653589793;
    constexpr int allPassBase = 15;

    // A crossover that is not finite or below the floor must never reach a logarithm.
    float usableCrossover (float hz) noexcept
    {
        return std::isfinite (hz) && hz >= BandSoloFilter::minimumCrossoverHz ? hz : BandSoloFilter::minimumCrossoverHz;
    }

    int allPassIndex (int band, int crossover) noexcept { return allPassBase + 5 * band + crossover; }

    struct SectionOut
    {
        float v1, v2;
    };

    inline SectionOut step (BandSoloFilter::SvfSection& s, int ch, float x) noexcept
    {
        const float v3 = x - s.ic2[ch];
        const float v1 = s.a1 * s.ic1[ch] + s.a2 * v3;
        const float v2 = s.ic2[ch] + s.a2 * s.ic1[ch] + s.a3 * v3;
        s.ic1[ch] = 2.0f * v1 - s.ic1[ch];
        s.ic2[ch] = 2.0f * v2 - s.ic2[ch];
        return { v1, v2 };
    }
}

BandSoloFilter::BandSoloFilter() noexcept
{
    glideFrequencies = requestedFrequencies;
}

float BandSoloFilter::getDesignedHz (int c) const noexcept
{
    const float g = sections[(size_t) (3 * c)].g;
    return (float) (std::atan ((double) g) * designRate / pi);
}

void BandSoloFilter::design (const float* frequencies, int count) noexcept
{
    designCount = std::clamp (count, 0, maxCrossovers);

    for (int c = 0; c < designCount; ++c)
    {
        const float f = usableCrossover (frequencies[c]);
        designFrequencies[(size_t) c] = f;
        const double hz = std::min ((double) f, maximumCrossoverFraction * designRate);
        const auto g = (float) std::tan (pi * hz / designRate);

        const auto setUp = [g] (SvfSection& s)
        {
            s.g = g;
            s.a1 = 1.0f / (1.0f + g * (g + s.k));
            s.a2 = g * s.a1;
            s.a3 = g * s.a2;
        };

        for (int i = 0; i < 3; ++i)
            setUp (sections[(size_t) (3 * c + i)]);

        for (int r = 0; r < c; ++r)
            setUp (sections[(size_t) allPassIndex (r, c)]);
    }
}

void BandSoloFilter::clearStates() noexcept
{
    for (auto& s : sections)
        s.ic1[0] = s.ic1[1] = s.ic2[0] = s.ic2[1] = 0.0f;
}

void BandSoloFilter::prepare (double rate) noexcept
{
    const double r = rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
    sampleRate = designRate = r;
    crossfadeLength = (int) std::max (1L, std::lround (crossfadeSeconds * r));
    currentBand = pendingBand = -1;
    crossfading = false;
    crossfadePosition = 0;
    sampleCounter = 0;

    for (size_t c = 0; c < glideFrequencies.size(); ++c)
        glideFrequencies[c] = usableCrossover (requestedFrequencies[c]);

    design (designFrequencies.data(), designCount);
    clearStates();
    design (glideFrequencies.data(), requestedCount);
    clearStates();
}

void BandSoloFilter::setRequest (int band, int count, const float* frequenciesHz) noexcept
{
    requestedCount = std::clamp (count, 1, maxCrossovers);
    requestedBand = std::clamp (band, -1, requestedCount);

    for (int c = 0; c < maxCrossovers; ++c)
        requestedFrequencies[(size_t) c] = c < requestedCount ? usableCrossover (frequenciesHz[c]) : minimumCrossoverHz;
}

void BandSoloFilter::startCrossfade (int target) noexcept
{
    pendingBand = target;
    crossfading = true;
    crossfadePosition = 0;
}

bool BandSoloFilter::glideStep (double beta) noexcept
{
    bool moved = false;

    for (int c = 0; c < designCount; ++c)
    {
        float& f = glideFrequencies[(size_t) c];
        const float target = requestedFrequencies[(size_t) c];

        if (f == target)
            continue;

        const double lf = std::log ((double) usableCrossover (f));
        auto next = (float) std::exp (lf + (std::log ((double) target) - lf) * (1.0 - beta));

        if (std::abs (next - target) <= glideSnapHz)
            next = target;

        f = next;
        moved = true;
    }

    return moved;
}

void BandSoloFilter::split (float x, int ch, float* bands) noexcept
{
    const int n = designCount;

    for (int c = 0; c < n; ++c)
    {
        auto& a = sections[(size_t) (3 * c)];
        const auto oa = step (a, ch, x);
        const float lowA = oa.v2;
        const float highA = x - a.k * oa.v1 - oa.v2;

        float b = step (sections[(size_t) (3 * c + 1)], ch, lowA).v2;

        auto& cs = sections[(size_t) (3 * c + 2)];
        const auto oc = step (cs, ch, highA);
        x = highA - cs.k * oc.v1 - oc.v2;

        for (int i = c + 1; i < n; ++i)
        {
            auto& ap = sections[(size_t) allPassIndex (c, i)];
            b = b - 2.0f * ap.k * step (ap, ch, b).v1;
        }

        bands[c] = b;
    }

    bands[n] = x;
}

void BandSoloFilter::process (float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;

    if (! crossfading && currentBand == -1 && requestedBand == -1)
    {
        sampleCounter += (std::uint64_t) n;
        return;
    }

    const double beta = std::exp (-(double) glideInterval / (glideSeconds * sampleRate));
    float* channels[2] = { left, right };

    for (int i = 0; i < n; ++i)
    {
        if (! crossfading)
        {
            if (currentBand != -1)
            {
                if (designCount == requestedCount)
                {
                    if (requestedBand != currentBand)
                        startCrossfade (requestedBand);
                }
                else
                {
                    startCrossfade (-1);
                }
            }
            else if (requestedBand != -1)
            {
                glideFrequencies = requestedFrequencies;
                design (glideFrequencies.data(), requestedCount);
                clearStates();
                startCrossfade (requestedBand);
            }
        }

        if (sampleCounter % glideInterval == 0 && designCount == requestedCount && designCount > 0)
            if (glideStep (beta))
                design (glideFrequencies.data(), designCount);

        if (currentBand != -1 || crossfading)
        {
            float w = 0.0f;

            if (crossfading)
            {
                ++crossfadePosition;
                w = (float) crossfadePosition / (float) crossfadeLength;
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                float bands[maxBands];
                const float x = channels[ch][i];
                split (x, ch, bands);

                const float current = currentBand >= 0 && currentBand <= designCount ? bands[currentBand] : x;

                if (crossfading)
                {
                    const float target = pendingBand >= 0 && pendingBand <= designCount ? bands[pendingBand] : x;
                    channels[ch][i] = current + (target - current) * w;
                }
                else
                {
                    channels[ch][i] = current;
                }
            }

            if (crossfading && crossfadePosition >= crossfadeLength)
            {
                currentBand = pendingBand;
                pendingBand = -1;
                crossfading = false;
            }
        }

        ++sampleCounter;
    }
}

} // namespace quenlis
