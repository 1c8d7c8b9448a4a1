#include "LiveSpectrumState.h"
#include "CurveStatistics.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    constexpr double silenceLufs = -70.0;
}

double LiveSpectrumState::averagingSeconds (int mode) noexcept
{
    return mode <= 0 ? 1.0 : (mode == 1 ? 3.0 : 10.0);
}

int LiveSpectrumState::recentWindowsFor (int mode) noexcept
{
    return mode <= 0 ? 5 : (mode == 1 ? 10 : 30);
}

void LiveSpectrumState::prepare (double sampleRate, int hopSamples)
{
    hostRate = sampleRate;
    analysisRate = spectrum::analysisRate;
    hop = hopSamples;

    const auto ringLength = (size_t) std::max (1L, std::lround ((double) spectrum::windowLength / hop));
    ringFrames.assign (ringLength, BandPowers {});
    ringEnergies.assign (ringLength, 0.0);

    windows.windowStep = spectrum::windowStep;
    windows.windowLength = spectrum::windowLength;
    windows.frameSize = spectrum::fftSize;
    windows.frameHop = hop;
    playthroughWindows.reserve (reservedPlaythroughWindows);
    playthroughLoudness.reserve (reservedPlaythroughWindows);
    averagingCoefficient = 1.0 - std::exp (-hop / (averagingSeconds (responseMode) * analysisRate));
    reset();
}

void LiveSpectrumState::reset()
{
    for (auto& frame : ringFrames)
        for (auto& row : frame)
            row.fill (0.0f);

    std::fill (ringEnergies.begin(), ringEnergies.end(), 0.0);

    for (auto& row : ringBandSums)
        row.fill (0.0);

    ringEnergySum = 0.0;
    ringIndex = ringFilled = ringCycle = 0;

    for (auto& row : averageLevels)
        row.fill (0.0);

    averageWeight = 0.0;
    silent = true;
    windowLoudness = -std::numeric_limits<float>::infinity();
    windows.clear();
    recentWindows.clear();
    recentLoudness.clear();
    clearPlaythrough();
    frameCount = 0;
    loudness.prepare (hostRate);
    recomputeNeeded = true;
}

void LiveSpectrumState::setResponseMode (int mode) noexcept
{
    responseMode = mode;
    averagingCoefficient = 1.0 - std::exp (-hop / (averagingSeconds (mode) * analysisRate));
    recomputeNeeded = true;

    if (mode != playthroughMode)
        playthroughCells.clear();   // rebuilt when Playthrough is chosen again
}

void LiveSpectrumState::restartMeasurement()
{
    windows.clear();
    loudness.prepare (hostRate);
    clearPlaythrough();
    recomputeNeeded = true;
}

void LiveSpectrumState::clearPlaythrough()
{
    playthroughWindows.clear();
    playthroughLoudness.clear();
    playthroughCells.clear();
}

void LiveSpectrumState::addFrame (const BandPowers& bandPower, double frameEnergy)
{
    ++frameCount;

    // The ring of the last 3 s: sums follow by difference and are rebuilt once per cycle, so
    // rounding cannot drift.
    const auto ringLength = (int) ringFrames.size();
    auto& slot = ringFrames[(size_t) ringIndex];

    for (size_t row = 0; row < slot.size(); ++row)
        for (size_t b = 0; b < slot[row].size(); ++b)
            ringBandSums[row][b] += (double) bandPower[row][b] - (double) slot[row][b];

    ringEnergySum += frameEnergy - ringEnergies[(size_t) ringIndex];
    slot = bandPower;
    ringEnergies[(size_t) ringIndex] = frameEnergy;
    ringIndex = (ringIndex + 1) % ringLength;
    ringFilled = std::min (ringFilled + 1, ringLength);

    if (++ringCycle >= ringLength)
    {
        ringCycle = 0;

        for (auto& row : ringBandSums)
            row.fill (0.0);

        ringEnergySum = 0.0;

        for (int i = 0; i < ringLength; ++i)
        {
            for (size_t row = 0; row < ringBandSums.size(); ++row)
                for (size_t b = 0; b < ringBandSums[row].size(); ++b)
                    ringBandSums[row][b] += (double) ringFrames[(size_t) i][row][b];

            ringEnergySum += ringEnergies[(size_t) i];
        }
    }

    const double energy = std::max (ringEnergySum, 0.0) / ringFilled;

    if (energy > 0.0)
    {
        windowLoudness = (float) loudnessOfEnergy (energy);
        silent = ! (windowLoudness > silenceLufs);
    }
    else
    {
        windowLoudness = -std::numeric_limits<float>::infinity();
        silent = true;
    }

    // Every 3 s stretch counts in proportion to its energy, so quiet passages hardly move it.
    if (windowLoudness > silenceLufs && loudnessOfEnergy (frameEnergy) > silenceLufs)
    {
        const double k = averageWeight == 0.0 ? 1.0 : averagingCoefficient;

        for (size_t row = 0; row < averageLevels.size(); ++row)
        {
            for (size_t b = 0; b < averageLevels[row].size(); ++b)
            {
                const double mean = ringBandSums[row][b] / ringFilled;
                const double level = mean > 0.0 ? 10.0 * std::log10 (mean) - (double) windowLoudness
                                                : (double) spectrum::noDataDb;
                averageLevels[row][b] += k * (level * energy - averageLevels[row][b]);
            }
        }

        averageWeight += k * (energy - averageWeight);
    }

    windows.addFrame (bandPower, frameEnergy, [this] (const WindowSlot& finished) { takeWindow (finished); });
}

