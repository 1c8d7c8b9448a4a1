#include "PlayerTestSupport.h"
#include "engine/RegularFileInputStream.h"
#include "support/UnreadableFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace quenlis;
using namespace quenlis::test;

namespace
{

// At rest the worker waits for its wake-up event without a time-out (which is what asleep
// says), so it makes no pass until it is asked for something. A worker that polls, or that is
// kept busy by what it was given before, never gets there.
bool restsUntilAsked (const ReferencePlayer& player)
{
    return waitUntil ([&] { return player.isWorkerAsleep(); });
}

} // namespace

// Paths from curve files can name pipes, devices or folders. A pipe that nobody writes to would
// block an ordinary open for ever; the player must refuse all of them promptly and still stop.
TEST (PlayerSourcePaths, PipesDevicesAndFoldersAreRefusedWithoutBlocking)
{
    TempFolder temp;
    const auto fifo = temp.file ("x.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = temp.file ("folder.wav");
    ASSERT_TRUE (folder.createDirectory());
    const auto device = temp.file ("zero.wav");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));
    const auto song = temp.file ("song.wav");
    ASSERT_TRUE (writeIndexFile (song, rate48, 0.5));

    struct Case { juce::File file; ReferencePlayer::State state; };
    const Case cases[] = {
        { fifo, ReferencePlayer::unreadable },
        { folder, ReferencePlayer::fileMissing },
        { device, ReferencePlayer::unreadable },
        { song, ReferencePlayer::ready },
        { fifo, ReferencePlayer::unreadable },
    };

    {
        ReferencePlayer player;
        player.prepare (rate48);

        for (const auto& c : cases)
        {
            player.load (c.file, {});
            EXPECT_TRUE (waitForState (player, c.state)) << c.file.getFileName() << " gave " << (int) player.getState();
        }

        player.prepare (44100.0);   // replaces the worker: it must end on its own
    }

    using Kind = RegularFileInputStream::Kind;
    struct OpenCase { juce::File file; Kind kind; };
    const OpenCase opens[] = {
        { fifo, Kind::other }, { device, Kind::other }, { folder, Kind::directory },
        { temp.file ("gone.wav"), Kind::missing }, { juce::File(), Kind::missing }, { song, Kind::regular },
    };

    for (const auto& c : opens)
    {
        auto kind = Kind::missing;
        const auto stream = RegularFileInputStream::open (c.file, kind);
        EXPECT_EQ (kind, c.kind) << c.file.getFullPathName();
        EXPECT_EQ (stream != nullptr, c.kind == Kind::regular) << c.file.getFullPathName();
    }
}

TEST (PlayerSourcePaths, AFileThatMayNotBeReadIsToldApart)
{
    TempFolder temp;
    const auto song = temp.file ("song.wav");
    ASSERT_TRUE (writeIndexFile (song, rate48, 0.5));
    const auto folder = temp.file ("closed");
    ASSERT_TRUE (folder.createDirectory());
    const auto inside = folder.getChildFile ("inside.wav");
    ASSERT_TRUE (writeIndexFile (inside, rate48, 0.5));
    const auto notes = temp.file ("notes.txt");     // no audio format takes the name
    ASSERT_TRUE (notes.replaceWithText ("notes"));

    using Kind = RegularFileInputStream::Kind;
    const test::UnreadableFile lockedSong (song), lockedFolder (folder), lockedNotes (notes);

    // Without read permission on the file, or search permission on a folder on the way.
    for (const auto& file : { song, inside })
    {
        auto kind = Kind::missing;
        EXPECT_EQ (RegularFileInputStream::open (file, kind), nullptr);
        EXPECT_EQ (kind, Kind::denied) << file.getFullPathName();
    }

    // The player's thread starts here, without the capabilities the test thread dropped.
    ReferencePlayer player;
    player.prepare (rate48);

    for (const auto& file : { song, inside, notes })
    {
        player.load (file, {});
        EXPECT_TRUE (waitForState (player, ReferencePlayer::noPermission)) << file.getFullPathName() << " gave " << (int) player.getState();
    }
}

