#include "LoudnessHistogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlis
{

namespace
{
    constexpr double minusInf = -std::numeric_limits<double>::infinity();
}

double loudnessOfEnergy (double meanEnergy) noexcept
{
    return meanEnergy > 0.0 ? 10.0 * std::log10 (meanEnergy) + loudnessOffsetDb : minusInf;
}

LoudnessHistogram::LoudnessHistogram()
    : counts ((size_t) numBins + 1, 0), energies ((size_t) numBins + 1, 0.0)
{
}

void LoudnessHistogram::clear() noexcept
{
    std::fill (counts.begin(), counts.end(), 0);
    std::fill (energies.begin(), energies.end(), 0.0);
    entryCount = 0;
    energySum = 0.0;
}

int LoudnessHistogram::binOf (double loudness) noexcept
{
    // Clamped in double first so huge values cannot overflow the integer conversion; the
    // conversion truncates toward zero.
    const double q = std::clamp ((loudness - absoluteGateLufs) / binWidthLu, 0.0, (double) (numBins - 1));
    return (int) q + 1;
}

int LoudnessHistogram::gateBin (double level) noexcept
{
    if (std::isnan (level))
        return 0;

    const double r = std::ceil ((level - absoluteGateLufs) / binWidthLu - 0.5);
    return (int) std::clamp (r, 0.0, (double) numBins);
}

double LoudnessHistogram::binCentre (int position) noexcept
{
    return (std::min (position, numBins - 1) + 0.5) * binWidthLu + absoluteGateLufs;
}

void LoudnessHistogram::add (double loudness, double meanEnergy) noexcept
{
    if (std::isnan (loudness))
        return;

    for (int k = binOf (loudness); k <= numBins; k += k & -k)
    {
        counts[(size_t) k] += 1;
        energies[(size_t) k] += meanEnergy;
    }

    entryCount += 1;
    energySum += meanEnergy;
}

void LoudnessHistogram::prefix (int bin, std::uint64_t& count, double& energy) const noexcept
{
    count = 0;
    energy = 0.0;

    for (int k = bin; k > 0; k -= k & -k)
    {
        count += counts[(size_t) k];
        energy += energies[(size_t) k];
    }
}

double LoudnessHistogram::meanLoudness() const noexcept
{
    return loudnessOfEnergy (energySum / (double) entryCount);
}

double LoudnessHistogram::integratedLoudness() const noexcept
{
    if (entryCount == 0)
        return minusInf;

    std::uint64_t c = 0;
    double e = 0.0;
    prefix (gateBin (meanLoudness() + relativeGateLu), c, e);

    if (c >= entryCount)
        return minusInf;

    return loudnessOfEnergy ((energySum - e) / (double) (entryCount - c));
}

double LoudnessHistogram::levelOfRank (std::uint64_t rank) const noexcept
{
    int p = 0;

    for (int step = searchStep; step > 0; step >>= 1)
    {
        if (p + step <= numBins && counts[(size_t) (p + step)] <= rank)
        {
            rank -= counts[(size_t) (p + step)];
            p += step;
        }
    }

    return binCentre (p);
}

double LoudnessHistogram::loudnessRange() const noexcept
{
    if (entryCount == 0)
        return 0.0;

    std::uint64_t c = 0;
    double e = 0.0;
    prefix (gateBin (meanLoudness() + rangeRelativeGateLu), c, e);

    if (c >= entryCount)
        return 0.0;

    const auto n = (double) (entryCount - c);
    const auto low = c + (std::uint64_t) (rangeLowFraction * (n - 1.0));
    const auto high = c + (std::uint64_t) (rangeHighFraction * (n - 1.0));
    return levelOfRank (high) - levelOfRank (low);
}

} // namespace quenlis
