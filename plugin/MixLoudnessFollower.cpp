#include "MixLoudnessFollower.h"

#include "engine/LoudnessHistogram.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    // Mean weighted energy per sample at the absolute gate.
    const double gateEnergy = std::pow (10.0, (absoluteGateLufs - loudnessOffsetDb) / 10.0);
}

void MixLoudnessFollower::update (const LoudnessSection& section, bool hostStopped) noexcept
{
    // Only the last ring's worth of new sub-blocks is still in the meter's ring.
    const auto closed = section.closedSubBlocks;
    const int fresh = (int) std::min<std::uint32_t> (closed - closedSeen, (std::uint32_t) LoudnessSection::ringLength);
    closedSeen = closed;

    if (fresh == 0 || hostStopped || section.subBlockLength <= 0)
        return;

    int added = 0;

    for (int k = fresh; k >= 1; --k)
    {
        const auto energy = section.energyRing[(size_t) ((section.ringIndex - k + LoudnessSection::ringLength) % LoudnessSection::ringLength)]
                          / (double) section.subBlockLength;

        if (energy > gateEnergy && std::isfinite (energy))
        {
            count (energy);
            ++added;
        }
    }

    if (added == 0 || counted < firstReadingSubBlocks)
        return;

    double sum = 0.0;

    for (int k = 0; k < counted; ++k)
        sum += energies[(size_t) k];

    const auto window = loudnessOfEnergy (sum / counted);

    // Until the window has filled once, all the mix heard so far is the best reading there is.
    if (counted < windowSubBlocks || ! std::isfinite (loudness))
        loudness = window;
    else
        loudness += (1.0 - std::exp (-added * subBlockSeconds / followerSeconds)) * (window - loudness);
}

void MixLoudnessFollower::count (double meanEnergy) noexcept
{
    energies[(size_t) next] = meanEnergy;
    next = (next + 1) % windowSubBlocks;
    counted = std::min (counted + 1, windowSubBlocks);
}

} // namespace quenlis
