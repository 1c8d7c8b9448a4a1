#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <string_view>

namespace quenlis
{

/** A meter reading's text in a fixed buffer (UTF-8), so the readouts drawn at every display
    frame are formatted and compared without a stream or an allocation. Any thread. */
struct MeterText
{
    std::array<char, 64> chars {};
    int length = 0;

    std::string_view view() const noexcept              { return { chars.data(), (size_t) length }; }
    juce::String toString() const                       { return juce::String::fromUTF8 (chars.data(), length); }

    bool operator== (const MeterText& other) const noexcept  { return view() == other.view(); }
    bool operator!= (const MeterText& other) const noexcept  { return ! operator== (other); }
};

/** A meter reading as text: "+inf" for +infinity; "–" (U+2013), no value, for NaN and anything
    below meterFloorDb (-infinity included); else the magnitude with the given decimals (0: up to
    six significant digits; at most 16), the minus sign U+2212 before a negative value and "+"
    before a positive one when plus is set. A value whose text reads zero carries no sign. Any
    thread. */
MeterText meterValueText (float value, int decimals, bool plus) noexcept;

/** meterValueText as a string. */
juce::String formatMeterValue (float value, int decimals, bool plus);

} // namespace quenlis
