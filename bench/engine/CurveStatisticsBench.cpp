#include "engine/CurveStatistics.h"
#include "tests/support/CurveFixtures.h"

#include <benchmark/benchmark.h>

using namespace quenlis;

namespace
{

void BM_ComputeGatedCurves (benchmark::State& state)
{
    // A track of n + 2 seconds holds n 3 s windows.
    auto curve = fixtures::makeAnalysedCurve ((double) state.range (0) + 2.0);

    for (auto _ : state)
        benchmark::DoNotOptimize (computeGatedCurves (curve, -70.0, -10.0));
}
BENCHMARK (BM_ComputeGatedCurves)->Arg (300)->Unit (benchmark::kMicrosecond);

void BM_SmoothCurve (benchmark::State& state)
{
    std::array<float, 240> in, out;
    for (size_t b = 0; b < in.size(); ++b)
        in[b] = -20.0f - 0.1f * (float) b;

    const double octaves = (double) state.range (0) / 12.0;

    for (auto _ : state)
    {
        smoothCurve (in.data(), out.data(), octaves);
        benchmark::DoNotOptimize (out.data());
    }
}
BENCHMARK (BM_SmoothCurve)->Arg (1)->Arg (4)->Arg (12);

} // namespace
