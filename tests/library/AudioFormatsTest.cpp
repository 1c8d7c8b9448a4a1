#include "engine/MetadataTitle.h"
#include "library/AudioFormats.h"
#include "library/FfmpegAudioFormat.h"
#include "support/AudioTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace quenlis;

namespace
{

constexpr const char* testTitle = "Quenlis Test Tone";

// Left and right carry different tones at different levels, so a swapped or mixed channel shows.
constexpr double toneHz[] = { 997.0, 1499.0 };
constexpr double toneGain[] = { 0.5, 0.25 };

struct Source
{
    int rate = 44100;
    int channels = 2;
    int bits = 16;
    juce::int64 length = 66157; // not a multiple of any codec's frame
};

using quenlis::test::runTool;

bool haveFfmpeg()
{
    static const bool found = runTool ({ "ffmpeg", "-hide_banner", "-version" });
    return found;
}

std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
{
    juce::AudioFormatManager manager;
    registerAudioFormats (manager);
    return std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (file));
}

juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer (static_cast<int> (reader.numChannels), static_cast<int> (reader.lengthInSamples));
    reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

double rmsDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    double sum = 0.0;

    for (int i = start; i < end; ++i)
        sum += juce::square (static_cast<double> (buffer.getSample (channel, i)));

    return 10.0 * std::log10 (sum / (end - start));
}

/** Largest absolute difference between two buffers of the same shape; infinity when they differ
    in shape. */
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float worst = 0.0f;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

    return worst;
}

/** A folder of test files made on demand, deleted at the end of the test. */
class Workspace
{
public:
    juce::File file (const juce::String& name) const { return folder.file (name); }

    /** The two-tone source written by JUCE's writer of the extension's format. */
    juce::File writeSource (const juce::String& name, const Source& source) const
    {
        auto target = file (name);
        juce::AudioFormatManager manager;
        manager.registerBasicFormats();
        auto* format = manager.findFormatForFileExtension (target.getFileExtension());

        if (format == nullptr)
            return {};

        target.deleteFile(); // JUCE's file streams append
        auto stream = target.createOutputStream();

        if (stream == nullptr)
            return {};

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
            stream.get(), source.rate, static_cast<unsigned int> (source.channels), source.bits, {}, 0));

        if (writer == nullptr)
            return {};

        stream.release();
        juce::AudioBuffer<float> buffer (source.channels, static_cast<int> (source.length));

        for (int ch = 0; ch < source.channels; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, static_cast<float> (toneGain[ch % 2] * std::sin (juce::MathConstants<double>::twoPi * toneHz[ch % 2] * i / source.rate)));

        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return target;
    }

    /** Runs the ffmpeg CLI on `input` with the given output options; empty when it fails. */
    juce::File encode (const juce::File& input, const juce::String& name, const juce::StringArray& options) const
    {
        auto target = file (name);
        juce::StringArray args { "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", input.getFullPathName() };
        args.addArray (options);
        args.add (target.getFullPathName());
        return runTool (args) && target.existsAsFile() ? target : juce::File();
    }

private:
    quenlis::test::TestFolder folder { "quenlis-codecs-test" };
};

struct Case
{
    const char* label;
    const char* fileName;
    Source source;
    juce::StringArray ffmpegOptions; // empty: written by JUCE
    const char* formatName;
    bool lossless;
    bool hasTitle;
    unsigned int bits;
    bool floatData;

    // How far a read after a jump may stray from a read from the start: 0 unless the decoder
    // carries state from the file's start onwards (AAC noise substitution draws from one random
    // sequence, IMA4 keeps its predictor), which no seek can restore. A 1-sample slip of these
    // tones differs by more than 0.04.
    float jumpTolerance = 0.0f;
};

juce::StringArray titled (juce::StringArray options)
{
    options.addArray ({ "-metadata", juce::String ("title=") + testTitle });
    return options;
}

