#pragma once

#include "engine/ReferenceCurve.h"     // audioFileExtensions: the audio files the system reads

#include <juce_audio_formats/juce_audio_formats.h>

namespace quenlis
{

/** Registers every audio format the system decodes: JUCE's own readers (WAV as the default,
    AIFF, FLAC, Ogg Vorbis) and the FFmpeg readers for AAC/M4A, CAF and MP3. Every part that
    opens audio files sets its manager up through this, so all accept the same files, and all
    read samples that are not numbers as silence. Each format is still the type it names (a
    juce::WavAudioFormat is one). Opening by file picks the format by extension; opening a bare
    stream tries them in turn, MP3 last. Call before the manager is shared between threads. */
void registerAudioFormats (juce::AudioFormatManager& manager);

} // namespace quenlis
