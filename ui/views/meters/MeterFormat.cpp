#include "MeterFormat.h"

#include "engine/Decibels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace quenlis
{

namespace
{
    constexpr std::string_view minusSign = "\xe2\x88\x92";      // U+2212
    constexpr std::string_view missingValue = "\xe2\x80\x93";   // U+2013
    constexpr int maxDecimals = 16;

    void append (MeterText& text, std::string_view part) noexcept
    {
        std::memcpy (text.chars.data() + text.length, part.data(), part.size());
        text.length += (int) part.size();
    }

    /** The magnitude as the C locale's printf writes it: "%.*f" with decimals, else "%g". */
    void appendMagnitude (MeterText& text, double magnitude, int decimals) noexcept
    {
        auto* first = text.chars.data() + text.length;
        auto* last = text.chars.data() + text.chars.size();
        const auto result = decimals > 0 ? std::to_chars (first, last, magnitude, std::chars_format::fixed, decimals)
                                         : std::to_chars (first, last, magnitude, std::chars_format::general, 6);
        text.length = result.ec == std::errc() ? (int) (result.ptr - text.chars.data()) : text.length;
    }

    /** Whether the digits read zero, e.g. "0" or "0.00". */
    bool readsZero (std::string_view digits) noexcept
    {
        return std::all_of (digits.begin(), digits.end(), [] (char c) { return c == '0' || c == '.'; });
    }
}

MeterText meterValueText (float value, int decimals, bool plus) noexcept
{
    MeterText text;

    // Below the floor no level is meaningful, whatever produced it (a curve file, an offset).
    if (std::isnan (value) || value < meterFloorDb)
    {
        append (text, missingValue);
        return text;
    }

    if (value == std::numeric_limits<float>::infinity())
    {
        append (text, "+inf");
        return text;
    }

    // The widest magnitude a float gives is 39 digits, a point and the decimals.
    constexpr int signRoom = (int) minusSign.size();
    MeterText digits;
    appendMagnitude (digits, std::abs ((double) value), std::clamp (decimals, 0, maxDecimals));

    if (! readsZero (digits.view()))
    {
        if (value < 0.0f)
            append (text, minusSign);
        else if (plus)
            append (text, "+");
    }

    static_assert (std::tuple_size_v<decltype (MeterText::chars)> >= signRoom + 39 + 1 + maxDecimals);
    append (text, digits.view());
    return text;
}

juce::String formatMeterValue (float value, int decimals, bool plus)
{
    return meterValueText (value, decimals, plus).toString();
}

} // namespace quenlis
