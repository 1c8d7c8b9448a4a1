#pragma once

#include "engine/RegionCurve.h"
#include "ui/base/MenuModel.h"

#include <vector>

namespace quenlis
{

/** The listen bar's two pop-up menus as data: the menu of one region and the menu of the add
    chip. Free functions; any thread. */

enum class RegionMenuAction
{
    rename = 1,
    toggleLoop,
    toggleCompare,
    startToPlayhead,
    endToPlayhead,
    remove
};

enum class AddMenuAction
{
    startPointAtPlayhead = 1,
    regionFromPlayhead
};

/** The menu of the region at that index, for a playhead position (seconds, < 0 when unknown), the
    selected id (empty for none) and whether the selected region stands for the reference values. */
std::vector<MenuEntry> regionMenu (const RegionList& regions, int index, double position,
                                   const juce::String& selectedId, bool compareRegion);

/** The add chip's menu for a playhead position (seconds, < 0 when unknown). */
std::vector<MenuEntry> addRegionMenu (double position);

} // namespace quenlis
