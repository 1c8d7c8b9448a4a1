#include "LibraryService.h"
#include "engine/ProcessShared.h"

#include "FileStatus.h"
#include "Trash.h"
#include "engine/CurveFile.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

//==============================================================================
/** One analysis on the pool. It holds the job records itself, and reaches the service only
    through a weak reference on the message thread. */
class LibraryService::Job final
{
public:
    Job (std::shared_ptr<JobRegistry> registryToUse, juce::WeakReference<LibraryService> serviceToUse, int jobId,
         juce::String pathToAnalyse, std::shared_ptr<std::atomic<bool>> flag, AnalysisFunction body)
        : registry (std::move (registryToUse)),
          service (std::move (serviceToUse)),
          id (jobId),
          path (std::move (pathToAnalyse)),
          cancelFlag (std::move (flag)),
          analyse (std::move (body))
    {
    }

    void run (const std::atomic<bool>& stopRequested)
    {
        const AnalysisCancelled cancelled = [this, &stopRequested] { return cancelFlag->load() || stopRequested.load(); };

        const AnalysisProgress progress = [records = registry, jobId = id] (double value, const ReferenceCurve& partial)
        {
            auto copy = std::make_shared<ReferenceCurve> (partial);
            std::vector<WindowRecord>().swap (copy->windows);

            const std::lock_guard<std::mutex> lock (records->mutex);

            if (auto job = records->jobs.find (jobId); job != records->jobs.end())
            {
                job->second.progress = value;
                job->second.curve = std::move (copy);
            }
        };

        auto result = std::make_shared<AnalysisResult> (analyse ? analyse (path, progress, cancelled) : AnalysisResult {});

        juce::MessageManager::callAsync ([weak = service, jobId = id, result]
        {
            if (auto* s = weak.get())
                s->deliver (jobId, std::move (*result));
        });
    }

private:
    std::shared_ptr<JobRegistry> registry;
    juce::WeakReference<LibraryService> service;
    const int id;
    const juce::String path;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    AnalysisFunction analyse;
};

//==============================================================================
std::shared_ptr<LibraryService> LibraryService::instance()
{
    return processShared<LibraryService> ([] { return std::make_shared<LibraryService>(); });
}

LibraryService::LibraryService()
    : settings (Settings::load (Settings::file())),
      displayTimer ([this] { displayTimerFired(); }),
      settingsSignature (fileSignature (Settings::file().getFullPathName())),
      library (settings.libraryFolder),
      sharedFolder (Settings::productFolder())
{
    library.refresh();
    startTimer (watchIntervalMs);
}

LibraryService::~LibraryService()
{
    flushDisplayDefaults();
    stopTimer();

    {
        // The flags are shared with the jobs; reading the map needs the lock only against a
        // pool thread, and none of them takes it for long.
        const std::lock_guard<std::mutex> lock (registry->mutex);

        for (auto& flag : registry->cancelFlags)
            flag.second->store (true);
    }

    pool.stopJobs (jobStopTimeoutMs);
    masterReference.clear();
    // A job that outlived the wait is disowned by now; the pool still joins its thread.
}

//==============================================================================
void LibraryService::useLibraryFolder (const juce::File& folder)
{
    library.setRoot (folder);
    curveCache.clear();
}

void LibraryService::timerCallback()
{
    const auto file = Settings::file();
    const auto signature = fileSignature (file.getFullPathName());

    if (signature != settingsSignature)
    {
        settingsSignature = signature;
        auto fresh = Settings::load (file);
        const bool folderChanged = fresh.libraryFolder != settings.libraryFolder;
        settings = std::move (fresh);

        if (folderChanged)
            useLibraryFolder (settings.libraryFolder);

        sendChangeMessage();
        return;
    }

    if (library.refresh())
        sendChangeMessage();
}

bool LibraryService::setSettings (const Settings& newSettings)
{
    const bool folderChanged = newSettings.libraryFolder != settings.libraryFolder;
    settings = newSettings;

    // A file that exists but can't be read is somebody's work: keep a copy before replacing it.
    const auto file = Settings::file();

    if (Settings::fileIsUnreadable (file))
        file.copyFileTo (file.getSiblingFile ("settings.json.unreadable").getNonexistentSibling (false));

    const auto saved = newSettings.save();
    settingsSignature = fileSignature (file.getFullPathName());

    if (folderChanged)
        useLibraryFolder (settings.libraryFolder);

    sendChangeMessage();
    return saved;
}

void LibraryService::setDisplayDefaults (const juce::var& defaults)
{
    settings.displayDefaults = defaults;
    pendingDisplayDefaults = defaults;
    displayDeadlineMs = juce::Time::getMillisecondCounterHiRes() + displayDefaultsDelayMs;
    displayTimer.startTimer (displayDefaultsDelayMs);
}

