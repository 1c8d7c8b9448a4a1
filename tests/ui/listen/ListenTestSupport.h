#pragma once

#include "tests/support/RecordingEditorModel.h"

#include <engine/RegionCurve.h>
#include <ui/listen/ListenBar.h>

#include <memory>
#include <vector>

namespace quenlis::test
{

/** A fake editor model that also plays the listen controller's part: it keeps the active
    reference's regions, records what the listen bar asks of playback and region editing, and
    selects and seeks as the processor does. */
struct ListenModel : RecordingEditorModel
{
    RegionList regions;                         // the active reference's stored regions
    std::vector<RegionList> savedRegions;       // every setRegions, in order
    std::vector<juce::String> selections;       // every selectRegion id
    std::vector<double> seeks;                  // seconds
    std::vector<juce::File> relinked;
    int restarts = 0;

    void selectRegion (const juce::String& id) override
    {
        selections.push_back (id);
        view.listenRegion = findRegionIndex (regions, id) >= 0 ? id : juce::String();
    }

    void seekTo (double seconds) override
    {
        seeks.push_back (seconds);
        const int i = findRegionIndex (regions, view.listenRegion);

        if (i < 0 || regions[(size_t) i].isStartPoint()
            || seconds < regions[(size_t) i].start || seconds > regions[(size_t) i].end)
            view.listenRegion = {};
    }

    void setRegions (const RegionList& r) override
    {
        regions = r;
        savedRegions.push_back (r);
    }

    void restartPlayback() override                 { ++restarts; }
    void relinkSource (const juce::File& f) override { relinked.push_back (f); }
};

/** A listen bar across the bottom 142 px of a 1200 px wide window, over a ListenModel that holds
    the reference's regions. */
struct ListenBarHarness
{
    ListenModel model;
    juce::Component window;
    std::unique_ptr<ListenBar> bar;

    void build (int windowHeight, std::shared_ptr<const ReferenceCurve> reference)
    {
        window.setSize (1200, windowHeight);
        bar = std::make_unique<ListenBar> (model);
        window.addAndMakeVisible (*bar);
        bar->setBounds (0, windowHeight - 142, 1200, 142);

        model.regions = reference->regions;
        bar->setReference (std::move (reference));
    }

    ~ListenBarHarness()     { bar.reset(); }
};

} // namespace quenlis::test
