#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** The first non-empty value of a title-like metadata key (title, the RIFF and MP4 name tags, any
    key ending in "title", in any case); "" when none. Any thread. */
juce::String titleFromMetadata (const juce::StringPairArray& metadata);

} // namespace quenlis
