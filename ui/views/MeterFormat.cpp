/*
 * Turns a meter reading into display text: non-finite values are settled first, then the magnitude
 * is formatted without its sign, which goes on last.
 */
#include "MeterFormat.h"
#include "ui/shell/TextSigns.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace quenlis
{

namespace
{
    const juce::String missingValue = juce::String::charToString ((juce::juce_wchar) 0x2013);

    juce::String magnitudeText (double magnitude, int decimals)
    {
        std::ostringstream stream;
        // Keeps the decimal point a "." with no digit grouping, whatever the global locale.
        stream.imbue (std::locale::classic());

        if (decimals > 0)
            stream << std::fixed << std::setprecision (decimals);

        stream << magnitude;
        return stream.str();
    }
}

juce::String formatMeterValue (float value, int decimals, bool plus)
{
    if (std::isnan (value) || value == -std::numeric_limits<float>::infinity())
        return missingValue;

    if (value == std::numeric_limits<float>::infinity())
        return "+inf";

    const auto text = magnitudeText (std::abs ((double) value), decimals);

    // Comparing texts, not numbers, also catches values that round to zero: -0.04 with one decimal
    // gives "0.0", without a minus.
    if (text == magnitudeText (0.0, decimals))
        return text;

    if (value < 0.0f)
        return TextSigns::minus + text;

    return plus ? "+" + text : text;
}

} // namespace quenlis
