#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace quenlis
{

/** The refusal texts of a file offered as a new reference. */
inline constexpr const char* unreadableAudioText = "This file can't be read as audio. Pick a WAV, AIFF, FLAC, MP3 or AAC file.";
inline constexpr const char* tooShortAudioText = "This file is shorter than 10 seconds, too short to show a tonal balance. Pick a whole track.";

/** Shortest audio accepted as a reference (seconds). */
inline constexpr double minimumReferenceSeconds = 10.0;

/** What the new-reference sheet learns about a file before it starts the analysis. */
struct NewReferenceFileCheck
{
    juce::String error;         // empty when the file passed
    juce::String info;          // one line: format, rate, depth, channels, duration
    juce::String name;          // proposed reference name
    juce::String hash;          // sha256OfFileHead; empty when the file is unreadable
    std::int64_t size = 0;      // bytes; 0 when unknown
    juce::String note;          // for a file that ends before its header's length: what it is made of
};

/** Opens the file with the manager's formats and describes it. Reads the file's head for the
    hash; message thread in practice. */
NewReferenceFileCheck checkReferenceFile (const juce::File& file, juce::AudioFormatManager& formats);

/** A sample rate in kHz: one decimal for 44.1 and 88.2 kHz, else the shortest form (48, 22.05). */
juce::String sampleRateText (double sampleRate);

/** "WAV · 44.1 kHz · 24-bit · stereo · 3:25" from a reader's format name and properties;
    seconds are rounded to whole seconds. checkReferenceFile adds " · ends early" for a file that
    ends before the length its header gives. */
juce::String audioInfoLine (const juce::String& formatName, const juce::String& extension, double sampleRate,
                            int bitsPerSample, bool floatingPoint, int channels, double seconds);

} // namespace quenlis
