#include "ProcessorTestSupport.h"

#include "engine/CurveFile.h"
#include "library/LibraryService.h"
#include "plugin/ABMix.h"
#include "plugin/ProtectionEngine.h"
#include "support/CurveFixtures.h"

using namespace quenlis;
using namespace quenlis::test;

namespace
{

struct BlockPath : ProcessorFixture
{
    /** Index of the first sample at or after from where pred holds; -1 when none. */
    template <typename Pred>
    static std::int64_t firstWhere (const std::vector<float>& v, std::int64_t from, Pred pred)
    {
        for (auto i = from; i < (std::int64_t) v.size(); ++i)
            if (pred (v[(size_t) i]))
                return i;

        return -1;
    }
};

TEST_F (BlockPath, PassesAudioDelayedByTheReportedLatency)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        auto& p = create (rate, 512);
        const int latency = p.getLatencySamples();
        left.clear(); right.clear(); inputFrames = 0;

        for (int blockSize : { 1, 37, 512, 4096 })
            run (4000, blockSize, testSignal);

        int mismatches = 0;

        for (std::int64_t i = 0; i < (std::int64_t) left.size(); ++i)
        {
            const auto source = i - latency;
            mismatches += left[(size_t) i] != (source >= 0 ? testSignal (0, source) : 0.0f);
            mismatches += right[(size_t) i] != (source >= 0 ? testSignal (1, source) : 0.0f);
        }

        EXPECT_EQ (mismatches, 0) << "latency " << latency;
        processor.reset();
    }
}

TEST_F (BlockPath, BypassDelaysByTheLatencyToo)
{
    create (48000.0, 512);
    bypassed = true;
    run (3000, 100, testSignal);

    for (std::int64_t i = 0; i < 3000; ++i)
        ASSERT_EQ (left[(size_t) i], i >= 48 ? testSignal (0, i - 48) : 0.0f) << i;
}

// Bypassed processing and the block path share one delay: with the lookahead on, the mix goes
// into and out of a bypass sample for sample, at any block size and wherever the edge falls.
TEST_F (BlockPath, BypassEdgesKeepTheMixSampleForSample)
{
    const int latency = create (48000.0, 512).getLatencySamples();
    ASSERT_GT (latency, 0);

    struct Stretch { int frames, blockSize; bool bypassed; };

    for (const auto& s : { Stretch { 1000, 512, false }, { 700, 37, true }, { 333, 1, false }, { 48, 48, true },
                           { 2000, 512, false }, { 130, 64, true }, { 900, 100, false }, { 20, 7, true }, { 600, 256, false } })
    {
        bypassed = s.bypassed;
        run (s.frames, s.blockSize, testSignal);
    }

    int mismatches = 0;
    std::int64_t first = -1;

    for (std::int64_t i = 0; i < (std::int64_t) left.size(); ++i)
    {
        const auto source = i - latency;
        const bool same = left[(size_t) i] == (source >= 0 ? testSignal (0, source) : 0.0f)
                       && right[(size_t) i] == (source >= 0 ? testSignal (1, source) : 0.0f);
        mismatches += same ? 0 : 1;

        if (! same && first < 0)
            first = i;
    }

    EXPECT_EQ (mismatches, 0) << "first at sample " << first;
}

// The host learns a new latency as soon as the protection settings change; bypassed, the output
// follows at once: the input delayed by exactly that.
TEST_F (BlockPath, ALookaheadChangeWhileBypassedTakesTheLatencyTheHostWasTold)
{
    auto& p = create (48000.0, 512);
    auto& service = p.getLibraryService();
    bypassed = true;
    run (1000, 100, testSignal);

    struct Change { bool on; double ms; int latency; };

    for (const auto& c : { Change { false, 1.0, 0 }, { true, 2.0, 96 }, { true, 5.0, 240 }, { true, 1.0, 48 } })
    {
        auto settings = service.getSettings();
        settings.protectionLookahead = c.on;
        settings.lookaheadMs = c.ms;
        service.setSettings (settings);
        p.settingsChanged();
        ASSERT_EQ (p.getLatencySamples(), c.latency);

        const auto from = (std::int64_t) left.size();
        run (3000, 100, testSignal);
        int mismatches = 0;

        for (auto i = from + c.latency; i < (std::int64_t) left.size(); ++i)
            mismatches += left[(size_t) i] != testSignal (0, i - c.latency) || right[(size_t) i] != testSignal (1, i - c.latency);

        EXPECT_EQ (mismatches, 0) << "latency " << c.latency;
    }
}

TEST_F (BlockPath, ZeroSampleBlockConsumesAPendingMeterResetAndReturns)
{
    auto& p = create();
    run (4800, 480, testSignal);
    MeterSnapshot before, after;
    ASSERT_TRUE (p.getMeterSnapshot (before));

    p.resetMeters();
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    ASSERT_TRUE (p.getMeterSnapshot (after));
    EXPECT_EQ (after.blockCount, before.blockCount);

    run (480, 480, testSignal);
    ASSERT_TRUE (p.getMeterSnapshot (after));
    EXPECT_EQ (after.resetCount, before.resetCount + 1);
    EXPECT_EQ (after.blockCount, before.blockCount + 1);
}

TEST_F (BlockPath, FeedRingDropsWhatDoesNotFitAndMarksTheNextBlock)
{
    auto& p = create();
    p.setEditorOpen (true);
    auto& worker = p.getSpectrumWorker();
    AnalysisThread::getShared()->removeTimeSliceClient (&worker);   // nobody drains the ring
    auto& feed = worker.feed;

    run (AnalysisFeed::capacity, 1024, testSignal);
    EXPECT_EQ (feed.getWritePosition(), (std::uint64_t) AnalysisFeed::capacity);
    EXPECT_EQ (feed.getDroppedBlocks(), 0u);

    run (3 * 512, 512, testSignal);
    EXPECT_EQ (feed.getDroppedBlocks(), 3u);

    std::vector<float> l (AnalysisFeed::maxReadFrames), r (AnalysisFeed::maxReadFrames);
    bool discontinuity = false;

    while (feed.getReadPosition() < feed.getWritePosition())
        feed.read (l.data(), r.data(), AnalysisFeed::maxReadFrames, discontinuity);

    run (512, 512, testSignal);
    EXPECT_EQ (feed.read (l.data(), r.data(), AnalysisFeed::maxReadFrames, discontinuity), 512);
    EXPECT_TRUE (discontinuity);
}

//==============================================================================
// Protection

struct Protection : BlockPath
{
    static float quiet (int, std::int64_t n)  { return 0.25f * (float) std::sin (0.05 * (double) n); }
};

