/*
 * Divides a view's size into the rectangles that painting and the controls share. One shrinking
 * area carries the state: header, loudness, summary and controls come off its top, then the
 * correlation and stereo sections off its bottom, and the levels keep the rest. The order of the
 * takes therefore is the layout.
 */
#include "MetersLayout.h"

namespace quenlis
{

namespace
{
    using Rect = juce::Rectangle<int>;

    Rect takeTop (Rect& area, int height)       { return area.removeFromTop (juce::jmin (height, area.getHeight())); }
    Rect takeBottom (Rect& area, int height)    { return area.removeFromBottom (juce::jmin (height, area.getHeight())); }
}

MetersLayout layoutMeters (int width, int height, bool stereoCollapsed, const MetersControlWidths& widths)
{
    using L = MetersLayout;
    MetersLayout layout;

    const int w = juce::jmax (0, width - 2 * L::margin);
    Rect area (L::margin, L::top, w, juce::jmax (0, height - L::top - L::bottom));

    // The header moves up to y 8 after its 21 px were taken from y 10, so the sections below still
    // count from y 31.
    layout.headerArea = takeTop (area, L::headerHeight).withY (L::headerY);
    // At a width of 400, w is 376 and the toggle runs from 256 to 388, ending at the right margin.
    layout.showReferenceToggle = { w - L::toggleRightOverhang, L::toggleY, L::toggleWidth, L::toggleHeight };
    layout.regionTag = { layout.showReferenceToggle.getX() - L::regionTagOffset, layout.headerArea.getY() - 1,
                         L::regionTagWidth, L::regionTagHeight };

    takeTop (area, L::sectionGap);
    layout.loudnessArea = takeTop (area, L::loudnessHeight);
    takeTop (area, L::sectionGap);
    layout.summaryArea = takeTop (area, L::summaryHeight);
    takeTop (area, L::sectionGap);
    layout.controlsArea = takeTop (area, L::controlsHeight);

    const auto& row = layout.controlsArea;
    // Room goes to the mode selector first, then to the gap, the source selector and the options
    // button, so a narrow view squeezes the last ones first.
    const int modeWidth = juce::jmin (w, widths.modeSelector);
    const int gap = juce::jmin (L::selectorGap, w - modeWidth);
    const int sourceWidth = juce::jmin (w - modeWidth - gap, widths.vuSourceSelector);
    const int optionsWidth = juce::jmin (L::optionsButtonWidth, w - modeWidth - gap - sourceWidth);

    layout.modeSelector = row.withWidth (modeWidth);
    layout.vuSourceSelector = row.withX (L::margin + modeWidth + gap).withWidth (sourceWidth);
    layout.scaleButton = layout.vuSourceSelector.withWidth (L::scaleButtonWidth);
    layout.optionsButton = row.withTrimmedLeft (row.getWidth() - optionsWidth);

    takeTop (area, L::sectionGap);
    layout.correlationArea = takeBottom (area, L::correlationHeight);
    takeBottom (area, L::stereoGap);

    // While collapsed, stereoArea stays empty and its 101 px, gap included, go to the levels.
    if (! stereoCollapsed)
    {
        layout.stereoArea = takeBottom (area, L::stereoHeight);
        takeBottom (area, L::stereoGap);
    }

    layout.stereoHeaderArea = takeBottom (area, L::stereoHeaderHeight);
    takeBottom (area, L::dividerGap);
    layout.stereoDividerY = area.getBottom();
    takeBottom (area, L::sectionGap);
    layout.levelsArea = area;

    const auto& header = layout.stereoHeaderArea;
    layout.stereoToggle = { L::margin, header.getY() + (header.getHeight() - L::stereoToggleSize) / 2,
                            L::stereoToggleSize, L::stereoToggleSize };
    layout.monoButton = { header.getRight() - widths.monoButton, header.getY() + (header.getHeight() - L::monoButtonHeight) / 2,
                          widths.monoButton, L::monoButtonHeight };
    return layout;
}

} // namespace quenlis
