#pragma once

#include "engine/ReferenceCurve.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

namespace quenlis
{

/** The header of one curve file in the library: what the lists show without loading the curve. */
struct LibraryEntry
{
    juce::String id;
    juce::String name;
    juce::String colour;
    juce::String folder;                // parent folder relative to the root; "" = top level
    juce::File file;
    double integrated = -std::numeric_limits<double>::infinity();  // LUFS
    double durationSeconds = 0.0;
    double declaredDurationSeconds = 0.0;  // see ReferenceCurve
    std::int32_t analysisVersion = 0;
    juce::String sourceType;
    juce::String sourceApp;
    juce::String sourcePath;
    juce::String sourceHash;
    juce::String keptCapturePath;
    std::int64_t sourceSize = 0;        // bytes
    juce::String created;
};

/** The reference library: a folder tree of curve files (".qncurve") whose sub-folders are the
    library's folders. Keeps an index of headers, and is the only code that creates, edits,
    renames and moves curve files: every edit reads the whole file, changes the curve, writes it
    through a temporary file and scans again. The scan reads a file's header again only when its
    modification time, size or signature changed.

    Folder paths that callers pass are checked by validateFolderPath; names become visible file
    names. An operation reports success only when its reference is in the scan afterwards.

    Not thread-safe: message thread only. One per ReferenceLibrary.
*/
class Library
{
public:
    Library() = default;
    explicit Library (const juce::File& rootFolder) : root (rootFolder) {}

    struct CacheRecord
    {
        std::int64_t modificationTime = 0;  // ms since 1970
        std::int64_t size = 0;              // bytes
        juce::String signature;
        LibraryEntry entry;
    };

    juce::File root;
    std::vector<LibraryEntry> entries;      // sorted by name, natural order
    juce::StringArray folders;              // relative paths, "/" between levels, natural order
    juce::String scanText;
    std::map<juce::String, CacheRecord> fileCache;

    /** Curve files whose header the scans have read (a measure for tests and benchmarks). */
    std::int64_t headerReads = 0;

    /** Scans the tree; true when the scan text changed. An unchanged tree costs one stat() per
        item and leaves everything as it was (a file that did not parse is read again once its
        signature changes). */
    bool refresh();

    /** Points the library at another root and scans it from scratch. */
    void setRoot (const juce::File& newRoot);

    /** The first entry with exactly this id, or nullptr. */
    const LibraryEntry* findEntry (const juce::String& id) const;

    /** The file a reference of that name is stored under in that folder; an empty File when the
        folder path is refused by validateFolderPath. */
    juce::File curveFile (const juce::String& folder, const juce::String& name) const;

    /** The folder path on disk; an empty File when the path is refused. */
    juce::File folderFile (const juce::String& folder) const;

    /** name when it is free in folder, else "name (n)" with the smallest free n >= 2. A name is
        free when no entry of that folder has it (ignoring case) and no file is at its curve file.
        The entry being renamed or moved (self) does not take a name from itself. */
    juce::String uniqueName (const juce::String& folder, const juce::String& name,
                             const LibraryEntry* self = nullptr) const;

    /** The folder on disk that a new curve file for folder could not be written into: the root
        when it cannot be made or written, else the folder's own; an empty File when both take a
        file. Makes missing folders on the way and tries a file in each (permission bits alone do
        not tell, for root or a read-only mount). */
    juce::File unwritableFolder (const juce::String& folder) const;

    /** Writes a new curve file into folder: the curve takes a unique name, or with replaceExisting
        keeps its name, overwrites the file it maps to and sends other entries of that name in
        that folder to the Trash. The written file, or empty with a text in error. */
    std::optional<juce::File> add (ReferenceCurve curve, const juce::String& folder,
                                   bool replaceExisting, juce::String* error = nullptr);

    /** Reads the entry's whole file, applies edit, writes target, removes the old file when
        target is another file, and scans. The old file stays when anything fails, and error
        tells why, led by action ("Couldn't rename \"Song\"") and naming a folder that can't be
        written. */
    bool modify (const LibraryEntry& entry, const std::function<void (ReferenceCurve&)>& edit,
                 const juce::File& target, const juce::String& action = {}, juce::String* error = nullptr);

    bool rename (const juce::String& id, const juce::String& name, juce::String* error = nullptr);
    bool setColour (const juce::String& id, const juce::String& colour, juce::String* error = nullptr);
    bool setRegions (const juce::String& id, const std::vector<ReferenceCurve::Region>& regions);
    bool setSource (const juce::String& id, const juce::File& file, const juce::String& hash);
    bool move (const juce::String& id, const juce::String& folder, juce::String* error = nullptr);
    /** Sends the entry's curve file to the Trash and scans. A file that can't go stays, and error
        tells why, naming the reference ("Couldn't delete \"Song\": the library folder can't be
        written."). */
    bool remove (const juce::String& id, juce::String* error = nullptr);
    bool createFolder (const juce::String& name, juce::String* error = nullptr);

private:
    bool isListed (const juce::File& file, const juce::String& id) const;
    std::optional<juce::String> checkedFolder (const juce::String& folder, juce::String* error) const;
    /** "the folder ... can't be written" for the first folder on disk that takes no new file,
        else empty. */
    juce::String unwritableText (std::initializer_list<juce::File> touched) const;
    /** action + ": the folder ... can't be written." for the first folder on disk that takes no
        new file, else action + ".". */
    juce::String failureText (const juce::String& action, std::initializer_list<juce::File> touched) const;
    /** action + why a file could not go to the Trash: its library folder when that can't be
        written, else what moveToTrash told (trashWhy). */
    juce::String trashFailureText (const juce::String& action, const juce::File& file, const juce::String& trashWhy) const;

    JUCE_DECLARE_NON_COPYABLE (Library)
};

/** Reads what the library scan needs from a curve file (META, STAT and CURV) without reading the
    per-window data and series in between; the same result as readCurveFile at header depth on
    the whole file. */
std::optional<ReferenceCurve> readCurveFileHeader (const juce::File& file);

} // namespace quenlis