TEST_F (Protection, LookaheadFadesOutBeforeTheOverloadingSampleAndStaysSilent)
{
    auto& p = create();
    const std::int64_t overload = 1000;
    run (3000, 256, [] (int ch, std::int64_t n) { return n == overload ? 2.0f : quiet (ch, n); });

    const auto status = p.getProtectionStatus();
    EXPECT_EQ (status.state, 2);
    EXPECT_NEAR (status.peak, 2.0f, 0.3f);

    // The overloading sample leaves the delay at overload + 48; silence is reached 16 earlier.
    const auto tripSeenAt = overload;
    for (std::int64_t i = 0; i < tripSeenAt; ++i)
        ASSERT_EQ (left[(size_t) i], i >= 48 ? quiet (0, i - 48) : 0.0f) << i;

    for (std::int64_t k = 0; k < 32; ++k)
    {
        const float g = 0.5f * std::cos (juce::MathConstants<float>::pi * (float) k / 32.0f) + 0.5f;
        ASSERT_NEAR (left[(size_t) (tripSeenAt + k)], quiet (0, tripSeenAt + k - 48) * g, 1.0e-6f) << k;
    }

    for (auto i = tripSeenAt + 32; i < 3000; ++i)
        ASSERT_EQ (left[(size_t) i], 0.0f) << i;

    EXPECT_EQ (std::find (left.begin(), left.end(), 2.0f), left.end());
}

TEST_F (Protection, WithoutLookaheadTheOverloadAndAllAfterAreZeroUntilRearmedThenRamps)
{
    writeSettings ([] (Settings& s) { s.protectionLookahead = false; });
    auto& p = create();
    EXPECT_EQ (p.getLatencySamples(), 0);
    run (2000, 256, [] (int ch, std::int64_t n) { return n == 1000 ? -1.5f : quiet (ch, n); });

    for (std::int64_t i = 0; i < 1000; ++i)
        ASSERT_EQ (left[(size_t) i], quiet (0, i)) << i;
    for (std::int64_t i = 1000; i < 2000; ++i)
        ASSERT_EQ (left[(size_t) i], 0.0f) << i;

    p.resetProtection();
    run (4800, 480, [] (int, std::int64_t) { return 0.5f; });
    EXPECT_EQ (p.getProtectionStatus().state, 1);
    EXPECT_EQ (left[2000], 0.0f);                               // the gain rises from 0
    EXPECT_NEAR (left[2000 + 1200], 0.25f, 0.001f);             // half-way after 25 ms
    EXPECT_EQ (left[2000 + 2400], 0.5f);                        // full after 50 ms
}

TEST_F (Protection, RearmWithLookaheadHoldsSilenceWhileTheDelayRefills)
{
    auto& p = create();
    run (1000, 500, [] (int, std::int64_t n) { return n == 500 ? 3.0f : 0.1f; });
    ASSERT_EQ (p.getProtectionStatus().state, 2);

    p.resetProtection();
    run (2449, 2449, [] (int, std::int64_t) { return 0.5f; });
    for (int i = 0; i < 49; ++i)
        ASSERT_EQ (left[(size_t) (1000 + i)], 0.0f) << i;
    EXPECT_GT (left[1000 + 49], 0.0f);
    EXPECT_FLOAT_EQ (left.back(), 0.5f);
}

TEST_F (Protection, NaNTripsAnArmedGuardWithInfinitePeakAndPassesWhenOff)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    auto& p = create();
    run (600, 200, [nan] (int, std::int64_t n) { return n == 300 ? nan : 0.1f; });
    EXPECT_EQ (p.getProtectionStatus().state, 2);
    EXPECT_TRUE (std::isinf (p.getProtectionStatus().peak));
    EXPECT_TRUE (std::none_of (left.begin(), left.end(), [] (float x) { return std::isnan (x); }));

    processor.reset();
    writeSettings ([] (Settings& s) { s.protectionArmedByDefault = false; s.protectionLookahead = false; });
    create();
    left.clear(); inputFrames = 0;
    run (600, 200, [nan] (int, std::int64_t n) { return n == 300 ? nan : 0.1f; });
    EXPECT_TRUE (std::isnan (left[300]));
    EXPECT_EQ (processor->getProtectionStatus().state, 0);
}

// An offline render has nobody to re-arm the guard: the mix comes out as it went in (delayed
// by the latency), the meters still show the over, and the guard guards again afterwards.
TEST_F (Protection, OfflineRenderNeverTripsOrMutesAndTheMetersShowTheOver)
{
    for (const bool lookahead : { true, false })
    {
        SCOPED_TRACE (lookahead ? "lookahead" : "direct");
        writeSettings ([lookahead] (Settings& s) { s.protectionLookahead = lookahead; });
        auto& p = create();
        p.setNonRealtime (true);
        left.clear(); right.clear(); inputFrames = 0;

        const auto signal = [] (int ch, std::int64_t n) { return n == 1000 || n == 2500 ? (ch == 0 ? 2.0f : -3.0f) : quiet (ch, n); };
        run (4000, 256, signal);

        const int latency = p.getLatencySamples();
        EXPECT_EQ (latency, lookahead ? 48 : 0);
        int mismatches = 0;

        for (std::int64_t i = 0; i < (std::int64_t) left.size(); ++i)
        {
            const auto source = i - latency;
            mismatches += left[(size_t) i] != (source >= 0 ? signal (0, source) : 0.0f);
            mismatches += right[(size_t) i] != (source >= 0 ? signal (1, source) : 0.0f);
        }

        EXPECT_EQ (mismatches, 0);
        EXPECT_EQ (p.getProtectionStatus().state, 1);
        EXPECT_EQ (p.getClampedSamples(), 0);
        MeterSnapshot meters {};
        ASSERT_TRUE (p.getMeterSnapshot (meters));
        EXPECT_GT (meters.truePeakMax, 9.0f);

        p.setNonRealtime (false);
        runConstant (600, 200, 2.0f);
        EXPECT_EQ (p.getProtectionStatus().state, 2);
        processor.reset();
    }
}

TEST (ClampedSampleCount, SaturatesInsteadOfWrapping)
{
    constexpr int most = std::numeric_limits<int>::max();
    EXPECT_EQ (saturatingAdd (5, 7), 12);
    EXPECT_EQ (saturatingAdd (most - 3, 3), most);
    EXPECT_EQ (saturatingAdd (most - 3, 4), most);
    EXPECT_EQ (saturatingAdd (most, most), most);
}

//==============================================================================
// Band solo, mono and the stopped transport

TEST_F (BlockPath, MonoSumsBothChannels)
{
    writeSettings ([] (Settings& s) { s.protectionLookahead = false; });
    auto& p = create();
    p.setMono (true);
    run (512, 512, testSignal);

    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (left[(size_t) i], right[(size_t) i]);
        ASSERT_FLOAT_EQ (left[(size_t) i], (testSignal (0, i) + testSignal (1, i)) * 0.5f);
    }
}

