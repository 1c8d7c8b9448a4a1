#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace quenlis
{

/** Wraps a reader so that decoded samples that are not numbers (NaN, infinities) read as
    silence. Float files from a DAW can hold such samples; the analysis, the player and the
    new-reference sheet all read through this, so none of them meets one. Reports the wrapped
    reader's format name, rate, layout, length and metadata. Used by one thread at a time, like
    the reader it wraps. */
class FiniteSamplesReader final : public juce::AudioFormatReader
{
public:
    explicit FiniteSamplesReader (std::unique_ptr<juce::AudioFormatReader> readerToWrap);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    juce::AudioChannelSet getChannelLayout() override { return source->getChannelLayout(); }

    /** Sets every NaN or infinite float in the words to zero. */
    static void zeroNonFinite (int* words, int count) noexcept;

private:
    std::unique_ptr<juce::AudioFormatReader> source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FiniteSamplesReader)
};

} // namespace quenlis
