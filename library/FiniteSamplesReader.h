#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace quenlis
{

/** Wraps a reader so that decoded samples that are not numbers (NaN, infinities) read as
    silence, and a file that ends before the length its header gives is as long as the audio in
    it. Float files from a DAW can hold such samples, and a copy or a recording cut off leaves
    such files; the analysis, the player and the new-reference sheet all read through this, so
    none of them meets either. Reports the wrapped reader's format name, rate, layout and
    metadata. Used by one thread at a time, like the reader it wraps. */
class FiniteSamplesReader final : public juce::AudioFormatReader
{
public:
    /** framesPresent: the frames the file really holds when fewer than its header gives
        (negative: all of them). */
    explicit FiniteSamplesReader (std::unique_ptr<juce::AudioFormatReader> readerToWrap, juce::int64 framesPresent = -1);

    /** The length in frames the file's header gives; above lengthInSamples when the file ends early. */
    juce::int64 getDeclaredLength() const noexcept  { return declaredLength; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    juce::AudioChannelSet getChannelLayout() override { return source->getChannelLayout(); }

    /** Sets every NaN or infinite float in the words to zero. */
    static void zeroNonFinite (int* words, int count) noexcept;

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    juce::int64 declaredLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FiniteSamplesReader)
};

} // namespace quenlis
