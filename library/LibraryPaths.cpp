/*
 * Turns caller-supplied folder paths and reference names into forms that can be used on disk, and
 * probes whether a folder or file is fit for use. Folder rules live in validateFolderPath, and
 * folderNameProblem adds only the demand for a non-empty result.
 */
#include "LibraryPaths.h"

#include "FileStatus.h"

namespace quenlis
{

std::optional<juce::String> validateFolderPath (const juce::String& folder, juce::String& error)
{
    if (folder.startsWithChar ('/') || folder.startsWithChar ('~'))
    {
        error = "A library folder must lie inside the library.";
        return std::nullopt;
    }

    // Matches anywhere in the text, so "Live..2" is refused as well as "../x".
    if (folder.contains (".."))
    {
        error = "A folder name can't contain \"..\".";
        return std::nullopt;
    }

    juce::StringArray levels;
    levels.addTokens (folder, "/", {});
    // Doubled and trailing slashes leave empty levels; dropping them turns "Rock//Live/" into
    // "Rock/Live".
    levels.removeEmptyStrings (false);

    for (auto& level : levels)
    {
        if (level.startsWithChar ('.'))
        {
            error = "A folder name can't begin with \".\".";
            return std::nullopt;
        }
    }

    return levels.joinIntoString ("/");
}

juce::String folderNameProblem (const juce::String& name)
{
    juce::String error;
    const auto valid = validateFolderPath (name.trim(), error);

    if (! valid)
        return error;

    return valid->isEmpty() ? "A folder needs a name." : juce::String();
}

juce::String visibleFileName (const juce::String& name)
{
    auto legal = juce::File::createLegalFileName (name);
    // Runs after the illegal characters are gone, as their removal can expose a leading dot:
    // "/.Song" becomes ".Song", then "Song".
    legal = legal.trimCharactersAtStart (". \t\r\n");

    if (legal.trim().isEmpty())
        return "Reference";

    return legal;
}

bool folderTakesAFile (const juce::File& dir)
{
    if (! dir.isDirectory())
        return false;

    // An unused name is chosen so that the probe never overwrites or deletes an existing file.
    const auto probe = dir.getNonexistentChildFile (".write-check", ".tmp", false);
    const auto written = probe.create().wasOk();
    probe.deleteFile();
    return written;
}

bool isRegularAudioFile (const juce::File& file)
{
    return file.hasFileExtension (audioFileExtensions) && FileStatus::of (file).isRegularFile;
}

} // namespace quenlis
