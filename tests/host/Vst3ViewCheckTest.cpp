// The VST3 view as the plug-in's wrapper gives it to a host, reached through the VST3 interfaces
// the way a host reaches them. Built twice: as part of the host check, and as a binary whose
// name makes the plug-in take it for Ardour.
#include "host/Vst3TestHost.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace Steinberg;

/** The plug-in's module and one instance with its view, as a host makes them. */
class Vst3View : public quenlis::test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();

        module = std::make_unique<quenlis::test::Vst3Module> (QUENLIS_VST3_BINARY);
        ASSERT_NE (module->factory, nullptr) << module->error;

        instance = std::make_unique<quenlis::test::Vst3Instance> (*module->factory);
        ASSERT_NE (instance->view, nullptr);
        view = instance->view;
    }

    void TearDown() override
    {
        instance.reset();
        module.reset();
        TempHome::TearDown();
    }

    std::unique_ptr<quenlis::test::Vst3Module> module;
    std::unique_ptr<quenlis::test::Vst3Instance> instance;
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
