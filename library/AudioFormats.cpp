#include "AudioFormats.h"

#include "FfmpegAudioFormat.h"

namespace quenlis
{

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    // Opening a stream without a file name tries the formats in this order, and JUCE's MP3
    // reader takes almost anything that contains an MPEG sync pattern: it comes last.
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
    manager.registerFormat (new juce::OggVorbisAudioFormat(), false);
    manager.registerFormat (new FfmpegAudioFormat (FfmpegAudioFormat::Family::aac), false);
    manager.registerFormat (new FfmpegAudioFormat (FfmpegAudioFormat::Family::caf), false);
    manager.registerFormat (new juce::MP3AudioFormat(), false);
}

} // namespace quenlis
