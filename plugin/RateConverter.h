#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <vector>

namespace quenlis
{

/** Reads the stereo frames of an open audio file from a given time and delivers them at the
    host's rate: copied when the rates match, otherwise band-limited (an elliptic lowpass when the
    file's rate is above the host's) and resampled with a windowed-sinc interpolator.

    Built and used on the reference player's worker thread only. Frames past the file's end are
    silence.
*/
class RateConverter
{
public:
    static constexpr int readFrames = 8192;         // frames per reader call
    static constexpr int fifoSize = 32768;          // input-rate samples per channel
    static constexpr int interpolatorLatency = 100; // input samples

    RateConverter (juce::AudioFormatReader& source, double hostRate);

    /** Continues from source time t (seconds). The lowpass keeps its state. */
    void seek (double t);

    /** Writes n host-rate frames into left and right. */
    void pull (float* left, float* right, int n);

    /** Moves the position on by n host-rate frames without reading (parked playback). */
    void skip (int n) noexcept        { position += n / outputRate; }

    /** Source time in seconds of the next output frame. */
    double getPosition() const noexcept  { return position; }

    bool isPassThrough() const noexcept  { return passThrough; }
    bool hasLowpass() const noexcept     { return ! filtersLeft.empty(); }

private:
    void fill (int needed);

    juce::AudioFormatReader* reader;
    double ratio;
    bool passThrough;
    double outputRate;
    juce::AudioBuffer<float> readBuffer { 2, readFrames };
    std::vector<float> fifoLeft, fifoRight;
    int fifoOffset = 0, fifoFilled = 0;
    std::int64_t filePosition = 0;
    double position = 0.0;
    juce::WindowedSincInterpolator interpolatorLeft, interpolatorRight;
    float gain = 1.0f;
    bool primed = true;
    std::vector<float> primeScratch;
    std::vector<juce::dsp::IIR::Filter<float>> filtersLeft, filtersRight;

    JUCE_DECLARE_NON_COPYABLE (RateConverter)
};

} // namespace quenlis
