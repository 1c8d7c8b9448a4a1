/*
 * Checks what a processor answers a host and an editor outside the audio callback: parameters, bus
 * layouts, latency, settings, view, meters, band split and thread names. Most tests build it with
 * the fixture's create, which constructs it and, unless told not to, calls prepareToPlay; no test
 * here runs an audio block. Settings that matter at construction have to be written before create,
 * while later changes go through the shared library service followed by settingsChanged. State is
 * then read back through getters or snapshot structs.
 */
#include "ProcessorTestSupport.h"

#include "plugin/DisplayDefaults.h"
#include "library/LibraryService.h"

using namespace quenlis;
using namespace quenlis::test;

namespace
{

struct ProcessorLifecycle : ProcessorFixture {};

TEST_F (ProcessorLifecycle, AnswersTheFrameworksQuestionsAndRefusesNonStereoLayouts)
{
    auto& p = create();
    EXPECT_EQ (p.getName(), "Quenlis");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi() || p.producesMidi() || p.isMidiEffect());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "Default");

    // The name and value texts are read through the base class, as a host sees them; the ID and
    // the boolean value come from the concrete parameter type.
    juce::AudioProcessorParameter& parameter = p.getListenBParameter();
    EXPECT_EQ (p.getListenBParameter().getParameterID(), "listenB");
    EXPECT_EQ (parameter.getName (100), "A/B");
    EXPECT_EQ (parameter.getText (1.0f, 1), "B (reference)");
    EXPECT_EQ (parameter.getText (0.0f, 1), "A (mix)");
    EXPECT_FALSE (p.getListenBParameter().get());

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.isBusesLayoutSupported (layout));
    // Replacing the input in place leaves the output stereo, so the mono input alone has to cause
    // the refusal.
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (p.isBusesLayoutSupported (layout));
    layout.inputBuses.clear();
    EXPECT_FALSE (p.isBusesLayoutSupported (layout));
}

TEST_F (ProcessorLifecycle, ReportsLookaheadLatencyPerRateOnlyOncePrepared)
{
    auto& p = create (48000.0, 512, false);
    EXPECT_EQ (p.getLatencySamples(), 0);

    // The default lookahead is 1 ms: 44100 Hz gives 44.1, reported as 44. At 8000 Hz that would be
    // 8 samples, yet 17 is expected, so rate times time is not the whole rule at low rates. Going
    // down to 8000 and up again also shows that a new prepare replaces the old latency.
    for (const auto& [rate, latency] : { std::pair { 44100.0, 44 }, { 48000.0, 48 }, { 8000.0, 17 }, { 96000.0, 96 } })
    {
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (p.getLatencySamples(), latency) << rate;
    }
}

TEST_F (ProcessorLifecycle, LookaheadSettingsChangeTheLatencyAtOnce)
{
    writeSettings ([] (Settings& s) { s.protectionLookahead = false; });
    auto& p = create (44100.0);
    EXPECT_EQ (p.getLatencySamples(), 0);

    auto& service = p.getLibraryService();
    {
        auto settings = service.getSettings();
        settings.protectionLookahead = true;
        settings.lookaheadMs = 3.0;
        service.setSettings (settings);
    }
    // The processor is told of the change without another prepareToPlay. 3 ms at 44100 Hz is 132.3
    // samples, reported as 132.
    p.settingsChanged();
    EXPECT_EQ (p.getLatencySamples(), 132);

    {
        auto settings = service.getSettings();
        settings.lookaheadMs = 9.0;     // clamped to 5 ms for the latency
        service.setSettings (settings);
    }
    p.settingsChanged();
    // 5 ms at 44100 Hz is 220.5 samples, rounded up to 221; an unclamped 9 ms would give about
    // 397.
    EXPECT_EQ (p.getLatencySamples(), 221);
}

TEST_F (ProcessorLifecycle, FreshInstanceWithOtherLookaheadSettingsReportsAtConstruction)
{
    writeSettings ([] (Settings& s) { s.lookaheadMs = 2.0; });
    // prepareToPlay is skipped, yet 2 ms at 48000 Hz already shows as 96 samples. With the default
    // settings an unprepared processor reports 0.
    EXPECT_EQ (create (48000.0, 512, false).getLatencySamples(), 96);
}

TEST_F (ProcessorLifecycle, SecondInstanceSharesTheServiceAndOutlivesTheFirst)
{
    auto& first = create();
    // Made directly because create would replace the fixture's processor and leave first dangling.
    auto second = std::make_unique<QuenlisProcessor>();
    EXPECT_EQ (&first.getLibraryService(), &second->getLibraryService());
    const auto* service = &second->getLibraryService();
    // From here first refers to a destroyed object; only the second instance keeps using the
    // service.
    processor.reset();
    EXPECT_EQ (LibraryService::instance().get(), service);
    second->prepareToPlay (48000.0, 256);
    EXPECT_EQ (second->getLatencySamples(), 48);
}

