#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quenlis
{

/** Paints the brand logo, drawn in a 100 x 100 design square scaled to the area's width
    (callers pass square areas). Message thread. */
void drawLogo (juce::Graphics& g, juce::Rectangle<float> area);

} // namespace quenlis
