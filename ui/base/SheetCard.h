#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quenlis
{

/* The look the overlay sheets share: the dimmed window behind, the card with its gradient and
   outline, and the cross of their close buttons. Message thread. */

constexpr float sheetCornerRadius = 16.0f;
constexpr float sheetIconViewBox = 16.0f, sheetIconStroke = 1.5f;    // icon units

/** The cross of a close or remove button, in a view box of sheetIconViewBox. */
juce::Path sheetCrossIcon();

/** Dims the whole graphics context's clip, then draws the card: a vertical gradient from
    Theme::cardTop to Theme::cardBottom, corner radius 16, a 1 px outline inside its edge. */
void paintSheetCard (juce::Graphics& g, juce::Rectangle<int> card);

} // namespace quenlis
