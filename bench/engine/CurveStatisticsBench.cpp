#include "engine/CurveStatistics.h"
#include "engine/HalfFloat.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace quenlis;

namespace
{

ReferenceCurve makeCurve (int windowCount)
{
    ReferenceCurve curve;
    curve.integrated = -12.0;
    std::mt19937 rng (1);
    std::normal_distribution<float> tonal (-30.0f, 8.0f), loudness (-13.0f, 4.0f);

    for (int j = 0; j < windowCount; ++j)
    {
        curve.windowLoudness.push_back (loudness (rng));
        WindowRecord record;

        for (auto& v : record.values)
            v = floatToHalf (tonal (rng));

        curve.windows.push_back (record);
    }

    return curve;
}

void BM_ComputeGatedCurves (benchmark::State& state)
{
    auto curve = makeCurve ((int) state.range (0));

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