std::vector<Case> allCases()
{
    const Source stereo44;
    const Source mono48 { 48000, 1, 16, 72001 };
    const Source stereo96x24 { 96000, 2, 24, 144007 };

    return {
        { "wav", "tone.wav", stereo44, {}, "WAV file", true, false, 16, false },
        { "aiff 24-bit", "tone.aiff", stereo96x24, {}, "AIFF file", true, false, 24, false },
        { "flac", "tone.flac", stereo44, {}, "FLAC file", true, false, 16, false },
        { "mp3", "tone.mp3", stereo44, titled ({ "-c:a", "libmp3lame", "-b:a", "256k" }), "MP3 file", false, true, 32, true },
        { "mp3 vbr mono 48 kHz", "vbr.mp3", mono48, { "-c:a", "libmp3lame", "-q:a", "2" }, "MP3 file", false, false, 32, true },
        { "mp3 with an ID3v1 tag", "v1.mp3", stereo44, titled ({ "-c:a", "libmp3lame", "-b:a", "256k", "-write_id3v1", "1" }), "MP3 file", false, true, 32, true },
        { "m4a aac", "tone.m4a", stereo44, titled ({ "-c:a", "aac", "-b:a", "192k" }), "AAC file", false, true, 32, true, 1.0e-3f },
        { "m4a aac without noise substitution", "nopns.m4a", stereo44, { "-c:a", "aac", "-b:a", "192k", "-aac_pns", "0" }, "AAC file", false, false, 32, true },
        { "m4a aac mono 48 kHz", "mono.m4a", mono48, titled ({ "-c:a", "aac", "-b:a", "128k" }), "AAC file", false, true, 32, true, 1.0e-3f },
        { "aac adts", "tone.aac", stereo44, { "-c:a", "aac", "-b:a", "192k" }, "AAC file", false, false, 32, true, 1.0e-3f },
        { "aac adts without noise substitution", "nopns.aac", stereo44, { "-c:a", "aac", "-b:a", "192k", "-aac_pns", "0" }, "AAC file", false, false, 32, true },
        { "m4a alac 24-bit", "alac.m4a", stereo96x24, titled ({ "-c:a", "alac" }), "AAC file", true, true, 24, false },
        { "caf pcm 16-bit", "pcm16.caf", stereo44, titled ({ "-c:a", "pcm_s16be" }), "CAF file", true, true, 16, false },
        { "caf pcm 24-bit", "pcm24.caf", stereo96x24, titled ({ "-c:a", "pcm_s24le" }), "CAF file", true, true, 24, false },
        { "caf alac", "alac.caf", stereo44, titled ({ "-c:a", "alac" }), "CAF file", true, true, 16, false },
        { "caf float", "float.caf", stereo44, titled ({ "-c:a", "pcm_f32be" }), "CAF file", true, true, 32, true },
        { "caf ima4", "ima4.caf", mono48, titled ({ "-c:a", "adpcm_ima_qt" }), "CAF file", false, true, 16, false, 0.01f },
    };
}

/** Makes the case's file from its source; empty when ffmpeg is missing or fails. */
juce::File makeCaseFile (const Workspace& space, const Case& c)
{
    if (c.ffmpegOptions.isEmpty())
        return space.writeSource (c.fileName, c.source);

    if (! haveFfmpeg())
        return {};

    const auto wav = space.writeSource (juce::String ("source-") + c.fileName + ".wav", c.source);
    return space.encode (wav, c.fileName, c.ffmpegOptions);
}

} // namespace

TEST (AudioFormats, EveryListedExtensionHasAReaderWithItsName)
{
    juce::AudioFormatManager manager;
    registerAudioFormats (manager);

    const std::pair<const char*, const char*> expected[] = {
        { "wav", "WAV file" }, { "aif", "AIFF file" }, { "aiff", "AIFF file" }, { "flac", "FLAC file" },
        { "mp3", "MP3 file" }, { "m4a", "AAC file" }, { "aac", "AAC file" }, { "caf", "CAF file" },
    };

    const auto listed = juce::StringArray::fromTokens (audioFileExtensions, ";", {});
    ASSERT_EQ (listed.size(), static_cast<int> (std::size (expected)));

    for (const auto& [extension, name] : expected)
    {
        SCOPED_TRACE (extension);
        EXPECT_TRUE (listed.contains (extension));
        auto* format = manager.findFormatForFileExtension (extension);
        ASSERT_NE (format, nullptr);
        EXPECT_EQ (format->getFormatName(), name);
        // The new-reference sheet labels a file by the name up to its first space.
        EXPECT_EQ (format->getFormatName().upToFirstOccurrenceOf (" ", false, false).toLowerCase(),
                   juce::String (name).upToFirstOccurrenceOf (" ", false, false).toLowerCase());
    }

    EXPECT_EQ (manager.getDefaultFormat()->getFormatName(), "WAV file");
}

