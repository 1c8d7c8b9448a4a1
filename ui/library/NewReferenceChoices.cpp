/*
 * Turns library entries and an optional job record into the sheet's choices and texts, keeping no
 * state between calls. The collision sentence is built from two halves, who has the name and what
 * it will be saved as, so that collisionLines can shorten the first and wrap the second
 * separately. Widths come from the caller's measuring function, so the wrapping needs no font of
 * its own. Without a job, progress counts as zero and nothing as finished.
 */
#include "NewReferenceChoices.h"
#include "ui/base/DialogHelpers.h"
#include "ui/base/TextSigns.h"

#include <ui/base/Theme.h>
#include <ui/views/meters/MeterFormat.h>

#include <cmath>

namespace quenlis
{

namespace
{
    const juce::String dot { juce::CharPointer_UTF8 ("\xc2\xb7") };

    juce::String quoted (const juce::String& text)   { return "\"" + text + "\""; }
}

juce::String referenceColourText (juce::Colour colour)
{
    // False leaves the alpha out: 0xff7d9cff reads "#7D9CFF".
    return "#" + colour.toDisplayString (false).toUpperCase();
}

juce::String proposeReferenceColour (const std::vector<LibraryEntry>& entries)
{
    for (const auto& c : Theme::referencePalette)
    {
        const auto text = referenceColourText (c);
        // Only the entry's side needs upper-casing, as referenceColourText already returns
        // capitals.
        const auto used = std::any_of (entries.begin(), entries.end(),
                                       [&] (const LibraryEntry& e) { return e.colour.toUpperCase() == text; });

        if (! used)
            return text;
    }

    return referenceColourText (Theme::referencePalette[0]);
}

bool referenceNameTaken (const Library& library, const juce::String& name, const juce::String& folder)
{
    for (const auto& e : library.entries)
        if (e.folder == folder && e.name.equalsIgnoreCase (name))
            return true;

    // Catches a curve file that no entry lists. An empty File names nothing on disk, so it counts
    // as free.
    const auto file = library.curveFile (folder, name);
    return file != juce::File() && file.exists();
}

const LibraryEntry* findDuplicateEntry (const Library& library, const juce::String& hash, std::int64_t size)
{
    // Two empty hashes compare equal, so without this test a file with no hash would match an
    // entry with none of the same size.
    if (hash.isEmpty())
        return nullptr;

    for (const auto& e : library.entries)
        if (e.sourceHash == hash && e.sourceSize == size)
            return &e;

    return nullptr;
}

NewReferenceCommitState commitStateFor (bool fileFailed, const std::optional<JobState>& job, const juce::String& trimmedName)
{
    const auto finished = job.has_value() && job->finished;
    // A job's message counts as a failure only once the job has finished. A failed file also
    // counts as done below, so the button goes back to its plain text but stays disabled.
    const auto failed = fileFailed || (finished && job->message.isNotEmpty());
    const auto done = fileFailed || finished;
    return { done ? addReferenceText : addWhileAnalysingText, ! failed && trimmedName.isNotEmpty() };
}

namespace
{
    juce::String whoHas (const juce::String& folder, const juce::String& name)
    {
        return (folder.isEmpty() ? juce::String ("The library") : folder) + " already has " + quoted (name) + ".";
    }

    juce::String savedAs (const juce::String& uniqueName)
    {
        return "It will be saved as " + quoted (uniqueName) + ", or";
    }

