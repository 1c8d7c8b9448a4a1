#pragma once

#include "ListenLayout.h"
#include "engine/RegionCurve.h"
#include "ui/base/DialogHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace quenlis
{

/** Draws the listen bar's chip strip: a chip per region with its number, name and times, and the
    add chip after them, clipped to the strip. Names cut short add their full texts to spots.
    selectedIndex and hoveredIndex are chips (the region count for the add chip), -1 for none.
    Message thread. */
void paintRegionChips (juce::Graphics& g, const ChipLayout& chips, const RegionList& regions,
                       int selectedIndex, int hoveredIndex, std::vector<TooltipSpot>& spots);

} // namespace quenlis
