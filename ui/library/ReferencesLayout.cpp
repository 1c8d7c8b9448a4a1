/*
 * Divides a panel between its header, list and buttons: the fixed parts take their height first,
 * and the list gets what it needs or what is left, whichever is smaller.
 */
#include "ReferencesLayout.h"

#include <algorithm>

namespace quenlis
{

int ReferencesLayout::rowWidth (int panelWidth, bool collapsed)
{
    return std::max (collapsed ? panelWidth - 1 : panelWidth - 24, 0);
}

ReferencesLayout ReferencesLayout::compute (int w, int h, bool collapsed, int listHeight, bool reserveText)
{
    ReferencesLayout l;

    if (collapsed)
    {
        l.expandButton = { w / 2 - 13, 10, 26, 26 };
        const auto list = std::min (std::max (h - 91, 0), listHeight);
        l.viewport = { 0, 48, std::max (w - 1, 0), list };
        l.contentWidth = std::max (w - 1, 0);
        l.contentHeight = listHeight;
        l.plusButton = { w / 2 - 15, list + 51, 30, 30 };
        return l;
    }

    const auto width = std::max (w - 24, 0);
    auto rest = std::max (h - 24, 0);
    const auto header = std::min (rest, 22);
    rest -= header;
    l.headerArea = { 12, 12, width, header };
    l.collapseButton = { width - 10, 12, 22, header };
    const auto gap = std::min (rest, 8);
    const auto top = header + gap + 12;
    const auto reserve = reserveText ? textReserve : 0;
    // The 42 is the add button's 36 px plus the 6 px above it. At h = 400 with no reserve, 354 - 8
    // - 42 leaves at most 304, and the button then ends at 388.
    const auto list = std::min (std::max (rest - gap - reserve - 42, 0), listHeight);
    l.viewport = { 12, top, std::max (w - 13, 0), list };
    l.contentWidth = std::max (w - 13, 0);
    l.contentHeight = listHeight;
    l.addButton = { 12, top + list + 6, width, 36 };
    return l;
}

} // namespace quenlis