    /** The longest start of text (at least one character) no wider than maxWidth. */
    int fittingLength (const juce::String& text, float maxWidth, const TextWidthFunction& widthOf)
    {
        // Starts at one even if that character is too wide, so that wrapToWidth takes something
        // off the line on every turn and its loop ends.
        int length = 1;

        while (length < text.length() && widthOf (text.substring (0, length + 1)) <= maxWidth)
            ++length;

        return length;
    }
}

juce::String collisionText (const juce::String& folder, const juce::String& name, const juce::String& uniqueName)
{
    return whoHas (folder, name) + " " + savedAs (uniqueName);
}

juce::StringArray wrapToWidth (const juce::String& text, float maxWidth, const TextWidthFunction& widthOf)
{
    juce::StringArray lines;
    juce::String line;

    for (const auto& word : juce::StringArray::fromTokens (text, " ", ""))
    {
        const auto candidate = line.isEmpty() ? word : line + " " + word;

        // The first word of a line is taken unmeasured; the loop below splits it if it is too
        // wide.
        if (line.isEmpty() || widthOf (candidate) <= maxWidth)
        {
            line = candidate;
        }
        else
        {
            lines.add (line);
            line = word;
        }

        // Full pieces go out from the front and the tail stays as the current line, where the next
        // word can still join it. At 1 px a character and a maxWidth of 4, "abcdefghij" adds
        // "abcd" and "efgh" and keeps "ij".
        while (line.length() > 1 && widthOf (line) > maxWidth)
        {
            const auto length = fittingLength (line, maxWidth, widthOf);
            lines.add (line.substring (0, length));
            line = line.substring (length);
        }
    }

    // Empty text still gives one empty line, so callers get at least one.
    if (line.isNotEmpty() || lines.isEmpty())
        lines.add (line);

    return lines;
}

juce::StringArray collisionLines (const juce::String& folder, const juce::String& name, const juce::String& uniqueName,
                                  float maxWidth, const TextWidthFunction& widthOf)
{
    const auto whole = collisionText (folder, name, uniqueName);

    if (widthOf (whole) <= maxWidth)
        return { whole };

    // The name the user will get matters more than the one already taken: shorten that one.
    auto first = whoHas (folder, name);

    // Drops one more character from the end of the taken name on each turn. At zero only the
    // ellipsis is left, and the line is then used even if it is still too wide.
    for (int keep = name.length() - 1; keep >= 0 && widthOf (first) > maxWidth; --keep)
        first = whoHas (folder, name.substring (0, keep).trimEnd() + TextSigns::ellipsis);

    juce::StringArray lines { first };
    lines.addArray (wrapToWidth (savedAs (uniqueName), maxWidth, widthOf));
    return lines;
}

juce::String duplicateText (const juce::String& entryName)
{
    return "This file is already in the library as " + quoted (entryName) + ".";
}

juce::String unwritableFolderText (const juce::String& folderPath, bool libraryRoot)
{
    // The sheet covers Settings: the library's own folder is changed there after cancelling.
    if (libraryRoot)
        return "The library folder " + quoted (folderPath) + " can't be written. Make it writable, or cancel and "
               "choose another library folder in Settings.";

    return "The folder " + quoted (folderPath) + " can't be written. Make it writable, or choose another folder below.";
}

juce::String unsavedFooterText (const juce::String& folderPath)
{
    return "Nothing is saved while " + folderPath + "/ can't be written.";
}

NewReferenceStatus statusFor (const std::optional<JobState>& job)
{
    NewReferenceStatus s;
    const auto progress = job.has_value() ? job->progress : 0.0;
    // NaN would pass through the clamp, since its comparisons are false, so any progress that
    // isn't finite becomes zero first.
    s.progress = (float) juce::jlimit (0.0, 1.0, std::isfinite (progress) ? progress : 0.0);
    s.finished = job.has_value() && job->finished;
    s.right = juce::String (juce::roundToInt (s.progress * 100.0f)) + "%";

    // Goes by the finished flag alone: a running job can round up to "100%" and still show the
    // last text below.
    if (s.finished)
        s.left = juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93")) + " Done " + dot + " "
               + formatMeterValue ((float) job->integrated, 1, false) + " LUFS integrated " + dot + " "
               + juce::String (job->windowsUsed) + " of " + juce::String (job->windowCount) + " windows used";
    else if (s.progress < 0.05f)
        s.left = "Decoding audio" + TextSigns::ellipsis;
    else
        s.left = "Building the curve from 3 s windows" + TextSigns::ellipsis;

    return s;
}

juce::String savedLocationText (const juce::String& rootPath, const juce::String& folder, const juce::String& homePath)
{
    auto path = rootPath;

    if (folder.isNotEmpty())
        path = path.trimCharactersAtEnd ("/") + "/" + folder;

    return pathFromHome (path, homePath);
}

} // namespace quenlis