TEST (AudioFormats, EachFormatDecodesRateChannelsLengthLevelsAndTitle)
{
    Workspace space;
    int skipped = 0;

    for (const auto& c : allCases())
    {
        SCOPED_TRACE (c.label);
        const auto file = makeCaseFile (space, c);

        if (file == juce::File())
        {
            ASSERT_FALSE (c.ffmpegOptions.isEmpty() || haveFfmpeg()) << "could not make the file";
            ++skipped;
            continue;
        }

        const auto reader = openReader (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), c.formatName);
        EXPECT_EQ (reader->sampleRate, c.source.rate);
        EXPECT_EQ (reader->numChannels, static_cast<unsigned int> (c.source.channels));
        EXPECT_EQ (reader->bitsPerSample, c.bits);
        EXPECT_EQ (reader->usesFloatingPointData, c.floatData);

        if (c.hasTitle)
        {
            EXPECT_EQ (titleFromMetadata (reader->metadataValues), testTitle);
        }

        const auto decoded = readAll (*reader);
        const auto source = openReader (space.writeSource ("reference.wav", c.source));
        ASSERT_NE (source, nullptr);
        const auto original = readAll (*source);

        if (c.lossless)
        {
            EXPECT_EQ (reader->lengthInSamples, c.source.length);
            EXPECT_EQ (maxDifference (decoded, original), 0.0f);
            continue;
        }

        // Lossy codecs add priming and padding of up to about two frames.
        EXPECT_NEAR (static_cast<double> (reader->lengthInSamples), static_cast<double> (c.source.length), 4096.0);
        const int margin = c.source.rate / 4;

        for (int ch = 0; ch < c.source.channels; ++ch)
            EXPECT_NEAR (rmsDb (decoded, ch, margin, static_cast<int> (c.source.length) - margin),
                         rmsDb (original, ch, margin, static_cast<int> (c.source.length) - margin), 0.3)
                << "channel " << ch;

        // FFmpeg's own command-line decode gives the same samples, to the sample.
        const auto cliDecoded = space.encode (file, "cli-decoded.wav", { "-c:a", "pcm_f32le" });
        ASSERT_TRUE (cliDecoded.existsAsFile());
        const auto cliReader = openReader (cliDecoded);
        ASSERT_NE (cliReader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, cliReader->lengthInSamples);
        EXPECT_LE (maxDifference (decoded, readAll (*cliReader)), 1.0e-6f);
    }

    if (skipped > 0)
        GTEST_SKIP() << skipped << " cases need the ffmpeg command-line tool, which was not found";
}

TEST (AudioFormats, RandomAccessReadsEqualSequentialReads)
{
    Workspace space;
    int checked = 0;

    for (const auto& c : allCases())
    {
        SCOPED_TRACE (c.label);
        const auto file = makeCaseFile (space, c);

        if (file == juce::File())
            continue;

        const auto sequentialReader = openReader (file);
        const auto reader = openReader (file);
        ASSERT_NE (sequentialReader, nullptr);
        ASSERT_NE (reader, nullptr);
        const auto whole = readAll (*sequentialReader);
        const auto length = reader->lengthInSamples;
        const auto channels = static_cast<int> (reader->numChannels);

        const float tolerance = c.jumpTolerance;

        struct Span
        {
            juce::int64 start;
            int count;
        };

        // Backward and far jumps, frame-straddling spans, the first and last samples, past the end.
        std::vector<Span> spans = {
            { length / 2, 4096 }, { 1000, 3000 }, { 0, 64 }, { length - 100, 500 }, { length / 3 + 7, 1 },
            { 2047, 4099 }, { length - 1, 1 }, { 5, 10 }, { length + 10, 100 }, { length / 2 - 20000, 777 },
            { 1, 1 }, { length / 5, 9000 },
        };

        // A run of small sequential reads from the middle, which must decode forward.
        for (juce::int64 start = length / 4; start < length / 4 + 37 * 257; start += 257)
            spans.push_back ({ start, 257 });

        for (const auto& span : spans)
        {
            juce::AudioBuffer<float> part (channels, span.count);
            part.clear();
            EXPECT_TRUE (reader->read (&part, 0, span.count, span.start, true, true));

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < span.count; ++i)
                {
                    const auto position = span.start + i;
                    const float expected = position < length ? whole.getSample (ch, static_cast<int> (position)) : 0.0f;

                    if (std::abs (part.getSample (ch, i) - expected) > tolerance)
                    {
                        ADD_FAILURE() << "span at " << span.start << " differs at sample " << position << ", channel " << ch
                                      << ": " << part.getSample (ch, i) << " instead of " << expected;
                        ch = channels;
                        break;
                    }
                }
        }

        ++checked;
    }

    if (! haveFfmpeg())
        GTEST_SKIP() << "only " << checked << " cases checked: the ffmpeg command-line tool was not found";
}

