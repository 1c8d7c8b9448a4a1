// The X headers and JUCE's table of X functions come with the module header when asked for.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostWindow.h"

#include <algorithm>

namespace quenlis
{

juce::Point<int> topLevelSizeToFit (juce::Point<int> topLevel, juce::Point<int> hostArea,
                                    juce::Point<int> wanted) noexcept
{
    return { topLevel.x - std::max (0, hostArea.x - wanted.x),
             topLevel.y - std::max (0, hostArea.y - wanted.y) };
}

namespace
{

constexpr int followIntervalMs = 50;
constexpr int followTicks = 20;                 // a second of retries
constexpr int pollIntervalMs = 250;

} // namespace

#if JUCE_LINUX || JUCE_BSD
namespace
{

struct X
{
    ::Display* display = nullptr;
    juce::X11Symbols& x = *juce::X11Symbols::getInstance();

    bool parentOf (::Window w, ::Window& parent, ::Window& root) const
    {
        ::Window* children = nullptr;
        unsigned int count = 0;

        if (x.xQueryTree (display, w, &root, &parent, &children, &count) == 0)
            return false;

        if (children != nullptr)
            x.xFree (children);

        return true;
    }

    bool sizeOf (::Window w, juce::Point<int>& size) const
    {
        juce::Point<int> position;
        return geometryOf (w, position, size);
    }

    /** The window's position in its parent and its size (pixels). */
    bool geometryOf (::Window w, juce::Point<int>& position, juce::Point<int>& size) const
    {
        ::Window root = 0;
        int left = 0, top = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;

        if (x.xGetGeometry (display, w, &root, &left, &top, &width, &height, &border, &depth) == 0)
            return false;

        position = { left, top };
        size = { (int) width, (int) height };
        return true;
    }

    bool managed (::Window w) const
    {
        const auto wmState = x.xInternAtom (display, "WM_STATE", True);

        if (wmState == None)
            return false;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const auto found = x.xGetWindowProperty (display, w, wmState, 0, 0, False, AnyPropertyType,
                                                 &type, &format, &count, &after, &data) == Success
                        && type != None;

        if (data != nullptr)
            x.xFree (data);

        return found;
    }

    /** The top-level window above a host's area: the one a window manager manages, else the
        child of the root. */
    ::Window topLevelAbove (::Window area) const
    {
        auto w = area;

        for (int depth = 0; depth < 64; ++depth)
        {
            if (managed (w))
                return w;

            ::Window parent = 0, root = 0;

            if (! parentOf (w, parent, root) || parent == 0)
                return 0;

            if (parent == root)
                return w;

            w = parent;
        }

        return 0;
    }
};

::Window windowOf (juce::ComponentPeer& peer)
{
    return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
}

} // namespace
#endif

HostWindow::HostWindow (juce::Component& w, bool shrink)
    : window (w), shrinkTopLevel (shrink)
{
    startTimer (pollIntervalMs);
}

HostWindow::~HostWindow()
{
    stopTimer();

   #if JUCE_LINUX || JUCE_BSD
    if (connection != nullptr)
        juce::X11Symbols::getInstance()->xCloseDisplay (static_cast<::Display*> (connection));
   #endif
}

void* HostWindow::display()
{
   #if JUCE_LINUX || JUCE_BSD
    // Not the framework's connection: a round trip on it would take the events waiting there
    // into its queue, where the framework's event loop, woken by the socket, would not see them.
    if (connection == nullptr && juce::XWindowSystem::getInstance()->getDisplay() != nullptr)
        connection = juce::X11Symbols::getInstance()->xOpenDisplay (nullptr);
   #endif

    return connection;
}

void HostWindow::follow (juce::Point<int> wantedSize)
{
    wanted = wantedSize;
    lastArea = {};

    if (! shrinkTopLevel || window.getPeer() == nullptr)
        return;

    // While the host has not caught up, the first measures of its chrome and frame stay valid.
    if (followTicksLeft == 0)
    {
        chromeKnown = false;
        followedFrame = {};
    }

    followTicksLeft = fitTopLevel() ? 0 : followTicks;
    startTimer (followTicksLeft > 0 ? followIntervalMs : pollIntervalMs);
}

bool HostWindow::isAloneInFrame()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();

    if (! shrinkTopLevel || peer == nullptr)
        return false;

    X x;
    x.display = static_cast<::Display*> (display());
    ::Window area = 0, root = 0;
    juce::Point<int> position, size;

    return x.display != nullptr && x.parentOf (windowOf (*peer), area, root) && area != 0 && area != root
        && x.topLevelAbove (area) == area && x.geometryOf (windowOf (*peer), position, size)
        && position == juce::Point<int>();
   #else
    return false;
   #endif
}

bool HostWindow::isHandedBack (juce::Point<int> size)
{
    if (followTicksLeft == 0)
        return false;

    auto* peer = window.getPeer();

    if (peer == nullptr || followedFrame == juce::Point<int>() || ! isAloneInFrame())
        return true;

    // A frame holding this window alone only shrinks while it follows: larger, the user dragged it.
    const auto scale = peer->getPlatformScaleFactor();
    return juce::roundToInt (size.x * scale) <= followedFrame.x && juce::roundToInt (size.y * scale) <= followedFrame.y;
}

