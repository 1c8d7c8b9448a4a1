// The built VST3 plug-in reached the way a host reaches it: its module, and instances whose
// component and controller are connected as a host connects them, each with the view its
// controller makes. Used on the test's own thread, which plays the host's UI thread.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace quenlis::test
{

template <typename Interface>
Interface* queried (Steinberg::FUnknown* object)
{
    Interface* result = nullptr;

    if (object != nullptr)
        object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result));

    return result;
}

/** The plug-in's module, entered, and its factory. The module stays loaded after exit: its
    message thread may still be winding down. */
struct Vst3Module
{
    explicit Vst3Module (const char* path)
    {
        module = dlopen (path, RTLD_NOW | RTLD_LOCAL);

        if (module == nullptr)
        {
            error = dlerror();
            return;
        }

        auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
        auto getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*)()> (dlsym (module, "GetPluginFactory"));

        if (entry == nullptr || getFactory == nullptr || ! entry (module))
        {
            error = "no VST3 entry points";
            return;
        }

        entered = true;
        factory = getFactory();

        if (factory == nullptr)
            error = "no factory";
    }

    ~Vst3Module()
    {
        if (factory != nullptr)
            factory->release();

        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
                exit();
    }

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    void* module = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    std::string error;
};

/** One instance of the plug-in and its controller's view. Released in reverse order. */
struct Vst3Instance
{
    explicit Vst3Instance (Steinberg::IPluginFactory& factory, Steinberg::Vst::IComponentHandler* handler = nullptr)
    {
        using namespace Steinberg;

        for (int32 i = 0; i < factory.countClasses(); ++i)
        {
            PClassInfo info {};
            factory.getClassInfo (i, &info);

            if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
            else if (std::strcmp (info.category, kVstComponentControllerClass) == 0)
                factory.createInstance (info.cid, Vst::IEditController::iid, reinterpret_cast<void**> (&controller));
        }

        if (component == nullptr || controller == nullptr
            || component->initialize (nullptr) != kResultOk || controller->initialize (nullptr) != kResultOk)
            return;

        componentPoint = queried<Vst::IConnectionPoint> (component);
        controllerPoint = queried<Vst::IConnectionPoint> (controller);

        if (componentPoint == nullptr || controllerPoint == nullptr)
            return;

        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        if (handler != nullptr)
            controller->setComponentHandler (handler);

        view = controller->createView (Vst::ViewType::kEditor);
    }

    ~Vst3Instance()
    {
        closeView();

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (Steinberg::FUnknown* point : { static_cast<Steinberg::FUnknown*> (componentPoint),
                                            static_cast<Steinberg::FUnknown*> (controllerPoint) })
            if (point != nullptr)
                point->release();

        if (controller != nullptr)
        {
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->setActive (false);
            component->terminate();
            component->release();
        }
    }

    Vst3Instance (const Vst3Instance&) = delete;
    Vst3Instance& operator= (const Vst3Instance&) = delete;

    /** As a host shows the window: the frame given, the view attached to the parent window. */
    bool open (Steinberg::IPlugFrame& frame, unsigned long parent)
    {
        return view != nullptr
            && view->setFrame (&frame) == Steinberg::kResultOk
            && view->attached (reinterpret_cast<void*> (parent), Steinberg::kPlatformTypeX11EmbedWindowID) == Steinberg::kResultOk;
    }

    /** As a host closes the window: removed, then the view let go. */
    void closeView()
    {
        if (view == nullptr)
            return;

        view->removed();
        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    Steinberg::IPlugView* view = nullptr;
};

/** The id of the controller's parameter with this title, or kNoParamId. */
inline Steinberg::Vst::ParamID findParameter (Steinberg::Vst::IEditController& controller, const char* title)
{
    for (Steinberg::int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};
        controller.getParameterInfo (i, info);

        size_t c = 0;

        while (title[c] != 0 && info.title[c] == (Steinberg::Vst::TChar) title[c])
            ++c;

        if (title[c] == 0 && info.title[c] == 0)
            return info.id;
    }

    return Steinberg::Vst::kNoParamId;
}

/** A host's component handler that answers restarts as Ardour 7 does: one that asks it to read
    the parameter values or the latency again takes the lock the host holds while it loads a
    state. Asked for on the thread that loads, inside the load, that restart would wait for ever:
    here it is counted instead. On another thread it waits for the load to end, and counts a
    timeout if it never does. Called on any thread. */
class LockingComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (requested, Steinberg::Vst::IComponentHandler::iid)
            || Steinberg::FUnknownPrivate::iidEqual (requested, Steinberg::FUnknown::iid))
            return (*obj = this, Steinberg::kResultOk);

        return (*obj = nullptr, Steinberg::kNoInterface);
    }

    Steinberg::uint32 PLUGIN_API addRef() override    { return 1; }
    Steinberg::uint32 PLUGIN_API release() override   { return 1; }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override                                { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override  { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override                                  { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override
    {
        if ((flags & (Steinberg::Vst::kParamValuesChanged | Steinberg::Vst::kLatencyChanged)) != 0)
        {
            if (loadingThread.load() == std::this_thread::get_id())
            {
                ++reentered;
                return Steinberg::kResultOk;
            }

            std::unique_lock<std::timed_mutex> held (loadLock, std::defer_lock);

            if (! held.try_lock_for (std::chrono::seconds (5)))
            {
                ++timedOut;
                return Steinberg::kResultFalse;
            }
        }

        restarts.fetch_or (flags);
        return Steinberg::kResultOk;
    }

    /** Held while the host loads a state, as Ardour holds its lock around a preset's load. */
    class Loading
    {
    public:
        explicit Loading (LockingComponentHandler& handlerIn) : handler (handlerIn)
        {
            handler.loadLock.lock();
            handler.loadingThread = std::this_thread::get_id();
        }

        ~Loading()
        {
            handler.loadingThread = std::thread::id();
            handler.loadLock.unlock();
        }

        Loading (const Loading&) = delete;
        Loading& operator= (const Loading&) = delete;

    private:
        LockingComponentHandler& handler;
    };

    /** Runs pumpOnce until a restart with these flags has arrived, for at most timeoutMs. */
    bool waitForRestart (Steinberg::int32 flags, int timeoutMs, const std::function<void()>& pumpOnce)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while ((restarts.load() & flags) != flags && std::chrono::steady_clock::now() < end)
            pumpOnce();

        return (restarts.load() & flags) == flags;
    }

    std::atomic<Steinberg::int32> restarts { 0 };
    std::atomic<int> reentered { 0 }, timedOut { 0 };

private:
    std::timed_mutex loadLock;
    std::atomic<std::thread::id> loadingThread {};
};

/** What a host sees of a state loaded as Ardour 7 loads a preset: A/B set to B, the state saved,
    A/B set back to A, then the state given to the component and the controller while the host
    holds the lock its restartComponent takes. pumpOnce runs the host's loop once. */
struct PresetLoadSeen
{
    bool found = false, loaded = false;
    double valueAtOnce = -1.0, valueAfter = -1.0;
    bool restartArrived = false;
    int reentered = 0, timedOut = 0;
};

inline PresetLoadSeen loadPresetAsArdourDoes (Vst3Instance& instance, LockingComponentHandler& handler,
                                              const std::function<void()>& pumpOnce)
{
    using namespace Steinberg;
    PresetLoadSeen seen;
    const auto listenB = findParameter (*instance.controller, "A/B");

    if (listenB == Vst::kNoParamId)
        return seen;

    seen.found = true;
    MemoryStream preset;
    instance.controller->setParamNormalized (listenB, 1.0);
    instance.component->getState (&preset);
    instance.controller->setParamNormalized (listenB, 0.0);

    // Whatever the changes above asked of the host has arrived before the load.
    for (int i = 0; i < 5; ++i)
        pumpOnce();

    handler.restarts = 0;

    {
        LockingComponentHandler::Loading loading (handler);
        preset.seek (0, IBStream::kIBSeekSet, nullptr);
        const auto component = instance.component->setState (&preset);
        preset.seek (0, IBStream::kIBSeekSet, nullptr);
        seen.loaded = component == kResultOk && instance.controller->setComponentState (&preset) == kResultOk;
        seen.valueAtOnce = instance.controller->getParamNormalized (listenB);
    }

    seen.restartArrived = handler.waitForRestart (Vst::kParamValuesChanged, 3000, pumpOnce);
    seen.valueAfter = instance.controller->getParamNormalized (listenB);
    seen.reentered = handler.reentered;
    seen.timedOut = handler.timedOut;
    return seen;
}

/** The load returned, answered the state's A/B at once and asked the host to read it afterwards,
    never from inside the load. */
inline void expectLoadedAsArdourNeeds (const PresetLoadSeen& seen)
{
    ASSERT_TRUE (seen.found) << "no A/B parameter";
    EXPECT_TRUE (seen.loaded);
    EXPECT_EQ (seen.reentered, 0) << "restartComponent inside the load: Ardour waits for itself there";
    EXPECT_EQ (seen.valueAtOnce, 1.0);
    EXPECT_TRUE (seen.restartArrived) << "the host was never asked to read the restored values";
    EXPECT_EQ (seen.valueAfter, 1.0);
    EXPECT_EQ (seen.timedOut, 0);
}

} // namespace quenlis::test
