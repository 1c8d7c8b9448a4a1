#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quenlis
{

/** Room around the plug-in window that the host's own window takes on the display: the window
    manager's title bar and frame and the host's menu bar or toolbar (pixels). Hosts don't say
    how much it is, so this is a generous guess for the hosts the window is used in. */
constexpr int hostDecorationWidth = 24;
constexpr int hostDecorationHeight = 110;

/** Which interface scales keep the window on the display it is on: a window of the natural size
    times the scale, with the host's decoration around it, within the display's usable area.

    A plain value; any thread. With no usable area (a window not on any display) every scale fits.
*/
struct WindowFit
{
    int naturalWidth = 0, naturalHeight = 0;    // the main view's natural size (pixels)
    juce::Rectangle<int> usableArea;            // the display's usable area (pixels); empty: unknown

    /** Whether a scale's window (with the host's decoration) fits the usable area. */
    bool fits (float scale) const noexcept;

    /** The largest scale in the settings' range that fits; the smallest scale when none does. */
    float largestScale() const noexcept;

    /** The scale clamped to the settings' range, limited to largestScale(). */
    float limit (float scale) const noexcept;
};

} // namespace quenlis