bool HostWindow::isOpening() const
{
    if (window.getPeer() == nullptr)
        return false;

    return ! shown || juce::Time::getMillisecondCounterHiRes() - shownSince < openingMs;
}

void HostWindow::timerCallback()
{
    if (followTicksLeft > 0)
    {
        --followTicksLeft;

        if (fitTopLevel())
            followTicksLeft = 0;

        if (followTicksLeft == 0)
            startTimer (pollIntervalMs);
    }

    pollShown();

    if (followTicksLeft == 0 && shown)
        fillArea (! isOpening());
}

void HostWindow::fillArea (bool mayFill)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();

    if (! shrinkTopLevel || peer == nullptr || onAreaToFill == nullptr)
        return;

    X x;
    x.display = static_cast<::Display*> (display());

    if (x.display == nullptr)
        return;

    ::Window area = 0, root = 0;
    juce::Point<int> areaSize, position, size;

    if (! x.parentOf (windowOf (*peer), area, root) || area == 0 || area == root || ! x.sizeOf (area, areaSize)
        || ! x.geometryOf (windowOf (*peer), position, size))
        return;

    // Only an area the host gave the plug-in window alone, from its top-left corner.
    if (position != juce::Point<int>())
        return;

    // An area that changed since the last look (a frame just dragged, a window just asked to
    // follow) is left to its host to pass on for one more look: only a size it keeps is filled.
    const auto settled = areaSize == lastArea;
    lastArea = areaSize;

    if (! mayFill || ! settled)
        return;

    // In the plug-in window's logical pixels; the editor's own size may be scaled within it.
    auto& top = peer->getComponent();
    const auto scale = peer->getPlatformScaleFactor();
    const auto own = top.getLocalArea (&window, juce::Rectangle<int> (wanted.x, wanted.y));
    const juce::Point<int> target (juce::jmax (juce::roundToInt (areaSize.x / scale), own.getWidth()),
                                   juce::jmax (juce::roundToInt (areaSize.y / scale), own.getHeight()));

    if (target.x > 0 && target.y > 0 && target != juce::Point<int> (top.getWidth(), top.getHeight()))
        onAreaToFill (target);
   #endif
}

bool HostWindow::fitTopLevel()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return true;

    X x;
    x.display = static_cast<::Display*> (display());

    if (x.display == nullptr)
        return true;

    ::Window area = 0, root = 0;

    // Only a window inside a host's window has a host area to fit.
    if (! x.parentOf (windowOf (*peer), area, root) || area == 0 || area == root)
        return true;

    const auto topLevel = x.topLevelAbove (area);
    juce::Point<int> areaSize, topSize;

    if (topLevel == 0 || ! x.sizeOf (area, areaSize) || ! x.sizeOf (topLevel, topSize))
        return true;

    const auto scale = peer->getPlatformScaleFactor();
    const juce::Point<int> wantedPx (juce::roundToInt (wanted.x * scale), juce::roundToInt (wanted.y * scale));

    if (areaSize.x <= wantedPx.x && areaSize.y <= wantedPx.y)
        return true;

    if (followedFrame == juce::Point<int>())
        followedFrame = topSize;

    // A frame holding this window alone that grew while following was dragged by the user: it stays.
    if (topLevel == area && (topSize.x > followedFrame.x || topSize.y > followedFrame.y))
        return true;

    if (! chromeKnown)
    {
        // Measured while the host's window and area agree; a host caught in the middle of a
        // change shows an area larger than its window, and is measured on the next tick.
        if (topSize.x < areaSize.x || topSize.y < areaSize.y)
            return false;

        chrome = topSize - areaSize;
        chromeKnown = true;
    }

    const auto fitted = topLevelSizeToFit (chrome + areaSize, areaSize, wantedPx);
    const juce::Point<int> target (juce::jmin (fitted.x, topSize.x), juce::jmin (fitted.y, topSize.y));

    if (target != topSize && target.x > 0 && target.y > 0)
    {
        x.x.xResizeWindow (x.display, topLevel, (unsigned int) target.x, (unsigned int) target.y);
        x.x.xFlush (x.display);
    }

    return false;
   #else
    return true;
   #endif
}

void HostWindow::pollShown()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();

    if (peer == nullptr)
    {
        shown = false;
        return;
    }

    X x;
    x.display = static_cast<::Display*> (display());
    XWindowAttributes attributes {};

    if (x.display == nullptr || x.x.xGetWindowAttributes (x.display, windowOf (*peer), &attributes) == 0)
        return;

    const bool viewable = attributes.map_state == IsViewable;
    const bool cameOnScreen = viewable && ! shown;

    if (cameOnScreen)
        shownSince = juce::Time::getMillisecondCounterHiRes();

    shown = viewable;

    if (cameOnScreen && onShown != nullptr)
        onShown();
   #endif
}

} // namespace quenlis
