#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quenlis
{

/** Where the meters view's areas and controls sit, shared by its layout, drawing and
    hit-testing. Pure layout maths; any thread. */
struct MetersLayout
{
    static constexpr int margin = 12;               // px at the left and right
    static constexpr int top = 10, bottom = 10;     // px above and below the layout
    static constexpr int headerHeight = 21, headerY = 8;
    static constexpr int loudnessHeight = 78, summaryHeight = 15, controlsHeight = 26;
    static constexpr int sectionGap = 7;
    static constexpr int correlationHeight = 34, stereoHeight = 96, stereoHeaderHeight = 22;
    static constexpr int stereoGap = 5, dividerGap = 8;
    static constexpr int selectorGap = 6, scaleButtonWidth = 136, optionsButtonWidth = 26;
    static constexpr int toggleRightOverhang = 120, toggleWidth = 132, toggleY = 6, toggleHeight = 19;
    static constexpr int regionTagOffset = 62, regionTagWidth = 52, regionTagHeight = 16;
    static constexpr int stereoToggleSize = 18;
    static constexpr int monoButtonHeight = 22, monoButtonPadding = 40;

    juce::Rectangle<int> headerArea, loudnessArea, summaryArea, controlsArea,
                         levelsArea, stereoHeaderArea, stereoArea, correlationArea;
    int stereoDividerY = 0;

    juce::Rectangle<int> showReferenceToggle, regionTag, modeSelector, vuSourceSelector,
                         scaleButton, optionsButton, stereoToggle, monoButton;
};

/** The natural widths (px) of the controls whose size follows their text. */
struct MetersControlWidths
{
    int modeSelector = 0;
    int vuSourceSelector = 0;
    int monoButton = 0;
};

/** The layout of a view of the given size (px); a view too small yields shrunken and finally
    empty areas, never negative ones. */
MetersLayout layoutMeters (int width, int height, bool stereoCollapsed, const MetersControlWidths& widths);

} // namespace quenlis
