/*
 * Checks how an audio file is examined before a reference is made from it. The first tests hand
 * numbers to the functions that write the sample rate and the info line; the others write files to
 * a temporary folder, pass them to checkReferenceFile with a format manager and compare the error,
 * info, name, size, hash and note that come back. A refusal is reported in the error text, and
 * what could still be learnt about the file is filled in beside it.
 */
#include <ui/library/NewReferenceFileCheck.h>

#include "support/AudioTestFiles.h"
#include "support/TestValues.h"
#include "support/UnreadableFile.h"

#include <engine/SourceFingerprint.h>
#include <library/AudioFormats.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

using quenlis::test::utf8;

// Rates are written in kHz with as many decimals as they need, up to three here, and no trailing
// zeros: 11025 Hz gives 11.025 and 48000 Hz gives 48.
TEST (NewReferenceFileInfo, SampleRates)
{
    const std::pair<double, const char*> cases[] {
        { 44100.0, "44.1" }, { 88200.0, "88.2" }, { 48000.0, "48" }, { 96000.0, "96" },
        { 22050.0, "22.05" }, { 11025.0, "11.025" }, { 192000.0, "192" }, { 176400.0, "176.4" },
    };

    for (const auto& [rate, text] : cases)
        EXPECT_EQ (sampleRateText (rate), juce::String (text)) << rate;
}

TEST (NewReferenceFileInfo, InfoLines)
{
    EXPECT_EQ (audioInfoLine ("WAV file", "wav", 44100.0, 24, false, 2, 205.0),
               utf8 ("WAV \xc2\xb7 44.1 kHz \xc2\xb7 24-bit \xc2\xb7 stereo \xc2\xb7 3:25"));
    // The flag after the bit depth adds "float", and seconds are padded to two digits, so 61 s
    // reads 1:01.
    EXPECT_EQ (audioInfoLine ("WAV file", "wav", 48000.0, 32, true, 2, 61.0),
               utf8 ("WAV \xc2\xb7 48 kHz \xc2\xb7 32-bit float \xc2\xb7 stereo \xc2\xb7 1:01"));
    // No bit depth (a compressed format), mono, and a 59.6 s track shown as a whole minute.
    EXPECT_EQ (audioInfoLine ("MP3 file", "mp3", 44100.0, 0, false, 1, 59.6),
               utf8 ("MP3 \xc2\xb7 44.1 kHz \xc2\xb7 mono \xc2\xb7 1:00"));
    // Here the short name comes from the format's name, not from the extension. Above two channels
    // the count is shown, and minutes run on past an hour: 3723.4 s rounds to 3723 s, which is 62
    // times 60 plus 3.
    EXPECT_EQ (audioInfoLine ("AAC file", "m4a", 22050.0, 16, false, 6, 3723.4),
               utf8 ("AAC \xc2\xb7 22.05 kHz \xc2\xb7 16-bit \xc2\xb7 6 channels \xc2\xb7 62:03"));
    // A platform codec reader names the file by its extension.
    EXPECT_EQ (audioInfoLine ("CoreAudio format", "caf", 48000.0, 0, false, 2, 9.0),
               utf8 ("CAF \xc2\xb7 48 kHz \xc2\xb7 stereo \xc2\xb7 0:09"));
}

class NewReferenceFileCheckTest : public testing::Test
{
protected:
    // A format manager without registered formats finds no reader, and even good files would be
    // refused.
    void SetUp() override   { registerAudioFormats (formats); }

    // Writes a test signal and returns its file. The write is checked with EXPECT_TRUE because a
    // fatal ASSERT_TRUE can only be used in a function that returns void. 32 bits produce a float
    // file, as the first test's info line shows.
    juce::File writeWav (const juce::String& name, double seconds, double rate, int channels, int bits)
    {
        const auto f = folder.file (name);
        EXPECT_TRUE (test::writeAudio (f, test::musicLike (seconds, rate, channels), rate, bits));
        return f;
    }

    test::TestFolder folder;
    juce::AudioFormatManager formats;
};