TEST_F (BlockPath, SoloedBandFiltersAndAnImpossibleSoloPassesUntouched)
{
    writeSettings ([] (Settings& s) { s.protectionLookahead = false; });
    auto& p = create();
    const auto tone = [] (int, std::int64_t n) { return 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 50.0 * (double) n / 48000.0); };

    p.setSoloBand (3);      // above 4 kHz: a 50 Hz tone vanishes
    run (48000, 512, tone);
    float peak = 0.0f;
    for (size_t i = 24000; i < left.size(); ++i)
        peak = std::max (peak, std::abs (left[i]));
    EXPECT_LT (peak, 0.01f);

    p.setSoloBand (-1);
    left.clear();
    run (48000, 512, tone);
    EXPECT_EQ (left.back(), tone (0, inputFrames - 1));
}

// Mono and band solo are for listening, as B is: a render holds the stereo mix from its first
// sample, delayed by the latency, also when the lookahead holds one band or the mono sum as it
// starts. Back in real time both apply again as chosen, a band fading in from the mix, and the
// saved state keeps mono.
TEST_F (BlockPath, OfflineRenderIsTheStereoMixWhateverIsSummedOrSoloed)
{
    struct Case { bool mono; int solo; bool lookahead; };

    for (const auto& c : { Case { true, -1, true }, { true, -1, false }, { false, 1, true }, { false, 1, false }, { true, 2, true } })
    {
        SCOPED_TRACE (juce::String (c.mono ? "mono" : "stereo") + ", solo " + juce::String (c.solo)
                      + (c.lookahead ? ", lookahead" : ", direct"));
        writeSettings ([&c] (Settings& s) { s.protectionLookahead = c.lookahead; });
        auto& p = create (48000.0, 480);
        p.setMono (c.mono);
        p.setSoloBand (c.solo);
        left.clear(); right.clear(); inputFrames = 0;
        run (4800, 480, testSignal);

        const auto latency = (std::int64_t) p.getLatencySamples();
        const auto renderAt = (std::int64_t) left.size();
        p.setNonRealtime (true);
        run (4800, 480, testSignal);
        const auto backAt = (std::int64_t) left.size();

        const auto mixMismatches = [&] (std::int64_t from, std::int64_t to)
        {
            int count = 0;

            for (auto i = from; i < to; ++i)
                count += left[(size_t) i] != testSignal (0, i - latency) || right[(size_t) i] != testSignal (1, i - latency);

            return count;
        };

        EXPECT_EQ (mixMismatches (renderAt, renderAt + latency), 0) << "what the lookahead held as the render began";
        EXPECT_EQ (mixMismatches (renderAt + latency, backAt), 0);

        juce::MemoryBlock state;
        p.getStateInformation (state);
        const auto saved = readSession (state.getData(), state.getSize());
        ASSERT_TRUE (saved.has_value());
        EXPECT_EQ (saved->mono, c.mono);
        EXPECT_EQ (p.getSoloBand(), c.solo);

        p.setNonRealtime (false);
        run (9600, 480, testSignal);
        const auto settled = backAt + latency + (std::int64_t) std::lround (p.getSampleRate() * BandSoloFilter::crossfadeSeconds);
        const auto end = (std::int64_t) left.size();

        if (c.mono)
        {
            EXPECT_TRUE (std::equal (left.begin() + (std::ptrdiff_t) settled, left.end(), right.begin() + (std::ptrdiff_t) settled));
        }

        if (c.solo >= 0)
        {
            EXPECT_GT (mixMismatches (settled, end), (end - settled) * 9 / 10) << "one band again";
        }

        if (! c.mono)
        {
            // The mix's own largest step between neighbouring samples, and the output's from the
            // render's last samples on: the band fades in, with no step from old filter states.
            float own = 0.0f, largest = 0.0f;

            for (std::int64_t i = 1; i < end; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    own = std::max (own, std::abs (testSignal (ch, i) - testSignal (ch, i - 1)));

            for (auto i = backAt - 8; i < end; ++i)
                largest = std::max ({ largest, std::abs (left[(size_t) i] - left[(size_t) i - 1]),
                                      std::abs (right[(size_t) i] - right[(size_t) i - 1]) });

            EXPECT_LE (largest, 1.1f * own);
        }

        processor.reset();
    }
}

TEST_F (BlockPath, StoppedTransportHoldsTheMatchAndReportsNotPlaying)
{
    auto& p = create();
    FixedPlayHead head;
    p.setPlayHead (&head);
    run (4800, 480, testSignal);
    EXPECT_TRUE (p.isHostPlaying());

    head.playing = false;
    run (480, 480, testSignal);
    EXPECT_FALSE (p.isHostPlaying());
    EXPECT_FALSE (p.listenState().hostPlaying);
    p.setPlayHead (nullptr);
}

//==============================================================================
// Level match and A/B against a reference with known levels

struct WithReference : BlockPath
{
    static constexpr double fileRate = 48000.0;
    static constexpr double trackSeconds = 30.0;
    static constexpr int blockFrames = 480;     // 10 ms

    void SetUp() override
    {
        BlockPath::SetUp();
        audio = home.getChildFile ("audio/silence.wav");
        audio.getParentDirectory().createDirectory();
        ASSERT_TRUE (writeWav (audio, fileRate, (std::int64_t) (fileRate * trackSeconds), 2, [] (int, std::int64_t) { return 0.0f; }));
    }

    void addReference (const juce::String& id, double integrated, double peakDb)
    {
        auto c = fixtures::makeAnalysedCurve (trackSeconds);
        c.id = id;
        c.name = "Reference " + id;
        c.sourcePath = audio.getFullPathName();
        c.regions.clear();
        c.integrated = integrated;
        c.truePeakMax = c.samplePeakMax = peakDb;
        libraryRoot().createDirectory();
        ASSERT_TRUE (saveCurveFile (c, libraryRoot().getChildFile (c.name + ".qncurve")));
    }

    void activate (const juce::String& id)
    {
        processor->setReference (id, "Reference " + id);
        processor->getListenController().update();
    }

    static float sine (int, std::int64_t n)  { return 0.2f * (float) std::sin (0.07 * (double) n); }

    /** The reference the host checks play: its left channel codes the position, its right is a
        200 Hz sine at 0.5, so each cut, fade and skip of B shows. */
    void writePositionAndSine()
    {
        const auto frames = (std::int64_t) (fileRate * trackSeconds);
        ASSERT_TRUE (writeWav (audio, fileRate, frames, 2, [=] (int c, std::int64_t n)
        {
            return c == 0 ? 0.1f + 0.4f * (float) n / (float) frames
                          : 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * (double) n / fileRate);
        }));
    }

    /** The largest step of that reference's sine between neighbouring samples. */
    static float sineStep()  { return 0.5f * (float) (juce::MathConstants<double>::twoPi * 200.0 / fileRate); }

    /** The largest step between neighbouring output samples of either channel from 2 ms before
        from to 2 ms after to. */
    float largestStep (size_t from, size_t to) const
    {
        const auto within = (size_t) std::lround (0.002 * fileRate);
        float largest = 0.0f;

        for (auto i = from - within; i < to + within && i + 1 < left.size(); ++i)
            largest = std::max ({ largest, std::abs (left[i + 1] - left[i]), std::abs (right[i + 1] - right[i]) });

        return largest;
    }

    /** Turns level matching off: B then plays at the reference's own level over any mix, a silent
        one too, which has no loudness to match. */
    static void playBUnmatched (QuenlisProcessor& p)
    {
        auto v = p.getView();
        v.matchLevel = false;
        p.applyView (v);
    }

    /** A processor at 48 kHz in 256-frame blocks on the host transport head, with reference "1"
        active and B chosen, unmatched, and offered. */
    QuenlisProcessor& createHearingB (FixedPlayHead& head)
    {
        auto& p = create (48000.0, 256);
        p.setPlayHead (&head);
        playBUnmatched (p);
        activate ("1");
        EXPECT_TRUE (waitForState (p.getPlayer(), ReferencePlayer::ready));
        p.setListenB (true);
        EXPECT_TRUE (waitUntil ([&] { return p.getPlayer().hasOffer(); }));
        return p;
    }

    /** Runs blocks of input from fn, each once the player has them or offers a stream. */
    void runBlocks (int blocks, int blockSize, const std::function<float (int, std::int64_t)>& fn)
    {
        for (int block = 0; block < blocks; ++block)
        {
            waitUntil ([&] { return processor->getPlayer().readableFrames() >= blockSize || processor->getPlayer().hasOffer(); });
            run (blockSize, blockSize, fn);
        }
    }

    /** Runs blocks of 256 frames of silence, each once the player has them or offers a stream. */
    void runSilentBlocks (int blocks)
    {
        runBlocks (blocks, 256, [] (int, std::int64_t) { return 0.0f; });
    }

    /** The mix's settled short-term loudness, measured apart from the processor. */
    static double settledShortTerm (double rate, double seconds,
                                     const std::function<float (int, std::int64_t)>& mix = sine)
    {
        LoudnessMeter meter;
        meter.prepare (rate);
        std::vector<float> l (480), r (480);
        std::int64_t n = 0;

        for (int block = 0; block < (int) (seconds * rate / 480); ++block)
        {
            for (int i = 0; i < 480; ++i, ++n)
            {
                l[(size_t) i] = mix (0, n);
                r[(size_t) i] = mix (1, n);
            }

            meter.process (l.data(), r.data(), 480, 0);
        }

        return meter.loudness.shortTerm;
    }

    juce::File audio;
};

