#pragma once

#include "engine/ReferenceCurve.h"

#include <optional>

namespace quenlis
{

/** Extension of a curve file, with its dot. */
inline constexpr const char* curveFileExtension = ".qncurve";

/** Checks a library folder path given by a caller (a new folder, the folder of an add, move,
    import or save) and returns it in its one canonical form: levels separated by single "/",
    no leading or trailing "/". "" is the top level.

    Refused, with a text in error: an absolute path or one starting with "~", any level that
    begins with "." (hidden, "." and ".." included), and ".." anywhere. The text of each level
    is kept as given: a folder the scan reported is accepted unchanged.

    Free of shared state; every library operation that takes a folder goes through it.
*/
std::optional<juce::String> validateFolderPath (const juce::String& folder, juce::String& error);

/** Why a name typed for a new library folder is refused, or empty when it is taken: the name is
    trimmed, must leave a folder path validateFolderPath accepts (a "/" makes nested folders) and
    must name some folder. The library's check and the new-folder dialog both ask this. */
juce::String folderNameProblem (const juce::String& name);

/** The file name (without extension) that a reference name is stored under: the characters
    file names may not hold removed, at most 128 characters, and never hidden or empty, since
    the scan would then lose the reference: leading dots and spaces are dropped and an empty
    result becomes "Reference". */
juce::String visibleFileName (const juce::String& name);

/** True when a file can be made in the folder: permission bits alone do not tell (root, a
    read-only mount, an immutable folder). Tries one and removes it. */
bool folderTakesAFile (const juce::File& dir);

/** True when file is a regular file (after following links) whose extension is one of
    audioFileExtensions. A path read from a curve file names something to open only then: not
    a device, pipe or folder. */
bool isRegularAudioFile (const juce::File& file);

} // namespace quenlis
