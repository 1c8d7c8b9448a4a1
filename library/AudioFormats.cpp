#include "AudioFormats.h"

#include "FfmpegAudioFormat.h"
#include "FiniteSamplesReader.h"

#include <memory>

namespace quenlis
{

namespace
{
/** One of the registered formats, whose readers never hand out a sample that is not a number.
    A subclass rather than a wrapper, so the format stays the type it is for callers that ask. */
template <typename Format>
class FiniteSamplesFormat final : public Format
{
public:
    using Format::Format;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override
    {
        std::unique_ptr<juce::AudioFormatReader> reader (Format::createReaderFor (sourceStream, deleteStreamIfOpeningFails));
        return reader != nullptr ? new FiniteSamplesReader (std::move (reader)) : nullptr;
    }
};
} // namespace

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    // Opening a stream without a file name tries the formats in this order; the MPEG audio
    // demuxer, which finds frames in the most kinds of data, comes last.
    manager.registerFormat (new FiniteSamplesFormat<juce::WavAudioFormat>(), true);
    manager.registerFormat (new FiniteSamplesFormat<juce::AiffAudioFormat>(), false);
    manager.registerFormat (new FiniteSamplesFormat<juce::FlacAudioFormat>(), false);
    manager.registerFormat (new FiniteSamplesFormat<juce::OggVorbisAudioFormat>(), false);
    manager.registerFormat (new FiniteSamplesFormat<FfmpegAudioFormat> (FfmpegAudioFormat::Family::aac), false);
    manager.registerFormat (new FiniteSamplesFormat<FfmpegAudioFormat> (FfmpegAudioFormat::Family::caf), false);
    manager.registerFormat (new FiniteSamplesFormat<FfmpegAudioFormat> (FfmpegAudioFormat::Family::mp3), false);
}

} // namespace quenlis
