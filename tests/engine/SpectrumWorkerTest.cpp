#include "engine/SpectrumWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

using namespace quenlis;

namespace
{
std::vector<float> noise (int n, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    std::vector<float> v ((size_t) n);

    for (auto& x : v)
        x = d (rng);

    return v;
}

/** A prepared worker taken off the shared thread, so the test runs every slice itself. */
struct ManualWorker
{
    explicit ManualWorker (double rate = 48000.0)
    {
        EXPECT_TRUE (worker.prepare (rate));
        AnalysisThread::getShared()->removeTimeSliceClient (&worker);
        worker.analysisWanted = true;
        worker.spectrumWanted = true;
    }

    void push (const std::vector<float>& l, const std::vector<float>& r)
    {
        for (size_t i = 0; i < l.size(); i += 512)
        {
            const int n = (int) std::min<size_t> (512, l.size() - i);
            worker.feed.push (l.data() + i, r.data() + i, n);
        }
    }

    /** Runs slices until the feed is drained; returns how many spectrum frames were taken (a
        reader that takes after every slice misses frames when one slice makes two). */
    int drain()
    {
        int frames = 0;

        while (worker.useTimeSlice() != SpectrumWorker::emptySliceMs)
        {
            if (auto* f = worker.spectrumFrames.takeNew())
            {
                newest = f;
                ++frames;
            }
        }

        return frames;
    }

    SpectrumWorker worker;
    const SpectrumFrame* newest = nullptr;   // the last frame taken
};
}

TEST (FrameTriple, HandsOutEachFrameOnce)
{
    FrameTriple<int> t;
    EXPECT_EQ (t.takeNew(), nullptr);

    t.writeSlot() = 1;
    t.publish();
    const int* first = t.takeNew();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (*first, 1);
    EXPECT_EQ (t.takeNew(), nullptr);

    // A slow reader skips to the newest frame.
    for (int v : { 2, 3, 4 })
    {
        t.writeSlot() = v;
        t.publish();
    }

    const int* newest = t.takeNew();
    ASSERT_NE (newest, nullptr);
    EXPECT_EQ (*newest, 4);
    EXPECT_EQ (t.takeNew(), nullptr);

    // The frame the reader holds stays untouched while the writer goes on.
    for (int v : { 5, 6, 7, 8 })
    {
        t.writeSlot() = v;
        t.publish();
        EXPECT_EQ (*newest, 4);
    }
}

TEST (AnalysisFeed, DropsWhatDoesNotFitAndMarksTheRestart)
{
    AnalysisFeed feed;
    const std::vector<float> block (4096, 0.25f);
    std::vector<float> l (4096), r (4096);
    bool discontinuity = false;

    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE (feed.push (block.data(), block.data(), 4096));

    EXPECT_FALSE (feed.push (block.data(), block.data(), 1));
    EXPECT_FALSE (feed.push (block.data(), block.data(), 512));
    EXPECT_EQ (feed.getDroppedBlocks(), 2u);

    EXPECT_EQ (feed.read (l.data(), r.data(), 4096, discontinuity), 4096);
    EXPECT_FALSE (discontinuity);
    ASSERT_TRUE (feed.push (block.data(), block.data(), 100));   // marked at 131072

    int total = 4096;

    while (total < 131072)
    {
        total += feed.read (l.data(), r.data(), 4096, discontinuity);
        EXPECT_FALSE (discontinuity);
    }

    EXPECT_EQ (total, 131072);   // the read stopped at the marker
    EXPECT_EQ (feed.read (l.data(), r.data(), 4096, discontinuity), 100);
    EXPECT_TRUE (discontinuity);
    EXPECT_EQ (feed.read (l.data(), r.data(), 4096, discontinuity), 0);
    EXPECT_FALSE (discontinuity);
}

