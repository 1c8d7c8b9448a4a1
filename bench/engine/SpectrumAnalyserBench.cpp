#include "engine/SpectrumAnalyser.h"
#include "engine/SpectrumWorker.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace quenlis;

namespace
{

std::vector<float> noiseSignal (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> d (0.0f, 0.1f);
    std::vector<float> v (n);

    for (auto& x : v)
        x = d (rng);

    return v;
}

// The whole file analysis of 4 minutes of stereo: resampling, frames, bands and windows.
// The "x realtime" counter is seconds of audio per second of work on one core.
void analyseFile (benchmark::State& state, double rate)
{
    constexpr double seconds = 240.0;
    const auto frames = (size_t) (rate * seconds);
    const auto left = noiseSignal (frames, 1), right = noiseSignal (frames, 2);

    for (auto _ : state)
    {
        SpectrumAnalyser analyser;
        analyser.prepare (rate);
        WindowAccumulator acc;
        ReferenceCurve curve;

        for (size_t i = 0; i < frames; i += 4410)
            analyser.feedOffline (left.data() + i, right.data() + i, (int) std::min<size_t> (4410, frames - i), acc, curve);

        benchmark::DoNotOptimize (curve.windows.data());
    }

    state.counters["x realtime"] = benchmark::Counter (seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}

void BM_AnalyseFourMinutes44k1 (benchmark::State& state)    { analyseFile (state, 44100.0); }
void BM_AnalyseFourMinutes48k (benchmark::State& state)     { analyseFile (state, 48000.0); }
BENCHMARK (BM_AnalyseFourMinutes44k1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_AnalyseFourMinutes48k)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_Resample44k1 (benchmark::State& state)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    const auto in = noiseSignal (2048, 3);
    std::vector<float> outL ((size_t) analyser.getMaxResampleOutput()), outR (outL.size());

    for (auto _ : state)
        benchmark::DoNotOptimize (analyser.resample (in.data(), in.data(), 2048, outL.data(), outR.data()));

    state.counters["x realtime"] = benchmark::Counter (2048.0 / 44100.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_Resample44k1);

// One time slice's work per second of 44.1 kHz audio with the tonal view and the scope shown
// (Medium mode: percentiles recomputed once a second).
void BM_WorkerSlicesPerSecond (benchmark::State& state)
{
    SpectrumWorker worker;
    worker.prepare (44100.0);
    AnalysisThread::getShared()->removeTimeSliceClient (&worker);
    worker.analysisWanted = true;
    worker.spectrumWanted = true;
    worker.scopeWanted = true;
    worker.responseMode = (int) state.range (0);
    worker.useTimeSlice();
    const auto audio = noiseSignal (44100, 4);

    for (auto _ : state)
    {
        for (int i = 0; i < 44100; i += 441)
            worker.feed.push (audio.data() + i, audio.data() + i, 441);

        while (worker.useTimeSlice() != SpectrumWorker::emptySliceMs)
            benchmark::DoNotOptimize (worker.spectrumFrames.takeNew());
    }

    state.counters["x realtime"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_WorkerSlicesPerSecond)->Arg (1)->Arg (3)->Unit (benchmark::kMillisecond);

// Playthrough percentiles over a full 3-hour history: the cost of one recomputation.
void BM_PlaythroughPercentiles (benchmark::State& state)
{
    LiveSpectrumState live;
    live.prepare (48000.0, spectrum::hop);
    live.setResponseMode (3);
    std::mt19937 rng (5);
    std::normal_distribution<float> d (-30.0f, 8.0f);
    live.playthroughWindows.resize ((size_t) state.range (0));
    live.playthroughLoudness.assign ((size_t) state.range (0), -14.0f);

    for (auto& w : live.playthroughWindows)
        for (auto& v : w)
            v = d (rng);

    SpectrumFrame frame;

    for (auto _ : state)
    {
        live.recomputeNeeded = true;
        live.buildFrame (frame, 0);
        benchmark::DoNotOptimize (frame.curves);
    }
}
BENCHMARK (BM_PlaythroughPercentiles)->Arg (600)->Arg (10800)->Unit (benchmark::kMillisecond);

} // namespace
