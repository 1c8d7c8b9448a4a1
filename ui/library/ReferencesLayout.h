#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quenlis
{

/** Where the references panel puts its controls and list, in panel coordinates (px). */
struct ReferencesLayout
{
    juce::Rectangle<int> headerArea;        // "REFERENCES"; empty when collapsed
    juce::Rectangle<int> collapseButton;
    juce::Rectangle<int> expandButton;
    juce::Rectangle<int> addButton;
    juce::Rectangle<int> plusButton;
    juce::Rectangle<int> viewport;
    int contentWidth = 0;
    int contentHeight = 0;

    /** Space kept under the add button for the status line or the empty-state text (px). */
    static constexpr int textReserve = 70;

    /** The width the rows are built for. */
    static int rowWidth (int panelWidth, bool collapsed);

    /** The layout of a panel of that size whose list needs listHeight px; reserveText when a
        status or the empty-state text shows under the add button. Pure. */
    static ReferencesLayout compute (int width, int height, bool collapsed, int listHeight, bool reserveText);
};

} // namespace quenlis
