// The X headers and the framework's table of X functions come with the module header when asked
// for: this file is compiled on its own, outside the unity batches, so that the request holds.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "library/LibraryTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

// Typing in a plug-in window that sits inside a host's window, with the keyboard moved between
// windows on the X server as a window manager and a GTK host move it.
namespace quenlis
{
namespace
{

using test::pumpUntil;
constexpr int waitMs = 10000;

// X's KeyPress and KeyRelease event types: the module header takes back the names.
constexpr int xKeyPress = 2, xKeyRelease = 3;

/** The window manager and the host: another client of the X server, which hands the keyboard to
    a window, clicks, and forwards keys the way GTK hosts pass them to an embedded window. */
struct OtherClient
{
    OtherClient()
    {
        // The framework fills its table of X functions as its window system starts.
        juce::XWindowSystem::getInstance();
        display = x.xOpenDisplay (nullptr);
    }

    ~OtherClient()
    {
        if (display != nullptr)
            x.xCloseDisplay (display);
    }

    void giveKeyboardTo (::Window w)
    {
        x.xSetInputFocus (display, w, RevertToParent, CurrentTime);
        x.xSync (display, False);
    }

    void click (::Window w, juce::Point<int> at)
    {
        sendPressAndRelease (w, ButtonPress, ButtonRelease, [&] (XEvent& e, bool released)
        {
            e.xbutton.root = x.xDefaultRootWindow (display);
            e.xbutton.x = at.x;
            e.xbutton.y = at.y;
            e.xbutton.button = Button1;
            e.xbutton.state = released ? Button1Mask : 0;
            e.xbutton.same_screen = True;
        });
    }

    void typeKey (::Window w, KeySym sym)
    {
        sendPressAndRelease (w, xKeyPress, xKeyRelease, [&] (XEvent& e, bool)
        {
            e.xkey.root = x.xDefaultRootWindow (display);
            e.xkey.keycode = x.xKeysymToKeycode (display, sym);
            e.xkey.same_screen = True;
        });
    }

    void sendPressAndRelease (::Window w, int pressType, int releaseType,
                              const std::function<void (XEvent&, bool released)>& fill)
    {
        for (const bool released : { false, true })
        {
            XEvent e {};
            e.type = released ? releaseType : pressType;
            e.xany.display = display;
            e.xany.window = w;
            fill (e, released);
            x.xSendEvent (display, w, False, NoEventMask, &e);
        }

        x.xSync (display, False);
    }

    juce::X11Symbols& x = *juce::X11Symbols::getInstance();
    ::Display* display = nullptr;
};

::Window windowOf (juce::Component& c)
{
    return (::Window) (juce::pointer_sized_uint) c.getWindowHandle();
}

/** A host's top-level window with a plug-in window inside it that holds two text fields. */
struct EmbeddedFields : testing::Test
{
    struct MouseUps : juce::MouseListener
    {
        void mouseUp (const juce::MouseEvent&) override    { ++count; }
        int count = 0;
    };

    void SetUp() override
    {
        ASSERT_NE (other.display, nullptr);

        host.setBounds (0, 0, 400, 300);
        host.addToDesktop (0);
        host.setVisible (true);

        plugin.setBounds (0, 0, 400, 300);
        plugin.addAndMakeVisible (first);
        plugin.addAndMakeVisible (second);
        first.setBounds (20, 20, 200, 30);
        second.setBounds (20, 80, 200, 30);
        plugin.addMouseListener (&mouseUps, true);
        plugin.addToDesktop (0, host.getWindowHandle());
        plugin.setVisible (true);
    }

    void TearDown() override
    {
        plugin.removeMouseListener (&mouseUps);
        plugin.removeFromDesktop();
        host.removeFromDesktop();
    }

    /** A click in the field that reaches the window after the window manager has handed the
        keyboard to the host's window; true once the window has handled it. */
    bool clickIn (juce::TextEditor& field)
    {
        const auto before = mouseUps.count;
        other.giveKeyboardTo (windowOf (host));
        other.click (windowOf (plugin), field.getBounds().getCentre());
        return pumpUntil ([&] { return mouseUps.count > before; }, waitMs);
    }

    OtherClient other;
    juce::Component host, plugin;
    juce::TextEditor first, second;
    MouseUps mouseUps;
};

TEST_F (EmbeddedFields, AClickedFieldKeepsTheKeyboardThatTheHostHadFirst)
{
    // Each click reaches the window after the window manager has handed the keyboard to the
    // host's window; the plug-in window takes it back while it handles the click, and hears
    // that it has it (in the same pass over its events) only afterwards.
    ASSERT_TRUE (clickIn (first));
    ASSERT_TRUE (first.hasKeyboardFocus (false));
    ASSERT_TRUE (clickIn (second));
    EXPECT_TRUE (second.hasKeyboardFocus (false));

    // What is typed then lands in the clicked field.
    other.typeKey (windowOf (plugin), XK_q);
    EXPECT_TRUE (pumpUntil ([&] { return second.getText() == "q"; }, waitMs));
    EXPECT_TRUE (first.isEmpty());
}

TEST_F (EmbeddedFields, KeysTheHostForwardsReachTheFieldThatHadTheKeyboard)
{
    // The host keeps the keyboard (a window of its own came and went, say) and forwards what
    // is typed to the plug-in window.
    ASSERT_TRUE (clickIn (second));
    other.giveKeyboardTo (windowOf (host));
    ASSERT_TRUE (pumpUntil ([&] { return ! second.hasKeyboardFocus (false); }, waitMs));

    other.typeKey (windowOf (plugin), XK_q);
    EXPECT_TRUE (pumpUntil ([&] { return second.getText() == "q"; }, waitMs));
    EXPECT_TRUE (second.hasKeyboardFocus (false));
}

} // namespace
} // namespace quenlis
