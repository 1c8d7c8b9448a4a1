#pragma once

#include "AnalysisQueue.h"
#include "ReferenceLibrary.h"
#include "SettingsStore.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace quenlis
{

/** The one object per process through which every instance and view reaches the global
    settings, the reference library, loaded curves and the analysis jobs. It puts together a
    SettingsStore, a ReferenceLibrary and an AnalysisQueue, watches settings.json and the
    library folder for outside changes every 2 s, and announces every change asynchronously:
    changes of settings and library to its change listeners, changes of job records (progress,
    end, save) to its job listeners. Views read through the const accessors and change things
    only through the operations.

    Message thread, except jobProgress (any thread). Reached through instance(); the last owner
    destroys it.
*/
class LibraryService : public juce::ChangeBroadcaster,
                       public juce::Timer
{
public:
    static constexpr int watchIntervalMs = 2000;
    static constexpr int displayDefaultsDelayMs = SettingsStore::displayDefaultsDelayMs;
    static constexpr int defaultJobStopTimeoutMs = 10000;

    /** What a service runs its analysis jobs with. */
    struct Options
    {
        AnalysisFunction analyse = analyseFile;             // the body of every job (pool thread)
        int jobStopTimeoutMs = defaultJobStopTimeoutMs;     // how long destruction waits for running jobs
    };

    /** The live service of the process, created with the default options when there is none. */
    static std::shared_ptr<LibraryService> instance();

    LibraryService();
    explicit LibraryService (Options options);
    ~LibraryService() override;

    const Settings& getSettings() const noexcept          { return settingsStore.getSettings(); }
    const Library& getLibrary() const noexcept            { return references.getLibrary(); }

    /** The folder of the product's own files shared by its programs (~/.config/Quenlis). */
    const juce::File& getSharedFolder() const noexcept    { return sharedFolder; }

    /** True while changed display defaults wait for their write. */
    bool hasPendingDisplayDefaults() const noexcept        { return settingsStore.hasPendingDisplayDefaults(); }

    /** Stores and saves new settings; a new library folder is scanned. Sends a change message.
        False when the file could not be written: the settings still hold for this process, and
        the next call tries again. */
    bool setSettings (const Settings& newSettings);

    /** Takes new display defaults: into settings at once, into the file 400 ms after the last of
        a burst of changes. */
    void setDisplayDefaults (const juce::var& defaults);

    /** Writes pending display defaults into the file as it is now, changing nothing else. */
    void flushDisplayDefaults();

    //==============================================================================
    // The reference library's curves and edits, as ReferenceLibrary describes them. Each edit
    // saves at once and tells whether it did what was asked; it announces one change when it
    // did, or when it failed after changing files on disk.

    std::shared_ptr<const ReferenceCurve> getCurve (const juce::String& id);
    void dropCachedCurve (const juce::String& id);
    std::optional<juce::File> importCurveFile (const juce::File& file, const juce::String& folder, juce::String& error);
    bool renameReference (const juce::String& id, const juce::String& name, juce::String* error = nullptr);
    bool setReferenceColour (const juce::String& id, const juce::String& colour, juce::String* error = nullptr);
    bool moveReference (const juce::String& id, const juce::String& folder, juce::String* error = nullptr);
    bool deleteReference (const juce::String& id, juce::String* error = nullptr);
    bool createFolder (const juce::String& name, juce::String* error = nullptr);
    bool setReferenceRegions (const juce::String& id, const std::vector<ReferenceCurve::Region>& regions);
    bool setReferenceSource (const juce::String& id, const juce::File& file, const juce::String& hash);

    /** Scans the library folder now and announces a change, whether or not it found one. */
    void rescanLibrary();

    /** Hears of each reference that deleteReference sent to the Trash, at once and before the
        change is announced, so that whoever holds it as the active reference lets go of it
        before any view reads the library again. Message thread. */
    struct DeletionListener
    {
        virtual ~DeletionListener() = default;
        virtual void referenceDeleted (const juce::String& id) = 0;
    };

    void addDeletionListener (DeletionListener* listener)       { deletionListeners.add (listener); }
    void removeDeletionListener (DeletionListener* listener)    { deletionListeners.remove (listener); }

    //==============================================================================
    /** Registers and queues the analysis of an audio file; the job's id (1, 2, 3 ...). */
    int startAnalysis (const juce::File& file);

    /** A copy of a job's record; empty for an unknown or cancelled id. Any thread. */
    std::optional<JobState> jobProgress (int id) const;

    /** Stops a job and forgets its record and result. */
    void cancelJob (int id);

    /** Saves a job's curve now when it has finished, else as soon as it finishes without error. */
    void commitAnalysis (int id, const SaveRequest& request);

    /** Job listeners hear, asynchronously, that a job's record changed: its progress moved, it
        finished, was cancelled, or its save was asked for or done. They read jobProgress then. */
    void addJobListener (juce::ChangeListener* listener)      { jobChanges.addChangeListener (listener); }
    void removeJobListener (juce::ChangeListener* listener)   { jobChanges.removeChangeListener (listener); }

    /** The 2 s watch of settings.json and the library folder. */
    void timerCallback() override;

private:
    void jobFinished (int id, const JobState& record);
    void announceJobChange();

    SettingsStore settingsStore;
    const juce::File sharedFolder;
    ReferenceLibrary references;
    juce::ChangeBroadcaster jobChanges;
    juce::ListenerList<DeletionListener> deletionListeners;     // one may go while the others hear
    AnalysisQueue analysisQueue;

    JUCE_DECLARE_NON_COPYABLE (LibraryService)
};

} // namespace quenlis