TEST_F (NewReferenceFileCheckTest, ReadableFilesAndTheTenSecondLimit)
{
    const auto longFile = writeWav ("Float Track.wav", 59.6, 8000.0, 2, 32);
    const auto check = checkReferenceFile (longFile, formats);
    EXPECT_EQ (check.error, "");
    EXPECT_EQ (check.info, utf8 ("WAV \xc2\xb7 8 kHz \xc2\xb7 32-bit float \xc2\xb7 stereo \xc2\xb7 1:00"));
    EXPECT_EQ (check.name, "Float Track");
    EXPECT_EQ (check.size, longFile.getSize());
    // The hash is the one sha256OfFileHead gives, so it can be compared with the source hash
    // stored in a curve.
    EXPECT_EQ (check.hash, sha256OfFileHead (longFile));
    EXPECT_EQ (check.hash.length(), 64);

    // Refused, with a complete info line and its hash all the same.
    const auto shortFile = writeWav ("Short.wav", 9.9, 8000.0, 1, 16);
    // The limit is tested on the exact length, the info line on the rounded one: 9.9 s is refused
    // although it is displayed as 0:10.
    const auto refused = checkReferenceFile (shortFile, formats);
    EXPECT_EQ (refused.error, juce::String (tooShortAudioText));
    EXPECT_EQ (refused.info, utf8 ("WAV \xc2\xb7 8 kHz \xc2\xb7 16-bit \xc2\xb7 mono \xc2\xb7 0:10"));
    EXPECT_EQ (refused.hash, sha256OfFileHead (shortFile));

    // The limit is inclusive: exactly ten seconds are accepted.
    EXPECT_EQ (checkReferenceFile (writeWav ("Ten.wav", 10.0, 8000.0, 1, 16), formats).error, "");
}

TEST_F (NewReferenceFileCheckTest, UnreadableFiles)
{
    const auto damaged = folder.file ("Broken.wav");
    ASSERT_TRUE (damaged.replaceWithText ("RIFF and nothing a reader could open"));
    const auto check = checkReferenceFile (damaged, formats);
    EXPECT_EQ (check.error, juce::String (unreadableAudioText));
    // Without a reader there is no rate or duration to show, so the line falls back to the
    // extension and the size on disk.
    EXPECT_EQ (check.info, utf8 ("WAV \xc2\xb7 ") + juce::File::descriptionOfSizeInBytes (damaged.getSize()));
    // The empty hash matters later: the duplicate search matches nothing for it.
    EXPECT_EQ (check.hash, "");
    EXPECT_EQ (check.name, "Broken");

    const auto missing = checkReferenceFile (folder.file ("Gone.flac"), formats);
    EXPECT_EQ (missing.error, juce::String (unreadableAudioText));
    EXPECT_EQ (missing.size, 0);
    EXPECT_EQ (missing.info, utf8 ("FLAC \xc2\xb7 0 bytes"));

    // An empty path and a folder give the same error as a damaged file.
    EXPECT_EQ (checkReferenceFile (juce::File(), formats).error, juce::String (unreadableAudioText));
    EXPECT_EQ (checkReferenceFile (folder.file ("Gone.flac").getParentDirectory(), formats).error,
               juce::String (unreadableAudioText));

    // A header that claims audio but carries no samples.
    const auto empty = writeWav ("Empty.wav", 0.0, 8000.0, 2, 16);
    // The file has no duration at all, yet the error is "unreadable" rather than "too short".
    EXPECT_EQ (checkReferenceFile (empty, formats).error, juce::String (unreadableAudioText));
}

TEST_F (NewReferenceFileCheckTest, AFileCutShortIsTakenForTheAudioItHolds)
{
    const auto cut = writeWav ("Cut.wav", 32.0, 8000.0, 2, 16);
    // Keeps 16 s of the 32: 16 * 8000 frames of 4 bytes (two channels of 2 bytes), 512,000 bytes
    // in all. The header still claims the full length, and the 16 s that remain are above the
    // ten-second limit.
    ASSERT_TRUE (test::cutAudioData (cut, 16 * 8000, 2 * 2));
    const auto check = checkReferenceFile (cut, formats);
    EXPECT_EQ (check.error, "");
    EXPECT_EQ (check.info, utf8 ("WAV \xc2\xb7 8 kHz \xc2\xb7 16-bit \xc2\xb7 stereo \xc2\xb7 0:16 \xc2\xb7 ends early"));
    EXPECT_EQ (check.note, "The audio file ends at 0:16, before the 0:32 its header gives. The reference is made from the audio that is there.");
    EXPECT_EQ (check.hash, sha256OfFileHead (cut));

    EXPECT_EQ (checkReferenceFile (writeWav ("Whole.wav", 12.0, 8000.0, 2, 16), formats).note, "");
}

TEST_F (NewReferenceFileCheckTest, AFileThatMayNotBeReadSaysWhy)
{
    const auto song = writeWav ("Locked.wav", 12.0, 8000.0, 2, 16);
    const test::UnreadableFile locked (song);
    const auto check = checkReferenceFile (song, formats);
    // Missing permission has its own text instead of the general unreadable one, while the size
    // can still be shown.
    EXPECT_EQ (check.error, "This file can't be opened: you don't have permission to read it.");
    EXPECT_EQ (check.info, utf8 ("WAV \xc2\xb7 ") + juce::File::descriptionOfSizeInBytes (song.getSize()));
    EXPECT_EQ (check.hash, "");
}

} // namespace
} // namespace quenlis
