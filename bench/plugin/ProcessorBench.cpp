#include "BlockSignal.h"

#include "engine/CurveFile.h"
#include "plugin/QuenlisProcessor.h"
#include "tests/support/CurveFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace quenlis;
using namespace quenlis::bench;

namespace
{

/** A library in the bench home with one reference whose audio the player can stream. */
void writeReference()
{
    static const bool written = []
    {
        const auto home = benchHome();
        const auto audio = home.getChildFile ("reference.wav");
        const auto& signal = blockSignal();
        std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream> (audio);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), blockRate, 2, 24, {}, 0));
        out.release();

        for (int pass = 0; pass < 3; ++pass)
            writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());

        writer.reset();
        auto curve = fixtures::makeAnalysedCurve (30.0);
        curve.id = "1";
        curve.name = "Bench";
        curve.sourcePath = audio.getFullPathName();
        curve.regions.clear();
        const auto library = home.getChildFile ("Music/Quenlis");
        library.createDirectory();
        return saveCurveFile (curve, library.getChildFile ("Bench.qncurve"));
    }();
    juce::ignoreUnused (written);
}

/** The whole processBlock at 48 kHz in 512-frame blocks; range(0): editor open (live analysis
    fed), range(1): B (the reference playing, level-matched). Protection armed with its 1 ms
    lookahead and true-peak detector, as by default. cpu_pct is the share of the block's
    real-time budget spent in processBlock (thread CPU time). */
void BM_ProcessBlock (benchmark::State& state)
{
    const bool editorOpen = state.range (0) != 0, listenB = state.range (1) != 0;
    writeReference();

    QuenlisProcessor processor;
    processor.setPlayConfigDetails (2, 2, blockRate, blockFrames);
    processor.prepareToPlay (blockRate, blockFrames);
    processor.setEditorOpen (editorOpen);
    processor.setReference ("1", "Bench");
    processor.getListenController().update();
    processor.setListenB (listenB);

    auto& player = processor.getPlayer();
    const auto waitForPlayer = [&]
    {
        for (int i = 0; i < 4000 && listenB && player.readableFrames() < blockFrames && ! player.hasOffer(); ++i)
            std::this_thread::sleep_for (std::chrono::microseconds (250));
    };

    for (int i = 0; i < 4000 && listenB && player.getState() != ReferencePlayer::ready; ++i)
        std::this_thread::sleep_for (std::chrono::microseconds (250));

    juce::AudioBuffer<float> buffer (2, blockFrames);
    juce::MidiBuffer midi;
    int position = 0;

    for (int warm = 0; warm < 200; ++warm)
    {
        waitForPlayer();
        nextBlock (buffer, position);
        processor.processBlock (buffer, midi);
    }

    double busySeconds = 0.0;

    for (auto _ : state)
    {
        waitForPlayer();
        nextBlock (buffer, position);
        const auto start = threadSeconds();
        processor.processBlock (buffer, midi);
        const auto took = threadSeconds() - start;
        state.SetIterationTime (took);
        busySeconds += took;
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    state.counters["cpu_pct"] = 100.0 * busySeconds / ((double) state.iterations() * blockFrames / blockRate);
    std::string label = editorOpen ? "editor open" : "editor closed";
    label += listenB ? ", B" : ", A";

    if (listenB && ! player.isLive())
        label += " (player not live)";

    state.SetLabel (label);
}

BENCHMARK (BM_ProcessBlock)
    ->ArgNames ({ "editor", "B" })
    ->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->Args ({ 1, 1 })
    ->UseManualTime()->Unit (benchmark::kMicrosecond)->MinTime (2.0);

} // namespace
