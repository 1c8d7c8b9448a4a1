#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** Deepest nesting of arrays and objects that outside JSON may have before it is parsed. The
    framework's parser recurses once per level, so a file nested 100,000 levels deep would
    overflow the stack; real files nest a handful of levels. */
inline constexpr int maxJsonNesting = 64;

/** True when the brackets of text, outside string literals (the framework also reads strings in
    single quotes), never nest deeper than maxDepth. */
bool jsonNestingWithin (const juce::String& text, int maxDepth);

/** Parses JSON text from outside the process: a void var when it does not parse or nests
    deeper than maxJsonNesting. Free of shared state. */
juce::var parseOutsideJson (const juce::String& text);

} // namespace quenlis
