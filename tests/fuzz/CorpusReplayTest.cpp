#include "engine/CurveFile.h"

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// The fuzzer's seed files are valid curve files: each reads at both depths, and the fuzz entry
// point (built here without libFuzzer) runs through them cleanly.
TEST (FuzzCorpus, SeedFilesReadAndReplay)
{
    const juce::File folder (QUENLIS_FUZZ_CORPUS);
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.qncurve");
    ASSERT_GE (files.size(), 4);

    for (const auto& file : files)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        juce::String error;

        for (int depth : { quenlis::curveFileHeaderDepth, quenlis::curveFileFullDepth })
            EXPECT_TRUE (quenlis::readCurveFile (data.getData(), data.getSize(), depth, &error).has_value())
                << file.getFileName() << ": " << error;

        EXPECT_EQ (LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (data.getData()), data.getSize()), 0);
    }
}
