/*
 * Joins a host name and a plug-in format into one text, with the product's name standing in under
 * Standalone.
 */
#include "HostDescription.h"

#include "ui/sheets/AboutLayout.h"

namespace quenlis
{

juce::String hostDescription (const juce::String& hostName, juce::AudioProcessor::WrapperType format)
{
    const auto host = format == juce::AudioProcessor::wrapperType_Standalone ? juce::String (aboutProductName) : hostName;
    return host + " (" + juce::AudioProcessor::getWrapperTypeDescription (format) + ")";
}

} // namespace quenlis
