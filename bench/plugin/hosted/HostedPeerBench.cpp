// The plug-in as a host runs it, beside a peer: Debian's x42 EBU R128 meter. Both are LV2
// plug-ins loaded and run by the same JUCE hosting code on the same signal, so the figures
// compare like with like.

#include "../BlockSignal.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstring>

using namespace quenlis::bench;

namespace
{

constexpr const char* peerUri = "http://gareus.org/oss/lv2/meters#EBUr128";
constexpr const char* peerFolder = "/usr/lib/lv2";

std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::String& folder, const juce::String& uri, juce::String& error)
{
    benchHome();
    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (folder), false, false);
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, uri);

    if (types.isEmpty())
    {
        error = "no LV2 plug-in " + uri + " under " + folder;
        return {};
    }

    return format.createInstanceFromDescription (*types[0], blockRate, blockFrames, error);
}

/** The peer measures true peak only when its saved settings word has the true-peak bit (64)
    set; its own window sets it through the same state, so the bench does too. */
bool enablePeerTruePeak (juce::AudioPluginInstance& plugin)
{
    constexpr const char* key = "meters#ebu_state> \"";
    constexpr int truePeakBit = 64;

    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    const auto text = block.toString();
    const auto at = text.indexOf (key);

    if (at < 0)
        return false;

    const auto valueStart = at + (int) std::strlen (key);
    const auto valueEnd = text.indexOfChar (valueStart, '"');
    const auto settings = text.substring (valueStart, valueEnd).getLargeIntValue() | truePeakBit;
    const auto changed = text.substring (0, valueStart) + juce::String (settings) + text.substring (valueEnd);
    plugin.setStateInformation (changed.toRawUTF8(), (int) changed.getNumBytesAsUTF8() + 1);
    return true;
}

/** processBlock of a hosted instance at 48 kHz in 512-frame blocks; cpu_pct as in
    BM_ProcessBlock. */
void runHosted (benchmark::State& state, const juce::String& folder, const juce::String& uri, bool peerTruePeak = false)
{
    juce::String error;
    auto plugin = loadLv2 (folder, uri, error);

    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    if (peerTruePeak && ! enablePeerTruePeak (*plugin))
    {
        state.SkipWithError ("the peer's settings word was not found in its state");
        return;
    }

    plugin->setPlayConfigDetails (2, 2, blockRate, blockFrames);
    plugin->prepareToPlay (blockRate, blockFrames);

    juce::AudioBuffer<float> buffer (2, blockFrames);
    juce::MidiBuffer midi;
    int position = 0;

    for (int warm = 0; warm < 200; ++warm)
    {
        nextBlock (buffer, position);
        plugin->processBlock (buffer, midi);
    }

    double busySeconds = 0.0;

    for (auto _ : state)
    {
        nextBlock (buffer, position);
        const auto start = threadSeconds();
        plugin->processBlock (buffer, midi);
        const auto took = threadSeconds() - start;
        state.SetIterationTime (took);
        busySeconds += took;
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    plugin->releaseResources();
    state.counters["cpu_pct"] = 100.0 * busySeconds / ((double) state.iterations() * blockFrames / blockRate);
}

void BM_Hosted_Quenlis (benchmark::State& state)    { runHosted (state, juce::File (QUENLIS_LV2_BUNDLE).getParentDirectory().getFullPathName(), QUENLIS_LV2_URI); }
void BM_Hosted_PeerEbuR128 (benchmark::State& state) { runHosted (state, peerFolder, peerUri); }
void BM_Hosted_PeerEbuR128_TruePeak (benchmark::State& state) { runHosted (state, peerFolder, peerUri, true); }

BENCHMARK (BM_Hosted_Quenlis)->UseManualTime()->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (BM_Hosted_PeerEbuR128)->UseManualTime()->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (BM_Hosted_PeerEbuR128_TruePeak)->UseManualTime()->Unit (benchmark::kMicrosecond)->MinTime (2.0);

} // namespace

// Hosting needs the framework's message manager.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
