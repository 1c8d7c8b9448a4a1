#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** Moves a file or folder to the user's freedesktop Trash (~/.local/share/Trash): the item goes
    to files/ and a NAME.trashinfo record with its original path and the deletion time to info/,
    so the file manager can put it back. Missing Trash folders are created; a name already in
    the Trash gets a counter. On failure the item stays where it was and error (when given)
    receives why, worded to follow the caller's action ("Couldn't delete \"Song\": " + why):
    "the Trash can't be written", "its folder can't be written". Nothing is ever deleted in
    place of a move.

    Message thread (any thread is safe: it touches only the file system).
*/
bool moveToTrash (const juce::File& item, juce::String* error = nullptr);

/** The Trash folder moveToTrash uses: ~/.local/share/Trash. */
juce::File trashFolder();

/** A path as a .trashinfo "Path=" value: UTF-8 with every byte outside the unreserved URI
    characters and "/" written as %XX. */
juce::String trashInfoPath (const juce::String& path);

} // namespace quenlis
