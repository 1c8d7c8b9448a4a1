#pragma once

#include "plugin/ReferencePlayer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quenlis::test
{

constexpr double rate48 = 48000.0;    // Hz

/** How long a test waits at most for a worker's event: a loaded machine can be slow, and the
    wait ends as soon as the event happens, so it only bounds a test that would hang. */
inline constexpr std::chrono::seconds generousWait { 30 };

/** Polls until done() holds or generousWait has passed; done() at the end. */
inline bool waitUntil (const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + generousWait;
    while (! done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    return done();
}

/** Frame i of an index-coded file: exact in 32-bit float, so every skip, repeat or fade shows. */
inline float indexValue (std::int64_t i)  { return (float) i * (1.0f / 4194304.0f); }

/** A folder under the system's temporary folder, deleted with its contents. Its name is made
    and the folder created in one step (mkdtemp): test processes running side by side (another
    checkout's suite, a parallel ctest) never share one and delete each other's files. */
struct TempFolder
{
    TempFolder() : folder (makeUnique()) {}
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const  { return folder.getChildFile (name); }

    static juce::File makeUnique()
    {
        const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("quenlis-player-test-XXXXXX").getFullPathName();
        std::vector<char> name (pattern.toRawUTF8(), pattern.toRawUTF8() + pattern.getNumBytesAsUTF8() + 1);
        return ::mkdtemp (name.data()) != nullptr ? juce::File (juce::String::fromUTF8 (name.data())) : juce::File();
    }

    juce::File folder;
};

/** Writes a 32-bit float WAV file; sample (channel, frame) comes from fn. */
inline bool writeWav (const juce::File& file, double rate, std::int64_t frames, int channels,
                      const std::function<float (int, std::int64_t)>& fn)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), rate, (unsigned int) channels, 32, {}, 0));
    if (writer == nullptr)
        return false;
    out.release();

    juce::AudioBuffer<float> buffer (channels, 4096);
    for (std::int64_t done = 0; done < frames;)
    {
        const auto n = (int) std::min<std::int64_t> (4096, frames - done);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, fn (c, done + i));
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return false;
        done += n;
    }
    return true;
}

/** Left = index, right = minus index. */
inline bool writeIndexFile (const juce::File& file, double rate, double seconds)
{
    return writeWav (file, rate, (std::int64_t) std::llround (seconds * rate), 2,
                     [] (int c, std::int64_t i) { return c == 0 ? indexValue (i) : -indexValue (i); });
}

inline bool writeSineFile (const juce::File& file, double rate, double seconds, double hz, float amplitude)
{
    return writeWav (file, rate, (std::int64_t) std::llround (seconds * rate), 2,
                     [=] (int, std::int64_t i) { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate); });
}

/** Drives a player as the host's audio thread would, collecting what it renders. Before each
    sub-block it waits (bounded) until the worker has queued enough, so a slow machine shows no
    false underruns; pace > 0 also sleeps for 1/pace of the sub-block's real duration. */
struct AudioDriver
{
    explicit AudioDriver (ReferencePlayer& p) : player (p) {}

    void run (int frames, int blockSize, bool wanted = true, bool stopped = false, double pace = 0.0)
    {
        std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);
        for (int done = 0; done < frames;)
        {
            const auto n = std::min (blockSize, frames - done);
            if (waitForWorker)
                waitForData (n);
            player.renderSubBlock (l.data(), r.data(), n, wanted, stopped);
            left.insert (left.end(), l.begin(), l.begin() + n);
            right.insert (right.end(), r.begin(), r.begin() + n);
            positions.push_back (player.getPosition());
            done += n;
            if (pace > 0.0)
                std::this_thread::sleep_for (std::chrono::duration<double> (n / player.getSampleRate() / pace));
        }
    }

    void waitForData (int n) const
    {
        waitUntil ([&] { return player.readableFrames() >= n || player.hasOffer(); });
    }

    /** Renders once a stream is offered, claiming it (first output); false when none came. */
    bool waitForStart (int blockSize = 256)
    {
        if (! waitUntil ([&] { return player.hasOffer(); }))
            return false;
        run (blockSize, blockSize);
        return true;
    }

    ReferencePlayer& player;
    bool waitForWorker = true;
    std::vector<float> left, right;
    std::vector<double> positions;
};

inline bool waitForState (const ReferencePlayer& player, ReferencePlayer::State wanted)
{
    return waitUntil ([&] { return player.getState() == wanted; });
}

} // namespace quenlis::test
