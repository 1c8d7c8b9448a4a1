// The VST3 view as the plug-in's wrapper gives it to a host, reached through the VST3 interfaces
// the way a host reaches them. Built twice: as part of the host check, and as a binary whose
// name makes the plug-in take it for Ardour.
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <cstring>
#include <dlfcn.h>

namespace
{

using namespace Steinberg;

/** The plug-in's module, its component and controller connected as a host connects them, and
    the view the controller makes. Everything is released in reverse order. */
class Vst3View : public quenlis::test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();

        module = dlopen (QUENLIS_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (module, nullptr) << dlerror();

        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*)();
        auto entry = reinterpret_cast<Entry> (dlsym (module, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
        ASSERT_TRUE (entry != nullptr && getFactory != nullptr);
        ASSERT_TRUE (entry (module));
        entered = true;

        factory = getFactory();
        ASSERT_NE (factory, nullptr);

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info {};
            factory->getClassInfo (i, &info);

            if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
            else if (std::strcmp (info.category, kVstComponentControllerClass) == 0)
                factory->createInstance (info.cid, Vst::IEditController::iid, reinterpret_cast<void**> (&controller));
        }

        ASSERT_TRUE (component != nullptr && controller != nullptr);
        ASSERT_EQ (component->initialize (nullptr), kResultOk);
        ASSERT_EQ (controller->initialize (nullptr), kResultOk);

        component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));
        ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        view = controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);
    }

    void TearDown() override
    {
        if (view != nullptr)
            view->release();

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (FUnknown* point : { static_cast<FUnknown*> (componentPoint), static_cast<FUnknown*> (controllerPoint) })
            if (point != nullptr)
                point->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }

        if (factory != nullptr)
            factory->release();

        // The module stays loaded: its message thread may still be winding down.
        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
                exit();

        TempHome::TearDown();
    }

    void* module = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    IPlugView* view = nullptr;
};

TEST_F (Vst3View, IsResizableByTheHostExceptInArdour)
{
   #if QUENLIS_HOST_IS_ARDOUR
    // Ardour sizes the window of a view that is not resizable to each size the view asks for,
    // smaller ones too; a resizable one could never get smaller than it opened.
    EXPECT_EQ (view->canResize(), kResultFalse);
   #else
    EXPECT_EQ (view->canResize(), kResultTrue);
   #endif

    ViewRect size {};
    ASSERT_EQ (view->getSize (&size), kResultOk);
    EXPECT_EQ (size.getWidth(), 1220);
    EXPECT_EQ (size.getHeight(), 822);
}

} // namespace