TEST (AudioFormats, LossyFilesLineUpWithTheAudioTheyWereMadeFrom)
{
    if (! haveFfmpeg() || ! quenlis::test::haveTool ("lame"))
        GTEST_SKIP() << "needs the ffmpeg and lame command-line tools";

    Workspace space;

    struct Made
    {
        const char* label;
        Source source;
        juce::StringArray command; // the encoder's, up to the input and output paths
        const char* fileName;
        bool exactLength = true;   // an MP4 edit list states its length in milliseconds only
    };

    // LAME states its encoder delay and padding in its header, an MP4 file in its edit list;
    // without them every position would be late by the delay and the file longer than its
    // source.
    const Made cases[] = {
        { "lame cbr 256", {}, { "lame", "--quiet", "-b", "256" }, "lame.mp3" },
        { "lame vbr", {}, { "lame", "--quiet", "-V", "2" }, "lame.mp3" },
        { "lame mono 48 kHz cbr 128", { 48000, 1, 16, 72001 }, { "lame", "--quiet", "-b", "128" }, "lame.mp3" },
        { "lame 32 kHz", { 32000, 2, 16, 50003 }, { "lame", "--quiet", "-b", "96" }, "lame.mp3" },
        { "m4a aac", {}, {}, "aac.m4a", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto wav = space.writeSource (juce::String ("made-from-") + juce::String (c.source.rate) + ".wav", c.source);
        auto encoded = space.file (c.fileName);

        if (c.command.isEmpty())
        {
            encoded = space.encode (wav, c.fileName, { "-c:a", "aac", "-b:a", "256k" });
        }
        else
        {
            auto args = c.command;
            args.addArray ({ wav.getFullPathName(), encoded.getFullPathName() });
            ASSERT_TRUE (runTool (args));
        }

        ASSERT_TRUE (encoded.existsAsFile());
        const auto reader = openReader (encoded);
        ASSERT_NE (reader, nullptr);

        if (c.exactLength)
            EXPECT_EQ (reader->lengthInSamples, c.source.length);
        else
            EXPECT_NEAR (static_cast<double> (reader->lengthInSamples), static_cast<double> (c.source.length), 2048.0);

        auto decoded = readAll (*reader);
        decoded.setSize (decoded.getNumChannels(), static_cast<int> (c.source.length), true, true);
        const auto original = readAll (*openReader (wav));

        // Frame k of the file is frame k of the source: of all lags within two MP3 frames (or
        // two and a quarter AAC frames), no lag fits better than none.
        const int from = c.source.rate / 4, to = static_cast<int> (c.source.length) - c.source.rate / 4;
        const auto misfit = [&] (int lag)
        {
            double sum = 0.0;

            for (int ch = 0; ch < c.source.channels; ++ch)
            {
                const float* d = decoded.getReadPointer (ch);
                const float* o = original.getReadPointer (ch);

                for (int i = from; i < to; ++i)
                    sum += juce::square (static_cast<double> (d[i + lag] - o[i]));
            }

            return sum;
        };

        int bestLag = 0;
        double bestMisfit = misfit (0);

        for (int lag = -2304; lag <= 2304; ++lag)
        {
            if (const auto m = misfit (lag); m < bestMisfit)
            {
                bestLag = lag;
                bestMisfit = m;
            }
        }

        EXPECT_EQ (bestLag, 0);
        EXPECT_LT (maxDifference (decoded, original), 0.1f) << "no stretch of the file strays far from its source";
    }
}

TEST (AudioFormats, SamplesThatAreNotNumbersReadAsSilence)
{
    Workspace space;
    const Source source { 48000, 2, 32, 48000 };
    const auto clean = space.writeSource ("clean.wav", source);
    const auto original = readAll (*openReader (clean));
    auto spoilt = original;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (int i = 0; i < 300; ++i)
        spoilt.setSample (i % 2, 1000 + 97 * i, bad[i % 3]);

    const auto wav = space.file ("spoilt.wav");
    ASSERT_TRUE (quenlis::test::writeAudio (wav, spoilt, source.rate, 32));
    std::vector<juce::File> files { wav };

    // The same samples in a float CAF, read by FFmpeg.
    if (haveFfmpeg())
        files.push_back (space.encode (wav, "spoilt.caf", { "-c:a", "pcm_f32be" }));

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto reader = openReader (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_TRUE (reader->usesFloatingPointData);
        const auto decoded = readAll (*reader);
        ASSERT_EQ (decoded.getNumSamples(), original.getNumSamples());

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < decoded.getNumSamples(); ++i)
            {
                const float expected = std::isfinite (spoilt.getSample (ch, i)) ? original.getSample (ch, i) : 0.0f;
                ASSERT_EQ (decoded.getSample (ch, i), expected) << "channel " << ch << ", sample " << i;
            }
    }
}