TEST (SpectrumWorker, SliceTimesAndBacklogSkippedOnOpening)
{
    ManualWorker m;
    auto& w = m.worker;
    const auto audio = noise (20000, 0.5f, 1);

    w.analysisWanted = false;
    m.push (audio, audio);
    EXPECT_EQ (w.useTimeSlice(), SpectrumWorker::idleSliceMs);
    EXPECT_EQ (w.feed.getReadPosition(), 0u);

    w.analysisWanted = true;
    EXPECT_EQ (w.useTimeSlice(), SpectrumWorker::emptySliceMs);   // the backlog is skipped
    EXPECT_EQ (w.feed.getReadPosition(), 20000u);

    m.push (audio, audio);
    EXPECT_EQ (w.useTimeSlice(), 0);                              // a full chunk: more may wait
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (w.useTimeSlice(), 0);
    EXPECT_EQ (w.useTimeSlice(), SpectrumWorker::partialSliceMs); // 20000 - 4 * 4096
    EXPECT_EQ (w.useTimeSlice(), SpectrumWorker::emptySliceMs);

    // Digital silence (signed zeros too) waits longer, unless a whole chunk is waiting; one
    // sample of signal, however small, keeps the short wait.
    std::vector<float> silence (5000, 0.0f), negativeZeros (300, -0.0f);
    m.push (silence, silence);
    EXPECT_EQ (w.useTimeSlice(), 0);
    EXPECT_EQ (w.useTimeSlice(), SpectrumWorker::silentSliceMs);
    m.push (negativeZeros, silence);
    EXPECT_EQ (w.useTimeSlice(), SpectrumWorker::silentSliceMs);
    silence[299] = std::numeric_limits<float>::denorm_min();
    m.push (negativeZeros, silence);
    EXPECT_EQ (w.useTimeSlice(), SpectrumWorker::partialSliceMs);
}

TEST (SpectrumWorker, FirstFrameAfter8192ThenEveryHop)
{
    ManualWorker m;
    EXPECT_EQ (m.worker.useTimeSlice(), SpectrumWorker::emptySliceMs);
    const auto audio = noise (8192 + 3 * 2048, 0.5f, 2);

    m.push ({ audio.begin(), audio.begin() + 8191 }, { audio.begin(), audio.begin() + 8191 });
    EXPECT_EQ (m.drain(), 0);
    m.push ({ audio.begin() + 8191, audio.begin() + 8192 }, { audio.begin() + 8191, audio.begin() + 8192 });
    EXPECT_EQ (m.drain(), 1);
    EXPECT_EQ (m.worker.spectrumFrames.takeNew(), nullptr);

    for (int k = 0; k < 3; ++k)
    {
        const auto from = audio.begin() + 8192 + k * 2048;
        m.push ({ from, from + 2048 }, { from, from + 2048 });
        EXPECT_EQ (m.drain(), 1);
    }
}

