#include "engine/BandSoloFilter.h"
#include "engine/LoudnessMeter.h"
#include "engine/TruePeakDetector.h"
#include "tests/engine/MeterTestSignals.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace quenlis;
using quenlis::test::uniformNoise;

namespace
{

constexpr int blockFrames = 512;


// Reports "cpu_pct": percent of one core per second of audio.
void reportLoad (benchmark::State& state, double sampleRate, int framesPerIteration)
{
    const double audioSeconds = (double) state.iterations() * framesPerIteration / sampleRate;
    state.counters["cpu_pct"] = benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// args: sample rate, 1 = the CPU's widest kernel, 0 = SSE2 only
void BM_LoudnessMeterProcess (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    auto meter = std::make_unique<LoudnessMeter>();
    meter->prepare (rate);

    if (state.range (1) == 0)
        for (auto& tp : meter->truePeak)
            tp.kernel = TruePeakOversampler::Kernel::sse2;

    const auto left = uniformNoise (blockFrames * 64, 1, 0.5f), right = uniformNoise (blockFrames * 64, 2, 0.5f);
    size_t offset = 0;

    for (auto _ : state)
    {
        meter->process (left.data() + offset, right.data() + offset, blockFrames, 0);
        offset = (offset + blockFrames) % left.size();
    }

    benchmark::DoNotOptimize (meter->loudness.momentary);
    reportLoad (state, rate, blockFrames);
}

BENCHMARK (BM_LoudnessMeterProcess)->ArgsProduct ({ { 44100, 48000 }, { 1, 0 } });

// The meter's true-peak part alone, both channels; args: sample rate, kernel (0 SSE2, 1 AVX2,
// 2 AVX-512).
void BM_TruePeakOversamplerStereo (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto kernel = (TruePeakOversampler::Kernel) state.range (1);

    if (kernel > TruePeakOversampler::widestKernel())
    {
        state.SkipWithError ("this CPU does not run that kernel");
        return;
    }

    TruePeakOversampler left, right;
    left.design (rate);
    right.design (rate);
    left.kernel = right.kernel = kernel;
    const auto l = uniformNoise (blockFrames, 6, 0.5f), r = uniformNoise (blockFrames, 7, 0.5f);

    for (auto _ : state)
        benchmark::DoNotOptimize (left.blockPeak (l.data(), blockFrames) + right.blockPeak (r.data(), blockFrames));

    reportLoad (state, rate, blockFrames);
}

BENCHMARK (BM_TruePeakOversamplerStereo)->ArgsProduct ({ { 48000 }, { 0, 1, 2 } });

void BM_TruePeakDetectorStereo (benchmark::State& state)
{
    TruePeakDetector left, right;
    const auto input = uniformNoise (blockFrames, 3);

    for (auto _ : state)
    {
        float peak = 0.0f;
        for (float x : input)
            peak = std::max (peak, std::max (left.process (x), right.process (-x)));
        benchmark::DoNotOptimize (peak);
    }

    reportLoad (state, 48000.0, blockFrames);
}

BENCHMARK (BM_TruePeakDetectorStereo);

void BM_BandSoloFilterSoloed (benchmark::State& state)
{
    BandSoloFilter filter;
    const float crossovers[] = { 100.0f, 400.0f, 1500.0f, 5000.0f, 12000.0f };
    filter.setRequest (2, 5, crossovers);
    filter.prepare (48000.0);
    auto left = uniformNoise (blockFrames, 4), right = uniformNoise (blockFrames, 5);

    for (auto _ : state)
    {
        filter.process (left.data(), right.data(), blockFrames);
        benchmark::DoNotOptimize (left.data());
    }

    reportLoad (state, 48000.0, blockFrames);
}

BENCHMARK (BM_BandSoloFilterSoloed);

} // namespace