void LiveSpectrumState::takeWindow (const WindowSlot& slot)
{
    LiveWindow values;
    const auto windowLufs = (float) finishWindow (slot, values.data());

    recentWindows.push_back (values);
    recentLoudness.push_back (windowLufs);

    while (recentWindows.size() > (size_t) maxRecentWindows)
    {
        recentWindows.pop_front();
        recentLoudness.pop_front();
    }

    if (measuring && playthroughWindows.size() < maxPlaythroughWindows)
    {
        playthroughWindows.push_back (values);
        playthroughLoudness.push_back (windowLufs);
    }

    recomputeNeeded = true;
}

void LiveSpectrumState::buildFrame (SpectrumFrame& frame, std::uint64_t droppedBlocks)
{
    frame.averaging = responseMode;
    frame.silent = silent ? 1 : 0;
    frame.frameCount = frameCount;
    frame.loudness = windowLoudness;
    frame.droppedBlocks = (std::int32_t) (std::uint32_t) (droppedBlocks & 0xffffffffu);

    auto& current = frame.curves[SpectrumFrame::currentBlock];
    std::vector<const LiveWindow*> selected;

    if (responseMode < playthroughMode)
    {
        for (int row = 0; row < spectrum::numRows; ++row)
            for (int b = 0; b < spectrum::numBands; ++b)
                current[row][b] = averageWeight > 0.0 ? (float) (averageLevels[(size_t) row][(size_t) b] / averageWeight)
                                                      : spectrum::noDataDb;

        if (recomputeNeeded)
        {
            lastIntegrated = loudness.integrated;
            const auto total = recentWindows.size();
            const auto first = total - std::min (total, (size_t) recentWindowsFor (responseMode));
            double energySum = 0.0;
            int audible = 0;

            for (size_t i = first; i < total; ++i)
            {
                if (recentLoudness[i] > silenceLufs)
                {
                    energySum += std::pow (10.0, ((double) recentLoudness[i] - loudnessOffsetDb) / 10.0);
                    ++audible;
                }
            }

            const double gate = audible > 0 ? loudnessOfEnergy (energySum / audible) + playthroughGateLu
                                            : -std::numeric_limits<double>::infinity();

            for (size_t i = first; i < total; ++i)
                if (recentLoudness[i] > silenceLufs && recentLoudness[i] > gate)
                    selected.push_back (&recentWindows[i]);

            recomputeRecentPercentiles (selected);
        }
    }
    else
    {
        const double integrated = loudness.integrated;

        if (recomputeNeeded || std::abs (integrated - lastIntegrated) > integratedTolerance)
        {
            lastIntegrated = integrated;
            recomputePlaythroughPercentiles (integrated + playthroughGateLu);
        }
    }

    frame.windowCount = selectedCount;
    frame.hasRange = selectedCount >= 3 ? 1 : 0;

    for (int row = 0; row < spectrum::numRows; ++row)
    {
        for (int b = 0; b < spectrum::numBands; ++b)
        {
            const auto v = (size_t) (row * spectrum::numBands + b);
            frame.curves[SpectrumFrame::lowBlock][row][b] = percentileCurves[1][v];
            frame.curves[SpectrumFrame::highBlock][row][b] = percentileCurves[2][v];

            if (responseMode >= playthroughMode)
                current[row][b] = selectedCount > 0 ? percentileCurves[0][v] : spectrum::noDataDb;
        }
    }
}

void LiveSpectrumState::recomputeRecentPercentiles (const std::vector<const LiveWindow*>& selected)
{
    selectedCount = (int) selected.size();
    recomputeNeeded = false;

    if (selected.empty())
        return;

    // One run of values per cell, filled window by window; each run is then partly ordered.
    const size_t n = selected.size();
    std::vector<float> cells ((size_t) spectrum::numValues * n);

    for (size_t k = 0; k < n; ++k)
    {
        const auto& values = *selected[k];

        for (size_t v = 0; v < values.size(); ++v)
            cells[v * n + k] = values[v];
    }

    for (size_t v = 0; v < (size_t) spectrum::numValues; ++v)
    {
        const auto p = percentileTripleUnsorted (cells.data() + v * n, n);
        percentileCurves[0][v] = p.p50;
        percentileCurves[1][v] = p.p10;
        percentileCurves[2][v] = p.p90;
    }
}

void LiveSpectrumState::recomputePlaythroughPercentiles (double gate)
{
    std::vector<std::uint8_t> chosen (playthroughWindows.size());

    for (size_t i = 0; i < chosen.size(); ++i)
        chosen[i] = playthroughLoudness[i] > silenceLufs && playthroughLoudness[i] > gate ? 1 : 0;

    playthroughCells.update (playthroughWindows, chosen);
    selectedCount = (int) playthroughCells.size();
    recomputeNeeded = false;

    if (selectedCount == 0)
        return;

    for (int v = 0; v < spectrum::numValues; ++v)
    {
        const auto p = playthroughCells.percentiles (v);
        percentileCurves[0][(size_t) v] = p.p50;
        percentileCurves[1][(size_t) v] = p.p10;
        percentileCurves[2][(size_t) v] = p.p90;
    }
}

} // namespace quenlis
