#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** The device name the Standalone app hands the framework's device manager when no audio
    settings are saved, so that it starts on a running JACK server rather than on the first device
    type (ALSA). The manager takes the name as a wildcard and opens the first device type that has
    a device matching it, so the name is a JACK client's that has no wildcard characters and
    matches no device of another type; one with both inputs and outputs comes first. Empty when
    no JACK client qualifies: the framework's own default then. Pure. */
juce::String preferredJackDevice (const juce::StringArray& jackInputs,
                                  const juce::StringArray& jackOutputs,
                                  const juce::StringArray& otherTypesDevices);

} // namespace quenlis
