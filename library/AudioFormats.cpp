#include "AudioFormats.h"

#include "FfmpegAudioFormat.h"
#include "FiniteSamplesReader.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace quenlis
{

namespace
{
/** Passes a stream on and notes where a reader last sent it. JUCE's WAV and AIFF readers seek to
    the start of their audio data plus the frame's offset before every read, so two reads of one
    frame tell where the data starts and how long a frame is. */
class SeekNote final : public juce::InputStream
{
public:
    explicit SeekNote (juce::InputStream* streamToOwn) : source (streamToOwn) {}

    /** Hands the stream back to its caller, for a format that failed to open it. */
    juce::InputStream* release() noexcept  { return source.release(); }

    int read (void* dest, int bytes) override           { return source->read (dest, bytes); }
    juce::int64 getTotalLength() override               { return source->getTotalLength(); }
    bool isExhausted() override                         { return source->isExhausted(); }
    juce::int64 getPosition() override                  { return source->getPosition(); }

    bool setPosition (juce::int64 position) override
    {
        lastSeek = position;
        return source->setPosition (position);
    }

    juce::int64 lastSeek = -1;      // bytes

private:
    std::unique_ptr<juce::InputStream> source;
};

/** The frames a WAV or AIFF reader can read from the bytes its stream holds: the declared length,
    or fewer when the file ends early. */
juce::int64 framesPresent (juce::AudioFormatReader& reader, SeekNote& stream)
{
    const auto declared = reader.lengthInSamples;
    const auto total = stream.getTotalLength();

    if (declared < 2 || total <= 0 || reader.numChannels < 1)
        return declared;

    std::vector<int> frame (reader.numChannels);
    std::vector<int*> channels (reader.numChannels);

    for (size_t i = 0; i < channels.size(); ++i)
        channels[i] = frame.data() + i;

    juce::int64 seeks[2] {};

    for (int i = 0; i < 2; ++i)
    {
        stream.lastSeek = -1;
        reader.read (channels.data(), (int) channels.size(), i, 1, false);
        seeks[i] = stream.lastSeek;
    }

    const auto dataStart = seeks[0], frameBytes = seeks[1] - seeks[0];

    if (dataStart < 0 || frameBytes <= 0)
        return declared;

    return juce::jlimit<juce::int64> (0, declared, (total - dataStart) / frameBytes);
}

/** One of the registered formats, whose readers never hand out a sample that is not a number.
    A subclass rather than a wrapper, so the format stays the type it is for callers that ask. */
template <typename Format>
class FiniteSamplesFormat final : public Format
{
public:
    using Format::Format;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override
    {
        // The formats whose length is declared in a header before raw frames.
        if constexpr (std::is_same_v<Format, juce::WavAudioFormat> || std::is_same_v<Format, juce::AiffAudioFormat>)
        {
            auto* note = new SeekNote (sourceStream);
            std::unique_ptr<juce::AudioFormatReader> reader (Format::createReaderFor (note, false));

            if (reader == nullptr)
            {
                if (! deleteStreamIfOpeningFails)
                    note->release();

                delete note;
                return nullptr;
            }

            // A WAV file may hold another format's stream (Ogg Vorbis), which is not read by frames.
            const auto present = reader->getFormatName() == Format::getFormatName() ? framesPresent (*reader, *note)
                                                                                      : reader->lengthInSamples;
            return new FiniteSamplesReader (std::move (reader), present);
        }
        else
        {
            std::unique_ptr<juce::AudioFormatReader> reader (Format::createReaderFor (sourceStream, deleteStreamIfOpeningFails));
            return reader != nullptr ? new FiniteSamplesReader (std::move (reader)) : nullptr;
        }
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

juce::int64 declaredLengthInSamples (const juce::AudioFormatReader& reader)
{
    if (const auto* finite = dynamic_cast<const FiniteSamplesReader*> (&reader))
        return finite->getDeclaredLength();

    return reader.lengthInSamples;
}

} // namespace quenlis