TEST_F (WithReference, LevelMatchFollowsTheMixWithinFortyDecibelsAndUnderTheProtectionCeiling)
{
    const double s = settledShortTerm (48000.0, 20.0);
    addReference ("1", s - 6.0, -20.0);
    addReference ("2", s - 60.0, -20.0);
    addReference ("3", s - 6.0, -1.0);
    writeSettings ([] (Settings& st) { st.protectionArmedByDefault = false; });
    auto& p = create();

    activate ("1");
    run ((std::int64_t) (20.0 * 48000.0), 480, sine);
    EXPECT_NEAR (p.getLevelMatchGainDb(), 6.0f, 0.05f);
    EXPECT_FALSE (p.isLevelMatchLimited());

    activate ("2");
    run (480, 480, sine);
    EXPECT_EQ (p.getLevelMatchGainDb(), 40.0f);

    activate ("3");
    p.setProtectionArmed (true);
    run (480, 480, sine);
    run (480, 480, sine);
    EXPECT_NEAR (p.getLevelMatchGainDb(), 0.9f, 1.0e-5f);
    EXPECT_TRUE (p.isLevelMatchLimited());

    playBUnmatched (p);
    run (480, 480, sine);
    EXPECT_EQ (p.getLevelMatchGainDb(), 0.0f);
    EXPECT_FALSE (p.listenState().gainLimited);
}

// B's level from the moment it plays. The mix is on the left and the reference on the right, so
// the right channel is B alone: its level there never exceeds B's settled level by more than 1 dB,
// and sits within 1 dB of it from 0.5 s into each stretch of mix, whether the mix starts with the
// host's first roll, rolls again after a stop, or starts from silence or after a pause in a host
// without a transport. Neither the silence before a roll nor a stop or a pause is the mix.
TEST_F (WithReference, BIsHeardAtItsMatchedLevelFromItsFirstMoments)
{
    const auto frames = (std::int64_t) (fileRate * trackSeconds);
    ASSERT_TRUE (writeWav (audio, fileRate, frames, 2, [] (int c, std::int64_t n)
    {
        return c == 0 ? 0.0f : 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * (double) n / fileRate);
    }));

    const auto mixOnTheLeft = [] (int c, std::int64_t n) { return c == 0 ? sine (0, n) : 0.0f; };
    const double settledDb = -3.2;
    addReference ("1", settledShortTerm (fileRate, 6.0, mixOnTheLeft) - settledDb, -20.0);
    writeSettings ([] (Settings& st) { st.protectionArmedByDefault = false; st.protectionLookahead = false; });

    enum Transport { none, stopped, rolling };
    struct Stretch { double seconds; Transport transport; bool mix; double withinFrom; };   // -1: no check
    struct Case { const char* name; std::vector<Stretch> stretches; };

    for (const auto& c : { Case { "first roll", { { 1.0, stopped, false, -1.0 }, { 3.0, rolling, true, 0.5 } } },
                           Case { "roll after a stop", { { 4.0, rolling, true, 0.5 }, { 4.0, stopped, false, -1.0 },
                                                         { 3.0, rolling, true, 0.5 } } },
                           Case { "mix from silence, no transport", { { 2.0, none, false, -1.0 }, { 3.0, none, true, 0.5 } } },
                           Case { "a pause, no transport", { { 4.0, none, true, 0.5 }, { 5.0, none, false, 0.0 },
                                                             { 3.0, none, true, 0.0 } } } })
    {
        SCOPED_TRACE (c.name);
        FixedPlayHead head;
        head.playing = c.stretches.front().transport != stopped;
        auto& p = create (fileRate, blockFrames);
        p.setPlayHead (&head);
        activate ("1");
        ASSERT_TRUE (waitForState (p.getPlayer(), ReferencePlayer::ready));
        p.setListenB (true);
        left.clear(); right.clear(); inputFrames = 0;

        int faults = 0;
        std::string firstFault;
        bool mixHeard = false;

        for (const auto& stretch : c.stretches)
        {
            p.setPlayHead (stretch.transport == none ? nullptr : &head);
            head.playing = stretch.transport == rolling;
            const auto start = left.size();
            const int blocks = (int) std::lround (stretch.seconds * fileRate / blockFrames);
            runBlocks (blocks, blockFrames, [&] (int ch, std::int64_t n) { return stretch.mix ? mixOnTheLeft (ch, n) : 0.0f; });

            for (int block = 0; block < blocks; ++block)
            {
                float peak = 0.0f;

                for (size_t i = start + (size_t) block * blockFrames; i < start + (size_t) (block + 1) * blockFrames; ++i)
                    peak = std::max (peak, std::abs (right[i]));

                const auto at = block * blockFrames / fileRate;
                const auto heardDb = 20.0 * std::log10 (peak / 0.5);
                const bool checked = stretch.withinFrom >= 0.0 && at >= stretch.withinFrom;

                if (heardDb > settledDb + 1.0 || (checked && ! (std::abs (heardDb - settledDb) <= 1.0)))
                    if (faults++ == 0)
                        firstFault = "B at " + std::to_string (heardDb) + " dB, " + std::to_string (at)
                                   + " s into stretch " + std::to_string (&stretch - c.stretches.data());
            }

            // The window says so while B waits for the mix.
            mixHeard = mixHeard || stretch.mix;
            EXPECT_EQ (p.listenState().matchPending, ! mixHeard) << "after stretch " << &stretch - c.stretches.data();
        }

        EXPECT_EQ (faults, 0) << "first: " << firstFault;

        p.setPlayHead (nullptr);
        processor.reset();
    }
}