void LibraryService::displayTimerFired()
{
    // A restarted framework timer may fire early (it counts from its thread's last wake-up):
    // wait out the rest of the delay.
    const auto remainingMs = displayDeadlineMs - juce::Time::getMillisecondCounterHiRes();

    if (remainingMs >= 1.0)
        displayTimer.startTimer ((int) std::ceil (remainingMs));
    else
        flushDisplayDefaults();
}

void LibraryService::flushDisplayDefaults()
{
    displayTimer.stopTimer();

    if (pendingDisplayDefaults.isVoid())
        return;

    const auto file = Settings::file();
    const auto pending = pendingDisplayDefaults;
    pendingDisplayDefaults = juce::var();

    // An automatic write never replaces a file it can't read: its keys would be lost.
    if (Settings::fileIsUnreadable (file))
        return;

    auto fresh = Settings::load (file);
    fresh.displayDefaults = pending;
    fresh.save();
}

//==============================================================================
std::shared_ptr<const ReferenceCurve> LibraryService::getCurve (const juce::String& id)
{
    const auto* entry = library.findEntry (id);

    if (entry == nullptr)
        return {};

    const auto mtime = fileModificationMs (entry->file);

    if (auto cached = curveCache.find (id); cached != curveCache.end() && cached->second.modificationMs == mtime)
        return cached->second.curve;

    auto curve = loadCurveFile (entry->file, nullptr);

    if (! curve)
        return {};

    auto shared = std::make_shared<const ReferenceCurve> (std::move (*curve));
    curveCache[id] = { mtime, shared };
    return shared;
}

void LibraryService::dropCachedCurve (const juce::String& id)
{
    curveCache.erase (id);
}

std::optional<juce::File> LibraryService::importCurveFile (const juce::File& file, const juce::String& folder, juce::String& error)
{
    // A pipe or device dropped in place of a file would be read forever.
    if (FileStatus::of (file).exists && ! FileStatus::of (file).isRegularFile)
    {
        error = "can't read " + file.getFullPathName();
        return std::nullopt;
    }

    auto curve = loadCurveFile (file, &error);

    if (! curve)
        return std::nullopt;

    if (library.findEntry (curve->id) != nullptr)
    {
        error = "\"" + curve->name + "\" is already in the library.";
        return std::nullopt;
    }

    auto result = library.add (std::move (*curve), folder, false, &error);

    if (result)
        sendChangeMessage();

    return result;
}

//==============================================================================
bool LibraryService::editLibrary (const juce::String& id, const std::function<bool()>& edit)
{
    const auto scanBefore = library.scanText;
    const auto done = edit();

    // A failed edit may still have written or moved files; the scan text shows it.
    if (done || library.scanText != scanBefore)
    {
        dropCachedCurve (id);
        sendChangeMessage();
    }

    return done;
}

bool LibraryService::renameReference (const juce::String& id, const juce::String& name, juce::String* error)
{
    return editLibrary (id, [&] { return library.rename (id, name, error); });
}

bool LibraryService::setReferenceColour (const juce::String& id, const juce::String& colour, juce::String* error)
{
    return editLibrary (id, [&] { return library.setColour (id, colour, error); });
}

bool LibraryService::moveReference (const juce::String& id, const juce::String& folder, juce::String* error)
{
    return editLibrary (id, [&] { return library.move (id, folder, error); });
}

bool LibraryService::deleteReference (const juce::String& id, juce::String* error)
{
    return editLibrary (id, [&]
    {
        const auto* entry = library.findEntry (id);

        if (entry == nullptr)
            return false;

        const auto trashed = moveToTrash (entry->file, error);
        library.refresh();
        return trashed;
    });
}

bool LibraryService::createFolder (const juce::String& name, juce::String* error)
{
    return editLibrary ({}, [&] { return library.createFolder (name, error); });
}

void LibraryService::rescanLibrary()
{
    library.refresh();
    sendChangeMessage();
}

//==============================================================================
int LibraryService::startAnalysis (const juce::File& file)
{
    auto flag = std::make_shared<std::atomic<bool>> (false);
    int id = 0;

    {
        const std::lock_guard<std::mutex> lock (registry->mutex);
        id = registry->nextJobId++;

        JobState state;
        state.file = file.getFullPathName();
        state.title = file.getFileNameWithoutExtension();
        registry->jobs[id] = std::move (state);
        registry->cancelFlags[id] = flag;
    }

    pool.add ([job = std::make_shared<Job> (registry, this, id, file.getFullPathName(), flag, analyse)]
              (const std::atomic<bool>& stopRequested) { job->run (stopRequested); });
    return id;
}

std::optional<JobState> LibraryService::jobProgress (int id) const
{
    const std::lock_guard<std::mutex> lock (registry->mutex);

    if (auto job = registry->jobs.find (id); job != registry->jobs.end())
        return job->second;

    return std::nullopt;
}

