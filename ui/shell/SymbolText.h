#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quenlis
{

/*  Status texts that start with a play triangle (U+25B6) or a check mark (U+2713).

    The embedded typeface has neither glyph, so the symbol is drawn as a path sized to the current
    font and the rest of the text follows it. Message thread.
*/

/** Draws the text left-justified in the area with the graphics' font and colour; a leading play
    triangle or check mark is drawn as a path, anything else as plain text (with an ellipsis
    when it does not fit). */
void drawSymbolText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);

} // namespace quenlis
