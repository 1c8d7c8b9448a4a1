#pragma once

#include "engine/ReferenceCurve.h"     // audioFileExtensions: the audio files the system reads

#include <juce_audio_formats/juce_audio_formats.h>

namespace quenlis
{

/** Registers every audio format the system decodes: JUCE's own readers (WAV as the default,
    AIFF, FLAC, Ogg Vorbis) and the FFmpeg readers for AAC/M4A, CAF and MP3. Every part that
    opens audio files sets its manager up through this, so all accept the same files, and all
    read samples that are not numbers as silence. Each format is still the type it names (a
    juce::WavAudioFormat is one). A WAV or AIFF file that ends before the length its header gives
    reads as long as the audio it holds. Opening by file picks the format by extension; opening a bare
    stream tries them in turn, MP3 last. Call before the manager is shared between threads. */
void registerAudioFormats (juce::AudioFormatManager& manager);

/** The length in frames the file's header gives, for a reader the registered formats made: above
    its lengthInSamples when the file ends early (a WAV or AIFF file cut short, whose audio it
    reads up to where the file ends). Any other reader's own length. */
juce::int64 declaredLengthInSamples (const juce::AudioFormatReader& reader);

} // namespace quenlis