TEST_F (WithReference, SilentMixDoesNotMoveTheMatchedLoudness)
{
    addReference ("1", -30.0, -20.0);
    writeSettings ([] (Settings& st) { st.protectionArmedByDefault = false; });
    auto& p = create();
    activate ("1");
    run (48000, 480, [] (int, std::int64_t) { return 1.0e-5f; });      // far below -70 LUFS
    EXPECT_EQ (p.getLevelMatchGainDb(), 0.0f);
}

TEST_F (WithReference, CrossfadeToBAndBackTakesFifteenMilliseconds)
{
    addReference ("1", -20.0, -20.0);
    writeSettings ([] (Settings& st) { st.protectionLookahead = false; });

    for (const auto& [rate, length] : { std::pair { 48000.0, 720 }, { 44100.0, 662 } })
    {
        SCOPED_TRACE (rate);
        auto& p = create (rate, 480);
        playBUnmatched (p);     // a constant has no loudness to match
        activate ("1");
        ASSERT_TRUE (waitForState (p.getPlayer(), ReferencePlayer::ready));
        const auto mix = [] (int, std::int64_t) { return 0.5f; };

        // A until the reference stream is live, then B on a block boundary.
        left.clear(); inputFrames = 0;
        run (4800, 480, mix);
        p.setListenB (true);

        waitUntil ([&] { return p.getPlayer().isLive(); });

        const auto switchedAt = (std::int64_t) left.size();
        run (9600, 480, mix);
        const auto silentAt = firstWhere (left, switchedAt, [] (float x) { return x == 0.0f; });
        EXPECT_EQ (silentAt - switchedAt, length - 1);      // the 720th sample is pure B
        EXPECT_GT (left[(size_t) (silentAt - 1)], 0.0f);

        p.setListenB (false);
        const auto backAt = (std::int64_t) left.size();
        run (4800, 480, mix);
        EXPECT_EQ (firstWhere (left, backAt, [] (float x) { return x == 0.5f; }) - backAt, length - 1);
        processor.reset();
    }
}

TEST (ABMixKernel, EqualPowerAndGainGlide)
{
    ABMix mix;
    mix.prepare (48000.0);
    std::vector<float> a (720, 1.0f), b (720, 1.0f), l = a, r = a;
    mix.bSelected = true;
    mix.process (l.data(), r.data(), b.data(), b.data(), 720, 1.0f);

    for (int i = 0; i < 719; ++i)
    {
        const float pos = (float) (i + 1) / 720.0f;
        ASSERT_NEAR (l[(size_t) i], std::cos (pos * 1.5707964f) + std::sin (pos * 1.5707964f), 1.0e-4f) << i;
    }

    EXPECT_EQ (l[719], 1.0f);
    EXPECT_EQ (mix.position, 1.0f);
}

TEST (LevelMatchGain, CapsAndCeilings)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (levelMatchGain ({ -14.0, true, -20.0f, nan, true, 0.0f }).gainDb, 6.0f);
    EXPECT_EQ (levelMatchGain ({ 10.0, true, -60.0f, nan, false, 0.0f }).gainDb, 40.0f);
    EXPECT_EQ (levelMatchGain ({ -90.0, true, -10.0f, nan, false, 0.0f }).gainDb, -40.0f);
    const auto limited = levelMatchGain ({ -14.0, true, -20.0f, -1.0f, true, 0.0f });
    EXPECT_FLOAT_EQ (limited.gainDb, 0.9f);
    EXPECT_TRUE (limited.limited);
    EXPECT_FALSE (levelMatchGain ({ -14.0, true, -20.0f, -1.0f, false, 0.0f }).limited);
    EXPECT_FLOAT_EQ (levelMatchGain ({ -14.0, false, -20.0f, -1.0f, true, 0.0f }).gainDb, 0.0f);
    EXPECT_FLOAT_EQ (levelMatchGain ({ -14.0, false, -20.0f, 2.0f, true, 0.0f }).gainDb, -2.1f);
}

} // namespace

