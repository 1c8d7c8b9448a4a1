/*
 * Puts a cache of loaded curves and a change callback in front of the scanned library. Asking for
 * a curve goes from id to library entry to file, and the file is loaded again only when its
 * modification time differs from the cached one. Edits of existing references and new folders run
 * through edit(), which decides whether to drop the cached curve and call onChange. Analysed
 * curves take their own path, either over an existing reference or into a new entry.
 */
#include "ReferenceLibrary.h"

#include "FileStatus.h"
#include "engine/CurveFile.h"

#include <algorithm>

namespace quenlis
{

ReferenceLibrary::ReferenceLibrary (const juce::File& root, std::function<void()> onChangeToUse)
    : library (root),
      onChange (std::move (onChangeToUse))
{
    library.refresh();
}

void ReferenceLibrary::setRoot (const juce::File& folder)
{
    library.setRoot (folder);
    // Cached curves are matched by id and file time, not by path. Without this, a reference in the
    // new folder with the same id and time as one in the old folder would get the old curve.
    curveCache.clear();
}

bool ReferenceLibrary::refresh()
{
    return library.refresh();
}

//==============================================================================
std::shared_ptr<const ReferenceCurve> ReferenceLibrary::getCurve (const juce::String& id)
{
    const auto* entry = library.findEntry (id);

    if (entry == nullptr)
        return {};

    // The time is read before the file. If the file is rewritten in between, the older time is
    // cached and the next call loads again; read the other way round, the old curve could be kept
    // under the new time.
    const auto mtime = fileModificationMs (entry->file);

    if (auto cached = curveCache.find (id); cached != curveCache.end() && cached->second.modificationMs == mtime)
        return cached->second.curve;

    auto curve = loadCurveFile (entry->file, nullptr);

    if (! curve)
        return {};

    // Shared ownership lets a caller go on using its curve after the cache entry is replaced or
    // erased.
    auto shared = std::make_shared<const ReferenceCurve> (std::move (*curve));
    curveCache[id] = { mtime, shared };
    return shared;
}

void ReferenceLibrary::dropCachedCurve (const juce::String& id)
{
    curveCache.erase (id);
}

std::optional<juce::File> ReferenceLibrary::importCurveFile (const juce::File& file, const juce::String& folder, juce::String& error)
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

    // Lookups and the cache go by id alone, so a second curve with the same id is refused. An
    // equal name with another id is not refused here.
    if (library.findEntry (curve->id) != nullptr)
    {
        error = "\"" + curve->name + "\" is already in the library.";
        return std::nullopt;
    }

    // The curve is moved from here, so its id and name must be read before this line.
    auto result = library.add (std::move (*curve), folder, false, &error);

    if (result && onChange)
        onChange();

    return result;
}

//==============================================================================
bool ReferenceLibrary::edit (const juce::String& id, const std::function<bool()>& change)
{
    const auto scanBefore = library.scanText;
    const auto done = change();

    // A failed edit may still have written or moved files; the scan text shows it.
    if (done || library.scanText != scanBefore)
    {
        // Dropped before onChange, so that a listener calling getCurve loads the edited file. The
        // time check alone could miss an edit that leaves the file with the same modification
        // time.
        dropCachedCurve (id);

        if (onChange)
            onChange();
    }

    return done;
}

bool ReferenceLibrary::renameReference (const juce::String& id, const juce::String& name, juce::String* error)
{
    return edit (id, [&] { return library.rename (id, name, error); });
}

bool ReferenceLibrary::setReferenceColour (const juce::String& id, const juce::String& colour, juce::String* error)
{
    return edit (id, [&] { return library.setColour (id, colour, error); });
}

bool ReferenceLibrary::moveReference (const juce::String& id, const juce::String& folder, juce::String* error)
{
    return edit (id, [&] { return library.move (id, folder, error); });
}

bool ReferenceLibrary::deleteReference (const juce::String& id, juce::String* error)
{
    return edit (id, [&] { return library.remove (id, error); });
}

bool ReferenceLibrary::createFolder (const juce::String& name, juce::String* error)
{
    return edit ({}, [&] { return library.createFolder (name, error); });
}

bool ReferenceLibrary::setReferenceRegions (const juce::String& id, const std::vector<ReferenceCurve::Region>& regions)
{
    return edit (id, [&] { return library.setRegions (id, regions); });
}

bool ReferenceLibrary::setReferenceSource (const juce::String& id, const juce::File& file, const juce::String& hash)
{
    return edit (id, [&] { return library.setSource (id, file, hash); });
}

//==============================================================================
SaveOutcome ReferenceLibrary::saveAnalysedCurve (ReferenceCurve curve, const SaveRequest& request)
{
    SaveOutcome result;

    // A replaceId the library doesn't hold falls through to the new-entry path below instead of
    // failing.
    if (const auto* found = request.replaceId.isNotEmpty() ? library.findEntry (request.replaceId) : nullptr)
    {
        const auto entry = *found;
        curve.id = entry.id;
        curve.name = entry.name;
        curve.colour = entry.colour;
        curve.created = entry.created;

        // The old file is read before it is overwritten, to carry its regions, markers and unknown
        // chunks over. When it can't be read, the save goes on with the new curve's own values.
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
            result.id = entry.id;
            result.name = entry.name;
            result.saved = true;
            library.refresh();
        }
        else
        {
            result.error = "Couldn't write the curve file.";
        }

        return result;
    }

    // A blank name keeps the one the curve came with; "  Song " is saved as "Song".
    if (request.name.trim().isNotEmpty())
        curve.name = request.name.trim();

    curve.colour = request.colour;

    if (request.sourceApp.isNotEmpty())
    {
        // For a capture, the captured audio's path becomes the source. The hash and size the curve
        // came with are dropped, so that they aren't paired with that path.
        curve.sourceType = "capture";
        curve.sourceApp = request.sourceApp;
        curve.keptCapturePath = request.capturedAudioPath;
        curve.sourcePath = request.capturedAudioPath;
        curve.sourceHash.clear();
        curve.sourceSize = 0;
    }

    if (const auto written = library.add (curve, request.folder, request.replaceExisting, &result.error))
    {
        result.id = curve.id;
        result.saved = true;
        result.error.clear();

        // The library may have given the curve another name to keep it unique ("Song (2)").
        const auto listed = std::find_if (library.entries.begin(), library.entries.end(),
                                          [&] (const LibraryEntry& e) { return e.file == *written; });
        // Falls back from the entry of the written file to the entry with this id, and then to the
        // curve's own name.
        const auto* entry = listed != library.entries.end() ? &*listed : library.findEntry (curve.id);
        result.name = entry != nullptr ? entry->name : curve.name;
    }
    else if (result.error.isEmpty())
    {
        result.error = "Couldn't save the curve file to the library folder.";
    }

    return result;
}

} // namespace quenlis
