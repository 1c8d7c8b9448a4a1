#pragma once

#include <library/AnalysisJob.h>
#include <library/Library.h>

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

namespace quenlis
{

/** The new-reference sheet's decisions and texts as free functions over the library and the
    job record: colour proposal, name collision, duplicate file, commit button, message,
    status and footer lines. Pure; message thread in practice. */

/** Folder box ids: the top level, the first library folder (+ index) and "New folder...". */
inline constexpr int topLevelFolderId = 1;
inline constexpr int firstFolderId = 2;
inline constexpr int newFolderId = 999;

inline constexpr const char* newFolderFallbackName = "New folder";
inline constexpr const char* addReferenceText = "Add reference";
inline constexpr const char* addWhileAnalysingText = "Add now, keep analyzing";

/** "#" and the colour's six upper-case hexadecimal RGB digits. */
juce::String referenceColourText (juce::Colour colour);

/** The first palette colour no entry uses (compared ignoring case); the first when all are. */
juce::String proposeReferenceColour (const std::vector<LibraryEntry>& entries);

/** Whether a reference named name (ignoring case) already is in folder (exact), or, when no
    entry is, a curve file of that name exists there. */
bool referenceNameTaken (const Library& library, const juce::String& name, const juce::String& folder);

/** The first entry with the same source hash and size; none for an empty hash. */
const LibraryEntry* findDuplicateEntry (const Library& library, const juce::String& hash, std::int64_t size);

/** The commit button's text and whether it may be pressed. */
struct NewReferenceCommitState
{
    juce::String text;
    bool enabled = false;
};

NewReferenceCommitState commitStateFor (bool fileFailed, const std::optional<JobState>& job, const juce::String& trimmedName);

/** The collision line: who already has the name and the unique name it will be saved under,
    ending in ", or" that the replace link completes. */
juce::String collisionText (const juce::String& folder, const juce::String& name, const juce::String& uniqueName);

/** Measures a text's width in px. */
using TextWidthFunction = std::function<float (const juce::String&)>;

/** Splits text into lines no wider than maxWidth px, at spaces where it can, inside a word only
    when the word alone is wider. */
juce::StringArray wrapToWidth (const juce::String& text, float maxWidth, const TextWidthFunction& widthOf);

/** The collision line's lines for a width: the whole sentence on one line when it fits, else
    who has the name on the first line (the existing name shortened when it must be) and the
    name it will be saved under, always whole, wrapped on the lines after it. */
juce::StringArray collisionLines (const juce::String& folder, const juce::String& name, const juce::String& uniqueName,
                                  float maxWidth, const TextWidthFunction& widthOf);

/** "This file is already in the library as "name"." */
juce::String duplicateText (const juce::String& entryName);

/** The line that holds the commit back while the curve file cannot be written: names the folder
    (as savedLocationText writes it) and a way out the user can take from the sheet: another
    folder below for a library folder, Settings (after cancelling) for the library's own. */
juce::String unwritableFolderText (const juce::String& folderPath, bool libraryRoot);

/** The footer while nothing can be saved: no promise of a curve file. */
juce::String unsavedFooterText (const juce::String& folderPath);

/** The status line under the progress bar, left and right parts. */
struct NewReferenceStatus
{
    juce::String left, right;
    bool finished = false;
    float progress = 0.0f;      // 0 ... 1
};

NewReferenceStatus statusFor (const std::optional<JobState>& job);

/** Where the curve file goes, for the footer: the root's path with the folder appended and a
    leading home folder written as "~". */
juce::String savedLocationText (const juce::String& rootPath, const juce::String& folder, const juce::String& homePath);

} // namespace quenlis
