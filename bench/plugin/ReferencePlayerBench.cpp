#include "library/AudioFormats.h"
#include "plugin/RateConverter.h"
#include "plugin/ReferencePlayer.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace quenlis;

namespace
{

/** A 20 s stereo noise-and-tone WAV file at the given rate, written once per rate. */
juce::File benchFile (double rate)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("quenlis-player-bench-" + juce::String ((int) rate) + ".wav");
    if (file.existsAsFile())
        return file;

    std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), rate, 2, 24, {}, 0));
    out.release();
    juce::Random random (1);
    juce::AudioBuffer<float> buffer (2, 4096);
    const auto frames = (int) (20.0 * rate);
    for (int done = 0; done < frames; done += 4096)
    {
        for (int i = 0; i < 4096; ++i)
        {
            const auto t = (done + i) / rate;
            const auto v = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 997.0 * t) + 0.1f * (random.nextFloat() - 0.5f);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, -v);
        }
        writer->writeFromAudioSampleBuffer (buffer, 0, std::min (4096, frames - done));
    }
    return file;
}

/** Worker cost: decoding and converting one second of host-rate audio in 256-frame blocks,
    as the worker's renderBlock pulls it. Reported time is CPU per second of streamed audio. */
void workerSecond (benchmark::State& state, double fileRate, double hostRate)
{
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (benchFile (fileRate)));
    RateConverter converter (*reader, hostRate);
    converter.seek (0.0);
    float left[256], right[256];
    const auto blocksPerSecond = (int) std::ceil (hostRate / 256.0);
    double t = 0.0;

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerSecond; ++b)
            converter.pull (left, right, 256);
        benchmark::DoNotOptimize (left[0]);
        t += 1.0;
        if (t > 18.0)
        {
            state.PauseTiming();
            converter.seek (0.0);
            t = 0.0;
            state.ResumeTiming();
        }
    }
}

void BM_Worker_44k1_file_into_48k_host (benchmark::State& s)  { workerSecond (s, 44100.0, 48000.0); }
void BM_Worker_96k_file_into_44k1_host (benchmark::State& s)  { workerSecond (s, 96000.0, 44100.0); }
void BM_Worker_48k_file_at_48k_host (benchmark::State& s)     { workerSecond (s, 48000.0, 48000.0); }

BENCHMARK (BM_Worker_44k1_file_into_48k_host)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Worker_96k_file_into_44k1_host)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Worker_48k_file_at_48k_host)->Unit (benchmark::kMillisecond);

/** Audio-thread cost of one block (range(0) frames) read from a primed stream. */
void BM_AudioThread_renderSubBlock (benchmark::State& state)
{
    const auto frames = (int) state.range (0);
    ReferencePlayer player;
    player.prepare (48000.0);
    // A file at the host rate, so the worker outpaces the benchmark loop by far.
    player.load (benchFile (48000.0), { 0.0, 0.0, 19.0, true });
    std::vector<float> left ((size_t) frames), right ((size_t) frames);

    auto waitForData = [&]
    {
        for (int i = 0; i < 2000 && player.readableFrames() < frames && ! player.hasOffer(); ++i)
            std::this_thread::sleep_for (std::chrono::microseconds (500));
    };

    waitForData();
    player.renderSubBlock (left.data(), right.data(), frames, true, false);

    for (auto _ : state)
    {
        if (player.readableFrames() < frames)
        {
            state.PauseTiming();
            waitForData();
            state.ResumeTiming();
        }
        player.renderSubBlock (left.data(), right.data(), frames, true, false);
        benchmark::DoNotOptimize (left[0]);
    }
}

BENCHMARK (BM_AudioThread_renderSubBlock)->Arg (64)->Arg (512)->Arg (1024)->Unit (benchmark::kMicrosecond);

} // namespace
