/*
 * Joins the settings store, the reference library and the analysis queue behind one object, and
 * turns their changes into messages. Edits pass straight to the library, which reports changes
 * through the callback given to it in the constructor. A timer picks up outside changes to
 * settings and folder. A finished job comes back through jobFinished, which either announces it or
 * goes on to commitAnalysis, where the curve moves from the queue into the library.
 */
#include "LibraryService.h"
#include "engine/ProcessShared.h"

namespace quenlis
{

std::shared_ptr<LibraryService> LibraryService::instance()
{
    return processShared<LibraryService> ([] { return std::make_shared<LibraryService>(); });
}

LibraryService::LibraryService()
    : LibraryService (Options {})
{
}

// Member order matters here: settingsStore is built first because references takes its root folder
// from it. analysisQueue is declared last, so it is destroyed first, while the members its
// callbacks use still exist.
LibraryService::LibraryService (Options options)
    : sharedFolder (Settings::productFolder()),
      references (settingsStore.getSettings().libraryFolder, [this] { sendChangeMessage(); }),
      analysisQueue (std::move (options.analyse), options.jobStopTimeoutMs,
                     [this] { announceJobChange(); },
                     [this] (int id, const JobState& record) { jobFinished (id, record); })
{
    startTimer (watchIntervalMs);
}

LibraryService::~LibraryService()
{
    // Stopped before the members are destroyed, since a tick uses settingsStore and references.
    stopTimer();
}

//==============================================================================
void LibraryService::timerCallback()
{
    // A copy, because the reload can change the settings that getSettings() refers to.
    const auto folderBefore = getSettings().libraryFolder;

    if (settingsStore.reloadIfChanged())
    {
        // A full scan from scratch is made only for a new folder; other settings leave the index
        // alone. Either way this tick ends here, and the ordinary refresh waits for the next one.
        if (getSettings().libraryFolder != folderBefore)
            references.setRoot (getSettings().libraryFolder);

        sendChangeMessage();
        return;
    }

    if (references.refresh())
        sendChangeMessage();
}

bool LibraryService::setSettings (const Settings& newSettings)
{
    // Compared before the store takes the new settings; afterwards the two folders would match and
    // the rescan would be skipped.
    const bool folderChanged = newSettings.libraryFolder != getSettings().libraryFolder;
    const auto saved = settingsStore.setSettings (newSettings);

    // Done even when the save failed, so the library follows the settings held in memory.
    if (folderChanged)
        references.setRoot (getSettings().libraryFolder);

    sendChangeMessage();
    return saved;
}

void LibraryService::setDisplayDefaults (const juce::var& defaults)    { settingsStore.setDisplayDefaults (defaults); }
void LibraryService::flushDisplayDefaults()                            { settingsStore.flushDisplayDefaults(); }

//==============================================================================
std::shared_ptr<const ReferenceCurve> LibraryService::getCurve (const juce::String& id)     { return references.getCurve (id); }
void LibraryService::dropCachedCurve (const juce::String& id)                                { references.dropCachedCurve (id); }

std::optional<juce::File> LibraryService::importCurveFile (const juce::File& file, const juce::String& folder, juce::String& error)
{
    return references.importCurveFile (file, folder, error);
}

bool LibraryService::renameReference (const juce::String& id, const juce::String& name, juce::String* error)
{
    return references.renameReference (id, name, error);
}

bool LibraryService::setReferenceColour (const juce::String& id, const juce::String& colour, juce::String* error)
{
    return references.setReferenceColour (id, colour, error);
}

bool LibraryService::moveReference (const juce::String& id, const juce::String& folder, juce::String* error)
{
    return references.moveReference (id, folder, error);
}

bool LibraryService::deleteReference (const juce::String& id, juce::String* error)
{
    // Copied: the id may be an entry's own, which the rescan after the delete replaces.
    const auto deletedId = id;
    const auto deleted = references.deleteReference (deletedId, error);

    // Called directly, while change messages arrive later through the message loop, so listeners
    // can let go of the id before views react. A failed delete tells them nothing.
    if (deleted)
        deletionListeners.call ([&deletedId] (DeletionListener& l) { l.referenceDeleted (deletedId); });

    return deleted;
}

bool LibraryService::createFolder (const juce::String& name, juce::String* error)
{
    return references.createFolder (name, error);
}

bool LibraryService::setReferenceRegions (const juce::String& id, const std::vector<ReferenceCurve::Region>& regions)
{
    return references.setReferenceRegions (id, regions);
}

bool LibraryService::setReferenceSource (const juce::String& id, const juce::File& file, const juce::String& hash)
{
    return references.setReferenceSource (id, file, hash);
}

void LibraryService::rescanLibrary()
{
    references.refresh();
    sendChangeMessage();
}

//==============================================================================
int LibraryService::startAnalysis (const juce::File& file)            { return analysisQueue.start (file); }
std::optional<JobState> LibraryService::jobProgress (int id) const    { return analysisQueue.progress (id); }

void LibraryService::cancelJob (int id)
{
    // Announced for an unknown id too; listeners then read jobProgress and find no record.
    analysisQueue.cancel (id);
    announceJobChange();
}

void LibraryService::announceJobChange()
{
    jobChanges.sendChangeMessage();
}

void LibraryService::jobFinished (int id, const JobState& record)
{
    // A save asked for while the job ran is made now; the commit announces both changes.
    if (record.saveWhenDone && record.message.isEmpty())
    {
        commitAnalysis (id, record.request);
        return;
    }

    announceJobChange();
    sendChangeMessage();
}

void LibraryService::commitAnalysis (int id, const SaveRequest& request)
{
    // A cancelled or unknown job has no record, so nothing is saved or announced.
    if (! analysisQueue.progress (id).has_value())
        return;

    // No curve comes back when there is nothing to save yet; jobFinished then calls here again
    // with the request kept in the record. The outcome of the save is written into the job's
    // record, where jobProgress shows it.
    if (auto curve = analysisQueue.takeCurveToSave (id, request))
        analysisQueue.recordSave (id, references.saveAnalysedCurve (std::move (*curve), request));

    announceJobChange();
    sendChangeMessage();
}

} // namespace quenlis