void LibraryService::cancelJob (int id)
{
    const std::lock_guard<std::mutex> lock (registry->mutex);

    if (auto flag = registry->cancelFlags.find (id); flag != registry->cancelFlags.end())
        flag->second->store (true);

    registry->jobs.erase (id);
    registry->finishedCurves.erase (id);
}

void LibraryService::deliver (int id, AnalysisResult result)
{
    JobState copy;

    {
        const std::lock_guard<std::mutex> lock (registry->mutex);
        auto job = registry->jobs.find (id);

        if (job == registry->jobs.end())
            return;

        auto& state = job->second;
        state.finished = true;
        state.progress = 1.0;
        state.message = outcomeMessage (result.outcome);

        if (result.outcome == AnalysisOutcome::success && result.curve)
        {
            const auto& curve = *result.curve;
            state.integrated = curve.integrated;
            state.windowCount = (std::int32_t) curve.windowLoudness.size();
            state.windowsUsed = (std::int32_t) std::count_if (curve.windowLoudness.begin(), curve.windowLoudness.end(),
                                                              [&] (float l) { return l > curve.absoluteGate && l > curve.integrated + curve.relativeGate; });
            state.curve = std::make_shared<const ReferenceCurve> (curve);
            registry->finishedCurves[id] = std::move (result.curve);
        }
        else
        {
            registry->finishedCurves[id] = std::nullopt;
        }

        copy = state;
    }

    if (copy.saveWhenDone && copy.message.isEmpty())
        commitAnalysis (id, copy.request);

    sendChangeMessage();
}

void LibraryService::commitAnalysis (int id, const SaveRequest& request)
{
    std::optional<ReferenceCurve> result;

    {
        const std::lock_guard<std::mutex> lock (registry->mutex);
        auto job = registry->jobs.find (id);

        if (job == registry->jobs.end())
            return;

        auto& state = job->second;
        state.saveWhenDone = true;
        state.request = request;

        if (request.name.isNotEmpty())
            state.title = request.name;

        if (! state.finished)
        {
            sendChangeMessage();
            return;
        }

        if (auto finished = registry->finishedCurves.find (id); finished != registry->finishedCurves.end())
        {
            result = std::move (finished->second);
            registry->finishedCurves.erase (finished);
        }
    }

    if (! result)
    {
        sendChangeMessage();
        return;
    }

    auto& curve = *result;
    bool saved = false;
    juce::String savedId, savedName, error;

    if (const auto* found = request.replaceId.isNotEmpty() ? library.findEntry (request.replaceId) : nullptr)
    {
        const auto entry = *found;
        curve.id = entry.id;
        curve.name = entry.name;
        curve.colour = entry.colour;
        curve.created = entry.created;

        if (auto old = loadCurveFile (entry.file, nullptr))
        {
            curve.regions = old->regions;
            curve.markers = old->markers;
            curve.unknownChunks = old->unknownChunks;

            if (! request.replaceSource)
            {
                curve.sourceType = old->sourceType;
                curve.sourceApp = old->sourceApp;
                curve.keptCapturePath = old->keptCapturePath;

                if (old->sourcePath.isNotEmpty())
                    curve.sourcePath = old->sourcePath;
            }
        }

        if (saveCurveFile (curve, entry.file))
        {
            dropCachedCurve (entry.id);
            savedId = entry.id;
            savedName = entry.name;
            saved = true;
            library.refresh();
        }
        else
        {
            error = "Couldn't write the curve file.";
        }
    }
    else
    {
        if (request.name.trim().isNotEmpty())
            curve.name = request.name.trim();

        curve.colour = request.colour;

        if (request.sourceApp.isNotEmpty())
        {
            curve.sourceType = "capture";
            curve.sourceApp = request.sourceApp;
            curve.keptCapturePath = request.capturedAudioPath;
            curve.sourcePath = request.capturedAudioPath;
            curve.sourceHash.clear();
            curve.sourceSize = 0;
        }

        if (const auto written = library.add (curve, request.folder, request.replaceExisting, &error))
        {
            savedId = curve.id;
            saved = true;
            error.clear();

            // The library may have given the curve another name to keep it unique ("Song (2)").
            const auto listed = std::find_if (library.entries.begin(), library.entries.end(),
                                              [&] (const LibraryEntry& e) { return e.file == *written; });
            const auto* entry = listed != library.entries.end() ? &*listed : library.findEntry (curve.id);
            savedName = entry != nullptr ? entry->name : curve.name;
        }
        else if (error.isEmpty())
        {
            error = "Couldn't save the curve file to the library folder.";
        }
    }

    {
        const std::lock_guard<std::mutex> lock (registry->mutex);

        if (auto job = registry->jobs.find (id); job != registry->jobs.end())
        {
            job->second.saved = saved;
            job->second.savedId = savedId;
            job->second.savedName = savedName;

            if (error.isNotEmpty())
                job->second.message = error;
        }
    }

    sendChangeMessage();
}

} // namespace quenlis
