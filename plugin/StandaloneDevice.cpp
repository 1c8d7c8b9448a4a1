#include "StandaloneDevice.h"

namespace quenlis
{

juce::String preferredJackDevice (const juce::StringArray& jackInputs,
                                  const juce::StringArray& jackOutputs,
                                  const juce::StringArray& otherTypesDevices)
{
    const auto usable = [&] (const juce::String& name)
    {
        if (name.trim().isEmpty() || name.containsAnyOf ("*?"))
            return false;

        // The same comparison the device manager makes.
        for (auto& other : otherTypesDevices)
            if (other.matchesWildcard (name, true))
                return false;

        return true;
    };

    for (auto& name : jackOutputs)
        if (jackInputs.contains (name, true) && usable (name))
            return name;

    for (auto* names : { &jackOutputs, &jackInputs })
        for (auto& name : *names)
            if (usable (name))
                return name;

    return {};
}

} // namespace quenlis
