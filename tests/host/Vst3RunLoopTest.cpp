// Two VST3 views of the built plug-in in one host that hands every view the same run loop, as
// Ardour does: the plug-in's descriptors are watched on that loop, and they must stay so for as
// long as any view is open. Needs an X server: the views make their windows.
#include "host/Vst3TestHost.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <poll.h>
#include <thread>
#include <vector>

namespace
{

using namespace Steinberg;

/** The host's frame and run loop, one for every view: it keeps the descriptors the plug-in
    registers and calls their handler when one is readable. */
class HostRunLoop final : public IPlugFrame,
                          public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID requested, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (requested, Linux::IRunLoop::iid))
            *obj = static_cast<Linux::IRunLoop*> (this);
        else if (FUnknownPrivate::iidEqual (requested, IPlugFrame::iid) || FUnknownPrivate::iidEqual (requested, FUnknown::iid))
            *obj = static_cast<IPlugFrame*> (this);
        else
            return (*obj = nullptr, kNoInterface);

        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override    { return 1; }
    uint32 PLUGIN_API release() override   { return 1; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override  { return view->onSize (size); }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        registrations.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        registrations.erase (std::remove_if (registrations.begin(), registrations.end(),
                                             [handler] (const auto& r) { return r.handler == handler; }),
                             registrations.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) override  { return kResultFalse; }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override                      { return kResultFalse; }

    /** One pass of the host's loop: waits up to timeoutMs for a registered descriptor. */
    void runOnce (int timeoutMs)
    {
        std::vector<pollfd> fds;

        for (const auto& r : registrations)
            fds.push_back ({ r.fd, POLLIN, 0 });

        if (poll (fds.data(), (nfds_t) fds.size(), timeoutMs) <= 0)
            return;

        const auto current = registrations;

        for (size_t i = 0; i < fds.size(); ++i)
            if ((fds[i].revents & POLLIN) != 0)
                current[i].handler->onFDIsSet (current[i].fd);
    }

    size_t numRegistrations() const  { return registrations.size(); }

private:
    struct Registration
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };

    std::vector<Registration> registrations;
};

/** The few Xlib calls the test makes, loaded as the framework loads them: a window for each view
    to sit in, as a host's window holds it. */
struct XParents
{
    XParents()
    {
        library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            return;

        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (library, "XCloseDisplay"));
        defaultRoot = reinterpret_cast<decltype (defaultRoot)> (dlsym (library, "XDefaultRootWindow"));
        createWindow = reinterpret_cast<decltype (createWindow)> (dlsym (library, "XCreateSimpleWindow"));
        mapWindow = reinterpret_cast<decltype (mapWindow)> (dlsym (library, "XMapWindow"));
        destroyWindow = reinterpret_cast<decltype (destroyWindow)> (dlsym (library, "XDestroyWindow"));
        sync = reinterpret_cast<decltype (sync)> (dlsym (library, "XSync"));

        if (openDisplay != nullptr && closeDisplay != nullptr && defaultRoot != nullptr && createWindow != nullptr
            && mapWindow != nullptr && destroyWindow != nullptr && sync != nullptr)
            display = openDisplay (nullptr);
    }

    ~XParents()
    {
        if (display != nullptr)
        {
            for (auto w : windows)
                destroyWindow (display, w);

            closeDisplay (display);
        }
    }

    unsigned long make()
    {
        const auto w = createWindow (display, defaultRoot (display), 0, 0, 1300, 900, 0, 0, 0);
        mapWindow (display, w);
        sync (display, 0);
        windows.push_back (w);
        return w;
    }

    void* library = nullptr;
    void* display = nullptr;
    std::vector<unsigned long> windows;

    void* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (void*) = nullptr;
    unsigned long (*defaultRoot) (void*) = nullptr;
    unsigned long (*createWindow) (void*, unsigned long, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) = nullptr;
    int (*mapWindow) (void*, unsigned long) = nullptr;
    int (*destroyWindow) (void*, unsigned long) = nullptr;
    int (*sync) (void*, int) = nullptr;
};

class Vst3SharedRunLoop : public quenlis::test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_NE (x.display, nullptr) << "no X server";
        module = std::make_unique<quenlis::test::Vst3Module> (QUENLIS_VST3_BINARY);
        ASSERT_NE (module->factory, nullptr) << module->error;
    }

    void TearDown() override
    {
        module.reset();
        TempHome::TearDown();
    }

    XParents x;
    std::unique_ptr<quenlis::test::Vst3Module> module;
};

// Closing one of two windows leaves the other's descriptors on the shared run loop, and the
// plug-in's messages still run there: a latency change made on another thread reaches the host
// as a restart, which the plug-in sends from its message thread.
TEST_F (Vst3SharedRunLoop, ClosingOneViewKeepsTheOtherViewsMessagesRunning)
{
    HostRunLoop host;
    quenlis::test::LockingComponentHandler firstHandler, secondHandler;

    {
        quenlis::test::Vst3Instance first (*module->factory, &firstHandler);
        quenlis::test::Vst3Instance second (*module->factory, &secondHandler);
        ASSERT_TRUE (first.open (host, x.make()));
        ASSERT_TRUE (second.open (host, x.make()));
        ASSERT_GT (host.numRegistrations(), 0u);

        second.closeView();
        EXPECT_GT (host.numRegistrations(), 0u) << "the open view's descriptors left the run loop";

        auto* processor = quenlis::test::queried<Vst::IAudioProcessor> (first.component);
        ASSERT_NE (processor, nullptr);

        firstHandler.restarts = 0;

        std::thread audioSetup ([&]
        {
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 96000.0 };
            processor->setupProcessing (setup);
            first.component->setActive (true);
        });

        audioSetup.join();

        for (int pass = 0; pass < 200 && (firstHandler.restarts & Vst::kLatencyChanged) == 0; ++pass)
            host.runOnce (50);

        EXPECT_NE (firstHandler.restarts & Vst::kLatencyChanged, 0) << "the plug-in's messages no longer run";
        processor->release();
    }

    EXPECT_EQ (host.numRegistrations(), 0u);
}

// A preset loaded with the window open, as Ardour 7 loads one: the host's thread is then the
// plug-in's message thread too, and the host holds a lock around the load that its
// restartComponent takes again. The values answer at once; the restart comes from the host's
// run loop after the load.
TEST_F (Vst3SharedRunLoop, APresetLoadedWithTheWindowOpenIsReadAfterTheLoad)
{
    HostRunLoop host;
    quenlis::test::LockingComponentHandler handler;

    {
        quenlis::test::Vst3Instance instance (*module->factory, &handler);
        ASSERT_TRUE (instance.open (host, x.make()));

        const auto seen = quenlis::test::loadPresetAsArdourDoes (instance, handler, [&] { host.runOnce (10); });
        quenlis::test::expectLoadedAsArdourNeeds (seen);
    }

    EXPECT_EQ (host.numRegistrations(), 0u);
}

} // namespace
