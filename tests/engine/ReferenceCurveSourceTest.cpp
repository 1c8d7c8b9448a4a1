#include "engine/ReferenceCurve.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace quenlis;

// A curve file's source path is outside input: only a regular file (or one that is missing for
// now and may come back) is handed out to be opened.
TEST (ReferenceCurveSource, OnlyRegularOrMissingFilesAreHandedOut)
{
    // Made and created in one step, so a test process running alongside never shares it.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quenlis-source-XXXXXX").getFullPathName().toStdString();
    ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
    const juce::File dir (pattern);
    const auto song = dir.getChildFile ("song.wav");
    ASSERT_TRUE (song.replaceWithText ("x"));
    const auto folder = dir.getChildFile ("x.wav");
    ASSERT_TRUE (folder.createDirectory());
    const auto fifo = dir.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkToFifo = dir.getChildFile ("link.wav");
    ASSERT_TRUE (fifo.createSymbolicLink (linkToFifo, true));
    const auto linkToSong = dir.getChildFile ("alias.wav");
    ASSERT_TRUE (song.createSymbolicLink (linkToSong, true));
    const auto device = dir.getChildFile ("zero.wav");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));

    struct Case { juce::File file; bool handedOut; };
    const Case cases[] = {
        { song, true }, { linkToSong, true }, { dir.getChildFile ("later.wav"), true },
        { folder, false }, { fifo, false }, { linkToFifo, false }, { device, false },
    };

    ReferenceCurve curve;
    for (const auto& c : cases)
    {
        curve.sourcePath = c.file.getFullPathName();
        EXPECT_EQ (curve.sourceFile(), c.handedOut ? c.file : juce::File()) << c.file.getFileName();
    }

    dir.deleteRecursively();
}
