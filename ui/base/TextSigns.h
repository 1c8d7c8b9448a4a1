#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** The typographic signs the window's texts are written with, beyond ASCII, and the one way it
    writes a number with a sign. Read-only after static initialisation, so any thread. */
struct TextSigns
{
    static inline const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    static inline const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    /** The text with every hyphen-minus written as the minus sign. */
    static juce::String withMinusSigns (const juce::String& text)   { return text.replace ("-", minus); }

    /** A value with that many decimals (one or more), the minus sign before a negative one.
        The sign goes by the number as shown: a value that reads zero at that precision is zero,
        so no text ever reads "−0.0". Infinities and NaN as the framework writes them, with the
        minus sign. */
    static juce::String number (double value, int decimals);

    /** As number, with "+" before every value that is not negative (zero too: "+0.0"), for the
        texts that sign every value they show, such as differences, gains and limits. */
    static juce::String signedNumber (double value, int decimals);
};

} // namespace quenlis
