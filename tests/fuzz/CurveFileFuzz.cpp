// libFuzzer entry point for the curve-file reader: any bytes must be rejected cleanly or read
// into a record that writes and reads back. Also linked into the corpus replay test.

#include "engine/CurveFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace quenlis;

    for (int depth : { curveFileHeaderDepth, curveFileFullDepth })
    {
        juce::String error;
        const auto curve = readCurveFile (data, size, depth, &error);

        if (! curve.has_value())
        {
            if (error.isEmpty())
                std::abort();

            continue;
        }

        const auto written = writeCurveFile (*curve);

        if (! readCurveFile (written.getData(), written.getSize(), curveFileFullDepth, nullptr).has_value())
            std::abort();
    }

    return 0;
}
