/*
 * Formats names, colours, loudness, durations and progress for display, keeping no state. details
 * builds on minutesAndSeconds and endsEarly, so the short row text and the full sentence agree on
 * when a file counts as cut short.
 */
#include "ReferenceLabels.h"

#include "ui/base/TextCase.h"
#include "ui/base/TextSigns.h"
#include "ui/base/Theme.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

juce::Colour ReferenceLabels::parseColourHex (const juce::String& text)
{
    if (text.length() != 7 || ! text.startsWithChar ('#')
        || ! text.substring (1).containsOnly ("0123456789abcdefABCDEF"))
        return Theme::lilac;

    // The six digits carry no alpha, so it is set to opaque here: "#80FF00" becomes 0xff80ff00.
    return juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) text.substring (1).getHexValue32()));
}

juce::String ReferenceLabels::colourText (juce::Colour colour)
{
    // The mask drops the alpha, and the padding restores leading zeros: 0x000a1b prints as "a1b"
    // and becomes "#000A1B".
    return "#" + juce::String::toHexString ((int) (colour.getARGB() & 0xffffffu)).paddedLeft ('0', 6).toUpperCase();
}

juce::String ReferenceLabels::initials (const juce::String& name)
{
    juce::String result;
    auto pieces = juce::StringArray::fromTokens (name, " -_", {});

    for (const auto& piece : pieces)
    {
        // The limit counts collected initials, not pieces, so "(Live) Night Mix" skips the bracket
        // and gives "NM".
        if (piece.isEmpty() || result.length() >= 2)
            continue;

        const auto first = piece[0];

        if (isLetterOrDigitInAnyScript (first))
            result += juce::String::charToString (upperCaseCharacter (first));
    }

    return result.isEmpty() ? juce::String ("?") : result;
}

juce::String ReferenceLabels::nameProblem (const juce::String& name)
{
    return name.trim().isEmpty() ? "A reference needs a name." : juce::String();
}

juce::String ReferenceLabels::minutesAndSeconds (double seconds)
{
    // Rounding before the split carries into the minutes: 59.6 gives "1:00", not "0:60". Negative
    // and non-finite values give "0:00".
    const auto whole = (juce::int64) (std::isfinite (seconds) ? std::max (0.0, std::round (seconds)) : 0.0);
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

juce::String ReferenceLabels::details (double integratedLufs, double durationSeconds, double declaredSeconds)
{
    const juce::String separator (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    juce::String text = std::isfinite (integratedLufs) ? TextSigns::number (integratedLufs, 1) + " LUFS" : juce::String ("-");
    text << separator << minutesAndSeconds (durationSeconds);

    if (endsEarly (durationSeconds, declaredSeconds).isNotEmpty())
        text << separator << "ends early";

    return TextSigns::withMinusSigns (text);
}

juce::String ReferenceLabels::endsEarly (double durationSeconds, double declaredSeconds)
{
    // Negated so that a NaN on either side also counts as not cut short.
    if (! (declaredSeconds > durationSeconds))
        return {};

    return "The audio file ends at " + minutesAndSeconds (durationSeconds) + ", before the "
         + minutesAndSeconds (declaredSeconds) + " its header gives. The reference is made from the audio that is there.";
}

juce::String ReferenceLabels::progress (double fraction)
{
    return juce::String (juce::CharPointer_UTF8 ("Analyzing\xe2\x80\xa6 ")) + juce::String (juce::roundToInt (fraction * 100.0)) + "%";
}

float ReferenceLabels::justAddedTint (double endMs, double nowMs)
{
    // Capped at 0.35 while more than 1600 ms remain; 800 ms before the end it is 0.175, and after
    // the end it is 0.
    const auto p = std::min (0.35, 0.35 * (endMs - nowMs) / justAddedMs);
    return p < 0.0 ? 0.0f : (float) p;
}

} // namespace quenlis
