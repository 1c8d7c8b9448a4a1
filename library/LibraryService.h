#pragma once

#include "AnalysisJob.h"
#include "JobPool.h"
#include "Library.h"
#include "Settings.h"
#include "TimedCallback.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace quenlis
{

/** The one object per process through which every instance and view reaches the global
    settings, the reference library, loaded curves and the analysis jobs. It watches
    settings.json and the library folder for outside changes every 2 s, writes changed display
    defaults 400 ms after the last change, caches loaded curves by reference id, runs analysis
    jobs on a pool of two threads, makes the views' edits of the library (views read the library
    but change it only through these operations) and announces every change asynchronously.

    Message thread, except jobProgress (any thread) and the pool threads, which touch only the
    job records under their mutex. Reached through instance(); the last owner destroys it.
*/
class LibraryService : public juce::ChangeBroadcaster,
                       public juce::Timer
{
public:
    static constexpr int watchIntervalMs = 2000;
    static constexpr int displayDefaultsDelayMs = 400;
    static constexpr int jobThreads = 2;
    static constexpr int defaultJobStopTimeoutMs = 10000;

    /** The live service of the process, created when there is none. */
    static std::shared_ptr<LibraryService> instance();

    LibraryService();
    ~LibraryService() override;

    Settings settings;
    juce::var pendingDisplayDefaults;
    TimedCallback displayTimer;
    juce::String settingsSignature;
    Library library;
    juce::File sharedFolder;

    struct CachedCurve
    {
        std::int64_t modificationMs = 0;
        std::shared_ptr<const ReferenceCurve> curve;
    };

    std::map<juce::String, CachedCurve> curveCache;

    /** The body every new job runs (pool thread). */
    AnalysisFunction analyse = analyseFile;

    /** How long destruction waits for running jobs to stop. */
    int jobStopTimeoutMs = defaultJobStopTimeoutMs;

    /** Stores and saves new settings; a new library folder is scanned. Sends a change message.
        False when the file could not be written: the settings still hold for this process, and
        the next call tries again. */
    bool setSettings (const Settings& newSettings);

    /** Takes new display defaults: into settings at once, into the file 400 ms after the last of
        a burst of changes. */
    void setDisplayDefaults (const juce::var& defaults);

    /** Writes pending display defaults into the file as it is now, changing nothing else. */
    void flushDisplayDefaults();

    /** The full curve of a library entry, or null when there is none or it can't be read. */
    std::shared_ptr<const ReferenceCurve> getCurve (const juce::String& id);

    void dropCachedCurve (const juce::String& id);

    /** Copies a curve file into a library folder under a unique name. */
    std::optional<juce::File> importCurveFile (const juce::File& file, const juce::String& folder, juce::String& error);

    //==============================================================================
    // Edits of the library. Each saves at once and tells whether it did what was asked; it
    // announces one change when it did, or when it failed after changing files on disk.

    /** Renames a reference; the library keeps names unique within a folder ("Name (2)"). */
    bool renameReference (const juce::String& id, const juce::String& name, juce::String* error = nullptr);

    bool setReferenceColour (const juce::String& id, const juce::String& colour, juce::String* error = nullptr);

    /** Moves a reference into a folder ("" = top level), making the folder when it is missing. */
    bool moveReference (const juce::String& id, const juce::String& folder, juce::String* error = nullptr);

    /** Sends a reference's curve file to the Trash; a file that can't go stays where it is, with
        the reason in error. */
    bool deleteReference (const juce::String& id, juce::String* error = nullptr);

    bool createFolder (const juce::String& name, juce::String* error = nullptr);

    /** Scans the library folder now and announces a change, whether or not it found one. */
    void rescanLibrary();

    //==============================================================================
    /** Registers and queues the analysis of an audio file; the job's id (1, 2, 3 ...). */
    int startAnalysis (const juce::File& file);

    /** A copy of a job's record; empty for an unknown or cancelled id. Any thread. */
    std::optional<JobState> jobProgress (int id) const;

    /** Stops a job and forgets its record and result. */
    void cancelJob (int id);

    /** Saves a job's curve now when it has finished, else as soon as it finishes without error. */
    void commitAnalysis (int id, const SaveRequest& request);

    void timerCallback() override;

    /** The job records, shared with the pool's jobs so that a job outliving the service never
        touches a destroyed mutex or map. */
    struct JobRegistry
    {
        std::mutex mutex;
        std::map<int, JobState> jobs;
        std::map<int, std::shared_ptr<std::atomic<bool>>> cancelFlags;
        std::map<int, std::optional<ReferenceCurve>> finishedCurves;
        int nextJobId = 1;
    };

private:
    class Job;

    /** Runs an edit of the library, drops the reference's cached curve and announces the
        change; what the edit returned. */
    bool editLibrary (const juce::String& id, const std::function<bool()>& edit);

    void displayTimerFired();
    void useLibraryFolder (const juce::File& folder);
    void deliver (int id, AnalysisResult result);

    double displayDeadlineMs = 0;      // high-resolution ms counter of the pending write

    std::shared_ptr<JobRegistry> registry = std::make_shared<JobRegistry>();
    JobPool pool { jobThreads };

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryService)
    JUCE_DECLARE_NON_COPYABLE (LibraryService)
};

} // namespace quenlis
