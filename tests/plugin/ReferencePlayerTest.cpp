#include "PlayerTestSupport.h"
#include "plugin/RateConverter.h"
#include "support/AudioTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace quenlis;
using namespace quenlis::test;

namespace
{

struct PlayerFixture : testing::Test
{
    TempFolder temp;
    ReferencePlayer player;
    AudioDriver driver { player };

    juce::File indexFile (double rate = rate48, double seconds = 3.0, const char* name = "index.wav")
    {
        auto f = temp.file (name);
        EXPECT_TRUE (writeIndexFile (f, rate, seconds));
        return f;
    }

    void start (const juce::File& f, PlayRequest r = {}, double hostRate = rate48)
    {
        player.prepare (hostRate);
        player.load (f, r);
        ASSERT_TRUE (waitForState (player, ReferencePlayer::ready));
        ASSERT_TRUE (driver.waitForStart (256));
    }
};

double rms (const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) v[i] * v[i];
    return std::sqrt (sum / (double) (to - from));
}

} // namespace

TEST_F (PlayerFixture, FileAtHostRateIsCopiedExactlyWhateverTheSubBlockSizes)
{
    start (indexFile());

    const int sizes[] = { 480, 1024, 17, 256, 999, 1 };
    for (int round = 0; round < 20; ++round)
        for (auto n : sizes)
            driver.run (n, n);

    int64_t frames = 0;
    for (size_t i = 0; i < driver.left.size(); ++i)
    {
        ASSERT_EQ (driver.left[i], indexValue ((int64_t) i)) << "frame " << i;
        ASSERT_EQ (driver.right[i], -indexValue ((int64_t) i)) << "frame " << i;
    }
    frames = (int64_t) driver.left.size();
    EXPECT_NEAR (player.getPosition(), (double) frames / rate48, 1e-9);
    EXPECT_FALSE (player.isEnded());
    EXPECT_EQ (player.getFileSampleRate(), rate48);
    EXPECT_DOUBLE_EQ (player.getDurationSeconds(), 3.0);
}

TEST_F (PlayerFixture, RangeEndFadesOverSixMillisecondsThenEnds)
{
    // The range's length is not a multiple of 256, so the fade crosses a block boundary.
    start (indexFile(), { 1.0, 1.0, 1.5001, false });
    driver.run (48000, 512);

    const int rangeFrames = (int) std::llround (0.5001 * rate48);
    const int fade = 288;
    for (int i = 0; i < rangeFrames; ++i)
    {
        const int after = rangeFrames - 1 - i;
        const float gain = after < fade ? (float) (after + 1) / (float) (fade + 1) : 1.0f;
        ASSERT_NEAR (driver.left[(size_t) i], indexValue (48000 + i) * gain, 1e-7) << "frame " << i;
    }
    for (size_t i = (size_t) rangeFrames; i < driver.left.size(); ++i)
        ASSERT_EQ (driver.left[i], 0.0f) << "frame " << i;

    EXPECT_TRUE (player.isEnded());
    EXPECT_NEAR (player.getPosition(), 1.5001, 1.0 / rate48);
}

TEST_F (PlayerFixture, RangeEndingAtTheFileEndHasNoFade)
{
    start (indexFile (rate48, 1.0), { 0.5, 0.5, 1.0, false });
    driver.run (30000, 1024);

    for (int i = 0; i < 24000; ++i)
        ASSERT_EQ (driver.left[(size_t) i], indexValue (24000 + i)) << "frame " << i;
    EXPECT_EQ (driver.left[24000], 0.0f);
    EXPECT_TRUE (player.isEnded());
}

// Cut off mid-sound: B plays the audio that is there and fades out over the last 6 ms, as at
// the end of a range, instead of stopping on whatever sample the cut left.
TEST_F (PlayerFixture, AFileCutShortPlaysItsAudioAndFadesOutWhereItEnds)
{
    const auto cut = indexFile (rate48, 1.0, "cut.wav");
    ASSERT_TRUE (test::cutAudioData (cut, 24000, 2 * 4));
    start (cut, { 0.25, 0.0, -1.0, false });
    EXPECT_DOUBLE_EQ (player.getDurationSeconds(), 0.5);
    driver.run (24000, 1024);

    const int frames = 12000, fade = 288;
    for (int i = 0; i < frames; ++i)
    {
        const int after = frames - 1 - i;
        const float gain = after < fade ? (float) (after + 1) / (float) (fade + 1) : 1.0f;
        ASSERT_NEAR (driver.left[(size_t) i], indexValue (12000 + i) * gain, 1e-7) << "frame " << i;
    }
    for (size_t i = (size_t) frames; i < driver.left.size(); ++i)
        ASSERT_EQ (driver.left[i], 0.0f) << "frame " << i;

    EXPECT_TRUE (player.isEnded());
}

