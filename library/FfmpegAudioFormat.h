#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace quenlis
{

/** A juce::AudioFormat that decodes MP3 (.mp3), AAC (.m4a, .aac) or CAF (.caf) files through
    FFmpeg. One instance serves one container family, so each reports its own format name
    ("MP3 file", "AAC file", "CAF file").

    Only the family's demuxers are allowed (MPEG audio for MP3, MP4/QuickTime and ADTS for AAC,
    CAF for CAF): a file of another kind under these extensions gets no reader, and an MP3 file
    must begin (after any ID3v2 tags) with a valid frame header. An MP3 reads without the encoder
    delay and padding its LAME/Xing header states, so it lines up with the audio it was made
    from. The readers deliver 32-bit floats from float decoders (MP3, AAC, float PCM) and
    left-justified 32-bit integers from integer ones (PCM, ALAC, IMA4) with their source bit
    depth. A read after any jump returns the samples a
    read from the start returns there, to the bit, except where a decoder carries state from the
    file's start on (AAC noise substitution draws from one random sequence, IMA4 keeps its
    predictor): there the samples line up but those parts may differ very slightly. Reads give
    zeros where the file holds no decodable audio. A file cut short (its audio ends well
    before the length its container states, or inside a frame) or whose packets fail to decode
    gets no reader; a read that meets such a packet further on returns false and silence. A
    reader is used by one thread at a time, like every juce::AudioFormatReader; formats are
    stateless. Writing is not supported. */
class FfmpegAudioFormat : public juce::AudioFormat
{
public:
    enum class Family
    {
        mp3,
        aac,
        caf
    };

    explicit FfmpegAudioFormat (Family family);

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    using juce::AudioFormat::createWriterFor;

    /** Files whose stream claims a rate or channel count outside these limits are refused. */
    static constexpr int minSampleRateHz = 8000;
    static constexpr int maxSampleRateHz = 768000;
    static constexpr int maxChannels = 8;

private:
    Family family;
};

} // namespace quenlis
