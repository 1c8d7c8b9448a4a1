/*
 * Stands in for the model behind the editor's views, without an engine. Tests set the public
 * fields to choose what the getters answer, let a view run, then read the counters and request
 * lists. Some setters change the state that their getter returns, while others only log the
 * request. Nothing is locked, so the views and the test should share one thread.
 */
#pragma once

#include <plugin/ExchangeRecords.h>
#include <plugin/ProtectionStatus.h>
#include <library/LibraryService.h>
#include <ui/base/EditorModel.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace quenlis::test
{

/** An editor model over plain fields that records what the views ask of it. */
struct RecordingEditorModel : EditorModel
{
    bool getMeterSnapshot (MeterSnapshot& out) override
    {
        // Failed reads count too; on those, out is left as the caller passed it.
        ++meterReads;

        if (metersReadable)
            out = meters;

        return metersReadable;
    }

    const SpectrumFrame* getNewSpectrumFrame() override         { return nullptr; }
    // The pointer is swapped for null, so a second call gets nothing until the test sets a new
    // frame. The frame stays the test's to keep alive.
    const ScopeFrame* getNewScopeFrame() override               { return std::exchange (scopeFrame, nullptr); }
    ProtectionStatus getProtectionStatus() override             { return protection; }
    // Only logged: getProtectionStatus() keeps its answer until the test changes protection
    // itself.
    void setProtectionArmed (bool armed) override               { armedRequests.push_back (armed); }
    void resetProtection() override                             { ++resetRequests; }
    void setMono (bool m) override                              { mono = m; }
    bool isMono() override                                      { return mono; }
    void resetMeters() override                                 { ++meterResets; }
    View getView() override                                     { return view; }
    void setView (const View& v) override                       { view = v; ++viewsStored; }
    std::uint32_t getRestoreCount() override                    { return restoreCount; }
    const Settings& getSettings() override                      { return getLibraryService().getSettings(); }

    LibraryService& getLibraryService() override
    {
        // A reference can't be null, so a test whose view needs the library or the settings must
        // set libraryService first; getSettings() comes through here as well.
        if (libraryService == nullptr)
            std::abort();

        return *libraryService;
    }

    juce::String getReferenceId() override                      { return referenceId; }
    juce::String getReferenceName() override                    { return {}; }
    void setReference (const juce::String&, const juce::String&) override {}
    ListenState getListenState() override                       { return listen; }
    // Calls with true, then false leave {true, false} in listenRequests, while getListenState()
    // still returns the listen field unchanged.
    void setListenB (bool b) override                           { listenRequests.push_back (b); }
    int getSoloBand() override                                  { return soloBand; }
    void setSoloBand (int band) override                        { soloBand = band; }
    void settingsChanged() override                             {}
    juce::String getHostDescription() override                  { return "test"; }

    View view;
    juce::String referenceId;
    ProtectionStatus protection;
    ListenState listen;
    bool mono = false;
    int soloBand = -1;
    std::uint32_t restoreCount = 0;
    MeterSnapshot meters {};
    bool metersReadable = false;
    const ScopeFrame* scopeFrame = nullptr;     // handed out once
    // Borrowed, never deleted here: the service must outlive its use by the views.
    LibraryService* libraryService = nullptr;

    int viewsStored = 0;
    int resetRequests = 0;
    int meterReads = 0;
    int meterResets = 0;
    std::vector<bool> armedRequests;
    std::vector<bool> listenRequests;
};

} // namespace quenlis::test
