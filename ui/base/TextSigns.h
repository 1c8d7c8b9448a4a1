#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** The typographic signs the window's texts are written with, beyond ASCII. Read-only after
    static initialisation, so any thread. */
struct TextSigns
{
    static inline const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    static inline const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    /** The text with every hyphen-minus written as the minus sign. */
    static juce::String withMinusSigns (const juce::String& text)   { return text.replace ("-", minus); }
};

} // namespace quenlis
