#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace quenlis::test
{

/** Runs a command-line tool from an argument list (no shell); true when it exits with 0. */
inline bool runTool (const juce::StringArray& args, int timeoutMs = 120000)
{
    juce::ChildProcess process;

    if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;

    process.readAllProcessOutput();
    return process.waitForProcessToFinish (timeoutMs) && process.getExitCode() == 0;
}

/** Whether the tool runs at all (asked for its version). */
inline bool haveTool (const char* name)
{
    return runTool ({ name, "--version" }) || runTool ({ name, "-version" });
}

/** Stereo material with some life in it: filtered noise, notes that change every 400 ms, a
    slow level swell, and a right channel that shares only part of the left. Deterministic. */
inline juce::AudioBuffer<float> musicLike (double seconds, double rate, int channels = 2, int seed = 1)
{
    const int length = (int) std::llround (seconds * rate);
    juce::AudioBuffer<float> buffer (channels, length);
    juce::Random random (seed);
    static constexpr double notesHz[] { 110.0, 220.0, 330.0, 440.0, 587.3, 880.0, 1318.5, 2637.0 };
    double lowL = 0.0, lowR = 0.0;
    double phase[3] {};
    int note = 0;
    const int noteLength = (int) (0.4 * rate);

    for (int i = 0; i < length; ++i)
    {
        if (i % noteLength == 0)
            note = random.nextInt (5);

        const double t = i / rate;
        const double swell = 0.6 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * t / 4.0);
        const double a = random.nextDouble() * 2.0 - 1.0, b = random.nextDouble() * 2.0 - 1.0;
        lowL += 0.05 * (a - lowL);
        lowR += 0.05 * (b - lowR);
        double tones = 0.0;

        for (int k = 0; k < 3; ++k)
        {
            phase[k] += juce::MathConstants<double>::twoPi * notesHz[note + k] / rate;
            tones += std::sin (phase[k]) / (k + 2);
        }

        const double left = swell * (0.25 * tones + 0.5 * lowL + 0.04 * a);
        const double right = swell * (0.25 * tones + 0.3 * lowL + 0.3 * lowR + 0.04 * b);
        buffer.setSample (0, i, (float) left);

        if (channels > 1)
            buffer.setSample (1, i, (float) right);
    }

    return buffer;
}

/** Writes the buffer with JUCE's writer of the file's extension (WAV, AIFF, FLAC). */
inline bool writeAudio (const juce::File& target, const juce::AudioBuffer<float>& buffer, double rate, int bits = 24)
{
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    auto* format = manager.findFormatForFileExtension (target.getFileExtension());

    if (format == nullptr)
        return false;

    target.deleteFile(); // JUCE's file streams append
    auto stream = target.createOutputStream();

    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), rate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

/** Cuts a WAV or AIFF file whose audio data comes last, as a copy or recording broken off does:
    framesDropped frames of its end go, and half a frame more stays, so the file ends inside a
    frame while its header still gives the whole length. */
inline bool cutAudioData (const juce::File& file, juce::int64 framesDropped, int bytesPerFrame)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return false;

    const auto kept = (juce::int64) bytes.getSize() - framesDropped * bytesPerFrame + bytesPerFrame / 2;

    if (kept <= 0 || kept > (juce::int64) bytes.getSize())
        return false;

    return file.replaceWithData (bytes.getData(), (size_t) kept);
}

/** Encodes input into target with the ffmpeg CLI and the given output options. */
inline bool encodeWithFfmpeg (const juce::File& input, const juce::File& target, const juce::StringArray& options)
{
    juce::StringArray args { "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", input.getFullPathName() };
    args.addArray (options);
    args.add (target.getFullPathName());
    return runTool (args) && target.existsAsFile();
}

/** A folder for made files, deleted with the object. Each is made afresh under a unique name
    (mkdtemp), so tests that run at the same time in other processes never share one. */
class TestFolder
{
public:
    explicit TestFolder (const juce::String& prefix = "quenlis-audio-test")
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (pattern);
    }

    ~TestFolder()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    TestFolder (const TestFolder&) = delete;
    TestFolder& operator= (const TestFolder&) = delete;

    /** A file in the folder; none when the folder could not be made. */
    juce::File file (const juce::String& name) const
    {
        return folder != juce::File() ? folder.getChildFile (name) : juce::File();
    }

private:
    juce::File folder;
};

} // namespace quenlis::test
