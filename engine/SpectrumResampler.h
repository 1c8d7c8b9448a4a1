#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace quenlis
{

/** The rates of the tonal analysis's input side. */
namespace spectrum
{
    constexpr double analysisRate = 48000.0;          // Hz
    constexpr int maxResampleInput = 2048;            // input frames per resample call

    /** Rates outside this range (Hz) are refused: they come from broken or crafted headers, and
        would ask for absurd filter lengths or buffers. */
    constexpr double minSourceRate = 1000.0;
    constexpr double maxSourceRate = 1536000.0;

    /** True when the analyser accepts this source rate in Hz. */
    bool isSupportedRate (double sampleRate) noexcept;

    /** Runs every compiled variant of the resampler's two-channel dot product (count a multiple
        of 16) into results: portable, SSE and AVX pairs, which must agree bit for bit. */
    void resamplerDotProducts (const float* taps, const float* a, const float* b, int count, float* results) noexcept;
}

/** Brings a stereo signal at any supported rate to the 48 kHz analysis rate: a Kaiser-windowed
    sinc in polyphase form, with exact phases for whole rates of few phases and interpolated
    ones otherwise; a plain copy at 48 kHz. Results are the same bit for bit on every machine.

    Owned by a SpectrumAnalyser and runs on its thread. Only prepare() allocates.
*/
class SpectrumResampler
{
public:
    SpectrumResampler() = default;

    /** Designs the filter and allocates the queue. Returns false, and leaves the resampler
        unprepared, for a rate that is not finite or outside the supported range. */
    bool prepare (double sampleRate);

    bool isPrepared() const noexcept        { return prepared; }

    /** Empties the queue without reallocating. */
    void reset() noexcept;

    /** Resamples n frames (at most maxResampleInput) to 48 kHz; returns the frames written,
        at most getMaxResampleOutput(). A copy when bypassing; nothing when unprepared. */
    int resample (const float* left, const float* right, int n, float* outLeft, float* outRight) noexcept;

    bool isBypassing() const noexcept       { return bypass; }
    bool hasExactPhases() const noexcept    { return exactPhases; }
    int getPhaseCount() const noexcept      { return phaseCount; }
    int getTapCount() const noexcept        { return tapCount; }
    int getMaxResampleOutput() const noexcept;

private:
    void design (double sampleRate);

    bool prepared = false;
    bool bypass = true;
    std::int64_t inputRate = 48000, outputRate = 48000;
    bool exactPhases = true;
    int phaseCount = 1;
    int tapCount = 0;
    int halfLength = 0;
    int tapStride = 0;          // tapCount rounded up to whole vector lanes
    std::vector<float> phaseTable;
    std::vector<float> resampleLeft, resampleRight;
    int inputFill = 0;
    std::int64_t inputOrigin = 0;
    std::int64_t outputIndex = 0;
    int inputCapacity = 0;
    std::vector<float> interpolatedTaps;

    JUCE_DECLARE_NON_COPYABLE (SpectrumResampler)
};

} // namespace quenlis
