// A preset loaded into the built VST3 plug-in the way Ardour 7 loads one: the host holds a lock
// around the load that its restartComponent takes again on any thread but its audio thread. The
// controller must answer the preset's values at once, and ask the host to read them only after
// the load: asked inside it, Ardour waits for itself for ever.
#include "host/Vst3TestHost.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class Vst3PresetLoad : public quenlis::test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        module = std::make_unique<quenlis::test::Vst3Module> (QUENLIS_VST3_BINARY);
        ASSERT_NE (module->factory, nullptr) << module->error;
    }

    void TearDown() override
    {
        module.reset();
        TempHome::TearDown();
    }

    std::unique_ptr<quenlis::test::Vst3Module> module;
};

// No window open: the plug-in's own message thread sends the restart once the host lets go.
TEST_F (Vst3PresetLoad, ValuesAnswerAtOnceAndTheHostIsAskedToReadThemAfterTheLoad)
{
    quenlis::test::LockingComponentHandler handler;
    quenlis::test::Vst3Instance instance (*module->factory, &handler);
    ASSERT_NE (instance.controller, nullptr);

    const auto seen = quenlis::test::loadPresetAsArdourDoes (instance, handler,
                                                             [] { std::this_thread::sleep_for (std::chrono::milliseconds (10)); });
    quenlis::test::expectLoadedAsArdourNeeds (seen);
}

} // namespace
