#pragma once

#include "LoudnessSection.h"
#include "SpectrumAnalyser.h"
#include "SortedWindowCells.h"
#include "SpectrumFrame.h"

#include <array>
#include <deque>
#include <limits>
#include <vector>

namespace quenlis
{

/** The live worker's accumulation: a ring of the last 3 s of frames, the energy-weighted
    exponential average of relative band levels (the current curve), the recent and
    playthrough window histories with their percentiles, and the loudness section whose
    integrated loudness gates the playthrough statistics. Runs on the analysis thread under the
    worker's mutex.
*/
struct LiveSpectrumState
{
    using LiveWindow = std::array<float, spectrum::numValues>;

    static constexpr int maxRecentWindows = 30;
    static constexpr size_t maxPlaythroughWindows = 10800;  // 3 hours
    static constexpr size_t reservedPlaythroughWindows = 600;
    static constexpr int playthroughMode = 3;
    static constexpr double playthroughGateLu = -10.0;
    static constexpr double integratedTolerance = 0.05;    // LU

    /** Averaging time in seconds of a response mode (0 Fast, 1 Medium, 2 Slow, 3 Playthrough). */
    static double averagingSeconds (int mode) noexcept;

    /** Recent windows behind the percentiles of modes 0..2. */
    static int recentWindowsFor (int mode) noexcept;

    /** Sizes the ring for the hop, designs the loudness for the host rate and resets. */
    void prepare (double sampleRate, int hopSamples);

    /** Clears the ring, averages, window histories and loudness. The percentile curves stay. */
    void reset();

    /** Takes a response mode: its averaging coefficient, and a recomputation. */
    void setResponseMode (int mode) noexcept;

    /** A meter reset: new window bookkeeping, loudness and playthrough history; the averaged
        curve and the recent windows stay. */
    void restartMeasurement();

    /** Accumulates one used frame of the analyser. */
    void addFrame (const BandPowers& bandPower, double frameEnergy);

    /** Fills a frame for the editor, recomputing percentiles when needed. */
    void buildFrame (SpectrumFrame& frame, std::uint64_t droppedBlocks);

    double hostRate = 48000.0;
    double analysisRate = spectrum::analysisRate;
    int hop = spectrum::hop;
    int responseMode = 1;
    bool measuring = true;

    // Ring of the last 3 s of frames
    std::vector<BandPowers> ringFrames;
    std::vector<double> ringEnergies;
    BandSums ringBandSums {};
    double ringEnergySum = 0.0;
    int ringIndex = 0;
    int ringFilled = 0;
    int ringCycle = 0;

    // Energy-weighted exponential average of relative levels
    BandSums averageLevels {};
    double averageWeight = 0.0;
    double averagingCoefficient = 0.1;

    bool silent = true;
    float windowLoudness = -std::numeric_limits<float>::infinity();   // LUFS, last 3 s

    WindowAccumulator windows;
    std::deque<LiveWindow> recentWindows;
    std::deque<float> recentLoudness;
    std::vector<LiveWindow> playthroughWindows;
    std::vector<float> playthroughLoudness;
    SortedWindowCells playthroughCells;     // the gated playthrough windows, sorted per cell

    LoudnessSection loudness;

    bool recomputeNeeded = true;
    double lastIntegrated = -std::numeric_limits<double>::infinity();
    std::array<LiveWindow, 3> percentileCurves {};    // median, p10, p90
    int selectedCount = 0;
    int frameCount = 0;

private:
    void takeWindow (const WindowSlot& slot);
    void recomputeRecentPercentiles (const std::vector<const LiveWindow*>& selected);
    void recomputePlaythroughPercentiles (double gate);
    void clearPlaythrough();
};

} // namespace quenlis