TEST (SpectrumWorker, RangeAfterThreeWindowsAndResets)
{
    ManualWorker m;
    auto& w = m.worker;
    w.useTimeSlice();
    const auto second = noise (48000, 0.3f, 3);
    const SpectrumFrame* last = nullptr;
    int seconds = 0;

    // Window 2 (2 s .. 5 s) finishes at the first frame centred at or after 5 s.
    auto runSecond = [&]
    {
        m.push (second, second);
        m.drain();
        last = m.newest;
        ++seconds;
    };

    for (int i = 0; i < 5; ++i)
        runSecond();

    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->hasRange, 0);
    EXPECT_EQ (last->windowCount, 2);
    EXPECT_EQ (last->averaging, 1);
    EXPECT_EQ (last->silent, 0);
    EXPECT_GT (last->loudness, -14.0f);   // white noise of -15.2 dB mean square, weighted up
    EXPECT_LT (last->loudness, -8.0f);

    runSecond();
    EXPECT_EQ (last->hasRange, 1);
    EXPECT_EQ (last->windowCount, 3);

    // Noise is near flat per Hz: relative levels rise with frequency, p10 <= current <= p90 near.
    const int band = 150;
    EXPECT_LE (last->curves[1][0][band], last->curves[2][0][band]);
    EXPECT_GT (last->curves[0][0][band], -60.0f);

    // Playthrough: every measured window since the reset.
    w.responseMode = 3;
    runSecond();
    EXPECT_EQ (last->averaging, 3);
    EXPECT_EQ (last->windowCount, 4);

    // A meter reset restarts the playthrough history (no window since has finished) but keeps
    // the live curve's frame count going; the range blocks keep their last values.
    const int framesBefore = last->frameCount;
    const float lowBefore = last->curves[1][0][band];
    w.meterResetCount = 1;
    runSecond();
    EXPECT_EQ (last->windowCount, 0);
    EXPECT_EQ (last->hasRange, 0);
    EXPECT_EQ (last->curves[0][0][band], -150.0f);
    EXPECT_EQ (last->curves[1][0][band], lowBefore);
    EXPECT_GT (last->frameCount, framesBefore);

    // Showing the tonal view again restarts the whole analysis.
    w.spectrumWanted = false;
    runSecond();
    w.spectrumWanted = true;
    m.push (second, second);
    m.drain();
    m.push (second, second);
    m.drain();
    last = m.newest;
    EXPECT_EQ (last->frameCount, (2 * 48000 - 8192) / 2048 + 1);
}

TEST (SpectrumWorker, PlaythroughHoldsWhileTheHostIsStopped)
{
    ManualWorker m;
    auto& w = m.worker;
    w.responseMode = 3;
    w.useTimeSlice();
    const auto audio = noise (48000 * 7, 0.3f, 4);
    w.meterMeasuring = false;
    m.push (audio, audio);
    m.drain();
    const SpectrumFrame* last = m.newest;
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->windowCount, 0);
    EXPECT_EQ (last->hasRange, 0);
    EXPECT_EQ (last->curves[0][0][100], -150.0f);
}

TEST (SpectrumWorker, DiscontinuityRestartsFrames)
{
    ManualWorker m;
    auto& w = m.worker;
    w.useTimeSlice();
    const auto audio = noise (131072, 0.3f, 5);

    m.push ({ audio.begin(), audio.begin() + 9000 }, { audio.begin(), audio.begin() + 9000 });
    EXPECT_EQ (m.drain(), 1);

    // The consumer falls behind: the ring fills, a block is dropped, the next one is marked.
    m.push (audio, audio);
    EXPECT_FALSE (w.feed.push (audio.data(), audio.data(), 512));
    EXPECT_EQ (m.drain(), 32);   // a frame taken after each slice of 4096
    m.push ({ audio.begin(), audio.begin() + 8191 }, { audio.begin(), audio.begin() + 8191 });
    EXPECT_EQ (m.drain(), 0);   // 8191 samples after the restart make no frame yet
    m.push ({ audio.begin(), audio.begin() + 1 }, { audio.begin(), audio.begin() + 1 });
    ASSERT_EQ (m.drain(), 1);
    EXPECT_EQ (m.newest->droppedBlocks, 1);
    EXPECT_EQ (m.newest->frameCount, (9000 + 131072 - 8192) / 2048 + 1 + 1);
}