TEST_F (PlayerFixture, LoopWrapsWithEqualPowerCrossfadeAndNeverEnds)
{
    start (indexFile(), { 0.5, 0.5, 0.7, true });
    driver.run (9600 * 4, 700);

    // Model: the range plays to its end, then 288 frames of the audio running on past the end
    // fade into the audio from the loop's start; the period stays 0.2 s.
    const int L = 288, begin = 24000, end = 33600;
    std::vector<float> expected;
    int64_t pos = begin;
    while (expected.size() < driver.left.size())
    {
        while (pos < end)
            expected.push_back (indexValue (pos++));
        for (int i = 0; i < L; ++i)
        {
            const double theta = juce::MathConstants<double>::halfPi * (i + 1) / (L + 1);
            expected.push_back ((float) (indexValue (begin + i) * std::sin (theta) + indexValue (pos + i) * std::cos (theta)));
        }
        pos = begin + L;
    }

    for (size_t i = 0; i < driver.left.size(); ++i)
        ASSERT_NEAR (driver.left[i], expected[i], 2e-7) << "frame " << i;
    EXPECT_FALSE (player.isEnded());
}

TEST_F (PlayerFixture, LoopOverRangeOfFiftyMillisecondsOrLessPlaysOnce)
{
    start (indexFile(), { 1.0, 1.0, 1.05, true });
    driver.run (9600, 512);

    EXPECT_EQ (driver.left[0], indexValue (48000));
    EXPECT_NE (driver.left[2399], 0.0f);
    for (size_t i = 2400; i < driver.left.size(); ++i)
        ASSERT_EQ (driver.left[i], 0.0f);
    EXPECT_TRUE (player.isEnded());
}

TEST_F (PlayerFixture, NewLoadCrossfadesStreamsOverTwelveMilliseconds)
{
    auto second = temp.file ("second.wav");
    ASSERT_TRUE (writeWav (second, rate48, 96000, 2, [] (int, int64_t i) { return 0.5f + indexValue (i); }));

    start (indexFile());
    driver.run (24000, 480);
    // The worker tops the stream up, so the crossfade has the old stream's frames to fade out.
    ASSERT_TRUE (waitUntil ([&] { return player.readableFrames() > (player.getStreamCapacity() - 1) * ReferencePlayer::blockFrames; }));
    player.load (second, {});
    ASSERT_TRUE (waitUntil ([&] { return player.hasOffer(); }));
    driver.run (24000, 480);

    size_t s = 0;
    while (s < driver.left.size() && driver.left[s] == indexValue ((int64_t) s))
        ++s;
    ASSERT_LT (s, driver.left.size() - 2000);
    EXPECT_EQ ((s - 256) % 480, 0u) << "the switch happens at a sub-block's start";

    const int L = 576;
    for (int j = 0; j < L; ++j)
    {
        const double theta = juce::MathConstants<double>::halfPi * (j + 1) / (L + 1);
        const double expected = (0.5 + indexValue (j)) * std::sin (theta) + indexValue ((int64_t) s + j) * std::cos (theta);
        ASSERT_NEAR (driver.left[s + (size_t) j], expected, 1e-6) << "fade frame " << j;
    }
    for (size_t k = s + L; k < driver.left.size(); ++k)
        ASSERT_EQ (driver.left[k], 0.5f + indexValue ((int64_t) (k - s))) << "frame " << k;
}

