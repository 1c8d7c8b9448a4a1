#include "engine/CurveFile.h"
#include "engine/RegionCurve.h"
#include "tests/support/CurveFixtures.h"

#include <benchmark/benchmark.h>

using namespace quenlis;

namespace
{
constexpr double sixMinutes = 360.0;   // seconds

const ReferenceCurve& sixMinuteReference()
{
    static const auto curve = fixtures::makeAnalysedCurve (sixMinutes);
    return curve;
}

const juce::MemoryBlock& sixMinuteFile()
{
    static const auto file = writeCurveFile (sixMinuteReference());
    return file;
}

void readAtDepth (benchmark::State& state, int depth)
{
    const auto& file = sixMinuteFile();

    for (auto _ : state)
    {
        auto curve = readCurveFile (file.getData(), file.getSize(), depth, nullptr);
        benchmark::DoNotOptimize (curve);
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) file.getSize());
    state.counters["fileBytes"] = (double) file.getSize();
}
}

static void BM_CurveFileFullRead (benchmark::State& state)     { readAtDepth (state, curveFileFullDepth); }
static void BM_CurveFileHeaderRead (benchmark::State& state)   { readAtDepth (state, curveFileHeaderDepth); }

static void BM_CurveFileWrite (benchmark::State& state)
{
    const auto& curve = sixMinuteReference();

    for (auto _ : state)
    {
        auto file = writeCurveFile (curve);
        benchmark::DoNotOptimize (file);
    }
}

static void BM_RegionCurve (benchmark::State& state)
{
    const auto& curve = sixMinuteReference();

    for (auto _ : state)
    {
        auto region = buildRegionCurve (curve, 60.0, 120.0);
        benchmark::DoNotOptimize (region);
    }
}

BENCHMARK (BM_CurveFileFullRead)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CurveFileHeaderRead)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CurveFileWrite)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RegionCurve)->Unit (benchmark::kMillisecond);
