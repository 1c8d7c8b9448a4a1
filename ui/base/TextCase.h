#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/*  Letter case and classes of Unicode text whatever the process's locale. The C library maps and
    classifies characters outside ASCII only under a UTF-8 locale, and neither a host nor the app
    sets one, so a UTF-8 locale object of its own is kept for them. Any thread. */

/** Whether the character is a letter or a digit in any script. */
bool isLetterOrDigitInAnyScript (juce::juce_wchar c);

/** The character in upper case (itself when it has no upper case). */
juce::juce_wchar upperCaseCharacter (juce::juce_wchar c);

/** The text with every letter in upper case: "Überlänge" reads "ÜBERLÄNGE", "ß" reads "SS". */
juce::String upperCaseText (const juce::String& text);

} // namespace quenlis