TEST_F (PlayerFixture, ParksAfterFiveSecondsAndResumesWithoutAJump)
{
    start (indexFile (rate48, 14.0));
    driver.run (24000 - 256, 512);
    ASSERT_TRUE (player.isLive());

    // B not wanted: the reference keeps running; after 5 s the worker stops decoding.
    driver.run ((int) (6.0 * rate48), 512, false);
    ASSERT_TRUE (waitUntil ([&] { return player.readableFrames() >= ReferencePlayer::blockFrames; }));
    EXPECT_FALSE (player.isLive()) << "the next block is a parked one";
    const auto frames = (int64_t) driver.left.size();
    EXPECT_NEAR (player.getPosition(), (double) frames / rate48, 1e-9);
    EXPECT_EQ (driver.left.back(), 0.0f) << "parked blocks are silent";
    for (size_t i = 1; i < driver.positions.size(); ++i)
        ASSERT_GT (driver.positions[i], driver.positions[i - 1]);

    // B wanted again: decoding restarts at the position reached, and the fresh stream is
    // skipped forward by what played while the worker restarted. The audio side waits for the
    // fresh stream's offer here, so how far it got does not depend on the machine's speed.
    driver.run (256, 256);
    ASSERT_TRUE (waitUntil ([&] { return player.hasOffer(); }));
    const auto claim = driver.left.size();
    driver.run (256, 256);
    ASSERT_TRUE (player.isLive());
    driver.run (24000, 256, true, false, 4.0);

    for (size_t k = claim + 576 + 256; k < driver.left.size(); ++k)
        ASSERT_EQ (driver.left[k], indexValue ((int64_t) k)) << "frame " << k;
    EXPECT_NEAR (player.getPosition(), (double) driver.left.size() / rate48, 1e-9);
}

TEST_F (PlayerFixture, SeekDuringPendingLoadGivesOneStart)
{
    // The worker starts only with prepare, so both requests are pending together.
    const auto f = indexFile();
    player.load (f, {});
    EXPECT_EQ (player.getState(), ReferencePlayer::loading);
    player.seek ({ 2.0, 0.0, -1.0, false });
    player.updateRange ({ 9.0, 2.0, 2.5, false });
    player.prepare (rate48);
    ASSERT_TRUE (waitForState (player, ReferencePlayer::ready));
    ASSERT_TRUE (driver.waitForStart (256));
    driver.run (30000, 1000);

    // No fade-in, no second start: the first frame is the seek's, the range the update's.
    for (int i = 0; i < 24000 - 288; ++i)
        ASSERT_EQ (driver.left[(size_t) i], indexValue (96000 + i)) << "frame " << i;
    EXPECT_EQ (driver.left[24000], 0.0f);
    EXPECT_TRUE (player.isEnded());
}

TEST_F (PlayerFixture, UpsamplesWithUnityGainAndExactTiming)
{
    auto f = temp.file ("sine441.wav");
    ASSERT_TRUE (writeSineFile (f, 44100.0, 2.0, 1000.0, 0.5f));
    start (f, {}, rate48);
    driver.run (48000 - 256, 1024);

    double maxError = 0.0;
    for (size_t k = 2000; k < driver.left.size(); ++k)
    {
        const double t = (double) k / rate48;
        maxError = std::max (maxError, std::abs (driver.left[k] - 0.5 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t)));
    }
    EXPECT_LT (maxError, 2e-3);
    EXPECT_NEAR (player.getPosition(), 1.0, 1e-9);
    EXPECT_EQ (player.getFileSampleRate(), 44100.0);
}

TEST_F (PlayerFixture, DownsamplingKeepsThePassbandAndRemovesWhatWouldAlias)
{
    struct Case { double hz; double minDb, maxDb; };
    const Case cases[] = { { 1000.0, -0.1, 0.1 }, { 15000.0, -0.2, 0.2 }, { 30000.0, -200.0, -65.0 } };

    for (const auto& c : cases)
    {
        ReferencePlayer p;
        AudioDriver d (p);
        auto f = temp.file ("sine96.wav");
        ASSERT_TRUE (writeSineFile (f, 96000.0, 1.0, c.hz, 0.5f));
        p.prepare (44100.0);
        p.load (f, {});
        ASSERT_TRUE (waitForState (p, ReferencePlayer::ready));
        ASSERT_TRUE (d.waitForStart());
        d.run (30000, 1024);

        const auto level = juce::Decibels::gainToDecibels (rms (d.left, 4000, 30000) / (0.5 / std::sqrt (2.0)), -200.0);
        EXPECT_GE (level, c.minDb) << c.hz << " Hz";
        EXPECT_LE (level, c.maxDb) << c.hz << " Hz";
    }
}

