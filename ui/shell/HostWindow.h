#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis
{

/** The size a host's top-level window (pixels) should take so that the area it gives the
    plug-in window shrinks to the wanted size; sides where the area is no larger stay. */
juce::Point<int> topLevelSizeToFit (juce::Point<int> topLevel, juce::Point<int> hostArea,
                                    juce::Point<int> wanted) noexcept;

/** The editor's view of the host window that holds it on the X server.

    - Shrinking: an LV2 host on GTK takes the size the window asks for (ui:resize) as its
      minimum only, keeps its own window as large as it was, and hands that size back to the
      plug-in window. After the editor made itself smaller, follow() asks the host's top-level
      window for the difference, at once and again for a short while (a window manager applies
      the host's new minimum only once the host has set it). A frame holding the plug-in window
      alone (Qtractor's) that grows meanwhile was dragged by the user, and is left as it is.
    - Filling: a host may keep its window larger than the window asked for and leave the
      plug-in window smaller inside it (Qtractor keeps the size its window opened at as the
      smallest). Once the window is on screen, past opening and not following, onAreaToFill is
      asked to make the plug-in window the host area's size (never smaller than the window asked
      for or last took), so no part of the host's area stays unpainted. An area that changed
      size since the last look (a frame being dragged) is filled only once it has kept its size
      for a look, so a host that passes a dragged frame's size on late has it taken as the user's.
    - Opening: isOpening() is true from the moment the window is shown (also when a host that
      hides its window shows it again) until it has been on screen for openingMs; sizes the host
      imposes then are its own remembered or proposed sizes, not the user's, except in a host
      whose window holds the plug-in window alone (isAloneInFrame()). onShown is called
      each time the window comes on screen: a host may show it in a window of a remembered size,
      or show again a window it kept while the scale was changed elsewhere.

    Message thread. Without a window on the X server (no peer) it does nothing and never opens.
*/
class HostWindow : private juce::Timer
{
public:
    /** shrinkTopLevel: whether follow() may resize the host's top-level window and the window
        fills the host's area (LV2). */
    HostWindow (juce::Component& window, bool shrinkTopLevel);
    ~HostWindow() override;

    /** The window made itself this size (logical pixels): make the host follow when it keeps a
        larger area. */
    void follow (juce::Point<int> wantedSize);

    /** The window took a size its host gave it (logical pixels), as the user's. */
    void took (juce::Point<int> size)                   { wanted = size; }

    bool isOpening() const;

    /** Called when the window has come on screen (first shown, or shown again). */
    std::function<void()> onShown;

    /** Called with the size (logical pixels) the plug-in window should take to fill the host's
        area (LV2 only). */
    std::function<void (juce::Point<int>)> onAreaToFill;

    /** Whether the host's top-level window holds the plug-in window alone, from its top-left
        corner (Qtractor, LV2 only). Such a host gives the window no size of its own choosing: a
        size from it is its frame's, dragged by the user or taken at the window's request. */
    bool isAloneInFrame();

    /** Whether a size (logical pixels) the host gives is its old one, handed back while its
        window is still being made to follow a smaller size; a frame holding the plug-in window
        alone grown past its size then was dragged by the user instead. */
    bool isHandedBack (juce::Point<int> size);

    /** Milliseconds a shown window counts as opening. */
    static constexpr int openingMs = 1000;

private:
    void timerCallback() override;
    bool fitTopLevel();
    void pollShown();
    void fillArea (bool mayFill);
    void* display();

    juce::Component& window;
    const bool shrinkTopLevel;
    void* connection = nullptr;     // an X display of its own, opened on first use
    juce::Point<int> wanted;
    juce::Point<int> chrome;        // the top-level's size less the host area's (pixels)
    bool chromeKnown = false;
    juce::Point<int> followedFrame; // the top-level's size when following began (pixels)
    juce::Point<int> lastArea;      // the host area's size at the last look (pixels), none after a follow
    int followTicksLeft = 0;
    bool shown = false;
    double shownSince = 0.0;        // Time::getMillisecondCounterHiRes()

    JUCE_DECLARE_NON_COPYABLE (HostWindow)
};

} // namespace quenlis
