#include "ui/base/EditorModel.h"
#include "plugin/ExchangeRecords.h"
#include "plugin/ProtectionStatus.h"
#include "plugin/SessionState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quenlis;

namespace
{

/** Overrides only what every model must provide. */
struct MinimalModel final : EditorModel
{
    bool getMeterSnapshot (MeterSnapshot&) override             { return false; }
    const SpectrumFrame* getNewSpectrumFrame() override         { return nullptr; }
    ProtectionStatus getProtectionStatus() override             { return {}; }
    void setProtectionArmed (bool) override                     {}
    void resetProtection() override                             {}
    void setMono (bool m) override                              { mono = m; }
    bool isMono() override                                      { return mono; }
    void resetMeters() override                                 {}
    View getView() override                                     { return view; }
    void setView (const View& v) override                       { view = v; ++stored; }
    const Settings& getSettings() override                      { std::abort(); }
    LibraryService& getLibraryService() override                { std::abort(); }
    juce::String getReferenceId() override                      { return {}; }
    juce::String getReferenceName() override                    { return {}; }
    void setReference (const juce::String&, const juce::String&) override {}
    void settingsChanged() override                             {}
    juce::String getHostDescription() override                  { return "test"; }

    View view;
    bool mono = false;
    int stored = 0;
};

} // namespace

TEST (EditorModelView, AFreshInstanceShowsEveryPanelAndSplitsWhereItDraws)
{
    const EditorModel::View v;
    EXPECT_TRUE (v.showTonal && v.showMeters && ! v.referencesCollapsed && v.showReference && v.listenBar);
    EXPECT_FALSE (v.frozen);
    EXPECT_TRUE (std::all_of (std::begin (v.frozenCurve), std::end (v.frozenCurve), [] (float x) { return x == 0.0f; }));
    EXPECT_TRUE (std::isnan (v.vuCalibrationDb));       // the global setting, until the user sets one here
    EXPECT_TRUE (v.listenRegion.isEmpty());             // the whole track

    // The bands view draws its crossovers where the band solo filter splits before any view is stored.
    ASSERT_FALSE (v.crossovers.empty());
    ASSERT_LE (v.crossovers.size(), (size_t) BandSplit::maxEdges);
    EXPECT_TRUE (std::is_sorted (v.crossovers.begin(), v.crossovers.end()));

    for (size_t k = 0; k < v.crossovers.size(); ++k)
        EXPECT_EQ ((float) v.crossovers[k], BandSplit::defaultEdges[k]) << k;
}

TEST (EditorModelView, AFreshViewReloadsAsItWasSaved)
{
    // Every default lies where a restore keeps it: saved and read back, it writes the same session,
    // and a session with nothing in it reads as a fresh instance.
    juce::MemoryBlock fresh;
    writeSession (SessionState {}, fresh);
    const auto reloaded = readSession (fresh.getData(), fresh.getSize());
    ASSERT_TRUE (reloaded.has_value());
    juce::MemoryBlock again;
    writeSession (*reloaded, again);
    EXPECT_EQ (again, fresh);

    juce::MemoryOutputStream empty;
    empty.write ("QuenlisSession", 15);
    empty.writeCompressedInt (0);
    const auto nothing = readSession (empty.getData(), empty.getDataSize());
    ASSERT_TRUE (nothing.has_value());
    writeSession (*nothing, again);
    EXPECT_EQ (again, fresh);
}

TEST (EditorModelView, EachViewHoldsItsOwnCopyUntilItReadsAgain)
{
    // Views compare the copy they drew with the model's to see what changed; a change another view
    // stores must not reach that copy behind their back.
    MinimalModel model;
    model.view.openFolders.add ("Rock");
    const auto drawn = model.getView();

    auto next = model.getView();
    next.crossovers.push_back (8000.0);
    next.openFolders.add ("Jazz");
    next.closedFolders = juce::StringArray { "Pop" };
    next.frozenCurve[3] = 1.0f;
    model.setView (next);
    next.tilt = 1.0;                                    // and not the model's either, once stored

    EXPECT_EQ (drawn.crossovers.size(), 3u);
    EXPECT_EQ (drawn.openFolders.size(), 1);
    EXPECT_FALSE (drawn.closedFolders.has_value());
    EXPECT_EQ (drawn.frozenCurve[3], 0.0f);

    const auto now = model.getView();
    EXPECT_EQ (now.crossovers.size(), 4u);
    EXPECT_EQ (now.openFolders.size(), 2);
    EXPECT_TRUE (now.closedFolders.has_value());
    EXPECT_EQ (now.frozenCurve[3], 1.0f);
    EXPECT_EQ (now.tilt, drawn.tilt);
}

TEST (EditorModelDefaults, ModelWithoutPlayerBehavesSensibly)
{
    MinimalModel model;
    EXPECT_EQ (model.getSoloBand(), -1);
    EXPECT_EQ (model.getNewScopeFrame(), nullptr);

    const auto listen = model.getListenState();
    EXPECT_EQ (listen.state, ListenStatus::idle);
    EXPECT_TRUE (listen.sourcePath.isEmpty());
    EXPECT_FALSE (listen.bSelected || listen.hostPlaying || listen.ended || listen.gainLimited);
    EXPECT_EQ (listen.position, -1.0);
    EXPECT_EQ (listen.gainDb, 0.0f);
    EXPECT_TRUE (std::isnan (listen.referenceLoudness));

    model.setListenB (true);
    model.restartPlayback();
    model.seekTo (12.0);
    model.setRegions ({});
    model.relinkSource (juce::File());
    model.setSoloBand (2);
    EXPECT_EQ (model.getSoloBand(), -1);
    EXPECT_EQ (model.stored, 0);

    // selectRegion changes the View's region and nothing else.
    model.view.tilt = 3.0;
    model.view.crossovers = { 200.0 };
    model.selectRegion ("4");
    EXPECT_EQ (model.stored, 1);
    EXPECT_EQ (model.view.listenRegion, "4");
    EXPECT_EQ (model.view.tilt, 3.0);
    EXPECT_EQ (model.view.crossovers, (std::vector<double> { 200.0 }));
}
