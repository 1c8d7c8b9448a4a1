/*
 * Turns a region or a playhead position into a list of menu entries, reading only what is passed
 * in and changing nothing. Each action travels as the integer id of its entry, so whoever shows
 * the menu casts the chosen id back to the matching enum. An unknown playhead (below 0) disables
 * the playhead items, whose time then reads as 0.
 */
#include "RegionMenus.h"

#include "ListenTexts.h"
#include "RegionEditing.h"

namespace quenlis
{

std::vector<MenuEntry> regionMenu (const RegionList& regions, int index, double position,
                                   const juce::String& selectedId, bool compareRegion)
{
    // An index outside the list gives an empty menu instead of reading past the regions.
    if (index < 0 || index >= (int) regions.size())
        return {};

    const auto& r = regions[(size_t) index];
    const bool known = position >= 0.0;
    const double t = std::max (position, 0.0);
    const bool range = ! r.isStartPoint();
    const auto item = [] (const char* text, RegionMenuAction action, bool ticked, bool enabled = true)
    {
        return MenuEntry::item (juce::String (juce::CharPointer_UTF8 (text)), (int) action, ticked, enabled);
    };

    std::vector<MenuEntry> menu;
    menu.push_back (MenuEntry::header (juce::String (index + 1) + labelSeparator + r.name));
    menu.push_back (item ("Rename\xe2\x80\xa6", RegionMenuAction::rename, false));

    if (range)
    {
        menu.push_back (item ("Loop at the end", RegionMenuAction::toggleLoop, r.loop));
        // Ticked only when the curve uses a region and that region is this one.
        menu.push_back (item ("Use for the curve", RegionMenuAction::toggleCompare, compareRegion && selectedId == r.id));
    }

    menu.push_back (MenuEntry::separator());

    // A range must stay longer than minimumRegionSeconds, so its start may only move to a point
    // more than that before its end. A start point has no end and takes any known position.
    auto setStart = item ("Set start to playhead", RegionMenuAction::startToPlayhead, false,
                          known && (! range || t < r.end - minimumRegionSeconds));
    setStart.rightText = formatTime (t);
    menu.push_back (setStart);

    if (range)
    {
        auto setEnd = item ("Set end to playhead", RegionMenuAction::endToPlayhead, false,
                            known && r.start + minimumRegionSeconds < t);
        setEnd.rightText = formatTime (t);
        menu.push_back (setEnd);
    }

    menu.push_back (MenuEntry::separator());
    menu.push_back (item (range ? "Delete region" : "Delete start point", RegionMenuAction::remove, false));
    return menu;
}

std::vector<MenuEntry> addRegionMenu (double position)
{
    const bool known = position >= 0.0;

    auto startPoint = MenuEntry::item ("Start point at playhead", (int) AddMenuAction::startPointAtPlayhead, false, known);
    startPoint.rightText = formatTime (std::max (position, 0.0));

    auto fromPlayhead = MenuEntry::item (juce::String (juce::CharPointer_UTF8 ("Region from playhead\xe2\x80\xa6")),
                                         (int) AddMenuAction::regionFromPlayhead, false, known);
    fromPlayhead.rightText = "then click the end";

    // Id 0 belongs to no action, since both enums start at 1; the entry is disabled and only
    // informs.
    auto note = MenuEntry::item ("Or click or drag on the waveform", 0, false, false);

    return { startPoint, fromPlayhead, MenuEntry::separator(), note };
}

} // namespace quenlis
