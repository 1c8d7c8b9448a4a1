#include "EditorFactory.h"

// The framework's plug-in wrappers call this to make each instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new quenlis::QuenlisProcessorWithEditor();
}
