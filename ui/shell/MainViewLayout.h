#pragma once

#include "ui/base/EditorModel.h"

#include <juce_graphics/juce_graphics.h>

namespace quenlis
{

/** The main view's fixed panel sizes at natural size (pixels). */
struct MainViewSizes
{
    static constexpr int toolbarHeight = 44;
    static constexpr int listenBarHeight = 142;
    static constexpr int panelsHeight = 680;            // toolbar and the panels below it
    static constexpr int referencesWidth = 248;
    static constexpr int collapsedReferencesWidth = 52;
    static constexpr int tonalWidth = 652;
    static constexpr int metersWidth = 320;
};

/** The natural size of the main view for the panel flags of a View. */
int mainViewPreferredWidth (const EditorModel::View& view) noexcept;
int mainViewPreferredHeight (const EditorModel::View& view) noexcept;

/** Where the main view's panels go at a width and height. A panel whose flag is off has no
    rectangle and keeps its old bounds. */
struct MainViewLayout
{
    juce::Rectangle<int> toolbar;
    juce::Rectangle<int> references;
    bool listenBarShown = false, tonalShown = false, metersShown = false;
    juce::Rectangle<int> listenBar, tonal, meters;      // meaningful only while shown
};

MainViewLayout layoutMainView (int width, int height, const EditorModel::View& view) noexcept;

} // namespace quenlis
