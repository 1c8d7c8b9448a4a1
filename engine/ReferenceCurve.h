#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace quenlis
{

/** Three percentiles of one statistic; a member that cannot be computed is NaN. */
struct Percentiles
{
    float p10 = 0.0f;
    float p50 = 0.0f;
    float p90 = 0.0f;
};

/** Tonal record of one 3 s analysis window: three rows (stereo, mid, side) of 240 bands,
    row-major, as IEEE binary16 bit patterns, in dB relative to the window's loudness. */
struct WindowRecord
{
    static constexpr int numValues = 720;
    std::array<std::uint16_t, numValues> values {};
};

/** A curve-file chunk whose tag this version does not understand, kept to be written back. */
struct UnknownChunk
{
    juce::String tag;
    juce::MemoryBlock data;
};

/** Extensions of the audio files that can be analysed and played, as juce::File takes them. */
inline constexpr const char* audioFileExtensions = "wav;aif;aiff;flac;mp3;m4a;aac;caf";

/** Index of each block series in ReferenceCurve::blocks. */
enum BlockSeries
{
    momentary = 0,
    shortTerm = 1,
    truePeak = 2,
    samplePeak = 3,
    leftPower = 4,
    rightPower = 5,
    crossPower = 6
};

/** One analysed reference track: identity, loudness and stereo statistics, series, regions,
    per-window records and the nine gated percentile curves.

    A plain value type. It is built on one thread (an analysis job or the message thread) and
    then shared read-only as std::shared_ptr<const ReferenceCurve>; it has no lock.
*/
struct ReferenceCurve
{
    static constexpr int numBands = 240;
    static constexpr int numRows = 3;           // stereo, mid, side
    static constexpr int numCurves = 9;         // row * 3 + (p10, p50, p90)
    static constexpr int numBlockSeries = 7;
    static constexpr int numTimeSeries = 3;
    static constexpr double blocksPerSecond = 10.0;

    /** A named time range, or a start point when end <= start. */
    struct Region
    {
        juce::String id;        // a decimal number as text
        juce::String name;
        double start = 0.0;     // seconds
        double end = -1.0;      // seconds; <= start marks a start point
        bool loop = true;

        bool isStartPoint() const noexcept  { return end <= start; }
    };

    // Identity and source
    juce::String id;
    juce::String name;
    juce::String colour;
    juce::String sourceType { "file" };
    juce::String sourceApp;
    juce::String sourcePath;
    juce::String sourceHash;
    juce::int64 sourceSize = 0;
    juce::String keptCapturePath;
    double durationSeconds = 0.0;
    double declaredDurationSeconds = 0.0;   // what the source's header gave when the file ends before it; 0 when it holds it all
    double sampleRate = 0.0;
    std::int32_t channels = 0;
    juce::String created;
    double absoluteGate = -70.0;    // LUFS
    double relativeGate = -10.0;    // LU
    std::int32_t analysisVersion = 0;
    juce::var markers { juce::Array<juce::var>() };

    // Loudness and peak statistics
    double integrated = -std::numeric_limits<double>::infinity();     // LUFS
    double maxShortTerm = -std::numeric_limits<double>::infinity();   // LUFS
    double maxMomentary = -std::numeric_limits<double>::infinity();   // LUFS
    double truePeakMax = -std::numeric_limits<double>::infinity();    // dBTP
    double samplePeakMax = -std::numeric_limits<double>::infinity();  // dBFS
    double lra = 0.0;   // LU
    double plr = 0.0;   // dB

    // Percentile statistics over the gated windows
    Percentiles rms;
    Percentiles correlation;
    Percentiles width;
    Percentiles balance;

    // Series and per-window data
    std::array<std::vector<float>, numBlockSeries> blocks;
    std::vector<Region> regions;
    std::vector<float> windowLoudness;  // LUFS
    std::vector<WindowRecord> windows;
    std::array<std::vector<float>, numTimeSeries> timeSeries;
    std::array<std::array<float, numBands>, numCurves> curves {};
    std::vector<UnknownChunk> unknownChunks;

    /** Momentary, short-term or true-peak series (index 0, 1 or 2): the block series when
        blocks are present, else the compact time series. */
    const std::vector<float>& loudnessSeries (int index) const noexcept
    {
        jassert (index >= 0 && index < numTimeSeries);
        return blocks[0].empty() ? timeSeries[(size_t) index] : blocks[(size_t) index];
    }

    /** The audio file this reference was analysed from: sourcePath when the reference was not
        captured and the path is absolute ("/" or "~") and ends in an audio extension, else an
        empty File. The file need not exist (a missing file may come back), but a path that names
        something other than a regular file (a folder, pipe or device; links followed) gives an
        empty File: curve files come from other machines, so their paths are outside input.
        Openers still check what they open (the name can change hands after this call). */
    juce::File sourceFile() const;

    /** Whether the source file ended before the length its header gave (the analysis used the
        audio that was there). */
    bool sourceEndsEarly() const noexcept  { return declaredDurationSeconds > durationSeconds; }
};

} // namespace quenlis
