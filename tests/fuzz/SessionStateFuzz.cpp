// libFuzzer entry point for the session state: any bytes given to setStateInformation must
// either be rejected, leaving the instance exactly as it was, or be taken into a state that
// saves and reads back unchanged. Also linked into the session corpus replay test.

#include "plugin/QuenlisProcessor.h"
#include "plugin/SessionState.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
    // One instance as a host has it: JUCE set up on the thread that makes it (its message
    // thread), and a HOME of its own, since the library service makes folders there. Torn down
    // at exit in reverse order, so nothing outlives the framework.
    struct FuzzedInstance
    {
        struct Home
        {
            Home()
            {
                if (::mkdtemp (path) == nullptr)
                    std::abort();

                ::setenv ("HOME", path, 1);
            }

            ~Home()     { juce::File (path).deleteRecursively(); }

            char path[32] = "/tmp/quenlis-fuzz-home-XXXXXX";
        };

        Home home;
        juce::ScopedJuceInitialiser_GUI juce;
        quenlis::QuenlisProcessor processor;
    };

    quenlis::QuenlisProcessor& fuzzedProcessor()
    {
        static FuzzedInstance instance;
        return instance.processor;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace quenlis;

    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& processor = fuzzedProcessor();
    juce::MemoryBlock before, after;
    processor.getStateInformation (before);
    processor.setStateInformation (data, (int) size);
    processor.getStateInformation (after);

    if (! readSession (data, size).has_value())
    {
        if (after != before)
            std::abort();

        return 0;
    }

    const auto reread = readSession (after.getData(), after.getSize());

    if (! reread.has_value())
        std::abort();

    juce::MemoryBlock again;
    writeSession (*reread, again);

    if (again != after)
        std::abort();

    return 0;
}
