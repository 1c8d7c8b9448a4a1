/*
 * Turns the panel flags of a View into the natural window size and into panel rectangles. The
 * layout cuts the toolbar from the top, the listen bar from the bottom and the other panels from
 * left to right, and clamps each piece to the space that remains, so a narrow view shrinks the
 * rightmost panels first.
 */
#include "MainViewLayout.h"

#include <algorithm>

namespace quenlis
{

namespace
{
    int columnWidth (const EditorModel::View& view) noexcept
    {
        return view.referencesCollapsed ? MainViewSizes::collapsedReferencesWidth : MainViewSizes::referencesWidth;
    }
}

int mainViewPreferredWidth (const EditorModel::View& view) noexcept
{
    return columnWidth (view)
         + (view.showTonal ? MainViewSizes::tonalWidth : 0)
         + (view.showMeters ? MainViewSizes::metersWidth : 0);
}

int mainViewPreferredHeight (const EditorModel::View& view) noexcept
{
    return MainViewSizes::panelsHeight + (view.listenBar ? MainViewSizes::listenBarHeight : 0);
}

MainViewLayout layoutMainView (int width, int height, const EditorModel::View& view) noexcept
{
    MainViewLayout l;
    const int top = std::min (height, MainViewSizes::toolbarHeight);
    l.toolbar = { 0, 0, width, top };

    int rest = height - top;
    l.listenBarShown = view.listenBar;

    if (view.listenBar)
    {
        const int barHeight = std::min (rest, MainViewSizes::listenBarHeight);
        rest -= barHeight;
        // At the natural height of 822 the rest is 822 - 44 - 142 = 636, so the bar starts at 680
        // and ends at the bottom edge.
        l.listenBar = { 0, top + rest, width, barHeight };
    }

    const int column = std::min (width, columnWidth (view));
    l.references = { 0, top, column, rest };

    l.tonalShown = view.showTonal;
    l.metersShown = view.showMeters;

    int x = column;
    int room = width - column;

    if (view.showTonal)
    {
        const int w = std::min (room, MainViewSizes::tonalWidth);
        l.tonal = { x, top, w, rest };
        x += w;
        room -= w;
    }

    if (view.showMeters)
        l.meters = { x, top, std::min (room, MainViewSizes::metersWidth), rest };

    return l;
}

} // namespace quenlis
