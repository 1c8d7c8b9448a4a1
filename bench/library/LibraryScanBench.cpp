#include "engine/CurveFile.h"
#include "library/Library.h"
#include "tests/support/CurveFixtures.h"

#include <benchmark/benchmark.h>

namespace quenlis
{
namespace
{

constexpr int libraryFiles = 2000;
constexpr double curveSeconds = 200.0;     // a typical song: ~200 windows, ~330 kB per file

/** A library of 2,000 analysed references in 20 folders, written once per process. */
const juce::File& benchLibrary()
{
    static const juce::File root = []
    {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quenlis-bench-library");
        dir.deleteRecursively();

        auto curve = fixtures::makeAnalysedCurve (curveSeconds);

        for (int i = 0; i < libraryFiles; ++i)
        {
            curve.id = juce::Uuid().toDashedString();
            curve.name = "Reference " + juce::String (i);
            const auto folder = dir.getChildFile ("Folder " + juce::String (i % 20));
            folder.createDirectory();
            saveCurveFile (curve, folder.getChildFile (curve.name + ".qncurve"));
        }

        return dir;
    }();

    return root;
}

// Every file read from scratch: no signature cache, only the header chunks of each file.
void ScanCold (benchmark::State& state)
{
    const auto& root = benchLibrary();

    for (auto _ : state)
    {
        Library library (root);
        library.refresh();
        benchmark::DoNotOptimize (library.entries.size());

        if (library.entries.size() != (size_t) libraryFiles)
            state.SkipWithError ("not every file was listed");
    }

    state.counters["files"] = libraryFiles;
}

// The 2 s watch on an unchanged library: one stat per file, no curve file read.
void ScanWarm (benchmark::State& state)
{
    Library library (benchLibrary());
    library.refresh();
    const auto readsBefore = library.headerReads;

    for (auto _ : state)
        benchmark::DoNotOptimize (library.refresh());

    if (library.headerReads != readsBefore)
        state.SkipWithError ("the warm scan read a curve file");

    state.counters["files"] = libraryFiles;
}

// For comparison: reading each whole file and parsing it at header depth.
void ParseWholeFilesAtHeaderDepth (benchmark::State& state)
{
    const auto files = benchLibrary().findChildFiles (juce::File::findFiles, true, "*.qncurve", juce::File::FollowSymlinks::no);

    for (auto _ : state)
    {
        for (const auto& file : files)
        {
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            benchmark::DoNotOptimize (readCurveFile (data.getData(), data.getSize(), curveFileHeaderDepth, nullptr));
        }
    }

    state.counters["files"] = (double) files.size();
}

BENCHMARK (ScanCold)->Unit (benchmark::kMillisecond);
BENCHMARK (ScanWarm)->Unit (benchmark::kMillisecond);
BENCHMARK (ParseWholeFilesAtHeaderDepth)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace quenlis
