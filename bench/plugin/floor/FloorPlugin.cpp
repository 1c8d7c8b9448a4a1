// A yardstick for scripts/cpu-at-rest.sh, never shipped: the least an LV2 plug-in can be. Its
// audio is a stereo pass-through; its window is an empty X11 window that draws nothing and only
// drains its events when the host calls idle. What a host spends on it is the host's own cost of
// running a plug-in and embedding a window, the floor under any plug-in's figures.

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>

namespace
{

/** The pass-through. Audio thread (run), host thread (the rest). */
struct Floor
{
    const float* in[2] {};
    float* out[2] {};
};

LV2_Handle instantiate (const LV2_Descriptor*, double, const char*, const LV2_Feature* const*)
{
    return new Floor;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    auto* floor = static_cast<Floor*> (handle);

    if (port < 2)
        floor->in[port] = static_cast<const float*> (data);
    else if (port < 4)
        floor->out[port - 2] = static_cast<float*> (data);
}

void run (LV2_Handle handle, uint32_t frames)
{
    auto* floor = static_cast<Floor*> (handle);

    for (int channel = 0; channel < 2; ++channel)
        if (floor->in[channel] != nullptr && floor->out[channel] != nullptr && floor->in[channel] != floor->out[channel])
            std::memmove (floor->out[channel], floor->in[channel], frames * sizeof (float));
}

void cleanup (LV2_Handle handle)
{
    delete static_cast<Floor*> (handle);
}

/** The empty window, on its own X connection. Host UI thread. */
struct FloorWindow
{
    Display* display = nullptr;
    Window window = 0;
};

constexpr unsigned windowWidth = 1200, windowHeight = 760;   // pixels, about the editor's size

LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function,
                            LV2UI_Controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    Window parent = 0;

    for (int i = 0; features[i] != nullptr; ++i)
        if (std::strcmp (features[i]->URI, LV2_UI__parent) == 0)
            parent = (Window) reinterpret_cast<std::uintptr_t> (features[i]->data);

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr || parent == 0)
    {
        if (display != nullptr)
            XCloseDisplay (display);

        return nullptr;
    }

    auto* ui = new FloorWindow { display, XCreateSimpleWindow (display, parent, 0, 0, windowWidth, windowHeight, 0, 0, 0x202020) };
    XSelectInput (display, ui->window, ExposureMask | StructureNotifyMask);
    XMapWindow (display, ui->window);
    XFlush (display);
    *widget = reinterpret_cast<LV2UI_Widget> (static_cast<std::uintptr_t> (ui->window));
    return ui;
}

void cleanupUi (LV2UI_Handle handle)
{
    auto* ui = static_cast<FloorWindow*> (handle);
    XDestroyWindow (ui->display, ui->window);
    XCloseDisplay (ui->display);
    delete ui;
}

int idle (LV2UI_Handle handle)
{
    auto* ui = static_cast<FloorWindow*> (handle);

    while (XPending (ui->display) > 0)
    {
        XEvent event;
        XNextEvent (ui->display, &event);
    }

    return 0;
}

const LV2UI_Idle_Interface idleInterface { idle };

const void* uiExtensionData (const char* uri)
{
    return std::strcmp (uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
}

const LV2_Descriptor descriptor { "https://brellow.audio/plugins/quenlis-bench-floor",
                                  instantiate, connectPort, nullptr, run, nullptr, cleanup, nullptr };

const LV2UI_Descriptor uiDescriptor { "https://brellow.audio/plugins/quenlis-bench-floor#ui",
                                      instantiateUi, cleanupUi, nullptr, uiExtensionData };

} // namespace

extern "C"
{
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)      { return index == 0 ? &descriptor : nullptr; }
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)  { return index == 0 ? &uiDescriptor : nullptr; }
}
