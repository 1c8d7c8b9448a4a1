#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** The marker files that record a guided tour as seen on this machine: ".tour-" + key in the
    shared product folder, holding "1". Message thread. */

/** The key of the plug-in window's tour. */
inline constexpr const char* pluginTourKey = "plugin";

/** The marker file of a tour key in a folder; an empty File when the folder is. */
juce::File tourMarkerFile (const juce::File& folder, const juce::String& key);

/** True when the folder's marker for the key exists as a file (a directory does not count). */
bool tourSeen (const juce::File& folder, const juce::String& key);

/** Creates the folder when needed and writes "1" into the key's marker through a temporary
    file. Returns whether the marker now exists as a file; callers may ignore it. */
bool writeTourMarker (const juce::File& folder, const juce::String& key);

} // namespace quenlis
