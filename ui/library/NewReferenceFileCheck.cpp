/*
 * Opens an offered audio file once, describes it in a single line of text, and collects refusal
 * text, proposed name, size and hash in a plain value. checkReferenceFile does the reading and
 * hands the reader's numbers to audioInfoLine, which formats the rate through sampleRateText. An
 * unreadable file returns early without a hash, while a file that is merely too short still gets
 * its info, name and hash beside the error.
 */
#include "NewReferenceFileCheck.h"

#include "ReferenceLabels.h"

#include <engine/MetadataTitle.h>
#include <engine/RegularFileInputStream.h>
#include <library/AnalysisJob.h>
#include <library/AudioFormats.h>
#include <engine/SourceFingerprint.h>

#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>

namespace quenlis
{

namespace
{
    const juce::String separator { juce::CharPointer_UTF8 (" \xc2\xb7 ") };

    juce::String upperExtension (const juce::File& file)
    {
        return file.getFileExtension().trimCharactersAtStart (".").toUpperCase();
    }
}

juce::String sampleRateText (double sampleRate)
{
    if (sampleRate == 44100.0 || sampleRate == 88200.0)
        return juce::String (sampleRate / 1000.0, 1);

    // Six significant digits in the shortest form (48, 22.05), with a point whatever the locale.
    char text[32];
    // to_chars writes no terminating null, so the length comes from the returned end pointer.
    // 22050 Hz gives "22.05" and 48000 Hz gives "48".
    const auto result = std::to_chars (std::begin (text), std::end (text), sampleRate / 1000.0, std::chars_format::general, 6);
    return juce::String (text, (size_t) (result.ptr - text));
}

juce::String audioInfoLine (const juce::String& formatName, const juce::String& extension, double sampleRate,
                            int bitsPerSample, bool floatingPoint, int channels, double seconds)
{
    // Keeps the first word only: "WAV file" becomes "WAV".
    auto label = formatName.upToFirstOccurrenceOf (" ", false, false).toUpperCase();

    // The platform codec reader names itself, not the file's format.
    if (label.startsWith ("CORE"))
        label = extension.toUpperCase();

    juce::String depth;

    // Float data is labelled 32-bit whatever bitsPerSample says. A depth of 0 drops the part
    // together with its separator.
    if (floatingPoint)
        depth = separator + "32-bit float";
    else if (bitsPerSample != 0)
        depth = separator + juce::String (bitsPerSample) + "-bit";

    const auto channelText = channels == 1 ? juce::String ("mono")
                           : channels == 2 ? juce::String ("stereo")
                                           : juce::String (channels) + " channels";

    return label + separator + sampleRateText (sampleRate) + " kHz" + depth + separator + channelText + separator
         + ReferenceLabels::minutesAndSeconds (seconds);
}

NewReferenceFileCheck checkReferenceFile (const juce::File& file, juce::AudioFormatManager& formats)
{
    NewReferenceFileCheck check;
    check.name = file.getFileNameWithoutExtension();
    check.size = file.getFullPathName().isNotEmpty() ? std::max<std::int64_t> (file.getSize(), 0) : 0;

    // Opened as a regular file only (a pipe named like a song would block), which also tells a
    // file this process may not read from one that is no audio.
    std::unique_ptr<juce::AudioFormatReader> reader;
    auto kind = RegularFileInputStream::Kind::missing;
    auto stream = RegularFileInputStream::open (file, kind);

    // createReaderFor takes over the stream and, with true, deletes it when no reader can be made,
    // so release() leaks nothing.
    if (auto* format = formats.findFormatForFileExtension (file.getFileExtension()); format != nullptr && stream != nullptr)
        reader.reset (format->createReaderFor (stream.release(), true));

    // The negated comparison refuses a NaN rate too, so the divisions below have a positive
    // divisor.
    if (reader == nullptr || ! (reader->sampleRate > 0.0) || reader->lengthInSamples < 1)
    {
        check.error = kind == RegularFileInputStream::Kind::denied ? outcomeMessage (AnalysisOutcome::noPermission)
                                                                   : juce::String (unreadableAudioText);
        check.info = upperExtension (file) + separator + juce::File::descriptionOfSizeInBytes (check.size);
        return check;
    }

    const auto seconds = (double) reader->lengthInSamples / reader->sampleRate;
    check.info = audioInfoLine (reader->getFormatName(), upperExtension (file), reader->sampleRate,
                                (int) reader->bitsPerSample, reader->usesFloatingPointData,
                                (int) reader->numChannels, seconds);

    // Both lengths are divided by the same rate: 9,600,000 declared samples at 48 kHz are 200 s,
    // against 100 s for 4,800,000 readable ones.
    if (const auto declared = declaredLengthInSamples (*reader); declared > reader->lengthInSamples)
    {
        check.note = ReferenceLabels::endsEarly (seconds, (double) declared / reader->sampleRate);
        check.info << separator << "ends early";
    }

    if (const auto title = titleFromMetadata (reader->metadataValues); title.isNotEmpty())
        check.name = title;

    // No return here, so the name and hash are filled in as well. Exactly 10.0 seconds passes.
    if (seconds < minimumReferenceSeconds)
        check.error = tooShortAudioText;

    // Closes the reader, and the stream it owns, before the file is read again for the hash.
    reader.reset();
    check.hash = sha256OfFileHead (file);
    return check;
}

} // namespace quenlis