TEST (AudioFormats, OpensFromAStreamAndLeavesAFailedStreamToTheCaller)
{
    if (! haveFfmpeg())
        GTEST_SKIP() << "needs the ffmpeg command-line tool, which was not found";

    Workspace space;
    const auto wav = space.writeSource ("source.wav", {});
    const auto m4a = space.encode (wav, "tone.m4a", { "-c:a", "aac" });
    ASSERT_TRUE (m4a.existsAsFile());

    juce::AudioFormatManager manager;
    registerAudioFormats (manager);

    // Without a file name every format is tried in turn on the same stream.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (m4a.loadFileAsData (bytes));
    std::unique_ptr<juce::AudioFormatReader> reader (
        manager.createReaderFor (std::make_unique<juce::MemoryInputStream> (bytes, false)));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "AAC file");
    const auto direct = openReader (m4a);
    EXPECT_EQ (reader->lengthInSamples, direct->lengthInSamples);

    // A stream that doesn't open stays the caller's when the caller asked to keep it.
    FfmpegAudioFormat format (FfmpegAudioFormat::Family::caf);
    juce::MemoryInputStream notCaf (bytes, false);
    EXPECT_EQ (format.createReaderFor (&notCaf, false), nullptr);
    EXPECT_EQ (format.createReaderFor (nullptr, true), nullptr);
}

// A header of 0:32 over 16 s of audio: the file is as long as its audio, as players take it, and
// tells what its header gave.
TEST (AudioFormats, AWavOrAiffCutShortReadsTheAudioItHolds)
{
    Workspace space;
    constexpr double rate = 8000.0;
    const auto music = test::musicLike (32.0, rate);

    for (const auto* name : { "cut.wav", "cut.aiff" })
    {
        SCOPED_TRACE (name);
        const auto file = space.file (name);
        ASSERT_TRUE (test::writeAudio (file, music, rate, 24));
        ASSERT_TRUE (test::cutAudioData (file, 16 * 8000, 2 * 3));

        const auto reader = openReader (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 16 * 8000);
        EXPECT_EQ (declaredLengthInSamples (*reader), 32 * 8000);

        const auto read = readAll (*reader);
        float worst = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < read.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (read.getSample (c, i) - music.getSample (c, i)));

        EXPECT_LT (worst, 1.0e-6f);

        // Past its audio the file reads silence, however it is asked.
        juce::AudioBuffer<float> after (2, 100);
        reader->read (&after, 0, 100, 16 * 8000 - 50, true, true);
        EXPECT_EQ (after.getMagnitude (0, 50, 50), 0.0f);
        EXPECT_GT (after.getMagnitude (0, 0, 50), 0.0f);
    }

    // A whole file tells its own length.
    const auto whole = space.file ("whole.wav");
    ASSERT_TRUE (test::writeAudio (whole, music, rate, 24));
    const auto reader = openReader (whole);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 32 * 8000);
    EXPECT_EQ (declaredLengthInSamples (*reader), 32 * 8000);
}

