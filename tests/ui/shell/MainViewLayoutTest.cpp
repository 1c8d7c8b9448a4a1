/*
 * Checks the arithmetic that turns a window size and the panel flags into rectangles, and the
 * natural size those flags ask for. No components are involved: panels() builds a view, and the
 * layout functions return plain numbers and rectangles. The cases run from the natural size
 * through hidden panels to windows too small to hold everything.
 */
#include <ui/shell/MainViewLayout.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

EditorModel::View panels (bool collapsed, bool tonal, bool meters, bool listenBar)
{
    EditorModel::View v;
    v.referencesCollapsed = collapsed;
    v.showTonal = tonal;
    v.showMeters = meters;
    v.listenBar = listenBar;
    return v;
}

TEST (MainViewLayout, NaturalSizeFollowsThePanelFlags)
{
    struct Case { EditorModel::View view; int width, height; };

    // The widths are sums: 248 for the open column or 52 for the collapsed one, 652 for the tonal
    // view and 320 for the meters. The first case gives 248 + 652 + 320 = 1220, the third 52 + 320
    // = 372. The listen bar adds 142 to a height of 680.
    const Case cases[] {
        { panels (false, true, true, true), 1220, 822 },
        { panels (true, false, false, false), 52, 680 },
        { panels (true, false, true, false), 372, 680 },
        { panels (false, true, false, true), 900, 822 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (mainViewPreferredWidth (c.view), c.width);
        EXPECT_EQ (mainViewPreferredHeight (c.view), c.height);
    }

    // Collapsing the column takes 196 pixels off.
    EXPECT_EQ (mainViewPreferredWidth (panels (false, true, true, true)) - mainViewPreferredWidth (panels (true, true, true, true)), 196);
}

TEST (MainViewLayout, NaturalSizeGivesEveryPanelItsWidth)
{
    // The panels get what the toolbar and the listen bar leave: 822 - 44 - 142 = 636.
    const auto l = layoutMainView (1220, 822, panels (false, true, true, true));

    EXPECT_EQ (l.toolbar, juce::Rectangle<int> (0, 0, 1220, 44));
    EXPECT_EQ (l.listenBar, juce::Rectangle<int> (0, 680, 1220, 142));
    EXPECT_EQ (l.references, juce::Rectangle<int> (0, 44, 248, 636));
    EXPECT_EQ (l.tonal, juce::Rectangle<int> (248, 44, 652, 636));
    EXPECT_EQ (l.meters, juce::Rectangle<int> (900, 44, 320, 636));
    EXPECT_TRUE (l.listenBarShown && l.tonalShown && l.metersShown);
}

TEST (MainViewLayout, HiddenTonalViewMovesTheMetersToTheColumn)
{
    const auto l = layoutMainView (300, 680, panels (true, false, true, false));

    EXPECT_FALSE (l.tonalShown);
    EXPECT_FALSE (l.listenBarShown);
    EXPECT_EQ (l.references, juce::Rectangle<int> (0, 44, 52, 636));
    // The meters take the rest of the width, 300 - 52 = 248, even though that is less than their
    // natural 320.
    EXPECT_EQ (l.meters, juce::Rectangle<int> (52, 44, 248, 636));
}

TEST (MainViewLayout, TooSmallAViewSqueezesFromTheEnd)
{
    // Narrower than the expanded column: the column takes it all, the views get width 0.
    const auto narrow = layoutMainView (200, 822, panels (false, true, true, true));
    EXPECT_EQ (narrow.references.getWidth(), 200);
    // Both views start where the column ends, and their width stops at 0 instead of going
    // negative.
    EXPECT_EQ (narrow.tonal, juce::Rectangle<int> (200, 44, 0, 636));
    EXPECT_EQ (narrow.meters, juce::Rectangle<int> (200, 44, 0, 636));

    // 100 pixels high with the listen bar: toolbar 44, listen bar 56, nothing between.
    const auto low = layoutMainView (1220, 100, panels (false, true, true, true));
    EXPECT_EQ (low.toolbar.getHeight(), 44);
    EXPECT_EQ (low.listenBar, juce::Rectangle<int> (0, 44, 1220, 56));
    EXPECT_EQ (low.references.getHeight(), 0);

    // Lower than the toolbar.
    const auto tiny = layoutMainView (1220, 30, panels (false, true, true, true));
    // The toolbar is served first, so it takes all 30 pixels and the listen bar gets none.
    EXPECT_EQ (tiny.toolbar.getHeight(), 30);
    EXPECT_EQ (tiny.listenBar.getHeight(), 0);
}

} // namespace
} // namespace quenlis
