#include "engine/SpectrumAnalyser.h"
#include "engine/SpectrumResampler.h"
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
    SpectrumResampler resampler;
    resampler.prepare (44100.0);
    const auto in = noiseSignal (2048, 3);
    std::vector<float> outL ((size_t) resampler.getMaxResampleOutput()), outR (outL.size());

    for (auto _ : state)
        benchmark::DoNotOptimize (resampler.resample (in.data(), in.data(), 2048, outL.data(), outR.data()));

    state.counters["x realtime"] = benchmark::Counter (2048.0 / 44100.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_Resample44k1);

// The framework's real forward transform of one 8192-point frame (FFTW or the fallback,
// whichever the build compiled in).
void BM_RealForwardFFT8192 (benchmark::State& state)
{
    juce::dsp::FFT fft (spectrum::fftOrder);
    const auto frame = noiseSignal (spectrum::fftSize, 7);
    std::vector<float> buffer (2 * spectrum::fftSize);

    for (auto _ : state)
    {
        std::copy (frame.begin(), frame.end(), buffer.begin());
        fft.performRealOnlyForwardTransform (buffer.data(), true);
        benchmark::DoNotOptimize (buffer.data());
    }
}
BENCHMARK (BM_RealForwardFFT8192);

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

// A second of a host at rest with the editor open: 48 kHz digital silence in blocks of 512, a
// slice after each block and an empty one between, as the analysis thread calls them.
void BM_WorkerSilentSecond (benchmark::State& state)
{
    SpectrumWorker worker;
    worker.prepare (48000.0);
    AnalysisThread::getShared()->removeTimeSliceClient (&worker);
    worker.analysisWanted = true;
    worker.spectrumWanted = true;
    worker.scopeWanted = true;
    worker.useTimeSlice();
    const std::vector<float> silence (512, 0.0f);

    for (auto _ : state)
    {
        for (int i = 0; i + 512 <= 48000; i += 512)
        {
            worker.feed.push (silence.data(), silence.data(), 512);
            worker.useTimeSlice();
            worker.useTimeSlice();
            benchmark::DoNotOptimize (worker.spectrumFrames.takeNew());
            benchmark::DoNotOptimize (worker.scopeFrames.takeNew());
        }
    }

    state.counters["cpu_pct"] = benchmark::Counter ((double) state.iterations() / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_WorkerSilentSecond)->Unit (benchmark::kMicrosecond);

// Playthrough percentiles over a long history (600 windows = 10 min, 10800 = 3 hours).
// Rebuild: the first frame in Playthrough mode sorts every cell. PerSecond: the steady state,
// one new window per frame.
void fillPlaythrough (LiveSpectrumState& live, size_t count)
{
    std::mt19937 rng (5);
    std::normal_distribution<float> d (-30.0f, 8.0f), l (-14.0f, 2.0f);
    live.playthroughWindows.resize (count);
    live.playthroughLoudness.resize (count);

    for (size_t i = 0; i < count; ++i)
    {
        for (auto& v : live.playthroughWindows[i])
            v = d (rng);

        live.playthroughLoudness[i] = l (rng);
    }
}

void BM_PlaythroughRebuild (benchmark::State& state)
{
    LiveSpectrumState live;
    live.prepare (48000.0, spectrum::hop);
    live.setResponseMode (3);
    fillPlaythrough (live, (size_t) state.range (0));
    SpectrumFrame frame;

    for (auto _ : state)
    {
        live.playthroughCells.clear();
        live.recomputeNeeded = true;
        live.buildFrame (frame, 0);
        benchmark::DoNotOptimize (frame.curves);
    }
}
BENCHMARK (BM_PlaythroughRebuild)->Arg (600)->Arg (10800)->Unit (benchmark::kMillisecond);

void BM_PlaythroughPerSecond (benchmark::State& state)
{
    LiveSpectrumState live;
    live.prepare (48000.0, spectrum::hop);
    live.setResponseMode (3);
    const auto count = (size_t) state.range (0);
    fillPlaythrough (live, count + 1000);
    auto spareWindows = std::vector<LiveSpectrumState::LiveWindow> (live.playthroughWindows.begin() + (long) count, live.playthroughWindows.end());
    auto spareLoudness = std::vector<float> (live.playthroughLoudness.begin() + (long) count, live.playthroughLoudness.end());
    live.playthroughWindows.resize (count);
    live.playthroughLoudness.resize (count);
    SpectrumFrame frame;
    live.buildFrame (frame, 0);
    size_t next = 0;

    for (auto _ : state)
    {
        live.playthroughWindows.push_back (spareWindows[next % spareWindows.size()]);
        live.playthroughLoudness.push_back (spareLoudness[next % spareLoudness.size()]);
        ++next;
        live.recomputeNeeded = true;
        live.buildFrame (frame, 0);
        benchmark::DoNotOptimize (frame.curves);
    }
}
BENCHMARK (BM_PlaythroughPerSecond)->Arg (600)->Arg (10800)->Unit (benchmark::kMillisecond)->Iterations (200);

} // namespace
