#include "library/AnalysisJob.h"
#include "tests/support/AudioTestFiles.h"

#include <benchmark/benchmark.h>

namespace quenlis
{
namespace
{

constexpr double songSeconds = 240.0;
constexpr double songRate = 44100.0;

/** A 4-minute 44.1 kHz stereo song as a 24-bit WAV and as a 256 kbit/s MP3, made once. */
const juce::File& benchSong (const char* extension)
{
    static const test::TestFolder folder;
    static const juce::File wav = []
    {
        const auto file = folder.file ("song.wav");
        test::writeAudio (file, test::musicLike (songSeconds, songRate), songRate);
        return file;
    }();
    static const juce::File mp3 = []
    {
        const auto file = folder.file ("song.mp3");
        test::encodeWithFfmpeg (wav, file, { "-c:a", "libmp3lame", "-b:a", "256k" });
        return file;
    }();

    return juce::String (extension) == "mp3" ? mp3 : wav;
}

/** Wall time of ffmpeg's EBU R128 meter with true peak over the same file, as a peer. */
double ffmpegSeconds (const juce::File& file)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { "ffmpeg", "-hide_banner", "-nostats", "-i",
                                             file.getFullPathName(), "-af", "ebur128=peak=true", "-f", "null", "-" },
                         juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return 0.0;

    process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

// The whole job on one thread; "x realtime" is seconds of audio per second of wall time, and
// "ffmpeg s" the peer's wall time on the same file in the same run, measured each iteration.
void analysisJob (benchmark::State& state, const char* extension)
{
    const auto& file = benchSong (extension);
    double jobSeconds = 0.0, peerSeconds = 0.0;

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto result = analyseFile (file.getFullPathName(), {}, {});
        jobSeconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        benchmark::DoNotOptimize (result);

        if (result.outcome != AnalysisOutcome::success)
            state.SkipWithError ("analysis failed");

        state.PauseTiming();
        peerSeconds += ffmpegSeconds (file);
        state.ResumeTiming();
    }

    const auto n = (double) state.iterations();
    state.counters["job s"] = jobSeconds / n;
    state.counters["ffmpeg s"] = peerSeconds / n;
    state.counters["x realtime"] = songSeconds * n / jobSeconds;
    state.counters["ffmpeg/job"] = peerSeconds / jobSeconds;
}

BENCHMARK_CAPTURE (analysisJob, wav, "wav")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK_CAPTURE (analysisJob, mp3, "mp3")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);

} // namespace
} // namespace quenlis