TEST (PlayerSourcePaths, RegularFileStreamReadsAndSeeksLikeAFileStream)
{
    TempFolder temp;
    const auto f = temp.file ("bytes.wav");
    juce::MemoryBlock bytes;
    for (int i = 0; i < 10000; ++i)
        bytes.append (&i, 1);
    ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));

    auto kind = RegularFileInputStream::Kind::missing;
    auto stream = RegularFileInputStream::open (f, kind);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 10000);

    char buffer[100];
    ASSERT_TRUE (stream->setPosition (9950));
    EXPECT_EQ (stream->read (buffer, 100), 50);
    EXPECT_EQ (std::memcmp (buffer, static_cast<const char*> (bytes.getData()) + 9950, 50), 0);
    EXPECT_TRUE (stream->isExhausted());
    ASSERT_TRUE (stream->setPosition (3));
    EXPECT_EQ (stream->read (buffer, 10), 10);
    EXPECT_EQ (stream->getPosition(), 13);
    EXPECT_EQ (std::memcmp (buffer, static_cast<const char*> (bytes.getData()) + 3, 10), 0);
}

// With nothing to stream the worker sleeps until it is asked; every way of asking must still
// reach it, since no timer would make up for a lost wake-up.
TEST (PlayerWorker, SleepsAtRestAndWakesForEveryRequest)
{
    TempFolder temp;
    const auto song = temp.file ("song.wav");
    ASSERT_TRUE (writeIndexFile (song, rate48, 0.2));

    ReferencePlayer player;
    AudioDriver driver (player);
    player.prepare (rate48);
    EXPECT_TRUE (restsUntilAsked (player)) << "idle, nothing loaded";

    for (int round = 0; round < 50; ++round)
    {
        player.load (song, {});
        ASSERT_TRUE (waitForState (player, ReferencePlayer::ready)) << "round " << round;
        ASSERT_TRUE (driver.waitForStart()) << "round " << round;
        player.clear();
        player.load (temp.file ("gone.wav"), {});
        ASSERT_TRUE (waitForState (player, ReferencePlayer::fileMissing)) << "round " << round;
    }

    // Played to its end, the reference leaves the worker nothing to do.
    player.load (song, {});
    ASSERT_TRUE (waitForState (player, ReferencePlayer::ready));
    ASSERT_TRUE (driver.waitForStart());
    driver.run (12000, 512);
    ASSERT_TRUE (player.isEnded());
    EXPECT_TRUE (restsUntilAsked (player)) << "played to the end";

    // A seek after that rest still starts playback.
    player.seek ({ 0.05, 0.0, -1.0, false });
    ASSERT_TRUE (driver.waitForStart());
    EXPECT_GT (driver.positions.back(), 0.05);
}

// A start that finds both streams held (a crossfade in progress) waits for the audio thread to
// let one go, whether the crossfade ends or a failed load drops both.
TEST (PlayerWorker, StartWaitingForAStreamIsWokenWhenOneIsFreed)
{
    TempFolder temp;
    const auto first = temp.file ("first.wav");
    const auto second = temp.file ("second.wav");
    ASSERT_TRUE (writeIndexFile (first, rate48, 2.0));
    ASSERT_TRUE (writeIndexFile (second, rate48, 2.0));

    ReferencePlayer player;
    AudioDriver driver (player);
    player.prepare (rate48);

    for (const bool dropBoth : { false, true })
    {
        player.load (first, {});
        ASSERT_TRUE (waitForState (player, ReferencePlayer::ready));
        ASSERT_TRUE (driver.waitForStart (64));
        driver.run (1024, 64);      // any crossfade into it ends

        // The next stream is claimed and the first one fades out over 576 frames.
        player.load (second, {});
        ASSERT_TRUE (waitForState (player, ReferencePlayer::ready));
        ASSERT_TRUE (driver.waitForStart (64));

        // The new start finds both streams held and can only go ahead once one is let go.
        const double target = dropBoth ? 0.5 : 1.0;
        if (dropBoth)
        {
            player.load (temp.file ("gone.wav"), {});
            ASSERT_TRUE (waitForState (player, ReferencePlayer::fileMissing));
            player.load (first, { target, 0.0, -1.0, false });
            ASSERT_TRUE (waitForState (player, ReferencePlayer::ready));
        }
        else
        {
            player.seek ({ target, 0.0, -1.0, false });
        }

        // The audio thread goes on (ending the crossfade, or dropping both streams) until the
        // new start plays.
        driver.waitForWorker = false;
        const auto until = std::chrono::steady_clock::now() + generousWait;
        while (! (player.getPosition() >= target) && std::chrono::steady_clock::now() < until)
        {
            driver.run (64, 64);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        driver.waitForWorker = true;
        ASSERT_GE (player.getPosition(), target) << (dropBoth ? "after a drop" : "after a crossfade");
        driver.run (1024, 64);      // and so does this one
    }
}
