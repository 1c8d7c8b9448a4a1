#include "RegionCurve.h"

#include "CurveStatistics.h"
#include "Decibels.h"
#include "LoudnessHistogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlis
{

namespace
{
    constexpr double minusInfinity = -std::numeric_limits<double>::infinity();
    constexpr double edgeTolerance = 1.0e-6;         // seconds (and blocks), against rounding at bounds
    constexpr double windowSeconds = 3.0;
    constexpr int momentaryBlocks = 4;               // 400 ms
    constexpr int shortTermBlocks = 30;              // 3 s
    constexpr double minimumRangeForLra = 10.0;      // seconds
    constexpr double noRelativeGate = -1000.0;       // LU
    constexpr double minimumOverlap = -1.0;          // seconds

    /** Block index of a time bound, clamped to 0..limit before any integer conversion. */
    int blockIndex (double blocks, int low, int limit) noexcept
    {
        if (! (blocks > (double) low))
            return low;

        return blocks >= (double) limit ? limit : (int) blocks;
    }

    /** Enters a loudness value (LUFS) into a histogram the way the meter gates its blocks. */
    void enterBlock (LoudnessHistogram& histogram, float loudness)
    {
        if (! std::isfinite (loudness))
            return;

        const double energy = std::pow (10.0, ((double) loudness - loudnessOffsetDb) / 10.0);

        if (energy > 0.0 && std::isfinite (energy))
        {
            const double level = loudnessOfEnergy (energy);

            if (level > absoluteGateLufs)
                histogram.add (level, energy);
        }
    }

    void raise (double& maximum, float value) noexcept
    {
        if (value > maximum)
            maximum = value;
    }

    struct StereoLists
    {
        std::vector<float> rms, correlation, width, balance;
    };

    void addWindowStereo (const ReferenceCurve& source, int window, StereoLists& lists)
    {
        const auto& left = source.blocks[leftPower];
        const auto& right = source.blocks[rightPower];
        const auto& cross = source.blocks[crossPower];

        const size_t first = (size_t) window * (size_t) ReferenceCurve::blocksPerSecond;
        const size_t last = std::min (first + (size_t) shortTermBlocks, source.blocks[0].size());

        if (first >= last)
            return;

        double ll = 0.0, rr = 0.0, lr = 0.0;

        for (size_t k = first; k < last; ++k)
        {
            // Shorter series (a hand-built record) count as silence where they end.
            ll += k < left.size() ? left[k] : 0.0f;
            rr += k < right.size() ? right[k] : 0.0f;
            lr += k < cross.size() ? cross[k] : 0.0f;
        }

        const double n = (double) (last - first);
        lists.rms.push_back (powerToDb ((ll + rr) / (2.0 * n)));

        if (ll * rr > 0.0)
            lists.correlation.push_back ((float) (lr / std::sqrt (ll * rr)));

        const double mid = ll + rr + 2.0 * lr;

        if (mid > 0.0)
            lists.width.push_back ((float) std::sqrt (std::max (0.0, ll + rr - 2.0 * lr) / mid));

        if (ll + rr > 0.0)
            lists.balance.push_back ((float) ((rr - ll) / (ll + rr)));
    }
}

int findRegionIndex (const RegionList& regions, const juce::String& id)
{
    for (size_t i = 0; i < regions.size(); ++i)
        if (regions[i].id == id)
            return (int) i;

    return -1;
}

void removeRegion (RegionList& regions, const juce::String& id)
{
    regions.erase (std::remove_if (regions.begin(), regions.end(), [&id] (const auto& r) { return r.id == id; }),
                   regions.end());
}

namespace
{
    /** The whole seconds a time reads as: floored, not below 0 (NaN too). */
    juce::int64 shownSeconds (double seconds)
    {
        // Beyond any real track length; keeps the integer conversion defined.
        constexpr double longest = 1.0e12;
        return (juce::int64) std::floor (seconds > 0.0 ? std::min (seconds, longest) : 0.0);
    }
}

juce::String formatTime (double seconds)
{
    const auto s = shownSeconds (seconds);

    auto twoDigits = [] (juce::int64 v) { return juce::String (v).paddedLeft ('0', 2); };

    if (s < 3600)
        return juce::String (s / 60) + ":" + twoDigits (s % 60);

    return juce::String (s / 3600) + ":" + twoDigits ((s / 60) % 60) + ":" + twoDigits (s % 60);
}

juce::String formatTimeSpan (double start, double end)
{
    return formatTime ((double) (shownSeconds (end) - shownSeconds (start)));
}

juce::String regionLabel (const ReferenceCurve::Region& region)
{
    if (region.start >= region.end)
        return "from " + formatTime (region.start);

    return formatTime (region.start) + juce::String::charToString ((juce::juce_wchar) 0x2013) + formatTime (region.end);
}

ReferenceCurve buildRegionCurve (const ReferenceCurve& source, double start, double end)
{
    ReferenceCurve result;
    result.id = source.id;
    result.name = source.name;
    result.colour = source.colour;
    result.sourceType = source.sourceType;
    result.sourceApp = source.sourceApp;
    result.sourcePath = source.sourcePath;
    result.sourceHash = source.sourceHash;
    result.sourceSize = source.sourceSize;
    result.keptCapturePath = source.keptCapturePath;
    result.durationSeconds = source.durationSeconds;
    result.sampleRate = source.sampleRate;
    result.channels = source.channels;
    result.created = source.created;
    result.absoluteGate = source.absoluteGate;
    result.relativeGate = source.relativeGate;
    result.analysisVersion = source.analysisVersion;
    result.markers = source.markers;
    result.regions = source.regions;

    // Range
    const double s = start > 0.0 ? start : 0.0;
    double e = source.durationSeconds > 0.0 ? source.durationSeconds : end;
    e = std::min (e, end);

    // Series
    const bool hasBlocks = ! source.blocks[0].empty();
    const auto& momentarySeries = source.loudnessSeries (momentary);
    const auto& shortTermSeries = source.loudnessSeries (shortTerm);
    const auto& truePeakSeries = source.loudnessSeries (truePeak);
    const int blockCount = (int) std::min (momentarySeries.size(), (size_t) std::numeric_limits<int>::max());
    const int first = blockIndex (std::ceil (s * ReferenceCurve::blocksPerSecond - edgeTolerance), 0, blockCount);
    const int last = blockIndex (std::floor (e * ReferenceCurve::blocksPerSecond + edgeTolerance), first, blockCount);

    // Block pass
    LoudnessHistogram momentaryHistogram, shortTermHistogram;
    result.samplePeakMax = hasBlocks ? minusInfinity : source.samplePeakMax;

    for (int k = first; k < last; ++k)
    {
        const auto index = (size_t) k;

        if (k - first >= momentaryBlocks - 1)
        {
            raise (result.maxMomentary, momentarySeries[index]);
            enterBlock (momentaryHistogram, momentarySeries[index]);
        }

        if (k - first >= shortTermBlocks - 1 && index < shortTermSeries.size())
        {
            raise (result.maxShortTerm, shortTermSeries[index]);
            enterBlock (shortTermHistogram, shortTermSeries[index]);
        }

        if (index < truePeakSeries.size() && std::isfinite (truePeakSeries[index]))
            raise (result.truePeakMax, truePeakSeries[index]);

        if (hasBlocks && index < source.blocks[samplePeak].size() && std::isfinite (source.blocks[samplePeak][index]))
            raise (result.samplePeakMax, source.blocks[samplePeak][index]);
    }

    // Integrated loudness, always with the standard 10 LU relative gate
    result.integrated = momentaryHistogram.integratedLoudness();

    // Loudness range
    result.lra = (e - s >= minimumRangeForLra && shortTermHistogram.getEntryCount() > 0)
                     ? shortTermHistogram.loudnessRange()
                     : std::numeric_limits<double>::quiet_NaN();

    // Peak-to-loudness ratio
    result.plr = (std::isfinite (result.truePeakMax) && std::isfinite (result.integrated))
                     ? result.truePeakMax - result.integrated
                     : 0.0;

    // Windows inside the range, else the one overlapping it most
    const int windowCount = (int) std::min ({ source.windows.size(), source.windowLoudness.size(),
                                              (size_t) std::numeric_limits<int>::max() });
    std::vector<int> taken;

    for (int j = 0; j < windowCount; ++j)
        if (s - edgeTolerance <= j && j + windowSeconds <= e + edgeTolerance)
            taken.push_back (j);

    if (windowCount > 0 && taken.empty())
    {
        int best = 0;
        double bestOverlap = minimumOverlap;

        for (int j = 0; j < windowCount; ++j)
        {
            const double overlap = std::min (j + windowSeconds, e) - std::max ((double) j, s);

            if (overlap > bestOverlap)
            {
                bestOverlap = overlap;
                best = j;
            }
        }

        taken.push_back (best);
    }

    for (int j : taken)
    {
        result.windowLoudness.push_back (source.windowLoudness[(size_t) j]);
        result.windows.push_back (source.windows[(size_t) j]);
    }

    // Integrated fallback: the power mean of the taken windows
    if (! std::isfinite (result.integrated) && ! taken.empty())
    {
        double energy = 0.0;

        for (float loudness : result.windowLoudness)
            if (std::isfinite (loudness))
                energy += std::pow (10.0, ((double) loudness - loudnessOffsetDb) / 10.0);

        result.integrated = loudnessOfEnergy (energy / (double) taken.size());
    }

    // Curves; with nothing kept, drop the relative gate
    if (computeGatedCurves (result, source.absoluteGate, source.relativeGate) == 0)
        computeGatedCurves (result, source.absoluteGate, noRelativeGate);

    result.absoluteGate = source.absoluteGate;
    result.relativeGate = source.relativeGate;

    // Level and stereo percentiles over the gated windows
    if (! hasBlocks)
    {
        result.rms = source.rms;
        result.correlation = source.correlation;
        result.width = source.width;
        result.balance = source.balance;
        return result;
    }

    std::vector<int> used;

    for (size_t i = 0; i < taken.size(); ++i)
    {
        const double loudness = result.windowLoudness[i];

        if (loudness > source.absoluteGate && loudness > result.integrated + source.relativeGate)
            used.push_back (taken[i]);
    }

    if (used.empty())
        used = taken;

    StereoLists lists;

    for (int j : used)
        addWindowStereo (source, j, lists);

    result.rms = percentileTriple (lists.rms);
    result.correlation = percentileTriple (lists.correlation);
    result.width = percentileTriple (lists.width);
    result.balance = percentileTriple (lists.balance);
    return result;
}

} // namespace quenlis
