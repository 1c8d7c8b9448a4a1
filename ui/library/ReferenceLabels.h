#pragma once

#include "library/Library.h"

#include <juce_graphics/juce_graphics.h>

namespace quenlis
{

/** The texts and colours the references list draws for its rows, and what its rename dialog
    says. Pure; any thread. */
struct ReferenceLabels
{
    /** "#RRGGBB" (either case) as an opaque colour; any other text gives Theme::lilac. */
    static juce::Colour parseColourHex (const juce::String& text);

    /** A colour as stored in a curve: "#" and six upper-case hexadecimal digits. */
    static juce::String colourText (juce::Colour colour);

    /** Up to two upper-cased first letters or digits of the name's pieces between " -_";
        "?" when there are none. */
    static juce::String initials (const juce::String& name);

    /** "−14.2 LUFS · 3:07": loudness (or "−" when unknown) and the duration in m:ss, with the
        typographic minus; " · ends early" follows when the source file ended before the length
        its header gave (declaredSeconds). */
    static juce::String details (double integratedLufs, double durationSeconds, double declaredSeconds = 0.0);

    /** What a file that ends before the length its header gives (declaredSeconds) was made of;
        empty for a file that holds it all. */
    static juce::String endsEarly (double durationSeconds, double declaredSeconds);

    /** Whole seconds as m:ss (187.4 s reads 3:07). */
    static juce::String minutesAndSeconds (double seconds);

    /** Why a name typed for a reference is refused, or empty when it is taken: the library trims
        names and takes no blank one. */
    static juce::String nameProblem (const juce::String& name);

    /** "Analyzing… 42%". */
    static juce::String progress (double fraction);

    /** The tint towards lilac of a just-added row, 0.35 fading to 0 over 1600 ms before endMs. */
    static float justAddedTint (double endMs, double nowMs);

    static constexpr double justAddedMs = 1600.0;
};

} // namespace quenlis
