#include "LoudnessSection.h"

#include <cmath>
#include <numeric>

namespace quenlis
{

void LoudnessSection::prepare (double sampleRate) noexcept
{
    const auto k = designKWeighting (sampleRate);

    for (auto& f : filters)
        f.setCoefficients (k);

    subBlockLength = std::max (1, (int) std::lround (sampleRate / 100.0));
    subBlockFill = 0;
    subBlockEnergy = 0.0;
    energyRing.fill (0.0);
    ringIndex = subBlockCount = 0;
    momentaryHistogram.clear();
    momentary = integrated = -std::numeric_limits<double>::infinity();
}

void LoudnessSection::process (const float* left, const float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const double yl = filters[0].process (left[i]);
        const double yr = filters[1].process (right[i]);
        subBlockEnergy += yl * yl + yr * yr;

        if (++subBlockFill < subBlockLength)
            continue;

        energyRing[(size_t) ringIndex] = subBlockEnergy;
        ringIndex = (ringIndex + 1) % (int) energyRing.size();
        subBlockEnergy = 0.0;
        subBlockFill = 0;
        const int old = subBlockCount++;
        const double m = std::accumulate (energyRing.begin(), energyRing.end(), 0.0) / (40.0 * subBlockLength);
        momentary = loudnessOfEnergy (m);

        if (measuring && old >= 39 && subBlockCount % 10 == 0)
        {
            if (m > 0.0 && momentary > absoluteGateLufs)
                momentaryHistogram.add (momentary, m);

            integrated = momentaryHistogram.integratedLoudness();
        }
    }
}

} // namespace quenlis
