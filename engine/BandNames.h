#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** Names of the groups for a band count of 2 to 6 (any other count: the six names), lowest
    group first, as the tonal views label them. Any thread. */
juce::StringArray bandNamesFor (int bandCount);

} // namespace quenlis
