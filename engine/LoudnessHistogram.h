#pragma once

#include <cstdint>
#include <vector>

namespace quenlis
{

/** Gating threshold of loudness blocks in LUFS: blocks at or below it never enter a histogram. */
constexpr double absoluteGateLufs = -70.0;

/** Offset of the loudness formula: loudness (LUFS) = 10 log10(mean energy) + this. */
constexpr double loudnessOffsetDb = -0.691;

/** Loudness in LUFS of a mean weighted energy; -inf when the energy is not positive. */
double loudnessOfEnergy (double meanEnergy) noexcept;

/** Loudness blocks sorted into 0.005 LU bins from -70 LUFS, kept as Fenwick trees of counts and
    energies so integrated loudness and loudness range cost O(log n) however long the
    measurement runs. Allocates only in the constructor; the rest is real-time safe. Used on one
    thread at a time. */
class LoudnessHistogram
{
public:
    static constexpr int numBins = 16000;
    static constexpr double binWidthLu = 0.005;
    static constexpr double relativeGateLu = -10.0;       // integrated loudness
    static constexpr double rangeRelativeGateLu = -20.0;  // loudness range
    static constexpr double rangeLowFraction = 0.10;
    static constexpr double rangeHighFraction = 0.95;

    LoudnessHistogram();

    /** Empties the histogram without releasing its arrays. */
    void clear() noexcept;

    /** Enters a block at loudness (LUFS) with its mean energy. A NaN loudness is ignored. */
    void add (double loudness, double meanEnergy) noexcept;

    /** Gated integrated loudness in LUFS; -inf when empty or everything is gated. */
    double integratedLoudness() const noexcept;

    /** Loudness range in LU (10th to 95th percentile above the range gate); 0 when unknown. */
    double loudnessRange() const noexcept;

    std::uint64_t getEntryCount() const noexcept { return entryCount; }
    double getEnergySum() const noexcept { return energySum; }

    /** Bin (1..numBins) of a loudness. */
    static int binOf (double loudness) noexcept;

    /** Number of bins (0..numBins) removed by a gate at the given level in LUFS. */
    static int gateBin (double level) noexcept;

    /** Centre level in LUFS of the bin that holds rank position p (0-based descent result). */
    static double binCentre (int position) noexcept;

private:
    std::vector<std::uint64_t> counts;  // Fenwick tree over bins 1..numBins; slot 0 unused
    std::vector<double> energies;
    std::uint64_t entryCount = 0;
    double energySum = 0.0;
    int searchStep = 8192;  // largest power of two not above numBins

    void prefix (int bin, std::uint64_t& count, double& energy) const noexcept;
    double levelOfRank (std::uint64_t rank) const noexcept;
    double meanLoudness() const noexcept;
};

} // namespace quenlis
