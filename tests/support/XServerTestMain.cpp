#include "support/FrameworkAssertions.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

namespace
{
// JUCE marks its windows with window-manager atoms that it only looks up. A bare X server
// without a window manager has none of them and rejects the requests, which ends the process;
// creating them on a connection that stays open keeps the server usable.
void internWindowManagerAtoms()
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    // Kept for the life of the process: the server drops the atoms when its last client goes.
    static void* display = openDisplay (nullptr);

    if (display == nullptr)
        return;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                        "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                        "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                        "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN",
                        "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE" })
        internAtom (display, name, 0);
}
}

// For the tests that open windows (the gallery, the plug-in's views): they need an X server, and
// their test commands run them under xvfb-run.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    quenlis::test::failTestsOnFrameworkAssertions();
    internWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    return quenlis::test::finishTestsWithFrameworkAssertions (RUN_ALL_TESTS());
}
