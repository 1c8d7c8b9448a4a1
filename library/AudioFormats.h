#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace quenlis
{

/** Registers every audio format the system decodes (the extensions of
    audioFileExtensions in engine/ReferenceCurve.h): JUCE's own readers (WAV as the default,
    AIFF, FLAC, Ogg Vorbis, MP3) and the FFmpeg readers for AAC/M4A and CAF. Every part that
    opens audio files sets its manager up through this, so all accept the same files.
    Opening by file picks the format by extension; opening a bare stream tries them in turn,
    MP3 last. Call before the manager is shared between threads. */
void registerAudioFormats (juce::AudioFormatManager& manager);

} // namespace quenlis
