/*
 * Formats the number first and settles its sign on the finished text; the signed form builds on
 * the unsigned one.
 */
#include "TextSigns.h"

#include <cmath>

namespace quenlis
{

namespace
{
    /** Whether digits with their decimal point read zero: "0", "0.0", "0.000". */
    bool readsZero (const juce::String& digits)
    {
        return digits.isNotEmpty() && digits.containsOnly ("0.");
    }
}

juce::String TextSigns::number (double value, int decimals)
{
    const auto text = juce::String (value, decimals);
    const auto magnitude = text.startsWithChar ('-') ? text.substring (1) : text;
    // With one decimal, -0.04 comes out as "-0.0" and returns as "0.0", while -0.26 gives "-0.3"
    // and keeps its sign.
    return readsZero (magnitude) ? magnitude : withMinusSigns (text);
}

juce::String TextSigns::signedNumber (double value, int decimals)
{
    const auto text = number (value, decimals);
    return text.startsWith (minus) || std::isnan (value) ? text : "+" + text;
}

} // namespace quenlis
