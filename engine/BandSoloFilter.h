#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quenlis
{

/** Solos one band of a stereo signal split at up to five crossovers (4th-order Linkwitz-Riley in
    a tree with all-pass compensation, so the bands sum to an all-pass of the input). Band
    changes crossfade over 20 ms; crossover moves glide in log frequency (30 ms). Costs nothing
    while solo is off. Real-time safe; audio thread only. */
class BandSoloFilter
{
public:
    static constexpr int maxCrossovers = 5;
    static constexpr int maxBands = maxCrossovers + 1;
    static constexpr int numSections = 40;
    static constexpr float minimumCrossoverHz = 10.0f;
    static constexpr double maximumCrossoverFraction = 0.49;  // of the sample rate
    static constexpr double crossfadeSeconds = 0.02;
    static constexpr double glideSeconds = 0.03;
    static constexpr int glideInterval = 16;   // samples between glide steps
    static constexpr float glideSnapHz = 0.01f;

    /** One state-variable (Butterworth) stage with left and right states. */
    struct SvfSection
    {
        float g = 0.0f, k = 1.4142135f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        float ic1[2] = { 0.0f, 0.0f }, ic2[2] = { 0.0f, 0.0f };
    };

    BandSoloFilter() noexcept;

    /** Designs for the rate and clears every state and crossfade. */
    void prepare (double sampleRate) noexcept;

    /** Back to the unfiltered signal at once, every state cleared, as after prepare: a band
        still requested fades in again from there. */
    void reset() noexcept                       { prepare (sampleRate); }

    /** The band to solo (-1 = off), the crossover count (1..5) and the crossovers in Hz; copied
        in before each block. Out-of-range values are clamped; a crossover that is not finite or
        lies below 10 Hz counts as 10 Hz. */
    void setRequest (int band, int count, const float* frequenciesHz) noexcept;

    /** Filters n frames in place. */
    void process (float* left, float* right, int n) noexcept;

    /** Designs the sections for count crossovers (states untouched). */
    void design (const float* frequencies, int count) noexcept;

    int getCurrentBand() const noexcept { return currentBand; }
    bool isCrossfading() const noexcept { return crossfading; }
    int getCrossfadeLength() const noexcept { return crossfadeLength; }
    float getGlideFrequency (int c) const noexcept { return glideFrequencies[(std::size_t) c]; }
    float getDesignedHz (int c) const noexcept;

private:
    int designCount = 0;
    std::array<float, maxCrossovers> designFrequencies {};
    std::array<SvfSection, numSections> sections {};
    double designRate = 48000.0;
    int requestedBand = -1, requestedCount = 3;
    std::array<float, maxCrossovers> requestedFrequencies { 120.0f, 500.0f, 4000.0f, 8000.0f, 12000.0f };
    int currentBand = -1, pendingBand = -1;
    bool crossfading = false;
    int crossfadePosition = 0, crossfadeLength = 960;
    std::array<float, maxCrossovers> glideFrequencies {};
    std::uint64_t sampleCounter = 0;
    double sampleRate = 48000.0;

    void clearStates() noexcept;
    void startCrossfade (int target) noexcept;
    bool glideStep (double beta) noexcept;
    void split (float x, int channel, float* bands) noexcept;
};

} // namespace quenlis
