#include "plugin/SessionState.h"

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// The session fuzzer's seed files are valid session blobs, and the fuzz entry point (built here
// without libFuzzer) runs through them and through each one cut short.
TEST (SessionFuzzCorpus, SeedFilesReadAndReplay)
{
    const juce::File folder (QUENLIS_SESSION_CORPUS);
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.session");
    ASSERT_GE (files.size(), 5);

    for (const auto& file : files)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        EXPECT_TRUE (quenlis::readSession (data.getData(), data.getSize()).has_value()) << file.getFileName();

        const auto* bytes = static_cast<const std::uint8_t*> (data.getData());

        for (size_t length = data.getSize(); length > 0; length = length * 3 / 4)
            EXPECT_EQ (LLVMFuzzerTestOneInput (bytes, length), 0);
    }
}