TEST_F (PlayerFixture, LowpassOnlyWhenTheFileRateIsAboveTheHostRate)
{
    struct Case { double fileRate, hostRate; bool passThrough, lowpass; };
    const Case cases[] = { { 48000, 48000, true, false }, { 44100, 48000, false, false }, { 96000, 44100, false, true } };
    for (const auto& c : cases)
    {
        auto f = temp.file ("rate.wav");
        ASSERT_TRUE (writeIndexFile (f, c.fileRate, 0.1));
        std::unique_ptr<juce::AudioFormatReader> reader (player.getFormatManager().createReaderFor (f));
        ASSERT_NE (reader, nullptr);
        RateConverter converter (*reader, c.hostRate);
        EXPECT_EQ (converter.isPassThrough(), c.passThrough);
        EXPECT_EQ (converter.hasLowpass(), c.lowpass);
    }
}

/** A reader that fails every read after writing loud values, as some decoders do when they
    give up part-way through. */
struct FailingReader : juce::AudioFormatReader
{
    FailingReader() : juce::AudioFormatReader (nullptr, "failing")
    {
        sampleRate = 48000.0;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = 48000;
        numChannels = 2;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64, int n) override
    {
        for (int ch = 0; ch < numDest; ++ch)
            if (dest[ch] != nullptr)
                std::fill_n (reinterpret_cast<float*> (dest[ch]) + offset, n, 0.9f);

        return false;
    }
};

TEST (RateConverter, AFailedReadPlaysAsSilence)
{
    for (const double hostRate : { 48000.0, 44100.0 })
    {
        FailingReader reader;
        RateConverter converter (reader, hostRate);
        std::vector<float> left (2048, 1.0f), right (2048, 1.0f);
        converter.pull (left.data(), right.data(), 2048);

        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << hostRate << " Hz, frame " << i;
    }
}

TEST_F (PlayerFixture, StatesOfMissingUnreadableReadyAndIdle)
{
    EXPECT_EQ (player.getState(), ReferencePlayer::idle);
    EXPECT_EQ (player.getPosition(), -1.0);
    player.prepare (rate48);

    auto text = temp.file ("notes.wav");
    text.replaceWithText ("not audio at all");
    auto empty = temp.file ("empty.wav");
    ASSERT_TRUE (writeIndexFile (empty, rate48, 0.0));

    struct Case { juce::File file; ReferencePlayer::State state; };
    const Case cases[] = {
        { juce::File(), ReferencePlayer::fileMissing },
        { temp.file ("gone.wav"), ReferencePlayer::fileMissing },
        { temp.folder, ReferencePlayer::fileMissing },
        { text, ReferencePlayer::unreadable },
        { empty, ReferencePlayer::unreadable },
        { indexFile(), ReferencePlayer::ready },
    };
    for (const auto& c : cases)
    {
        player.load (c.file, {});
        EXPECT_TRUE (waitForState (player, c.state)) << c.file.getFullPathName() << " gave " << (int) player.getState();
    }

    player.clear();
    EXPECT_EQ (player.getState(), ReferencePlayer::idle);
}

TEST_F (PlayerFixture, FailedLoadSilencesThePlayingReference)
{
    start (indexFile());
    driver.run (4800, 480);
    player.load (temp.file ("gone.wav"), {});
    ASSERT_TRUE (waitForState (player, ReferencePlayer::fileMissing));
    driver.waitForWorker = false;
    const auto before = driver.left.size();
    driver.run (4800, 480);
    driver.run (4800, 480);
    for (size_t i = before + 4800; i < driver.left.size(); ++i)
        ASSERT_EQ (driver.left[i], 0.0f);
}

TEST_F (PlayerFixture, PrepareAtAnotherRateReplacesTheWorkerAndResumesThere)
{
    start (indexFile (rate48, 3.0));
    driver.run (48000 - 256, 1000);
    ASSERT_NEAR (player.getPosition(), 1.0, 1e-9);

    player.prepare (96000.0);
    EXPECT_EQ (player.getSampleRate(), 96000.0);
    EXPECT_EQ (player.getStreamCapacity(), 256);

    AudioDriver after (player);
    ASSERT_TRUE (after.waitForStart (96));
    after.run (9600, 960);

    // The file plays on from 1 s, two output frames per file frame.
    EXPECT_NEAR (player.getPosition(), 1.0 + (double) after.left.size() / 96000.0, 1e-9);
    for (size_t k = 1000; k < after.left.size(); ++k)
        ASSERT_NEAR (after.left[k], indexValue (48000) + (float) k * 0.5f / 4194304.0f, 2e-6) << "frame " << k;
}

