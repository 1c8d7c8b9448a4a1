// The built VST3 plug-in reached the way a host reaches it: its module, and instances whose
// component and controller are connected as a host connects them, each with the view its
// controller makes. Used on the test's own thread, which plays the host's UI thread.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <cstring>
#include <dlfcn.h>
#include <string>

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

} // namespace quenlis::test
