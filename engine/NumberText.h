#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/*  Numbers read from texts that come from outside (saved sessions, curve files, the update
    check's versions and stamp).

    leadingDecimal and leadingInteger read like juce::String::getDoubleValue and getLargeIntValue
    (leading white space, an optional sign, the number the text starts with, the rest ignored),
    but never reach the overflowing arithmetic those run into on long digit strings. Any thread.
*/

/** The decimal number the text starts with; 0 when there is none or it is not finite. */
double leadingDecimal (const juce::String& text);

/** The whole number the text starts with, saturated at the 64-bit limits; 0 when there is none. */
juce::int64 leadingInteger (const juce::String& text);

/** The whole number the text's leading ASCII digits spell, saturated at the largest int64; 0 when
    the text starts with anything else, white space or a sign included (version parts, stamps). */
juce::int64 leadingDigits (const juce::String& text);

} // namespace quenlis
