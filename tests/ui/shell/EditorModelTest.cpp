/*
 * Checks what EditorModel supplies by itself: the defaults of its View, and the behaviour of the
 * methods a model need not override. MinimalModel implements the required methods with almost
 * nothing behind them, so the results come from the base class. Its view and its count of setView
 * calls show whether a default method changed anything.
 */
#include "ui/shell/EditorModel.h"
#include "plugin/ProtectionStatus.h"

#include <gtest/gtest.h>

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
    // Counts the calls, so a test can tell a method that stores a view from one that leaves it
    // alone.
    void setView (const View& v) override                       { view = v; ++stored; }
    // A reference has to be returned and there is no service to refer to, so an unexpected call
    // ends the program at once.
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

TEST (EditorModelView, DefaultsShowEveryPanel)
{
    const EditorModel::View v;
    EXPECT_TRUE (v.showTonal && v.showMeters && ! v.referencesCollapsed && v.showReference && v.listenBar);
    EXPECT_EQ (v.response, 1);
    EXPECT_EQ (v.channel, 0);
    EXPECT_EQ (v.smoothingOctaves, 2.0);
    EXPECT_EQ (v.tilt, 4.5);
    EXPECT_EQ (v.crossovers, (std::vector<double> { 120.0, 500.0, 4000.0 }));
    EXPECT_TRUE (v.matchLevel);
    EXPECT_TRUE (v.listenRegion.isEmpty());
    // Unset is a state of its own, different from a list with no folders in it.
    EXPECT_FALSE (v.closedFolders.has_value());
    // NaN marks a value that is not set. It never equals itself, so it needs isnan instead of a
    // comparison.
    EXPECT_TRUE (std::isnan (v.vuCalibrationDb));
    EXPECT_EQ (v.frozenCurve[0], 0.0f);
    EXPECT_EQ (v.frozenCurve[719], 0.0f);
}

TEST (EditorModelView, CopyIsIndependent)
{
    EditorModel::View source;
    source.openFolders.add ("Rock");
    // Each kind of member is then changed in the copy: the vector, the string list, the optional
    // and the curve. Storage shared between the two views would show up in the source.
    auto copy = source;
    copy.crossovers.push_back (8000.0);
    copy.openFolders.add ("Jazz");
    copy.closedFolders = juce::StringArray { "Pop" };
    copy.frozenCurve[3] = 1.0f;
    EXPECT_EQ (source.crossovers.size(), 3u);
    EXPECT_EQ (source.openFolders.size(), 1);
    EXPECT_FALSE (source.closedFolders.has_value());
    EXPECT_EQ (source.frozenCurve[3], 0.0f);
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

    // None of these calls may have an effect without a player: the solo band stays -1 although 2
    // was set, and no view is stored.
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
    // Tilt and crossovers are moved away from their defaults of 4.5 and three frequencies, so that
    // a selectRegion which started from a fresh View would be caught.
    model.view.crossovers = { 200.0 };
    model.selectRegion ("4");
    EXPECT_EQ (model.stored, 1);
    EXPECT_EQ (model.view.listenRegion, "4");
    EXPECT_EQ (model.view.tilt, 3.0);
    EXPECT_EQ (model.view.crossovers, (std::vector<double> { 200.0 }));
}