TEST (SpectrumWorker, ScopeDecimationAndPoints)
{
    struct Case { double rate; int decimation; };

    for (const auto& c : { Case { 44100.0, 2 }, Case { 48000.0, 2 }, Case { 96000.0, 4 } })
    {
        SCOPED_TRACE (c.rate);
        ManualWorker m (c.rate);
        auto& w = m.worker;
        w.spectrumWanted = false;
        w.scopeWanted = true;
        w.useTimeSlice();

        std::vector<float> l (1000), r (1000);

        for (int i = 0; i < 1000; ++i)
        {
            l[(size_t) i] = (float) i;
            r[(size_t) i] = (float) (i % 7);
        }

        w.feed.push (l.data(), r.data(), 1000);
        w.useTimeSlice();
        const auto* scope = w.scopeFrames.takeNew();
        ASSERT_NE (scope, nullptr);
        ASSERT_EQ (scope->count, 1000 / c.decimation);
        const int i = 1000 - c.decimation;   // the newest point
        EXPECT_EQ (scope->mid[scope->count - 1], (l[(size_t) i] + r[(size_t) i]) * 0.5f);
        EXPECT_EQ (scope->side[scope->count - 1], (l[(size_t) i] - r[(size_t) i]) * 0.5f);
        EXPECT_EQ (w.spectrumFrames.takeNew(), nullptr);

        w.feed.push (l.data(), r.data(), c.decimation - 1);
        w.useTimeSlice();
        scope = w.scopeFrames.takeNew();
        ASSERT_NE (scope, nullptr);
        EXPECT_EQ (scope->count, 0);

        std::vector<float> big (4096, 0.5f);
        w.feed.push (big.data(), big.data(), 4096);
        w.useTimeSlice();
        EXPECT_EQ (w.scopeFrames.takeNew()->count, 768);
    }
}

TEST (SpectrumWorker, NonFiniteSamplesAreSilenced)
{
    ManualWorker m;
    auto& w = m.worker;
    w.useTimeSlice();
    std::vector<float> bad (48000 * 4, std::numeric_limits<float>::quiet_NaN());
    bad[10] = std::numeric_limits<float>::infinity();
    m.push (bad, bad);
    m.drain();
    const SpectrumFrame* last = m.newest;
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->silent, 1);
    EXPECT_TRUE (std::isinf (last->loudness));
    EXPECT_EQ (last->curves[0][0][100], -150.0f);
}

TEST (SpectrumWorker, RefusesABrokenRate)
{
    SpectrumWorker w;
    EXPECT_FALSE (w.prepare (std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE (w.prepare (-1.0));
    w.analysisWanted = true;
    EXPECT_EQ (w.useTimeSlice(), SpectrumWorker::idleSliceMs);
    EXPECT_TRUE (w.prepare (44100.0));
}

// The real arrangement: an audio-like producer thread, the shared analysis thread, and a reader
// taking frames. Run under ThreadSanitizer by the tsan build.
TEST (SpectrumWorkerThreads, ProducerAnalysisAndReader)
{
    SpectrumWorker w;
    ASSERT_TRUE (w.prepare (44100.0));
    w.analysisWanted = true;
    w.spectrumWanted = true;
    w.scopeWanted = true;
    w.wake();   // as the processor does when analysis becomes wanted
    std::atomic<bool> done { false }, seenBoth { false };
    const auto audio = noise (512, 0.3f, 6);

    // The worker drops what waited before it became active, so the producer goes on (bounded)
    // until the reader has had both kinds of frame: a starved worker may start late.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    std::thread producer ([&]
    {
        for (int block = 0; block < 700 || (! seenBoth && std::chrono::steady_clock::now() < deadline); ++block)
        {
            w.feed.push (audio.data(), audio.data(), 512);
            w.meterResetCount = (block % 700) / 300;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        done = true;
    });

    int spectra = 0, scopes = 0;
    int lastFrameCount = -1;

    while (! done)
    {
        if (auto* f = w.spectrumFrames.takeNew())
        {
            ++spectra;
            EXPECT_GE (f->frameCount, lastFrameCount);
            lastFrameCount = f->frameCount;
        }

        if (w.scopeFrames.takeNew() != nullptr)
            ++scopes;

        seenBoth = spectra > 0 && scopes > 0;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    producer.join();
    w.prepare (48000.0);   // re-preparing while the thread runs
    EXPECT_GT (spectra, 0);
    EXPECT_GT (scopes, 0);
}
