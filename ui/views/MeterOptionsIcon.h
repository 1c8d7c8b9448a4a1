#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quenlis
{

/** The options icon of the tonal and meters views, a slider drawn in a 24-unit view box (three
    lines, three knobs) and meant to be stroked 2 units wide. */
juce::Path makeMeterOptionsIcon();

constexpr float meterOptionsViewBox = 24.0f;      // icon units
constexpr float meterOptionsStroke = 2.0f;        // icon units

} // namespace quenlis