TEST (ReferencePlayerPrepare, RateAndStreamCapacity)
{
    struct Case { double requested, rate; int blocks; };
    const Case cases[] = { { 0.0, 48000, 128 }, { -44100.0, 48000, 128 }, { 44100, 44100, 128 }, { 48000, 48000, 128 },
                           { 88200, 88200, 256 }, { 96000, 96000, 256 }, { 176400, 176400, 512 }, { 192000, 192000, 512 } };
    for (const auto& c : cases)
    {
        ReferencePlayer p;
        p.prepare (c.requested);
        EXPECT_EQ (p.getSampleRate(), c.rate);
        EXPECT_EQ (p.getStreamCapacity(), c.blocks) << c.requested;
    }
}

// The host's stop fades B out over 10 ms on audio read ahead, then holds it silent at the
// position where the transport stopped; the next roll fades in from that same frame.
TEST_F (PlayerFixture, StoppedTransportFadesOutThenHoldsThePositionInSilence)
{
    start (indexFile());
    driver.run (4800, 480);
    const auto held = player.getPosition();
    const auto stoppedAt = (std::int64_t) driver.left.size();
    const auto fade = (std::int64_t) std::lround (ReferencePlayer::transportFadeSeconds * rate48);
    ASSERT_EQ (fade, 480);

    driver.run (4800, 160, true, true);
    for (std::int64_t j = 0; j < 4800; ++j)
    {
        const auto expected = j < fade ? indexValue (stoppedAt + j) * (float) std::sin (juce::MathConstants<double>::halfPi * (double) (fade - 1 - j) / (double) fade)
                                       : 0.0f;
        ASSERT_NEAR (driver.left[(size_t) (stoppedAt + j)], expected, 1.0e-7f) << "frame " << j << " after the stop";
    }
    EXPECT_EQ (player.getPosition(), held);

    driver.run (960, 480);
    for (std::int64_t j = 0; j < 960; ++j)
    {
        const auto gain = j < fade ? (float) std::sin (juce::MathConstants<double>::halfPi * (double) (j + 1) / (double) fade) : 1.0f;
        ASSERT_NEAR (driver.left[(size_t) (stoppedAt + 4800 + j)], indexValue (stoppedAt + j) * gain, 1.0e-7f) << "frame " << j << " after the roll";
    }
    EXPECT_EQ (driver.left.back(), indexValue (stoppedAt + 959));
}

// The reference heard across the host's stops and starts, as a user listens to it: the left
// channel codes the position, the right is a 200 Hz sine at 0.5. Near each edge no step between
// neighbouring frames is much larger than the sine's own, where a cut would jump by the signal.
TEST_F (PlayerFixture, HostStopsAndStartsNeverClick)
{
    constexpr double seconds = 3.0;
    const auto frames = (std::int64_t) (seconds * rate48);
    const auto f = temp.file ("position-and-sine.wav");
    ASSERT_TRUE (writeWav (f, rate48, frames, 2, [=] (int c, std::int64_t n)
    {
        return c == 0 ? 0.1f + 0.4f * (float) n / (float) frames
                      : 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * (double) n / rate48);
    }));
    const float ownStep = 0.5f * (float) (juce::MathConstants<double>::twoPi * 200.0 / rate48);

    player.prepare (rate48);
    player.load (f, {});
    ASSERT_TRUE (waitForState (player, ReferencePlayer::ready));
    ASSERT_TRUE (waitUntil ([&] { return player.hasOffer(); }));

    // Stopped at the file's start, then roll, stop, roll, stop, in host blocks of 256 frames.
    std::vector<size_t> edges;
    driver.run (2560, 256, true, true);
    for (const bool stopped : { false, true, false, true })
    {
        edges.push_back (driver.left.size());
        driver.run (12800, 256, true, stopped);
    }

    const auto within = (size_t) std::lround (0.002 * rate48);
    for (size_t e = 0; e < edges.size(); ++e)
    {
        float largest = 0.0f;
        for (auto i = edges[e] - within; i < edges[e] + within; ++i)
            for (const auto* channel : { &driver.left, &driver.right })
                largest = std::max (largest, std::abs ((*channel)[i + 1] - (*channel)[i]));
        EXPECT_LE (largest, 2.0f * ownStep) << "edge " << e;
    }

    for (auto i = edges[1] + 480; i < edges[2]; ++i)
        ASSERT_EQ (driver.left[i], 0.0f) << "silent while stopped, frame " << i;
    EXPECT_NEAR (player.getPosition(), 2.0 * 12800.0 / rate48, 1.0e-9) << "two rolls of 12800 frames";
}

