#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenlis
{

/** The "host (format)" text that Settings › About shows: the host's name as the framework tells
    it, then the plug-in format's own name. The Standalone app is its own host and names itself
    ("Quenlis (Standalone)"), where the framework would say "Unknown". Any thread. */
juce::String hostDescription (const juce::String& hostName, juce::AudioProcessor::WrapperType format);

} // namespace quenlis
