#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quenlis
{

/*  Status texts that start with a play triangle (U+25B6), a check mark (U+2713) or a double
    vertical bar (U+2016, "paused").

    The embedded typeface has none of these glyphs, so the symbol is drawn as a path sized to the
    current font and the rest of the text follows it. Message thread.
*/

/** True for the symbols drawSymbolText draws itself at the start of a text. */
bool isDrawnSymbol (juce::juce_wchar c) noexcept;

/** Draws the text left-justified in the area with the graphics' font and colour; a leading
    symbol of isDrawnSymbol is drawn as a path, anything else as plain text (with an ellipsis
    when it does not fit). */
void drawSymbolText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);

/** The width (px) drawSymbolText takes for the whole text in the font. */
float symbolTextWidth (const juce::Font& font, const juce::String& text);

} // namespace quenlis
