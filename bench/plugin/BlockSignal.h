#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <ctime>

namespace quenlis::bench
{

constexpr double blockRate = 48000.0;
constexpr int blockFrames = 512;

/** Ten seconds of a stereo mix-like signal (a 997 Hz tone under noise, about -14 dBFS RMS),
    the same for every benchmark of the block path and its peer. */
inline const juce::AudioBuffer<float>& blockSignal()
{
    static const juce::AudioBuffer<float> signal = []
    {
        const int frames = (int) (10.0 * blockRate);
        juce::AudioBuffer<float> b (2, frames);
        juce::Random random (7);

        for (int i = 0; i < frames; ++i)
        {
            const auto tone = 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * 997.0 * i / blockRate);
            b.setSample (0, i, tone + 0.15f * (random.nextFloat() - 0.5f));
            b.setSample (1, i, 0.8f * tone + 0.15f * (random.nextFloat() - 0.5f));
        }

        return b;
    }();
    return signal;
}

/** Copies the next block of the signal into buffer, wrapping at its end. */
inline void nextBlock (juce::AudioBuffer<float>& buffer, int& position)
{
    const auto& signal = blockSignal();

    if (position + blockFrames > signal.getNumSamples())
        position = 0;

    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, signal, ch, position, blockFrames);

    position += blockFrames;
}

/** CPU time of the calling thread in seconds: what a block costs, whatever else the machine
    runs meanwhile. */
inline double threadSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** A temporary HOME for the plug-in's settings and library, made once per process. */
inline juce::File benchHome()
{
    static const juce::File home = []
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenlis-bench-home", "", false);
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    return home;
}

} // namespace quenlis::bench
