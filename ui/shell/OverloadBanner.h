#pragma once

#include "plugin/ProtectionStatus.h"

#include <juce_graphics/juce_graphics.h>

namespace quenlis
{

/** The banner the main view paints over its children while the overload protection has
    tripped: a red rounded strip 12 pixels above the bottom edge, centred. */
struct OverloadBanner
{
    static constexpr int height = 30;
    static constexpr int bottomGap = 42;        // from the banner's top to the view's bottom
    static constexpr int textPadding = 14;
    static constexpr int textAllowance = 32;    // added to the text's width
    static constexpr int sideMargin = 12;

    /** The message for a tripped status, with ASCII hyphens (measured before display). */
    static juce::String message (const ProtectionStatus& status);

    /** The message as drawn: every "-" replaced by a true minus sign. */
    static juce::String displayText (const juce::String& message);

    /** The banner's rectangle in a view of the size for a text width (pixels). */
    static juce::Rectangle<int> bounds (int viewWidth, int viewHeight, float textWidth) noexcept;

    static juce::Font font();

    /** Everything the banner paints for a status (its shadow included); empty unless tripped. */
    static juce::Rectangle<int> paintedArea (const ProtectionStatus& status, int viewWidth, int viewHeight);

    /** Paints the banner for a status over a view of the size; nothing unless tripped. */
    static void paint (juce::Graphics&, const ProtectionStatus& status, int viewWidth, int viewHeight);
};

} // namespace quenlis
