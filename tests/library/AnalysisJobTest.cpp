/*
 * Writes synthetic audio to a temporary folder, runs the analysis on it and checks the outcome,
 * the measured curve and the message for the user. One group of tests calls the analysis directly
 * and gets the result as a return value; its curve is absent after a failure, so it may be
 * dereferenced only after a success. The other group starts, commits and cancels jobs on a
 * LibraryService and polls their state while pumping messages, because the work is done elsewhere
 * and reported back. Several tests encode their files with ffmpeg, and some fail outright where it
 * is not installed.
 */
#include "LibraryTestSupport.h"
#include "support/AudioTestFiles.h"
#include "support/UnreadableFile.h"

#include "engine/CurveFile.h"
#include "engine/CurveStatistics.h"
#include "engine/SourceFingerprint.h"
#include "library/AnalysisJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <regex>

#include <sys/stat.h>

namespace quenlis
{
namespace
{
using test::TestFolder;

// In Hz, for the audio of each test that names no other rate. A 100 ms block is then 4410 samples,
// a whole number, so block counts and sample positions come out exact.
constexpr double rate = 44100.0;

// Blocks until the analysis has ended. The default callbacks are empty, so the tests that pass
// none also check that the analysis runs with nobody to report to and nobody to ask about
// cancelling.
AnalysisResult analyse (const juce::File& file, const AnalysisProgress& progress = {}, const AnalysisCancelled& cancelled = {})
{
    return analyseFile (file.getFullPathName(), progress, cancelled);
}

// Also called with .aiff and .flac names. A write that fails is only recorded, since a function
// that returns a value cannot use ASSERT; the test then goes on with the path of a file that may
// be missing.
juce::File writeWav (const TestFolder& folder, const juce::String& name, const juce::AudioBuffer<float>& buffer,
                     double sampleRate = rate)
{
    const auto file = folder.file (name);
    EXPECT_TRUE (test::writeAudio (file, buffer, sampleRate));
    return file;
}

/** Mean absolute difference of the stereo median curves over the bands up to maxHz. */
double curveDistanceDb (const ReferenceCurve& a, const ReferenceCurve& b, double maxHz)
{
    // The curves lie in threes, p10, p50 and p90 for each row, so index 1 is the median of row 0.
    double sum = 0.0;
    int count = 0;

    // The band number is tested before its centre is asked for, so bandCentreHz never sees
    // numBands. A maxHz below the first band would leave count at 0 and the result NaN, which
    // fails the callers' less-than check.
    for (int band = 0; band < ReferenceCurve::numBands && bandCentreHz (band) <= maxHz; ++band, ++count)
        sum += std::abs (a.curves[1][(size_t) band] - b.curves[1][(size_t) band]);

    return sum / count;
}

//==============================================================================
struct FormatCase
{
    const char* extension;
    juce::StringArray ffmpegOptions;    // empty: JUCE's writer
    bool lossy;                         // curves compared up to 15 kHz, not 20 kHz
    double loudnessLu;                  // integrated loudness, and mean curve distance in dB
    // The allowed difference from 20 s. A value of 1.0e-9 asks for the exact length; 0.1 allows
    // 4410 samples, about four AAC frames of 1024.
    double durationSeconds;             // AAC keeps its priming and padding
};

TEST (AnalysisJob, EveryListedFormatAgreesWithTheWavOriginal)
{
    TestFolder folder;
    const auto original = writeWav (folder, "original.wav", test::musicLike (20.0, rate));
    const auto reference = analyse (original);
    ASSERT_EQ (reference.outcome, AnalysisOutcome::success);
    // Looked up once. Without ffmpeg the test fails at the first row that needs it, and FAIL
    // leaves the test there, so the rows after it are not tried.
    const bool ffmpeg = test::haveTool ("ffmpeg");

    // The CAF row holds ALAC, which is lossless, so it gets the tight limits of AIFF and FLAC. The
    // MP3 row must still come out at exactly 20 s: 882000 samples are 765.6 frames of 1152, so the
    // padding that fills the last frame may not count as audio.
    const std::vector<FormatCase> cases {
        { "aif", {}, false, 0.05, 1.0e-9 },
        { "aiff", {}, false, 0.05, 1.0e-9 },
        { "flac", {}, false, 0.05, 1.0e-9 },
        { "mp3", { "-c:a", "libmp3lame", "-b:a", "256k" }, true, 0.1, 1.0e-9 },
        { "m4a", { "-c:a", "aac", "-b:a", "256k" }, true, 0.3, 0.1 },
        { "aac", { "-c:a", "aac", "-b:a", "256k", "-f", "adts" }, true, 0.3, 0.1 },
        { "caf", { "-c:a", "alac" }, false, 0.05, 1.0e-9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extension);
        const auto file = folder.file (juce::String ("copy.") + c.extension);

        // The music is generated again instead of being read back from the original, so the
        // comparison rests on musicLike giving the same samples for the same arguments.
        if (c.ffmpegOptions.isEmpty())
            ASSERT_TRUE (test::writeAudio (file, test::musicLike (20.0, rate), rate));
        else if (! ffmpeg || ! test::encodeWithFfmpeg (original, file, c.ffmpegOptions))
            FAIL() << "could not make the file";

        const auto result = analyse (file);
        ASSERT_EQ (result.outcome, AnalysisOutcome::success);
        const auto& curve = *result.curve;
        EXPECT_NEAR (curve.integrated, reference.curve->integrated, c.loudnessLu);
        EXPECT_NEAR (curve.durationSeconds, 20.0, c.durationSeconds);
        EXPECT_EQ (curve.windowLoudness.size(), reference.curve->windowLoudness.size());
        // The loudness limit serves again here as a limit in dB. Lossy copies are compared only up
        // to 15 kHz, because encoders may drop what lies above.
        EXPECT_LT (curveDistanceDb (curve, *reference.curve, c.lossy ? 15000.0 : 20000.0), c.loudnessLu);
        EXPECT_NEAR (curve.correlation.p50, reference.curve->correlation.p50, 0.02);
        EXPECT_EQ (curve.name, "copy");
    }
}

//==============================================================================
TEST (AnalysisJob, LengthAndSilenceDecideTheOutcome)
{
    TestFolder folder;

    // A tenth of a second under the 10 s limit, so the boundary itself is tested; exactly 10 s
    // must succeed further down.
    const auto short9 = analyse (writeWav (folder, "short.wav", test::musicLike (9.9, rate)));
    EXPECT_EQ (short9.outcome, AnalysisOutcome::tooShort);
    EXPECT_FALSE (short9.curve.has_value());
    EXPECT_EQ (outcomeMessage (short9.outcome), "This file is shorter than 10 seconds.");

    // A new AudioBuffer holds whatever was in memory, so it has to be cleared to be silent. At 30
    // s it is well over the length limit, which leaves silence as the only ground for refusal.
    juce::AudioBuffer<float> silence (2, (int) (30 * rate));
    silence.clear();
    const auto silent = analyse (writeWav (folder, "silent.wav", silence));
    EXPECT_EQ (silent.outcome, AnalysisOutcome::mostlySilent);
    EXPECT_FALSE (silent.curve.has_value());

    // Mostly silent: music in the first 4 s of 30 s leaves fewer than a quarter of the windows
    // above the absolute gate.
    auto mostlyQuiet = test::musicLike (30.0, rate);
    // The second argument is a count, not an end: from sample 176400 on, 1146600 of the 1323000
    // samples are cleared.
    mostlyQuiet.clear ((int) (4 * rate), mostlyQuiet.getNumSamples() - (int) (4 * rate));
    const auto q = analyse (writeWav (folder, "quiet.wav", mostlyQuiet));
    EXPECT_EQ (q.outcome, AnalysisOutcome::mostlySilent);

    // Exactly 10 s: 100 full blocks. 12.34 s: the 124th block is short and adds no series
    // values. Files that end exactly where they say must not read as cut.
    for (const auto* extension : { "wav", "aiff", "flac" })
    {
        SCOPED_TRACE (extension);
        const auto ten = analyse (writeWav (folder, juce::String ("ten.") + extension, test::musicLike (10.0, rate)));
        ASSERT_EQ (ten.outcome, AnalysisOutcome::success);
        EXPECT_EQ (ten.curve->durationSeconds, 10.0);

        for (const auto& series : ten.curve->blocks)
            EXPECT_EQ (series.size(), 100u);

        // 12.34 s is about 544194 samples, or 123.4 blocks of 4410, so 123 values are expected in
        // each series.
        const auto odd = analyse (writeWav (folder, juce::String ("odd.") + extension, test::musicLike (12.34, rate)));
        ASSERT_EQ (odd.outcome, AnalysisOutcome::success);

        for (const auto& series : odd.curve->blocks)
            EXPECT_EQ (series.size(), 123u);

        for (const auto& series : odd.curve->timeSeries)
            EXPECT_EQ (series.size(), 123u);
    }
}

TEST (AnalysisJob, SeriesAndStatisticsDescribeTheSignal)
{
    TestFolder folder;
    const auto file = writeWav (folder, "music.wav", test::musicLike (20.0, rate));
    const auto result = analyse (file);
    ASSERT_EQ (result.outcome, AnalysisOutcome::success);
    const auto& c = *result.curve;

    EXPECT_EQ (c.sampleRate, rate);
    EXPECT_EQ (c.channels, 2);
    // Pins the version written into the curve, so raising it in the analysis means changing this
    // line as well.
    EXPECT_EQ (c.analysisVersion, 2);
    EXPECT_EQ (c.absoluteGate, -70.0);
    EXPECT_EQ (c.relativeGate, -10.0);
    EXPECT_TRUE (std::isfinite (c.integrated));
    // A true peak is estimated between the samples and should not fall below the highest sample;
    // the 0.01 leaves room for the error of that estimate.
    EXPECT_GE (c.truePeakMax, c.samplePeakMax - 0.01);
    // The ratio is taken from the true peak, not from the sample peak.
    EXPECT_NEAR (c.plr, c.truePeakMax - c.integrated, 1.0e-9);
    // Averaging over a shorter time lets the loudest passage stand out more, so for this signal
    // the order is integrated, short-term, momentary.
    EXPECT_GE (c.maxShortTerm, c.integrated);
    EXPECT_GE (c.maxMomentary, c.maxShortTerm);
    EXPECT_GE (c.lra, 0.0);
    EXPECT_EQ (c.windows.size(), c.windowLoudness.size());
    EXPECT_GE (c.windows.size(), 15u);

    // The block series agree with the time series and with the samples themselves.
    EXPECT_EQ (c.blocks[BlockSeries::momentary], c.timeSeries[0]);
    EXPECT_EQ (c.blocks[BlockSeries::truePeak], c.timeSeries[2]);
    const auto audio = test::musicLike (20.0, rate);
    // Block 57 covers samples 251370 to 255779. The loop below works out its mean powers straight
    // from the generated audio, independently of the analysis, so a series shifted by a block
    // would show up.
    const int block = 57, length = 4410;
    double sll = 0.0, slr = 0.0;

    for (int i = block * length; i < (block + 1) * length; ++i)
    {
        sll += (double) audio.getSample (0, i) * audio.getSample (0, i);
        slr += (double) audio.getSample (0, i) * audio.getSample (1, i);
    }

    // The tolerance is relative, a ten-thousandth of the expected power, so it does not depend on
    // how loud the test music is.
    EXPECT_NEAR (c.blocks[BlockSeries::leftPower][block], sll / length, 1.0e-4 * sll / length);
    // A cross power can be negative, and a negative tolerance would make EXPECT_NEAR fail whatever
    // the value, hence the absolute value.
    EXPECT_NEAR (c.blocks[BlockSeries::crossPower][block], slr / length, 1.0e-4 * std::abs (slr) / length);

    // A partly correlated pair: between 0 and 1, some width, leaning left.
    EXPECT_GT (c.correlation.p50, 0.3f);
    EXPECT_LT (c.correlation.p50, 0.99f);
    EXPECT_GT (c.width.p50, 0.05f);
    EXPECT_LT (c.balance.p50, 0.0f);
    EXPECT_LE (c.rms.p10, c.rms.p90);

    // Every band of every row has ordered, finite percentiles.
    for (int row = 0; row < ReferenceCurve::numRows; ++row)
    {
        for (int band = 0; band < ReferenceCurve::numBands; ++band)
        {
            // Row r owns the indices 3r to 3r + 2: row 0 has 0, 1 and 2, row 1 has 3, 4 and 5.
            const auto p10 = c.curves[(size_t) row * 3][(size_t) band], p50 = c.curves[(size_t) row * 3 + 1][(size_t) band],
                       p90 = c.curves[(size_t) row * 3 + 2][(size_t) band];
            // A comparison with NaN is false, so a NaN median or p90 fails the ordering without a
            // test of its own. ASSERT stops at the first bad band, and the row and band are
            // printed with it.
            ASSERT_TRUE (std::isfinite (p10) && p10 <= p50 && p50 <= p90) << row << " " << band;
        }
    }
}

TEST (AnalysisJob, EveryRateTheAnalyserTakesIsAnalysed)
{
    // 48 kHz skips the resampler; the others go through it.
    TestFolder folder;

    for (const double sampleRate : { 1000.0, 8000.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto result = analyse (writeWav (folder, "rate.wav", test::musicLike (12.0, sampleRate), sampleRate));
        ASSERT_EQ (result.outcome, AnalysisOutcome::success);
        EXPECT_EQ (result.curve->sampleRate, sampleRate);
        EXPECT_TRUE (std::isfinite (result.curve->integrated));
        // Blocks last 100 ms at any rate, so 12 s give 120 of them at 1000 Hz, where a block is
        // 100 samples, as well as at 192000 Hz, where it is 19200.
        EXPECT_EQ (result.curve->blocks[0].size(), 120u);
        EXPECT_GE (result.curve->windowLoudness.size(), 9u);
    }
}

TEST (AnalysisJob, MonoIsFullyCorrelatedAndCentred)
{
    TestFolder folder;
    const auto result = analyse (writeWav (folder, "mono.wav", test::musicLike (15.0, rate, 1)));
    ASSERT_EQ (result.outcome, AnalysisOutcome::success);
    const auto& c = *result.curve;
    EXPECT_EQ (c.channels, 1);

    for (const auto* triple : { &c.correlation, &c.width, &c.balance })
    {
        // The address tells which triple is being looked at. One channel compared with itself
        // correlates at 1 and has neither width nor a lean to one side, at all three percentiles.
        const float expected = triple == &c.correlation ? 1.0f : 0.0f;
        EXPECT_NEAR (triple->p10, expected, 1.0e-6);
        EXPECT_NEAR (triple->p50, expected, 1.0e-6);
        EXPECT_NEAR (triple->p90, expected, 1.0e-6);
    }
}

TEST (AnalysisJob, IdentityComesFromTheFile)
{
    TestFolder folder;
    const auto file = writeWav (folder, "My Song.wav", test::musicLike (11.0, rate));
    const auto result = analyse (file);
    ASSERT_EQ (result.outcome, AnalysisOutcome::success);
    const auto& c = *result.curve;

    // The form of a random UUID: the third group begins with 4 and the fourth with 8, 9, a or b.
    EXPECT_TRUE (std::regex_match (c.id.toStdString(),
                                   std::regex ("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    // Each run makes a new id, even for the same file. Replacing a stored reference therefore has
    // to carry the old id over, which ReanalysisKeepsIdentityAndRegions checks.
    EXPECT_NE (analyse (file).curve->id, c.id);
    EXPECT_EQ (c.name, "My Song");
    EXPECT_EQ (c.sourceType, "file");
    EXPECT_EQ (c.sourcePath, file.getFullPathName());
    EXPECT_EQ (c.sourceSize, file.getSize());
    // The hash covers the head of the file, so it must be compared with the same helper and not
    // with a hash of the whole file. SHA-256 gives 256 bits, hence the 64 hex digits below.
    EXPECT_EQ (c.sourceHash, sha256OfFileHead (file));
    EXPECT_EQ (c.sourceHash.length(), 64);
    // The colour a reference has until a save request names another.
    EXPECT_EQ (c.colour, "#7D86FF");
    EXPECT_TRUE (std::regex_match (c.created.toStdString(),
                                   std::regex (R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d))")));

    // A title in the file's metadata names the reference.
    if (test::haveTool ("ffmpeg"))
    {
        // Without ffmpeg this part is passed over and the rest of the test still counts. The file
        // name would give "titled", so the result shows that the metadata wins over it.
        const auto titled = folder.file ("titled.m4a");
        ASSERT_TRUE (test::encodeWithFfmpeg (file, titled, { "-c:a", "aac", "-metadata", "title=Night Drive" }));
        EXPECT_EQ (analyse (titled).curve->name, "Night Drive");
    }
}

//==============================================================================
TEST (AnalysisJob, ProgressCarriesPartialCurvesWithoutWindows)
{
    TestFolder folder;
    const auto file = writeWav (folder, "long.wav", test::musicLike (60.0, rate));
    std::vector<double> values, times;
    bool partialHadWindows = false, partialHadCurve = true;

    // A slow reader (3 ms a block, 1.8 s in all) makes room for several reports.
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    // The callbacks write to plain local variables without a lock, which is sound only while the
    // analysis calls them on the thread that called it.
    const auto result = analyse (file,
                                 [&] (double value, const ReferenceCurve& partial)
                                 {
                                     values.push_back (value);
                                     times.push_back (juce::Time::getMillisecondCounterHiRes());
                                     partialHadWindows = partialHadWindows || ! partial.windows.empty();

                                     // The closing report at 1.0 is exempt. Each earlier one must
                                     // already rest on two windows or more, and band 100 of the
                                     // stereo median stands in for the whole partial curve.
                                     if (value < 1.0)
                                         partialHadCurve = partialHadCurve && partial.windowLoudness.size() >= 2
                                                           && std::isfinite (partial.curves[1][100]);
                                 },
                                 [] { juce::Thread::sleep (3); return false; });

    ASSERT_EQ (result.outcome, AnalysisOutcome::success);
    EXPECT_FALSE (result.curve->windows.empty());
    ASSERT_GE (values.size(), 3u);
    EXPECT_EQ (values.back(), 1.0);
    EXPECT_FALSE (partialHadWindows);
    EXPECT_TRUE (partialHadCurve);

    // Strictly rising, so a repeated value fails too, a second report of 1.0 included.
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GT (values[i], values[i - 1]);

    // At most one partial report per 500 ms (the clock is read before the partial curves are
    // worked out, so single gaps may come out a little shorter).
    const auto elapsedMs = times.back() - startMs;
    // The one taken off is the closing report, which the limit does not cover. If it comes 1800 ms
    // after the start, 1800 / 500 = 3.6 allows three partial reports, four values in all.
    EXPECT_LE ((double) values.size() - 1.0, elapsedMs / 500.0);
}

TEST (AnalysisJob, CancelStopsAtTheNextBlock)
{
    TestFolder folder;
    const auto file = writeWav (folder, "song.wav", test::musicLike (20.0, rate));
    int checks = 0;
    const auto result = analyse (file, {}, [&] { return ++checks > 5; });
    EXPECT_EQ (result.outcome, AnalysisOutcome::cancelled);
    EXPECT_FALSE (result.curve.has_value());
    // The sixth question is the first one answered with yes. A count of exactly 6 shows that the
    // analysis asked nothing further once it was told to stop.
    EXPECT_EQ (checks, 6);
    EXPECT_EQ (outcomeMessage (result.outcome), "Cancelled.");
}

//==============================================================================
/** Bytes of a file, or a part of them. */
juce::MemoryBlock bytesOf (const juce::File& file, double fraction = 1.0)
{
    // Shrinking the block keeps its beginning, so a fraction of 0.6 turns 1000 bytes into the
    // first 600, as an interrupted copy would.
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes));
    bytes.setSize ((size_t) ((double) bytes.getSize() * fraction));
    return bytes;
}

TEST (AnalysisJob, BrokenFilesCannotBeDecoded)
{
    TestFolder folder;
    const auto wav = writeWav (folder, "source.wav", test::musicLike (24.0, rate), rate);
    // Required here, because four of the seven whole files below are made by ffmpeg.
    ASSERT_TRUE (test::haveTool ("ffmpeg"));

    // One whole file of every extension.
    std::map<juce::String, juce::File> whole;
    whole["wav"] = wav;

    for (const auto* extension : { "aif", "aiff", "flac" })
    {
        whole[extension] = folder.file (juce::String ("whole.") + extension);
        ASSERT_TRUE (test::writeAudio (whole[extension], test::musicLike (24.0, rate), rate));
    }

    const std::map<juce::String, juce::StringArray> encoded {
        { "mp3", { "-c:a", "libmp3lame" } },
        { "m4a", { "-c:a", "aac" } },
        { "aac", { "-c:a", "aac", "-f", "adts" } },
        { "caf", { "-c:a", "pcm_s16be" } },
    };

    for (const auto& [extension, options] : encoded)
    {
        whole[extension] = folder.file ("whole." + extension);
        ASSERT_TRUE (test::encodeWithFfmpeg (wav, whole[extension], options));
    }

    juce::MemoryBlock garbage (100000);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (3);

    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) random.nextInt (256);

    struct Broken
    {
        juce::String name;
        juce::MemoryBlock bytes;
    };

    std::vector<Broken> cases;

    // A WAV or AIFF file cut short is read as far as its audio goes (AnalysisJob.ACutWavIsAnalysedAsFarAsItGoes).
    const auto readUpToItsEnd = [] (const juce::String& extension) { return extension.startsWith ("aif") || extension == "wav"; };

    for (const auto& [extension, file] : whole)
    {
        cases.push_back ({ "empty." + extension, {} });
        cases.push_back ({ "garbage." + extension, garbage });

        // Here ADTS and CAF streams hold a few whole frames and then a cut one: not a short file.
        if (! readUpToItsEnd (extension))
            cases.push_back ({ "header-only." + extension, bytesOf (file, 0.002) });

        // Another format's whole file under this extension.
        const auto other = extension == "wav" ? whole["flac"] : wav;
        // The content is a sound file that would decode under its own extension. It must still be
        // refused, so the extension has to decide how a file is read. The lookup of "flac" finds
        // an existing key and so adds nothing to the map being walked.
        cases.push_back ({ "other-inside." + extension, bytesOf (other) });
    }

    // Cut in the middle: the audio ends before the length the file declares, or inside a frame,
    // never as a shorter file. An M4A index may come first or last.
    for (const auto& [extension, file] : whole)
        if (! readUpToItsEnd (extension))
            cases.push_back ({ "cut." + extension, bytesOf (file, 0.6) });

    // This option puts the index before the audio. Cutting the end then leaves a complete index
    // that points at audio no longer there, whereas an index at the end is lost with the cut.
    const auto faststart = folder.file ("faststart.m4a");
    ASSERT_TRUE (test::encodeWithFfmpeg (wav, faststart, { "-c:a", "aac", "-movflags", "+faststart" }));
    cases.push_back ({ "cut-faststart.m4a", bytesOf (faststart, 0.6) });

    // MP3s with no audio after their ID3v2 tags or after the LAME/Xing header frame, and one
    // whose last frame is cut short.
    const auto mp3 = bytesOf (whole["mp3"]);
    // Points into mp3, so that block has to stay alive and unchanged until the cases below have
    // copied from it.
    const auto* mp3Data = static_cast<const juce::uint8*> (mp3.getData());
    ASSERT_EQ (juce::String ((const char*) mp3Data, 3), "ID3");
    // An ID3v2 tag stores its size in four bytes of seven bits each, highest first, and leaves its
    // own 10-byte header out. Size bytes 0, 0, 2 and 1 mean 2 * 128 + 1 = 257, so the audio starts
    // at byte 267.
    const auto tagEnd = (size_t) (10 + ((mp3Data[6] & 0x7f) << 21) + ((mp3Data[7] & 0x7f) << 14)
                                  + ((mp3Data[8] & 0x7f) << 7) + (mp3Data[9] & 0x7f));
    const juce::uint8 sync[] = { 0xff, 0xfb };
    // The search starts two bytes into the first frame, past that frame's own sync bytes, so what
    // it finds is the start of the second frame and thus the end of the header frame.
    const auto headerFrameEnd = (size_t) (std::search (mp3Data + tagEnd + 2, mp3Data + mp3.getSize(), sync, sync + 2) - mp3Data);
    cases.push_back ({ "tags-only.mp3", juce::MemoryBlock (mp3Data, tagEnd) });
    cases.push_back ({ "header-frame-only.mp3", juce::MemoryBlock (mp3Data, headerFrameEnd) });
    cases.push_back ({ "cut-mid-frame.mp3", juce::MemoryBlock (mp3Data, mp3.getSize() - 100) });

    // Noise over 4 kB in the middle: the packets there fail to decode.
    for (const auto* extension : { "aac", "m4a" })
    {
        auto bytes = bytesOf (whole[extension]);
        // Written over the existing bytes, so the size stays the same: in a file of 400000 bytes
        // the noise fills 160000 to 164095. The beginning and the end remain intact, and only
        // decoding the middle can reveal the damage.
        bytes.copyFrom (garbage.getData(), (int) (bytes.getSize() * 2 / 5), 4096);
        cases.push_back ({ juce::String ("damaged.") + extension, bytes });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        // EXPECT rather than ASSERT, so one wrongly accepted file does not hide the results of the
        // others; the trace names the case.
        EXPECT_EQ (analyse (file).outcome, AnalysisOutcome::undecodable);
    }

    EXPECT_EQ (analyse (folder.file ("missing.wav")).outcome, AnalysisOutcome::undecodable);
    EXPECT_EQ (analyse (folder.file ("source.txt")).outcome, AnalysisOutcome::undecodable);

    // Neither a pipe (which would block the job thread on opening) nor a folder is a file.
    ASSERT_EQ (::mkfifo (folder.file ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (analyse (folder.file ("pipe.wav")).outcome, AnalysisOutcome::undecodable);
    ASSERT_TRUE (folder.file ("folder.wav").createDirectory());
    EXPECT_EQ (analyse (folder.file ("folder.wav")).outcome, AnalysisOutcome::undecodable);
    EXPECT_EQ (outcomeMessage (AnalysisOutcome::undecodable), "This file can't be decoded.");
}

// A header of 0:32 over 16 s of audio: the reference is made of the 16 s, and says the file ends early.
TEST (AnalysisJob, ACutWavIsAnalysedAsFarAsItGoes)
{
    TestFolder folder;
    const auto music = test::musicLike (32.0, rate);
    const auto cut = writeWav (folder, "cut.wav", music);
    // The second argument is the number of frames to remove: 705600 of them leave 16 s of the 32
    // s. The third is the size of a frame, two channels of three bytes, so 4233600 bytes go while
    // the header keeps its old length.
    ASSERT_TRUE (test::cutAudioData (cut, 16 * (juce::int64) rate, 2 * 3));

    juce::AudioBuffer<float> firstHalf (2, 16 * (int) rate);
    for (int c = 0; c < 2; ++c)
        firstHalf.copyFrom (c, 0, music, c, 0, firstHalf.getNumSamples());
    // A file that honestly holds just those 16 s; the cut one must measure the same.
    const auto half = analyse (writeWav (folder, "half.wav", firstHalf));

    const auto result = analyse (cut);
    ASSERT_EQ (result.outcome, AnalysisOutcome::success);
    ASSERT_EQ (half.outcome, AnalysisOutcome::success);
    EXPECT_DOUBLE_EQ (result.curve->durationSeconds, 16.0);
    EXPECT_DOUBLE_EQ (result.curve->declaredDurationSeconds, 32.0);
    EXPECT_TRUE (result.curve->sourceEndsEarly());
    EXPECT_NEAR (result.curve->integrated, half.curve->integrated, 1.0e-6);
    EXPECT_EQ (result.curve->windowLoudness.size(), half.curve->windowLoudness.size());
    // Zero means the header and the audio agree; a declared length is kept only when the file ends
    // before it.
    EXPECT_EQ (half.curve->declaredDurationSeconds, 0.0);
    EXPECT_FALSE (half.curve->sourceEndsEarly());

    // Cut to less than 10 s of audio: too short, whatever its header says.
    const auto stub = writeWav (folder, "stub.wav", music);
    // 32 s less 23 s leaves 9 s.
    ASSERT_TRUE (test::cutAudioData (stub, 23 * (juce::int64) rate, 2 * 3));
    EXPECT_EQ (analyse (stub).outcome, AnalysisOutcome::tooShort);
}

// Told apart from a file that is no audio: the user can mend the permission.
TEST (AnalysisJob, AFileThatMayNotBeReadSaysSo)
{
    TestFolder folder;
    const auto wav = writeWav (folder, "locked.wav", test::musicLike (12.0, rate));

    {
        // Holds the file unreadable for this scope only. The success at the end of the test needs
        // the permission back, so that analysis must stay outside the braces.
        const test::UnreadableFile locked (wav);
        EXPECT_EQ (analyse (wav).outcome, AnalysisOutcome::noPermission);
    }

    EXPECT_EQ (outcomeMessage (AnalysisOutcome::noPermission), "This file can't be opened: you don't have permission to read it.");
    EXPECT_EQ (analyse (wav).outcome, AnalysisOutcome::success);
}

TEST (AnalysisJob, SamplesThatAreNotNumbersAnalyseAsSilence)
{
    // A 200 Hz tone at about -20 dBFS with 100 NaN samples at 5 s on the left and one +inf at
    // 12 s on the right, beside the same file with those samples at zero.
    TestFolder folder;
    const int length = (int) (20 * rate);
    juce::AudioBuffer<float> tone (2, length);

    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
            tone.setSample (ch, i, 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * i / rate));

    // Copied before either buffer is changed, so the two differ only at the samples set below,
    // each of which is a bad value in one and zero in the other.
    auto broken = tone;
    // Samples 220500 and 529200, far enough apart to fall into different blocks and on different
    // channels.
    const int nanStart = (int) (5 * rate), infAt = (int) (12 * rate);

    for (int i = nanStart; i < nanStart + 100; ++i)
    {
        broken.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
        tone.setSample (0, i, 0.0f);
    }

    broken.setSample (1, infAt, std::numeric_limits<float>::infinity());
    tone.setSample (1, infAt, 0.0f);

    const auto brokenFile = folder.file ("broken.wav"), zeroedFile = folder.file ("zeroed.wav");
    // At 32 bits the WAV writer stores floats. An integer format has no way to hold NaN or
    // infinity, and the test would then prove nothing.
    ASSERT_TRUE (test::writeAudio (brokenFile, broken, rate, 32));
    ASSERT_TRUE (test::writeAudio (zeroedFile, tone, rate, 32));

    {
        // The file really holds them.
        juce::WavAudioFormat wav;
        // The reader takes over the stream, hence the release; the true has the stream deleted as
        // well if no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> raw (wav.createReaderFor (brokenFile.createInputStream().release(), true));
        ASSERT_NE (raw, nullptr);
        juce::AudioBuffer<float> samples (2, 1);
        // Reads one sample from the middle of the 100, so a small shift in position would still
        // meet a NaN.
        raw->read (&samples, 0, 1, nanStart + 50, true, true);
        EXPECT_TRUE (std::isnan (samples.getSample (0, 0)));
        raw->read (&samples, 0, 1, infAt, true, true);
        EXPECT_TRUE (std::isinf (samples.getSample (1, 0)));
    }

    auto a = analyse (brokenFile), b = analyse (zeroedFile);
    ASSERT_EQ (a.outcome, AnalysisOutcome::success);
    ASSERT_EQ (b.outcome, AnalysisOutcome::success);
    // Each channel has a mean square of 0.1 * 0.1 / 2 = 0.005, and the two add up to 0.01, which
    // is -20 dB. The loudness formula takes off 0.691, and its weighting filter moves the result
    // slightly at 200 Hz.
    EXPECT_NEAR (b.curve->integrated, -21.0, 0.5);
    // The full count for 20 s, so the bad samples may not cost a window.
    EXPECT_EQ (a.curve->windowLoudness.size(), 17u);

    // Identical to the last window: the whole curve file, once the identity is the same.
    for (auto* curve : { &*a.curve, &*b.curve })
    {
        curve->id = "same";
        curve->name = "same";
        curve->created = "same";
        curve->sourcePath = "same";
        curve->sourceHash = "same";
        curve->sourceSize = 0;
    }

    // These two come first so that a difference in loudness or peak is reported as numbers; the
    // comparison of the whole files only says that something differs.
    EXPECT_EQ (a.curve->integrated, b.curve->integrated);
    EXPECT_EQ (a.curve->truePeakMax, b.curve->truePeakMax);
    EXPECT_TRUE (writeCurveFile (*a.curve) == writeCurveFile (*b.curve));
}

TEST (AnalysisJob, AbsurdSampleRatesAreRefused)
{
    TestFolder folder;
    const auto wav = writeWav (folder, "source.wav", test::musicLike (11.0, rate));
    const auto bytes = bytesOf (wav);
    const auto* data = static_cast<const char*> (bytes.getData());
    const char chunk[] = "fmt ";
    // Compares four characters and leaves out the terminating zero of the literal. A chunk that is
    // not found gives 200, which the assertion below catches before anything is patched.
    const auto fmt = (int) (std::search (data, data + 200, chunk, chunk + 4) - data);
    ASSERT_LT (fmt, 200);

    // The rate is the little-endian 32-bit word 12 bytes into the "fmt " chunk.
    for (const juce::uint32 absurd : { 0u, 1u, 0x7fffffffu, 0xffffffffu })
    {
        // The values are zero, one, the largest signed 32-bit number, and one that would turn into
        // -1 if it were read as signed.
        SCOPED_TRACE (absurd);
        juce::MemoryBlock patched (bytes);
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (absurd);
        // The chunk's name and size take four bytes each, the format tag and the channel count two
        // each, which makes 12. Each pass patches a fresh copy of the original bytes.
        patched.copyFrom (&littleEndian, fmt + 12, sizeof (littleEndian));
        const auto file = folder.file ("rate.wav");
        ASSERT_TRUE (file.replaceWithData (patched.getData(), patched.getSize()));
        EXPECT_EQ (analyse (file).outcome, AnalysisOutcome::undecodable);
    }
}

//==============================================================================
/** The service running the real analysis on files, with its library in a temporary home. */
class AnalysisServiceTest : public test::TempHome
{
protected:
    // The temporary home must exist before the service is made, since the service keeps its
    // library there.
    void SetUp() override
    {
        TempHome::SetUp();

        // The real analysis unless a test steers it through jobBody before it starts a job.
        LibraryService::Options options;
        // jobBody is read through this when a job runs, not copied here, so a test can still
        // replace it after SetUp. The fixture must therefore outlive the jobs.
        options.analyse = [this] (const juce::String& path, const AnalysisProgress& progress, const AnalysisCancelled& cancelled)
        {
            return jobBody (path, progress, cancelled);
        };

        service = std::make_shared<LibraryService> (options);
    }

    void TearDown() override
    {
        // The service goes before the home it writes to.
        service.reset();
        TempHome::TearDown();
    }

    juce::File song (const juce::String& name, double seconds = 12.0)
    {
        const auto file = home.getChildFile (name);
        EXPECT_TRUE (test::writeAudio (file, test::musicLike (seconds, rate), rate));
        return file;
    }

    // False also for an id the service does not know, such as that of a cancelled job.
    bool finished (int id) const
    {
        const auto job = service->jobProgress (id);
        return job && job->finished;
    }

    // Ends on a saved reference or on a message, so a refused file does not use up the 60 s. After
    // a timeout, or for a forgotten job, the failure is recorded and the state at hand or an empty
    // one is returned; callers must still check saved.
    JobState awaitSaved (int id)
    {
        EXPECT_TRUE (test::pumpUntil ([&] { const auto job = service->jobProgress (id); return job && (job->saved || job->message.isNotEmpty()); },
                                      60000));
        return service->jobProgress (id).value_or (JobState {});
    }

    /** Analyses a file with the commit requested at once; the record once saved or failed. */
    JobState analyseAndSave (const juce::File& file, const SaveRequest& request)
    {
        // The commit normally arrives while the job is still running, so the service has to keep
        // the request until there is a result to write.
        const int id = service->startAnalysis (file);
        service->commitAnalysis (id, request);
        return awaitSaved (id);
    }

    std::shared_ptr<LibraryService> service;
    AnalysisFunction jobBody = analyseFile;
};

TEST_F (AnalysisServiceTest, CommitBeforeOrAfterTheEndWritesTheReference)
{
    // Committed while it runs.
    SaveRequest request;
    request.name = "  First  ";
    const auto first = analyseAndSave (song ("Early.wav"), request);
    ASSERT_TRUE (first.saved) << first.message;
    // The running job shows the name as it was typed; the spaces are trimmed only in the stored
    // entry, checked further down.
    EXPECT_EQ (first.title, "  First  ");
    EXPECT_TRUE (first.finished);
    EXPECT_EQ (first.progress, 1.0);
    EXPECT_GT (first.windowCount, 0);
    EXPECT_GT (first.windowsUsed, 0);
    EXPECT_TRUE (std::isfinite (first.integrated));

    // Committed after it finished.
    const int late = service->startAnalysis (song ("Late.wav"));
    ASSERT_TRUE (test::pumpUntil ([&] { return finished (late); }, 60000));
    EXPECT_TRUE (service->jobProgress (late)->curve != nullptr);
    // An empty request, so the stored name must come from the file: "Late" from Late.wav.
    service->commitAnalysis (late, {});
    const auto second = awaitSaved (late);
    ASSERT_TRUE (second.saved) << second.message;

    const auto* a = service->getLibrary().findEntry (first.savedId);
    const auto* b = service->getLibrary().findEntry (second.savedId);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (a->name, "First");
    EXPECT_EQ (b->name, "Late");

    // Read back from disk rather than taken from the job, to show that the windows, which partial
    // curves lack, reach the stored file.
    const auto stored = loadCurveFile (b->file, nullptr);
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->windows.size(), stored->windowLoudness.size());
    EXPECT_FALSE (stored->windows.empty());
}

TEST_F (AnalysisServiceTest, EarlyCommitOfASilentFileWritesNothing)
{
    const auto file = home.getChildFile ("silence.wav");
    juce::AudioBuffer<float> silence (2, (int) (12 * rate));
    silence.clear();
    ASSERT_TRUE (test::writeAudio (file, silence, rate));

    // At 12 s the file is long enough, so silence alone decides. The commit is already waiting
    // when the analysis fails and must be dropped with it.
    const auto job = analyseAndSave (file, {});
    EXPECT_EQ (job.message, "This file is mostly silent.");
    EXPECT_FALSE (job.saved);
    EXPECT_TRUE (service->getLibrary().entries.empty());
}

TEST_F (AnalysisServiceTest, ReanalysisKeepsIdentityAndRegions)
{
    SaveRequest add;
    add.colour = "#FF0000";
    const auto saved = analyseAndSave (song ("Take.wav"), add);
    ASSERT_TRUE (saved.saved);

    const auto* entry = service->getLibrary().findEntry (saved.savedId);
    ASSERT_NE (entry, nullptr);
    // Copied out of the entry, so the steps after the rescan do not rely on a pointer into the
    // library from before it.
    const auto entryFile = entry->file;
    auto old = loadCurveFile (entryFile, nullptr);
    ASSERT_TRUE (old.has_value());
    // Added to the file directly, because a fresh analysis has no region of its own: one found
    // after the replacement can only have come from the old file.
    old->regions.push_back ({ "1", "Chorus", 2.0, 6.0, true });
    ASSERT_TRUE (saveCurveFile (*old, entryFile));
    // The file was changed without the service, which has to read it again before the replacement.
    service->rescanLibrary();

    SaveRequest replace;
    // Names the entry to overwrite. The requested name is ignored in that case: the stored name,
    // colour and creation time stay, while the measurements are new, as the length of 14 s instead
    // of 12 s shows.
    replace.replaceId = saved.savedId;
    replace.name = "ignored";
    ASSERT_TRUE (analyseAndSave (song ("Take 2.wav", 14.0), replace).saved);

    const auto renewed = loadCurveFile (entryFile, nullptr);
    ASSERT_TRUE (renewed.has_value());
    EXPECT_EQ (renewed->id, old->id);
    EXPECT_EQ (renewed->name, old->name);
    EXPECT_EQ (renewed->colour, "#FF0000");
    EXPECT_EQ (renewed->created, old->created);
    ASSERT_EQ (renewed->regions.size(), 1u);
    EXPECT_EQ (renewed->regions[0].name, "Chorus");
    EXPECT_NEAR (renewed->durationSeconds, 14.0, 1.0e-9);
    EXPECT_EQ (renewed->sourcePath, old->sourcePath);   // the old source stays unless asked
    EXPECT_EQ (service->getLibrary().entries.size(), 1u);
}

TEST_F (AnalysisServiceTest, CancelForgetsTheJobAndWritesNothing)
{
    // The real analysis, slowed to 1 ms a block so that it reports a partial curve, and then
    // held until it is cancelled, so that it is surely still running.
    std::atomic<bool> returned { false }, reported { false };
    // Counts how often the analysis is told to stop. These flags are atomic because the job sets
    // them while the test reads them.
    std::atomic<int> checksAfterFlag { 0 };
    jobBody = [&] (const juce::String& path, const AnalysisProgress& progress, const AnalysisCancelled& cancelled)
    {
        const AnalysisProgress noting = [&] (double value, const ReferenceCurve& partial)
        {
            progress (value, partial);
            reported = true;
        };

        // Before the first report each question only takes 1 ms. After it the callback does not
        // return until the job is cancelled, which keeps the analysis from finishing however fast
        // the machine is.
        auto result = analyseFile (path, noting, [&]
        {
            juce::Thread::sleep (1);

            while (reported && ! cancelled())
                juce::Thread::sleep (1);

            const bool stop = cancelled();

            if (stop)
                ++checksAfterFlag;

            return stop;
        });

        // The last use of the test's local variables by the job. The test waits for it before it
        // ends, since the lambdas hold those variables by reference.
        returned = true;
        return result;
    };

    const int id = service->startAnalysis (song ("Long.wav", 60.0));
    // A commit is left pending on purpose: the cancel has to drop it too, or the library would
    // gain an entry.
    service->commitAnalysis (id, {});
    // A curve on an unfinished job is a partial one, so from here on the analysis is held in its
    // cancel check.
    ASSERT_TRUE (test::pumpUntil ([&] { const auto job = service->jobProgress (id); return job && job->curve != nullptr; }, 60000));
    ASSERT_FALSE (service->jobProgress (id)->finished);
    service->cancelJob (id);
    // The job is gone as soon as it is cancelled, while its analysis may still be on its way out.
    EXPECT_FALSE (service->jobProgress (id).has_value());

    ASSERT_TRUE (test::pumpUntil ([&] { return returned.load(); }));
    // Exactly one: the analysis left at the first yes and did not ask again.
    EXPECT_EQ (checksAfterFlag.load(), 1);
    // Gives messages the job sent late the time to arrive, so the two checks below would see a job
    // that came back or a reference that was written after all.
    test::pumpMessages (100);
    EXPECT_FALSE (service->jobProgress (id).has_value());
    EXPECT_TRUE (service->getLibrary().entries.empty());
}

} // namespace
} // namespace quenlis
