#pragma once

#include <juce_core/juce_core.h>

#include <limits>

namespace quenlis::test
{

/** Text from UTF-8 bytes, as the sources spell the signs and dashes the window shows. */
inline juce::String utf8 (const char* text)     { return juce::String (juce::CharPointer_UTF8 (text)); }

/** The minus sign (U+2212) the readouts write before negative numbers. */
inline const juce::String minusSign = juce::String::charToString ((juce::juce_wchar) 0x2212);

constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
constexpr float infF = std::numeric_limits<float>::infinity();
constexpr double minusInf = -std::numeric_limits<double>::infinity();

} // namespace quenlis::test
