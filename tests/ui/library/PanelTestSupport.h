#pragma once

#include "library/LibraryTestSupport.h"
#include "support/RecordingEditorModel.h"

#include "support/UiTestSupport.h"
#include "ui/library/ReferencesPanel.h"

#include <utility>
#include <vector>

namespace quenlis::test
{

/** The recording model, also remembering which references the panel made active. */
struct PanelModel : RecordingEditorModel
{
    juce::String getReferenceName() override                    { return referenceName; }

    void setReference (const juce::String& id, const juce::String& name) override
    {
        referenceId = id;
        referenceName = name;
        activations.emplace_back (id, name);
    }

    juce::String referenceName;
    std::vector<std::pair<juce::String, juce::String>> activations;
};

/** A references panel over the library of a temporary home, 248 x 600 px. */
class PanelTest : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Each test picks its job body through analyse before it starts a job.
        LibraryService::Options options;
        options.analyse = [this] (const juce::String& path, const AnalysisProgress& progress, const AnalysisCancelled& cancelled)
        {
            return analyse (path, progress, cancelled);
        };

        service = std::make_shared<LibraryService> (options);
        model.libraryService = service.get();
    }

    void TearDown() override
    {
        panel.reset();
        service.reset();
        TempHome::TearDown();
    }

    /** Writes a curve file into the library (folder "" = top level) and rescans. */
    juce::File addCurve (const juce::String& id, const juce::String& name, const juce::String& folder = {})
    {
        auto dir = folder.isEmpty() ? libraryRoot() : libraryRoot().getChildFile (folder);
        auto file = test::writeCurve (dir.getChildFile (name + ".qncurve"), id, name);
        service->rescanLibrary();
        test::pumpMessages (0);
        return file;
    }

    ReferencesPanel& makePanel (int width = 248, int height = 600)
    {
        panel = std::make_unique<ReferencesPanel> (model);
        panel->onActiveCurve = [this] (std::shared_ptr<const ReferenceCurve> c) { curves.push_back (std::move (c)); };
        panel->setSize (width, height);
        panel->refresh();
        return *panel;
    }

    /** The centre of the first row of a kind (and entry, when given), in list coordinates. */
    juce::Point<float> rowCentre (int kind, int entryIndex = -1) const
    {
        for (const auto& row : panel->getRows())
            if (row.kind == kind && (entryIndex < 0 || row.entryIndex == entryIndex))
                return row.bounds.getCentre().toFloat();

        ADD_FAILURE() << "no such row";
        return {};
    }

    void click (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        panel->content.mouseDown (mouseAt (panel->content, p, mods));
        panel->content.mouseUp (mouseAt (panel->content, p, mods));
    }

    int indexOf (const juce::String& id) const
    {
        const auto& entries = service->getLibrary().entries;

        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].id == id)
                return (int) i;

        return -1;
    }

    std::vector<int> rowKinds() const
    {
        std::vector<int> kinds;

        for (const auto& row : panel->getRows())
            kinds.push_back (row.kind);

        return kinds;
    }

    std::shared_ptr<LibraryService> service;
    AnalysisFunction analyse = analyseFile;     // the body of the service's jobs
    PanelModel model;
    std::unique_ptr<ReferencesPanel> panel;
    std::vector<std::shared_ptr<const ReferenceCurve>> curves;
};

} // namespace quenlis::test
