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
      the host's new minimum only once the host has set it).
    - Opening: isOpening() is true from the moment the window is shown (also when a host that
      hides its window shows it again) until it has been on screen for openingMs; sizes the host
      imposes then are its own remembered or proposed sizes, not the user's. onShown is called
      each time the window comes on screen: a host may show it in a window of a remembered size,
      or show again a window it kept while the scale was changed elsewhere.

    Message thread. Without a window on the X server (no peer) it does nothing and never opens.
*/
class HostWindow : private juce::Timer
{
public:
    /** shrinkTopLevel: whether follow() may resize the host's top-level window (LV2). */
    HostWindow (juce::Component& window, bool shrinkTopLevel);
    ~HostWindow() override;

    /** The window made itself this size (logical pixels): make the host follow when it keeps a
        larger area. */
    void follow (juce::Point<int> wantedSize);

    bool isOpening() const;

    /** Called when the window has come on screen (first shown, or shown again). */
    std::function<void()> onShown;

    /** Whether the host's window is still being made to follow a smaller size: until then a
        larger size from the host is its old one. */
    bool isFollowing() const noexcept                   { return followTicksLeft > 0; }

    /** Milliseconds a shown window counts as opening. */
    static constexpr int openingMs = 1000;

private:
    void timerCallback() override;
    bool fitTopLevel();
    void pollShown();
    void* display();

    juce::Component& window;
    const bool shrinkTopLevel;
    void* connection = nullptr;     // an X display of its own, opened on first use
    juce::Point<int> wanted;
    juce::Point<int> chrome;        // the top-level's size less the host area's (pixels)
    bool chromeKnown = false;
    int followTicksLeft = 0;
    bool shown = false;
    double shownSince = 0.0;        // Time::getMillisecondCounterHiRes()

    JUCE_DECLARE_NON_COPYABLE (HostWindow)
};

} // namespace quenlis