namespace
{

// A tone at a quarter of the rate, sampled 45 degrees off its crests: every sample is 0.707 of
// the true peak. The guard trips on the reconstructed peak, not on the samples.
TEST (ProtectionEngineKernel, InterSamplePeakTripsWhileSamplesStayUnderTheLimit)
{
    for (const float amplitude : { 1.2f, 0.95f })
    {
        ProtectionEngine engine;
        engine.prepare (48000.0, true, 1.0);
        engine.setLimitDb (0.0f);
        std::vector<float> l (4800), r (4800);

        for (size_t i = 0; i < l.size(); ++i)
        {
            const float quiet = i < 2000 ? 0.05f : 1.0f;
            l[i] = r[i] = quiet * amplitude * (float) std::sin (juce::MathConstants<double>::halfPi * (double) i + juce::MathConstants<double>::pi / 4.0);
        }

        engine.process (l.data(), r.data(), (int) l.size(), false);
        EXPECT_EQ (engine.state == ProtectionEngine::tripped, amplitude > 1.0f) << amplitude;

        if (amplitude > 1.0f)
        {
            EXPECT_NEAR (engine.tripPeak, amplitude, 0.1f);
        }
    }
}

// The detectors skip work while the signal is far under the limit; the outcome must be the
// same as with an always-exact detector on a signal that approaches the limit slowly.
TEST (ProtectionEngineKernel, TripsAtTheSameSampleAsAnExactDetector)
{
    ProtectionEngine engine;
    engine.prepare (48000.0, true, 1.0);
    engine.setLimitDb (-1.0f);
    const float lim = engine.limitLinear;
    TruePeakDetector exactL, exactR;
    std::vector<float> l (48000), r (48000);
    int expectedTrip = -1;

    for (size_t i = 0; i < l.size(); ++i)
    {
        const float envelope = (float) i / 30000.0f;
        l[i] = envelope * (float) std::sin (0.9 * (double) i);
        r[i] = -0.5f * l[i];
        const float tp = std::max (exactL.process (l[i]), exactR.process (r[i]));

        if (expectedTrip < 0 && ! (lim >= std::abs (l[i]) && lim >= std::abs (r[i]) && lim >= tp / 1.0001f))
            expectedTrip = (int) i;
    }

    ASSERT_GT (expectedTrip, 0);
    int tripAt = -1;

    for (int i = 0; i < (int) l.size() && tripAt < 0; i += 64)
    {
        engine.process (l.data() + i, r.data() + i, 64, false);

        if (engine.state == ProtectionEngine::tripped)
            tripAt = i;
    }

    EXPECT_EQ (tripAt, expectedTrip / 64 * 64);
}

// The quiet stretches run four samples at a time up to where the delay line wraps: whatever the
// block sizes, the output, the trip and the detectors' view of the recent samples must be those
// of blocks of one sample, which never take four at a time. The signal rests far under the
// limit, nears it (the detectors must take over), rests again, and then trips on a peak between
// samples.
TEST (ProtectionEngineKernel, QuietStretchesGiveTheSameOutputInAnyBlockSizes)
{
    const int total = 12000;
    std::vector<float> left (total), right (total);

    for (int i = 0; i < total; ++i)
    {
        const float level = i < 3000 ? 0.1f : (i < 3100 ? 0.8f : (i < 11000 ? 0.2f : 1.2f));
        left[(size_t) i] = level * (float) std::sin (juce::MathConstants<double>::halfPi * i + juce::MathConstants<double>::pi / 4.0);
        right[(size_t) i] = -0.5f * left[(size_t) i];
    }

    for (const bool mono : { false, true })
    {
        for (const double ms : { 1.0, 2.3 })
        {
            std::vector<float> expectedLeft, expectedRight;
            int expectedState = 0;
            float expectedPeak = 0.0f;

            for (const int blockSize : { 1, 3, 4, 47, 64, 512, 4096 })
            {
                ProtectionEngine engine;
                engine.prepare (48000.0, true, ms);
                engine.setLimitDb (0.0f);
                engine.applyArming (true);
                auto l = left, r = right;

                for (int at = 0; at < total; at += blockSize)
                    engine.process (l.data() + at, r.data() + at, std::min (blockSize, total - at), mono);

                if (blockSize == 1)
                {
                    ASSERT_EQ (engine.state, ProtectionEngine::tripped);
                    expectedLeft = l;
                    expectedRight = r;
                    expectedState = engine.state;
                    expectedPeak = engine.tripPeak;
                    continue;
                }

                EXPECT_EQ (l, expectedLeft) << blockSize << " mono " << mono;
                EXPECT_EQ (r, expectedRight) << blockSize << " mono " << mono;

                EXPECT_EQ (engine.state, expectedState) << blockSize;
                EXPECT_EQ (engine.tripPeak, expectedPeak) << blockSize;
            }
        }
    }
}

// A quiet stretch hands the detectors the samples it let through: an inter-sample overload that
// starts right after it trips at the sample, and with the peak, that detectors running on every
// sample give, wherever the stretch ends in the block and in the delay line.
TEST (ProtectionEngineKernel, TheDetectorsSeeTheQuietStretchBeforeAnOverload)
{
    for (const int start : { 1000, 1001, 1002, 1003, 1037, 1050 })
    {
        std::mt19937 random (5);
        std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
        std::vector<float> left (4096), right (4096), peaks (4096);
        TruePeakDetector exactL, exactR;
        int expectedTrip = -1;

        for (int i = 0; i < (int) left.size(); ++i)
        {
            const auto at = (size_t) i;
            left[at] = i < start ? noise (random) : 1.2f * (float) std::sin (juce::MathConstants<double>::halfPi * i + juce::MathConstants<double>::pi / 4.0);
            right[at] = -0.5f * left[at];
            const float tp = std::max (exactL.process (left[at]), exactR.process (right[at]));
            peaks[at] = std::max ({ std::abs (tp), std::abs (left[at]), std::abs (right[at]) });

            if (expectedTrip < 0 && ! (1.0f >= std::abs (left[at]) && 1.0f >= tp / ProtectionEngine::truePeakTolerance))
                expectedTrip = i;
        }

        ASSERT_GE (expectedTrip, start);

        // Bypassed until just before the overload, the detectors take over what passed the bypass.
        for (const int bypassedUntil : { 0, start - 5 })
        {
            for (const int blockSize : { 64, 512 })
            {
                ProtectionEngine engine;
                engine.prepare (48000.0, true, 1.0);
                engine.setLimitDb (0.0f);
                engine.applyArming (true);
                auto l = left, r = right;
                int at = bypassedUntil;
                engine.passBypassed (l.data(), r.data(), bypassedUntil);

                for (; at < (int) l.size() && engine.state != ProtectionEngine::tripped; at += blockSize)
                {
                    engine.blockHostTime = at / 48000.0;
                    engine.process (l.data() + at, r.data() + at, std::min (blockSize, (int) l.size() - at), false);
                }

                // Once tripped, the peak keeps rising to the end of that block.
                const float expectedPeak = *std::max_element (peaks.begin() + expectedTrip, peaks.begin() + std::min (at, (int) l.size()));
                ASSERT_EQ (engine.state, ProtectionEngine::tripped) << start;
                EXPECT_EQ (std::lround (engine.tripHostTime * 48000.0), expectedTrip) << start << " in blocks of " << blockSize << " after " << bypassedUntil;
                EXPECT_EQ (engine.tripPeak, expectedPeak) << start << " in blocks of " << blockSize << " after " << bypassedUntil;
            }
        }
    }
}

TEST (ProtectionEngineKernel, ZeroOverLimitCountsAndZeroesOnlyWhatIsOver)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case { std::vector<float> in; std::vector<float> out; int zeroed; };

    for (const auto& c : { Case { {}, {}, 0 },
                           Case { { 0.5f, -1.0f, 1.0f }, { 0.5f, -1.0f, 1.0f }, 0 },
                           Case { { 1.5f, 0.1f, -2.0f, nan, 0.3f }, { 0.0f, 0.1f, 0.0f, 0.0f, 0.3f }, 3 },
                           Case { { 0.1f, 0.2f, 0.3f, 0.4f, -inf, 0.6f, 0.7f, 1.0001f, 0.9f }, { 0.1f, 0.2f, 0.3f, 0.4f, 0.0f, 0.6f, 0.7f, 0.0f, 0.9f }, 2 } })
    {
        auto samples = c.in;
        EXPECT_EQ (ProtectionEngine::zeroOverLimit (samples.data(), (int) samples.size(), 1.0f), c.zeroed);
        EXPECT_EQ (samples, c.out);
    }
}

} // namespace