// Starts asked for while the transport is stopped: each shows where it begins at once, and on
// roll B fades in from the last one, with nothing left of the earlier streams.
TEST_F (PlayerFixture, StartsWhileStoppedShowWhereTheyBeginAndTheLastPlaysOnRoll)
{
    start (indexFile (rate48, 0.5));
    driver.run (24000, 480);
    ASSERT_TRUE (player.isEnded());
    ASSERT_GT (player.getPosition(), 0.49);

    for (const double at : { 0.0, 0.25, 0.1 })
    {
        SCOPED_TRACE (at);
        player.seek ({ at, 0.0, -1.0, false });
        ASSERT_TRUE (waitUntil ([&] { return player.hasOffer(); }));
        driver.run (480, 480, true, true);
        EXPECT_EQ (player.getPosition(), at);
        EXPECT_FALSE (player.isEnded());
    }

    for (size_t i = driver.left.size() - 480; i < driver.left.size(); ++i)
        ASSERT_EQ (driver.left[i], 0.0f) << "nothing heard before the roll";

    driver.run (960, 480);
    EXPECT_NEAR (driver.left[driver.left.size() - 960], indexValue (4800) * (float) std::sin (juce::MathConstants<double>::halfPi / 480.0), 1.0e-9f);
    EXPECT_EQ (driver.left[driver.left.size() - 480], indexValue (4800 + 480));
    EXPECT_EQ (driver.left.back(), indexValue (4800 + 959));
}

// A worker that finishes a load before the posting thread stored "loading" must not be
// overwritten by it: the state would stay "loading" for good.
TEST_F (PlayerFixture, FastLoadsNeverStayLoading)
{
    player.prepare (rate48);
    const auto f = indexFile (rate48, 0.2);
    for (int i = 0; i < 200; ++i)
    {
        player.load (f, {});
        ASSERT_TRUE (waitForState (player, ReferencePlayer::ready)) << "iteration " << i;
    }
    player.load (f, {});
    player.clear();
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    EXPECT_EQ (player.getState(), ReferencePlayer::idle) << "a load finishing after a clear leaves it idle";
}

// The audio thread must not write a stale position over the -1 of a clear.
TEST_F (PlayerFixture, ClearedPositionStaysCleared)
{
    player.prepare (rate48);
    const auto f = indexFile (rate48, 2.0);
    std::atomic<bool> running { true };
    std::thread audio ([&] {
        std::vector<float> l (64), r (64);
        while (running.load())
            player.renderSubBlock (l.data(), r.data(), 64, true, false);
    });

    for (int i = 0; i < 40; ++i)
    {
        player.load (f, { 0.1 * (i % 10), 0.0, -1.0, true });
        if (! waitUntil ([&] { return player.getPosition() >= 0.0; }))
        {
            running = false;
            audio.join();
            FAIL() << "no playback, iteration " << i;
        }
        player.clear();
        waitUntil ([&] { return player.getPosition() < 0.0; });
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_EQ (player.getPosition(), -1.0) << "iteration " << i;
    }
    running = false;
    audio.join();
}

