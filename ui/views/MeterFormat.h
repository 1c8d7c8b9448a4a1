#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** A meter reading as text: "+inf" for +infinity, "–" (U+2013) for NaN and -infinity, else the
    magnitude with the given decimals (0: up to six significant digits), the minus sign U+2212
    before a negative value and "+" before a positive one when plus is set. A value whose text
    reads zero carries no sign. Any thread. */
juce::String formatMeterValue (float value, int decimals, bool plus);

} // namespace quenlis