TEST_F (WithReference, SamplesThatAreNotNumbersInTheReferencePlayAsSilenceWithoutATrip)
{
    // A quiet tone with a burst of NaN on both channels from 1 s to 1.02 s.
    const std::int64_t burstStart = 48000, burstLength = 960;
    ASSERT_TRUE (writeWav (audio, fileRate, (std::int64_t) (fileRate * trackSeconds), 2, [&] (int, std::int64_t n) {
        return n >= burstStart && n < burstStart + burstLength
                   ? std::numeric_limits<float>::quiet_NaN()
                   : 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * (double) n / fileRate);
    }));

    addReference ("1", -20.0, -20.0);
    auto& p = create (48000.0, 480);
    ASSERT_EQ (p.getProtectionStatus().state, 1);
    playBUnmatched (p);
    activate ("1");
    ASSERT_TRUE (waitForState (p.getPlayer(), ReferencePlayer::ready));

    const auto silentMix = [] (int, std::int64_t) { return 0.0f; };
    run (4800, 480, silentMix);
    p.setListenB (true);

    for (int tries = 0; tries < 200 && ! p.getPlayer().isLive(); ++tries)
        juce::Thread::sleep (5);

    // Block by block as the worker delivers, so no underrun adds silence of its own.
    const auto switchedAt = left.size();

    for (int block = 0; block < 200; ++block)
    {
        for (int tries = 0; tries < 2000 && p.getPlayer().readableFrames() < 480; ++tries)
            juce::Thread::sleep (1);

        run (480, 480, silentMix);
    }

    EXPECT_EQ (p.getProtectionStatus().state, 1) << "the guard tripped";
    size_t longestSilence = 0, silence = 0;
    float loudest = 0.0f;

    for (auto i = switchedAt; i < left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << "frame " << i;
        silence = left[i] == 0.0f && right[i] == 0.0f ? silence + 1 : 0;
        longestSilence = std::max (longestSilence, silence);
        loudest = std::max (loudest, std::abs (left[i]));
    }

    EXPECT_GT (loudest, 0.09f) << "the reference is heard";
    EXPECT_GE (longestSilence, (size_t) burstLength);
    EXPECT_LE (longestSilence, (size_t) burstLength + 2);
}

TEST_F (WithReference, RestartWhileTheHostIsStoppedShowsTheStartAtOnceAndPlaysFromIt)
{
    addReference ("1", -20.0, -20.0);
    auto& p = create (48000.0, 480);
    FixedPlayHead head;
    p.setPlayHead (&head);
    playBUnmatched (p);     // B from the first block, without waiting for a reading of the mix
    activate ("1");
    ASSERT_TRUE (waitForState (p.getPlayer(), ReferencePlayer::ready));
    p.setListenB (true);
    ASSERT_TRUE (waitUntil ([&] { return p.getPlayer().hasOffer(); }));
    run (9600, 480, testSignal);
    ASSERT_GT (p.listenState().position, 0.04);

    head.playing = false;
    run (480, 480, testSignal);
    p.getListenController().restartRegion();
    ASSERT_TRUE (waitUntil ([&] { return p.getPlayer().hasOffer(); }));
    run (480, 480, testSignal);

    const auto shown = p.listenState();
    EXPECT_FALSE (shown.hostPlaying);
    EXPECT_EQ (shown.position, 0.0);

    head.playing = true;
    run (480, 480, testSignal);
    EXPECT_NEAR (p.listenState().position, 0.01, 1.0e-9);
    p.setPlayHead (nullptr);
}

// B heard across the host's stops and starts, measured as at the output of a host: the left
// channel codes the position, the right is a 200 Hz sine at 0.5. Near each edge no step between
// neighbouring samples is much larger than the sine's own; the transport standing is silence.
TEST_F (WithReference, BFadesAtTheHostsStopAndStart)
{
    writePositionAndSine();
    addReference ("1", -20.0, -6.0);
    FixedPlayHead head;
    head.playing = false;
    auto& p = createHearingB (head);

    const auto silent = [] (int, std::int64_t) { return 0.0f; };
    run (2560, 256, silent);
    std::vector<size_t> edges;

    for (const bool playing : { true, false, true, false })
    {
        head.playing = playing;
        edges.push_back (left.size());
        for (int block = 0; block < 50; ++block)
        {
            waitUntil ([&] { return p.getPlayer().readableFrames() >= 256; });
            run (256, 256, silent);
        }
    }

    // The output lags by the lookahead's latency.
    const auto latency = (size_t) p.getLatencySamples();
    for (size_t e = 0; e < edges.size(); ++e)
        EXPECT_LE (largestStep (edges[e] + latency, edges[e] + latency), 2.0f * sineStep()) << "edge " << e;

    EXPECT_GT (std::abs (right[edges[1] - 1]) + std::abs (left[edges[1] - 1]), 0.1f) << "B was heard before the stop";
    for (auto i = edges[1] + 480 + latency; i < edges[2] + latency; ++i)
        ASSERT_EQ (right[i], 0.0f) << "silent while stopped, sample " << i;
    p.setPlayHead (nullptr);
}

// The same reference heard while the host bypasses the plug-in and brings it back, as the LV2
// "enabled" port and the VST3 bypass parameter do: B fades into the bypassed mix (silence) and
// back with no step much larger than the sine's own, bypassed the output is the mix itself, and
// the reference runs on meanwhile, so B returns where the host has got to.
TEST_F (WithReference, BFadesWhenTheHostBypassesAndReturns)
{
    writePositionAndSine();
    addReference ("1", -20.0, -6.0);

    for (const bool lookahead : { true, false })
    {
        SCOPED_TRACE (lookahead ? "lookahead" : "no lookahead");
        writeSettings ([=] (Settings& st) { st.protectionLookahead = lookahead; });
        FixedPlayHead head;
        auto& p = createHearingB (head);
        left.clear(); right.clear(); inputFrames = 0;
        std::vector<size_t> edges;

        for (const bool bypass : { false, true, false, true, false })
        {
            bypassed = bypass;
            edges.push_back (left.size());
            runSilentBlocks (40);
        }

        const auto latency = (size_t) p.getLatencySamples();
        EXPECT_EQ (latency > 0, lookahead);
        const auto fade = (size_t) std::lround (ABMix::crossfadeSeconds * fileRate);
        for (size_t e = 1; e < edges.size(); ++e)
            EXPECT_LE (largestStep (edges[e] + latency, edges[e] + latency + fade), 2.0f * sineStep()) << "edge " << e;

        for (const auto e : { edges[1], edges[3], left.size() })
            EXPECT_GT (left[e - 1], 0.1f) << "B heard before sample " << e;

        for (auto i = edges[1] + latency + fade; i < edges[2] + latency; ++i)
            ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << "the mix while bypassed, sample " << i;

        // The position coded in the left channel moved on with the host during the bypass.
        const auto moved = (left[edges[3] - 1] - left[edges[1] - 1]) / 0.4f * (float) (fileRate * trackSeconds);
        EXPECT_NEAR (moved, (float) (edges[3] - edges[1]), 2.0f);
        p.setPlayHead (nullptr);
        processor.reset();
    }
}