// Requests of every kind against a running audio thread: the hand-over must stay race-free
// (run under ThreadSanitizer) and every load must settle.
TEST_F (PlayerFixture, RequestsAgainstARunningAudioThread)
{
    player.keepAliveSeconds = 0.05;
    player.prepare (rate48);
    const auto a = indexFile (rate48, 1.0, "a.wav");
    const auto b = indexFile (44100.0, 1.0, "b.wav");

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        std::vector<float> l (1024), r (1024);
        std::mt19937 rng (7);
        while (running.load())
        {
            const int n = 1 + (int) (rng() % 1024);
            const bool wanted = (rng() % 8) != 0;
            if (player.getState() == ReferencePlayer::ready)
                (void) player.isLive();
            player.renderSubBlock (l.data(), r.data(), n, wanted, (rng() % 50) == 0);
            std::this_thread::sleep_for (std::chrono::microseconds (rng() % 300));
        }
    });

    std::mt19937 rng (11);
    for (int i = 0; i < 300; ++i)
    {
        const double t = (rng() % 1000) / 1000.0;
        switch (rng() % 5)
        {
            case 0: player.load ((rng() & 1) ? a : b, { t, 0.0, -1.0, false }); break;
            case 1: player.seek ({ t, t, t + 0.2, true }); break;
            case 2: player.updateRange ({ 0.0, 0.1, 0.3 + t * 0.5, (rng() & 1) != 0 }); break;
            case 3: player.seek ({ t, 0.0, -1.0, false }); break;
            default: if (rng() % 4 == 0) player.clear(); break;
        }
        std::this_thread::sleep_for (std::chrono::microseconds (rng() % 3000));
    }

    player.load (a, {});
    EXPECT_TRUE (waitForState (player, ReferencePlayer::ready));
    running = false;
    audio.join();
}

// Seeks on an MP3 reference at the file's rate: after each jump, forwards or backwards, the
// position asked for is the position heard, to the sample, against one decode from the start.
TEST_F (PlayerFixture, SeeksInAnMp3LandOnTheSampleAskedFor)
{
    constexpr double rate = 44100.0;

    if (! quenlis::test::haveTool ("lame"))
        GTEST_SKIP() << "needs the lame command-line tool";

    const auto wav = temp.file ("source.wav"), mp3 = temp.file ("reference.mp3");
    ASSERT_TRUE (quenlis::test::writeAudio (wav, quenlis::test::musicLike (8.0, rate), rate));
    ASSERT_TRUE (quenlis::test::runTool ({ "lame", "--quiet", "-b", "256", wav.getFullPathName(), mp3.getFullPathName() }));

    std::unique_ptr<juce::AudioFormatReader> reader (player.getFormatManager().createReaderFor (mp3));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) (8.0 * rate));
    juce::AudioBuffer<float> whole (2, (int) reader->lengthInSamples);
    reader->read (&whole, 0, whole.getNumSamples(), 0, true, true);
    const auto decoded = [&] (int channel, std::int64_t frame)
    {
        return frame < whole.getNumSamples() ? whole.getSample (channel, (int) frame) : 0.0f;
    };

    const double startSeconds = 3.3;
    start (mp3, { startSeconds, 0.0, -1.0, false }, rate);
    driver.run (4410, 441);

    // Output frame k plays file frame fileStart + k - origin while the current start lasts.
    size_t origin = 0;
    auto fileStart = (std::int64_t) std::llround (startSeconds * rate);

    for (size_t k = 0; k < driver.left.size(); ++k)
        ASSERT_EQ (driver.left[k], decoded (0, fileStart + (std::int64_t) k)) << "frame " << k;

    const int fade = (int) std::lround (ReferencePlayer::streamCrossfadeSeconds * rate);

    for (const double seconds : { 0.7, 5.1234, 0.0137, 2.0, 7.5, 6.9 })
    {
        SCOPED_TRACE (seconds);
        std::this_thread::sleep_for (std::chrono::milliseconds (40));   // the worker tops the stream up
        const auto before = driver.left.size();
        player.seek ({ seconds, 0.0, -1.0, false });

        for (int i = 0; i < 3000 && ! player.hasOffer(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        driver.run (8820, 441);

        // The new start begins where the output leaves the old one, and after the crossfade
        // the output is the decode from the start at the asked-for frame.
        auto switchAt = before;

        while (switchAt < driver.left.size()
               && driver.left[switchAt] == decoded (0, fileStart + (std::int64_t) (switchAt - origin)))
            ++switchAt;

        ASSERT_LT (switchAt + (size_t) fade, driver.left.size());
        origin = switchAt;
        fileStart = (std::int64_t) std::llround (seconds * rate);

        for (size_t k = origin + (size_t) fade; k < driver.left.size(); ++k)
        {
            const auto frame = fileStart + (std::int64_t) (k - origin);
            ASSERT_TRUE (driver.left[k] == decoded (0, frame) && driver.right[k] == decoded (1, frame))
                << "output frame " << k << " is not file frame " << frame;
        }
    }
}
