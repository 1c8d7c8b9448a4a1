#pragma once

#include "MeterFormat.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace quenlis
{

/** One part of a meter frame drawn over the cached layer (a bar, a readout text, a marker): the
    area it draws in and what it shows there. Value type; any thread. */
struct MeterMark
{
    juce::Rectangle<int> area;
    std::array<float, 4> values {};     // positions or levels; compared bit for bit, so NaN equals NaN
    MeterText text;
    juce::uint32 colour = 0;            // ARGB
    bool spans = false;                 // an edge that moves across what lies between: a change repaints from the old area to the new
    juce::Rectangle<int> extent;        // a spanning mark's whole reach, repainted when it has no old place to start from

    /** Whether the two draw the same pixels. */
    bool drawsSameAs (const MeterMark& other) const noexcept;
};

/** The areas a frame must repaint to go from the marks before to the marks after: both areas
    of each mark that changed (for a spanning mark, the area from one to the other), or every
    area (a spanning mark's extent) when the parts are not the same list. Marks are matched by their place in the list. */
juce::RectangleList<int> changedMarkAreas (const std::vector<MeterMark>& before, const std::vector<MeterMark>& after);

} // namespace quenlis