// A host that stops running the plug-in and runs it again hears B come back through the A/B
// crossfade, not at full level from the first sample: whether the host prepares it again (a VST3
// host's setActive) or only says it stopped (the LV2 deactivate, a VST3 host's setProcessing).
TEST_F (WithReference, BFadesInWhenTheHostRunsThePluginAgain)
{
    writePositionAndSine();
    addReference ("1", -20.0, -6.0);

    for (const bool prepareAgain : { true, false })
    {
        SCOPED_TRACE (prepareAgain ? "prepared again" : "reset");
        FixedPlayHead head;
        auto& p = createHearingB (head);
        left.clear(); right.clear(); inputFrames = 0;
        runSilentBlocks (40);
        ASSERT_GT (left.back(), 0.1f) << "B heard before the host stops running the plug-in";

        p.reset();

        if (prepareAgain)
        {
            p.releaseResources();
            p.prepareToPlay (48000.0, 256);
        }

        // Meanwhile the host played its own pass-through of the input: 2 ms of it (silence) lead
        // to what the plug-in plays again (largestStep looks 2 ms either side).
        const auto within = (size_t) std::lround (0.002 * fileRate);
        left.insert (left.end(), within + 1, 0.0f);
        right.insert (right.end(), within + 1, 0.0f);
        const auto again = left.size();
        ASSERT_TRUE (waitUntil ([&] { return p.getPlayer().hasOffer() || p.getPlayer().readableFrames() >= 256; }));
        runSilentBlocks (80);

        EXPECT_GT (left.back(), 0.1f) << "B heard again";
        EXPECT_LE (largestStep (again, left.size() - 1), 2.0f * sineStep());
        p.setPlayHead (nullptr);
        processor.reset();
    }
}

// An export holds the mix whatever is chosen: from the first offline sample the output is the
// input delayed by the latency (the lookahead holds no B from before), the choice of B is kept,
// and back in real time B fades in from where it was. The reference codes its own position.
TEST_F (WithReference, OfflineRenderHoldsTheMixAndBResumesWhereItWas)
{
    ASSERT_TRUE (writeIndexFile (audio, fileRate, trackSeconds));
    addReference ("1", -20.0, -20.0);

    for (const bool lookahead : { true, false })
    {
        SCOPED_TRACE (lookahead ? "lookahead" : "direct");
        writeSettings ([lookahead] (Settings& s) { s.protectionLookahead = lookahead; });
        auto& p = create (48000.0, 480);
        playBUnmatched (p);             // B at unity gain: its samples come out exactly
        activate ("1");
        ASSERT_TRUE (waitForState (p.getPlayer(), ReferencePlayer::ready));
        p.setListenB (true);
        ASSERT_TRUE (waitUntil ([&] { return p.getPlayer().hasOffer(); }));
        left.clear(); right.clear(); inputFrames = 0;

        const auto realTimeBlocks = [&] (int count)
        {
            for (int block = 0; block < count; ++block)
            {
                waitUntil ([&] { return p.getPlayer().readableFrames() >= 480 || p.getPlayer().hasOffer(); });
                run (480, 480, testSignal);
            }
        };

        realTimeBlocks (20);
        const auto latency = (std::int64_t) p.getLatencySamples();
        const auto renderAt = (std::int64_t) left.size();
        const auto lastHeard = (std::int64_t) std::llround (left.back() * 4194304.0);
        ASSERT_GT (lastHeard, 0);
        ASSERT_EQ (left.back(), indexValue (lastHeard)) << "B is heard before the render";
        const auto position = p.listenState().position;

        p.setNonRealtime (true);
        run (4800, 480, testSignal);
        const auto shown = p.listenState();
        EXPECT_TRUE (shown.renderingOffline);
        EXPECT_TRUE (shown.bSelected);
        EXPECT_EQ (shown.position, position);
        juce::MemoryBlock state;
        p.getStateInformation (state);
        const auto saved = readSession (state.getData(), state.getSize());
        ASSERT_TRUE (saved.has_value());
        EXPECT_TRUE (saved->listenB);

        p.setNonRealtime (false);
        const auto backAt = (std::int64_t) left.size();
        realTimeBlocks (10);
        EXPECT_FALSE (p.listenState().renderingOffline);

        int mixMismatches = 0;

        for (auto i = renderAt; i < backAt + latency; ++i)
            mixMismatches += left[(size_t) i] != testSignal (0, i - latency) || right[(size_t) i] != testSignal (1, i - latency);

        EXPECT_EQ (mixMismatches, 0);

        // Back in real time: the mix first, B fading in over 15 ms, then B from where it was.
        EXPECT_NEAR (left[(size_t) (backAt + latency)], testSignal (0, backAt), 1.0e-3f);
        int bMismatches = 0;

        for (std::int64_t k = 720; k < 4000; ++k)
            bMismatches += left[(size_t) (backAt + latency + k)] != indexValue (lastHeard + latency + 1 + k);

        EXPECT_EQ (bMismatches, 0);
        processor.reset();
    }
}

// At the highest rates the longest lookahead outgrows the reference's scratch: a render that
// starts while B is heard still holds the mix from its first sample.
TEST_F (WithReference, ARenderAtTheHighestRatesHoldsTheMixFromItsFirstSample)
{
    addReference ("1", -20.0, -20.0);
    writeSettings ([] (Settings& s) { s.protectionLookahead = true; s.lookaheadMs = 5.0; });

    for (const double rate : { 352800.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        constexpr int blockSize = 1024;
        auto& p = create (rate, blockSize);
        const auto latency = (std::int64_t) p.getLatencySamples();
        ASSERT_EQ (latency, std::lround (0.005 * rate));
        ASSERT_GT (latency, QuenlisProcessor::referenceScratchFrames);
        activate ("1");
        ASSERT_TRUE (waitForState (p.getPlayer(), ReferencePlayer::ready));
        p.setListenB (true);
        ASSERT_TRUE (waitUntil ([&] { return p.getPlayer().hasOffer(); }));
        left.clear(); right.clear(); inputFrames = 0;

        for (int block = 0; block < 12; ++block)
        {
            waitUntil ([&] { return p.getPlayer().readableFrames() >= blockSize || p.getPlayer().hasOffer(); });
            run (blockSize, blockSize, testSignal);
        }

        const auto renderAt = (std::int64_t) left.size();
        ASSERT_TRUE (std::all_of (left.end() - blockSize, left.end(), [] (float x) { return x == 0.0f; }))
            << "B, the silent reference, is heard before the render";

        p.setNonRealtime (true);
        run (4 * blockSize, blockSize, testSignal);
        int mismatches = 0;

        for (auto i = renderAt; i < (std::int64_t) left.size(); ++i)
            mismatches += left[(size_t) i] != testSignal (0, i - latency) || right[(size_t) i] != testSignal (1, i - latency);

        EXPECT_EQ (mismatches, 0);
        processor.reset();
    }
}