TEST_F (ProcessorLifecycle, DisplayDefaultsAreClampedAndFiltered)
{
    struct Case { const char* json; std::function<void (const ViewState&)> check; };
    // Out of order, repeated or out-of-range crossovers are dropped one by one, so the first list
    // shrinks to 30 and 500, but a list of six is replaced as a whole by 120, 500 and 4000.
    // Numbers are truncated or clamped: 2.9 becomes 2 and 80 becomes 64. A value of the wrong type
    // is not converted: a tilt of true gives 4.5, not 1.
    const Case cases[] {
        { R"({"crossovers": [30, 20, 500, 500, 25000]})", [] (auto& v) { EXPECT_EQ (v.crossovers, (std::vector<double> { 30, 500 })); } },
        { R"({"crossovers": [100, 200, 300, 400, 500, 600]})", [] (auto& v) { EXPECT_EQ (v.crossovers, (std::vector<double> { 120, 500, 4000 })); } },
        { R"({"response": 2.9, "meterScale": 80, "tilt": -3})", [] (auto& v) { EXPECT_EQ (v.response, 2); EXPECT_EQ (v.meterScale, 64); EXPECT_EQ (v.tilt, 0.0); } },
        { R"({"smoothingOctaves": 0.01, "channel": 1, "vuView": 1, "combinedBars": 2.0})", [] (auto& v) {
              // The integer 1 counts as true for a flag, while the floating-point 2.0 leaves it
              // false.
              EXPECT_DOUBLE_EQ (v.smoothingOctaves, 1.0 / 3.0); EXPECT_EQ (v.channel, 1); EXPECT_TRUE (v.vuView); EXPECT_FALSE (v.combinedBars); } },
        { R"({"tilt": true, "showDeltaArea": 0, "showMixRange": 1.0})", [] (auto& v) { EXPECT_EQ (v.tilt, 4.5); EXPECT_FALSE (v.showDeltaArea); EXPECT_FALSE (v.showMixRange); } },
        { R"([1, 2])", [] (auto& v) { EXPECT_EQ (v.response, 1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        writeSettings ([&] (Settings& s) { s.displayDefaults = juce::JSON::parse (c.json); });
        auto& p = create (48000.0, 512, false);
        c.check (p.getView());
        // create builds the new processor before dropping the old one, so without this reset two
        // cases would overlap and share one service.
        processor.reset();
    }
}

TEST_F (ProcessorLifecycle, MeterSnapshotBeforePreparationHoldsNoLevels)
{
    auto& p = create (48000.0, 512, false);
    MeterSnapshot snapshot;
    // All-ones bytes make each float a NaN, which equals nothing, so a field the snapshot call
    // leaves unwritten fails the checks below.
    std::memset (&snapshot, 0xff, sizeof (snapshot));
    ASSERT_TRUE (p.getMeterSnapshot (snapshot));

    const float loudness[] { snapshot.momentary, snapshot.shortTerm, snapshot.integrated, snapshot.maxMomentary,
                             snapshot.maxShortTerm, snapshot.truePeakMax };

    for (auto v : loudness)
        EXPECT_EQ (v, -std::numeric_limits<float>::infinity());

    for (const auto* c : { &snapshot.left, &snapshot.right })
        for (auto v : { c->peak, c->peakHold, c->peakMax, c->rms, c->rmsHold, c->rmsMax, c->truePeakMax, c->vu, c->vuMax, c->vuPeakMax })
            EXPECT_EQ (v, -std::numeric_limits<float>::infinity());

    // The range is a difference between levels, so its empty value is 0 rather than minus
    // infinity.
    EXPECT_EQ (snapshot.loudnessRange, 0.0f);
    EXPECT_EQ (snapshot.resetCount, 0);
    EXPECT_EQ (snapshot.blockCount, 0);
}

TEST_F (ProcessorLifecycle, ProtectionStatusFollowsArmingOverTheRecord)
{
    auto& p = create();
    EXPECT_EQ (p.getProtectionStatus().state, 1);
    EXPECT_EQ (p.getProtectionStatus().lookaheadSamples, 48);
    p.setProtectionArmed (false);
    EXPECT_EQ (p.getProtectionStatus().state, 0);
    p.setProtectionArmed (true);
    EXPECT_EQ (p.getProtectionStatus().state, 1);    // no block has applied it yet
}

TEST_F (ProcessorLifecycle, EditorOpeningDerivesTheAnalysisFlags)
{
    auto& p = create();
    auto& worker = p.getSpectrumWorker();
    p.setEditorOpen (true);
    EXPECT_TRUE (worker.spectrumWanted && worker.scopeWanted && worker.analysisWanted);

    p.setEditorOpen (false);
    EXPECT_FALSE (worker.spectrumWanted || worker.scopeWanted || worker.analysisWanted);

    // The view changes while the editor is closed, so opening it must derive the flags from the
    // stored view. With both displays hidden, no analysis is wanted even though the editor counts
    // as open.
    auto v = p.getView();
    v.stereoCollapsed = true;
    v.showTonal = false;
    p.applyView (v);
    p.setEditorOpen (true);
    EXPECT_FALSE (worker.spectrumWanted || worker.scopeWanted || worker.analysisWanted);
    EXPECT_TRUE (p.isEditorOpen());
}

TEST_F (ProcessorLifecycle, BandSplitFollowsCrossoversAndClearsImpossibleSolo)
{
    auto& p = create();
    auto v = p.getView();
    v.crossovers = { 80, 300, 1000, 3000, 8000, 15000 };
    p.applyView (v);
    // Five crossovers make six bands, numbered 0 to 5, so 5 is the highest band that can be soloed
    // and 6 below is turned into -1.
    p.setSoloBand (5);

    BandSplit split;
    ASSERT_TRUE (p.readBandSplit (split));
    EXPECT_EQ (split.count, 5);
    EXPECT_EQ (split.solo, 5);
    // The split has room for five edges, so the sixth crossover, 15000, is left out.
    EXPECT_EQ (std::vector<float> (split.edges, split.edges + 5), (std::vector<float> { 80, 300, 1000, 3000, 8000 }));

    p.setSoloBand (6);
    ASSERT_TRUE (p.readBandSplit (split));
    EXPECT_EQ (split.solo, -1);
    EXPECT_EQ (p.getSoloBand(), -1);

    v.crossovers = { 250 };
    p.applyView (v);
    ASSERT_TRUE (p.readBandSplit (split));
    EXPECT_EQ (split.count, 1);
    // Slots beyond count hold fallback edges, not leftovers from the previous view.
    EXPECT_EQ (std::vector<float> (split.edges, split.edges + 5), (std::vector<float> { 250, 500, 4000, 8000, 12000 }));

    v.crossovers.clear();
    p.applyView (v);
    ASSERT_TRUE (p.readBandSplit (split));
    EXPECT_EQ (split.count, 1);
    // An empty list still yields one crossover, at 120 Hz rather than the earlier 250.
    EXPECT_EQ (split.edges[0], 120.0f);
}

TEST (BandSplitSanitising, CountAndSoloAreBroughtIntoRange)
{
    // Count 6 is cut to the five slots, solo 7 lies beyond the last band, and the NaN edge is
    // replaced by a usable frequency.
    BandSplit split { 6, 7, { 100.0f, std::numeric_limits<float>::quiet_NaN(), 300.0f, 400.0f, 500.0f } };
    auto s = split.sanitised();
    EXPECT_EQ (s.count, 5);
    EXPECT_EQ (s.solo, -1);
    EXPECT_EQ (s.edges[1], 1000.0f);

    // Only the first edge is usable, so count falls from 3 to 1. Solo is cleared too, although
    // band 0 would still exist.
    split = { 3, 0, { 100.0f, 0, 0, 0, 0 } };
    s = split.sanitised();
    EXPECT_EQ (s.count, 1);
    EXPECT_EQ (s.solo, -1);
}

TEST_F (ProcessorLifecycle, SetListenBNotifiesOnlyOnChange)
{
    struct Counter final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override          { ++changes; }
        void parameterGestureChanged (int, bool) override         { ++gestures; }
        int changes = 0, gestures = 0;
    } counter;

    auto& p = create();
    p.getListenBParameter().addListener (&counter);
    p.setListenB (true);
    EXPECT_EQ (counter.changes, 1);
    // One change is wrapped in a gesture, whose begin and end each reach the listener.
    EXPECT_EQ (counter.gestures, 2);
    p.setListenB (true);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_TRUE (p.listenState().bSelected);
    // The counter lives on the stack and the processor outlives this test body, so it must be
    // removed before it goes out of scope.
    p.getListenBParameter().removeListener (&counter);
}

} // namespace

namespace
{

// Linux drops a thread name longer than 15 characters, and `top -H` then shows the host's.
TEST_F (ProcessorLifecycle, OurThreadsShowTheirNamesToLinux)
{
    create();

    const auto threadNames = []
    {
        juce::StringArray names;

        // Each thread of the process has a directory here; its comm file ends in a newline, hence
        // the trim.
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            names.add (task.getChildFile ("comm").loadFileAsString().trim());

        return names;
    };

    for (const char* name : { "Quenlis player", "Quenlis live" })
    {
        auto names = threadNames();

        // A new thread may not carry its name yet when create returns, so the list is read again
        // every 10 ms, for about a second at most.
        for (int tries = 0; tries < 100 && ! names.contains (name); ++tries)
        {
            juce::Thread::sleep (10);
            names = threadNames();
        }

        EXPECT_TRUE (names.contains (name)) << name << " among " << names.joinIntoString (", ");
    }
}

} // namespace
