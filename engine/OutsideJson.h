#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace quenlis
{

/** Parses JSON text that came from outside (a file, a session blob) without trusting it.

    The framework's parser recurses once per nesting level and accumulates number digits in
    fixed-width integers, so hostile text could overflow the stack or an integer. The text is
    first checked against the strict JSON grammar (UTF-8, at most maxOutsideJsonDepth levels
    deep); numbers too large for the framework to read safely become null, so that key alone
    falls back to its default. Text that fails the check gives a void var, as unparsable text does.

    A pure function; any thread.
*/
constexpr int maxOutsideJsonDepth = 128;

juce::var parseOutsideJson (const void* utf8, size_t numBytes);

} // namespace quenlis
