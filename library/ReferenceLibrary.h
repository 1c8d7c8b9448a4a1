#pragma once

#include "AnalysisJob.h"
#include "Library.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quenlis
{

/** The reference library as the process shares it: the scanned library folder, the curves
    loaded from it (cached by reference id until their file changes) and every edit of it. Each
    edit saves at once, tells whether it did what was asked, and calls onChange when it did, or
    when it failed after changing files on disk. Readers get the library only as const.

    Message thread only.
*/
class ReferenceLibrary
{
public:
    /** Scans root; onChange is called after every edit that changed the library. */
    ReferenceLibrary (const juce::File& root, std::function<void()> onChange);

    const Library& getLibrary() const noexcept     { return library; }

    /** Uses another library folder, forgetting the loaded curves. */
    void setRoot (const juce::File& folder);

    /** Scans the library folder; true when anything changed. */
    bool refresh();

    /** The full curve of a library entry, or null when there is none or it can't be read. */
    std::shared_ptr<const ReferenceCurve> getCurve (const juce::String& id);

    void dropCachedCurve (const juce::String& id);

    /** Copies a curve file into a library folder under a unique name. */
    std::optional<juce::File> importCurveFile (const juce::File& file, const juce::String& folder, juce::String& error);

    /** Renames a reference; the library keeps names unique within a folder ("Name (2)"). */
    bool renameReference (const juce::String& id, const juce::String& name, juce::String* error = nullptr);

    bool setReferenceColour (const juce::String& id, const juce::String& colour, juce::String* error = nullptr);

    /** Moves a reference into a folder ("" = top level), making the folder when it is missing. */
    bool moveReference (const juce::String& id, const juce::String& folder, juce::String* error = nullptr);

    /** Sends a reference's curve file to the Trash; a file that can't go stays where it is, with
        the reason in error. */
    bool deleteReference (const juce::String& id, juce::String* error = nullptr);

    bool createFolder (const juce::String& name, juce::String* error = nullptr);

    /** Replaces a reference's listening regions. */
    bool setReferenceRegions (const juce::String& id, const std::vector<ReferenceCurve::Region>& regions);

    /** Points a reference at the audio file it was analysed from; hash is the file head's SHA-256. */
    bool setReferenceSource (const juce::String& id, const juce::File& file, const juce::String& hash);

    /** Writes an analysed curve as the user asked: over the reference it re-analyses (keeping
        that one's name, colour, regions and, unless asked, its source), or as a new entry. */
    SaveOutcome saveAnalysedCurve (ReferenceCurve curve, const SaveRequest& request);

private:
    /** Runs an edit, drops the reference's cached curve and calls onChange; what the edit returned. */
    bool edit (const juce::String& id, const std::function<bool()>& change);

    struct CachedCurve
    {
        std::int64_t modificationMs = 0;
        std::shared_ptr<const ReferenceCurve> curve;
    };

    Library library;
    std::map<juce::String, CachedCurve> curveCache;
    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE (ReferenceLibrary)
};

} // namespace quenlis
