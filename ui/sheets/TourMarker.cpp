#include "TourMarker.h"

namespace quenlis
{

juce::File tourMarkerFile (const juce::File& folder, const juce::String& key)
{
    // getChildFile would climb or leave the folder for a key with a separator
    if (folder == juce::File() || key.isEmpty() || key.containsAnyOf ("/\\") || key.contains (".."))
        return {};

    return folder.getChildFile (".tour-" + key);
}

bool tourSeen (const juce::File& folder, const juce::String& key)
{
    const auto marker = tourMarkerFile (folder, key);
    return marker != juce::File() && marker.existsAsFile();
}

bool writeTourMarker (const juce::File& folder, const juce::String& key)
{
    const auto marker = tourMarkerFile (folder, key);

    // Replacing would delete an empty directory of that name: leave such a thing alone.
    if (marker == juce::File() || marker.isDirectory())
        return false;

    // A file in the folder's place: nothing can be written below it.
    if (folder.createDirectory().failed())
        return false;

    marker.replaceWithText ("1", false, false, nullptr);
    return marker.existsAsFile();
}

} // namespace quenlis