TEST (AudioFormats, BrokenFilesGiveNoReaderOrReadSafely)
{
    Workspace space;
    const Source source;
    const auto wav = space.writeSource ("source.wav", source);
    juce::MemoryBlock wavBytes;
    ASSERT_TRUE (wav.loadFileAsData (wavBytes));

    struct Broken
    {
        juce::String name;
        juce::MemoryBlock bytes;
        bool mustFail; // only FFmpeg's formats promise to refuse
        bool failsARead = false; // opens, but packets in the middle fail to decode
    };

    std::vector<Broken> cases;
    juce::MemoryBlock garbage (65536);
    std::mt19937 random (7);

    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = static_cast<char> (random() & 0xff);

    for (const auto* extension : { "wav", "aif", "aiff", "flac", "mp3", "m4a", "aac", "caf" })
    {
        const bool ours = juce::String ("mp3 m4a aac caf").contains (extension);
        cases.push_back ({ juce::String ("empty.") + extension, {}, ours });
        cases.push_back ({ juce::String ("garbage.") + extension, garbage, ours });
        cases.push_back ({ juce::String ("header-only.") + extension, juce::MemoryBlock (wavBytes.getData(), 44), ours });
    }

    for (const auto* extension : { "mp3", "m4a", "aac", "caf" })
        cases.push_back ({ juce::String ("wav-inside.") + extension, wavBytes, true });

    if (haveFfmpeg())
    {
        // Each file cut to half and to a sliver of its head. FFmpeg's readers refuse them all,
        // rather than read the shorter file they now hold: the audio ends before the length the
        // container states (an index at the start, a CAF header) or inside a frame (ADTS).
        const auto add = [&] (const juce::String& name, const juce::StringArray& options, bool mustFail, double sliver)
        {
            const auto encoded = space.encode (wav, "whole-" + name, options);
            juce::MemoryBlock bytes;
            EXPECT_TRUE (encoded.loadFileAsData (bytes)) << name;

            for (const auto fraction : { 0.5, sliver })
                cases.push_back ({ "cut" + juce::String (fraction) + "-" + name,
                                   juce::MemoryBlock (bytes.getData(), static_cast<size_t> (bytes.getSize() * fraction)),
                                   mustFail });

            return bytes;
        };

        add ("tone.m4a", { "-c:a", "aac" }, true, 0.02); // index at the end: nothing to read
        add ("faststart.m4a", { "-c:a", "aac", "-movflags", "+faststart" }, true, 0.05);
        add ("tone.aac", { "-c:a", "aac" }, true, 0.001);
        const auto mp3 = add ("tone.mp3", { "-c:a", "libmp3lame" }, true, 0.001);
        const auto caf = add ("tone.caf", { "-c:a", "pcm_s16be" }, true, 0.001);
        add ("alac.caf", { "-c:a", "alac" }, true, 0.01); // packet table at the end

        // MP3s that hold no audio or end inside a frame: ID3v2 tags and no frames, the tags and
        // the LAME/Xing header frame alone, the last frame cut short, with and without a header
        // that states the length.
        const auto* mp3Data = static_cast<const juce::uint8*> (mp3.getData());
        ASSERT_EQ (juce::String (reinterpret_cast<const char*> (mp3Data), 3), "ID3");
        const auto tagEnd = static_cast<size_t> (10 + ((mp3Data[6] & 0x7f) << 21) + ((mp3Data[7] & 0x7f) << 14)
                                                 + ((mp3Data[8] & 0x7f) << 7) + (mp3Data[9] & 0x7f));
        const juce::uint8 xingSync[] = { 0xff, 0xfb };
        const auto headerFrameEnd = static_cast<size_t> (std::search (mp3Data + tagEnd + 2, mp3Data + mp3.getSize(),
                                                                      xingSync, xingSync + 2) - mp3Data);
        ASSERT_LT (headerFrameEnd, mp3.getSize());
        cases.push_back ({ "tags-only.mp3", juce::MemoryBlock (mp3Data, tagEnd), true });
        cases.push_back ({ "header-frame-only.mp3", juce::MemoryBlock (mp3Data, headerFrameEnd), true });
        cases.push_back ({ "cut-mid-frame.mp3", juce::MemoryBlock (mp3Data, mp3.getSize() - 100), true });
        const auto untagged = space.encode (wav, "untagged.mp3", { "-c:a", "libmp3lame", "-write_xing", "0" });
        juce::MemoryBlock untaggedBytes;
        ASSERT_TRUE (untagged.loadFileAsData (untaggedBytes));
        cases.push_back ({ "cut-mid-frame-untagged.mp3", juce::MemoryBlock (untaggedBytes.getData(), untaggedBytes.getSize() - 100), true });

        // Cut where a packet ends: only the length in the header shows what is missing. The
        // audio of the 'data' chunk starts after its size and edit count.
        const auto* cafData = static_cast<const char*> (caf.getData());
        const char dataTag[] = "data";
        const auto audioStart = std::search (cafData, cafData + caf.getSize(), dataTag, dataTag + 4) - cafData + 16;
        ASSERT_LT (audioStart + 65536, static_cast<std::ptrdiff_t> (caf.getSize()));
        cases.push_back ({ "cut-at-a-packet.caf", juce::MemoryBlock (cafData, static_cast<size_t> (audioStart + 65536)), true });

        // A CAF header that claims an absurd rate or channel count: the 'desc' chunk holds the
        // rate as a big-endian double at byte 20 and the channel count at byte 44.
        const auto patched = [&] (const char* name, int offset, const void* data, size_t size, bool mustFail)
        {
            juce::MemoryBlock bytes (caf);
            bytes.copyFrom (data, offset, size);
            cases.push_back ({ name, bytes, mustFail });
        };

        ASSERT_EQ (juce::String (static_cast<const char*> (caf.getData()) + 8, 4), "desc");

        for (const double badRate : { 4000.0, 5.0e6, std::numeric_limits<double>::quiet_NaN() })
        {
            juce::uint64 bits = 0;
            std::memcpy (&bits, &badRate, sizeof (bits));
            const auto bigEndian = juce::ByteOrder::swapIfLittleEndian (bits);
            patched (("rate" + juce::String (badRate) + ".caf").toRawUTF8(), 20, &bigEndian, sizeof (bigEndian), true);
        }

        for (const juce::uint32 count : { 0u, 64u })
        {
            const auto bigEndian = juce::ByteOrder::swapIfLittleEndian (count);
            // With no count the file's channel layout chunk still says stereo.
            patched (("channels" + juce::String (count) + ".caf").toRawUTF8(), 44, &bigEndian, sizeof (bigEndian), count != 0);
        }

        juce::MemoryBlock m4aBytes;
        ASSERT_TRUE (space.file ("whole-tone.m4a").loadFileAsData (m4aBytes));
        cases.push_back ({ "m4a-inside.caf", m4aBytes, true });
        cases.push_back ({ "caf-inside.aac", caf, true });

        // Noise over 2 kB in the middle, with integer (ALAC) and float (AAC) output.
        for (const auto* name : { "alac.m4a", "tone.m4a" })
        {
            juce::MemoryBlock bytes;
            const auto whole = juce::String (name) == "alac.m4a" ? space.encode (wav, name, { "-c:a", "alac" })
                                                                 : space.file ("whole-tone.m4a");
            ASSERT_TRUE (whole.loadFileAsData (bytes));
            bytes.copyFrom (garbage.getData(), static_cast<int> (bytes.getSize() / 2), 2048);
            cases.push_back ({ juce::String ("damaged-") + name, bytes, false, true });
        }
    }

    for (const auto& broken : cases)
    {
        SCOPED_TRACE (broken.name);
        const auto file = space.file (broken.name);
        ASSERT_TRUE (file.replaceWithData (broken.bytes.getData(), broken.bytes.getSize()));
        const auto reader = openReader (file);

        if (broken.mustFail)
        {
            EXPECT_EQ (reader, nullptr);
        }

        if (reader == nullptr)
            continue;

        EXPECT_GT (reader->sampleRate, 0.0);
        EXPECT_GE (reader->lengthInSamples, 0);
        EXPECT_LT (reader->lengthInSamples, 1 << 26);

        // Read it all, and past its end, in blocks.
        const int channels = static_cast<int> (reader->numChannels);
        const int readable = static_cast<int> (std::min<juce::int64> (reader->lengthInSamples, 1 << 22));
        juce::AudioBuffer<float> block (std::max (channels, 1), 8192);
        const bool ours = juce::StringArray { "MP3 file", "AAC file", "CAF file" }.contains (reader->getFormatName());
        bool failedARead = false;

        for (int start = 0; start < readable + 20000; start += block.getNumSamples())
        {
            // A failed read of FFmpeg's readers gives silence, never part-converted samples.
            const bool read = reader->read (&block, 0, block.getNumSamples(), start, true, true);
            failedARead = failedARead || ! read;

            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (ch, i)) && (read || ! ours || block.getSample (ch, i) == 0.0f));
        }

        if (broken.failsARead)
        {
            EXPECT_TRUE (failedARead);
        }

        // A jump back after reading to the end.
        reader->read (&block, 0, block.getNumSamples(), readable / 3, true, true);
    }
}
