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
    // The processor's library service makes folders under HOME: keep them out of the real one.
    quenlis::QuenlisProcessor& fuzzedProcessor()
    {
        static char home[] = "/tmp/quenlis-fuzz-home-XXXXXX";
        static const bool homeSet = []
        {
            if (::mkdtemp (home) == nullptr)
                std::abort();

            ::setenv ("HOME", home, 1);
            std::atexit ([] { juce::File (home).deleteRecursively(); });
            return true;
        }();

        static auto* processor = [] { return homeSet ? new quenlis::QuenlisProcessor() : nullptr; }();
        return *processor;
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
