#include "AnalysisJob.h"

#include "AudioFormats.h"
#include "FileStatus.h"
#include "engine/CurveStatistics.h"
#include "engine/RegularFileInputStream.h"
#include "engine/LoudnessMeter.h"
#include "engine/MetadataTitle.h"
#include "engine/SourceFingerprint.h"
#include "engine/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
constexpr double analysisAbsoluteGate = -70.0;    // LUFS
constexpr double analysisRelativeGate = -10.0;    // LU
constexpr double progressIntervalMs = 500.0;
constexpr double minimumDurationSeconds = 10.0;
constexpr int blocksPerWindowStep = 10;           // 100 ms blocks per 1 s window step
constexpr int blocksPerWindow = 30;               // 100 ms blocks per 3 s window
constexpr juce::int64 maxReservedBlocks = 36000 * 10;   // ten hours; longer files grow as they go
constexpr const char* defaultColour = "#7D86FF";

/** Sums of one 100 ms block, for the stereo statistics of the windows that cover it. */
struct BlockRecord
{
    double sumLL = 0.0, sumRR = 0.0, sumLR = 0.0;
    std::int32_t frames = 0;
};

/** Passes a file's bytes to a reader and notes when the reader asked for bytes the file does
    not have. JUCE's readers then fill the rest with silence; for the formats whose length is
    declared up front that means the file was cut short. Used by one job thread. */
class ReadWatch final : public juce::InputStream
{
public:
    explicit ReadWatch (std::unique_ptr<juce::InputStream> sourceToUse) : source (std::move (sourceToUse)) {}

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const int got = source->read (destBuffer, maxBytesToRead);

        if (got < maxBytesToRead)
        {
            shortRead = true;
            emptyRead = emptyRead || got <= 0;
        }

        return got;
    }

    juce::int64 getTotalLength() override      { return source->getTotalLength(); }
    bool isExhausted() override
    {
        const bool exhausted = source->isExhausted();
        emptyRead = emptyRead || exhausted;
        return exhausted;
    }

    juce::int64 getPosition() override         { return source->getPosition(); }
    bool setPosition (juce::int64 pos) override { return source->setPosition (pos); }

    void clear() noexcept                      { shortRead = emptyRead = false; }

    bool shortRead = false;     // some read returned fewer bytes than asked
    bool emptyRead = false;     // some read found no bytes at all, or the reader found the end

private:
    std::unique_ptr<juce::InputStream> source;
};

/** How a cut file shows in the reads of a format's reader. */
enum class CutSign
{
    none,           // the reader refuses a cut file itself, or finds its length in the data
    shortRead,      // PCM read exactly as declared: any short read means missing data
    emptyRead       // frame decoder: needing bytes after the end means missing data
};

CutSign cutSignOf (const juce::AudioFormat& format)
{
    if (dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr
        || dynamic_cast<const juce::AiffAudioFormat*> (&format) != nullptr)
        return CutSign::shortRead;

    if (dynamic_cast<const juce::FlacAudioFormat*> (&format) != nullptr)
        return CutSign::emptyRead;

    return CutSign::none;
}

bool wasCut (const ReadWatch& watch, CutSign sign) noexcept
{
    switch (sign)
    {
        case CutSign::shortRead:  return watch.shortRead;
        case CutSign::emptyRead:  return watch.emptyRead;
        case CutSign::none:       break;
    }

    return false;
}

float decibels (double linear) noexcept
{
    return linear > 0.0 ? (float) (20.0 * std::log10 (linear)) : -std::numeric_limits<float>::infinity();
}

/** Calls progress with the curve but without its windows, which the progress record never
    holds: they are set aside for the call instead of being copied. */
void reportProgress (const AnalysisProgress& progress, double value, ReferenceCurve& curve)
{
    if (! progress)
        return;

    std::vector<WindowRecord> setAside;
    setAside.swap (curve.windows);
    progress (value, curve);
    setAside.swap (curve.windows);
}

/** Correlation, width, balance and RMS of each window that passes both gates, summed from the
    100 ms blocks it covers, as percentile triples. */
void computeStereoStatistics (ReferenceCurve& curve, const std::vector<BlockRecord>& blocks)
{
    const auto mask = windowGateMask (curve, analysisAbsoluteGate, analysisRelativeGate);
    std::vector<float> rms, correlation, width, balance;

    for (size_t j = 0; j < mask.size(); ++j)
    {
        if (! mask[j])
            continue;

        const size_t first = j * blocksPerWindowStep;
        const size_t end = std::min (first + blocksPerWindow, blocks.size());
        double sll = 0.0, srr = 0.0, slr = 0.0;
        juce::int64 n = 0;

        for (size_t b = first; b < end; ++b)
        {
            sll += blocks[b].sumLL;
            srr += blocks[b].sumRR;
            slr += blocks[b].sumLR;
            n += blocks[b].frames;
        }

        if (n <= 0)
            continue;

        const double meanPower = (sll + srr) / (2.0 * (double) n);
        rms.push_back (meanPower > 0.0 ? (float) (10.0 * std::log10 (meanPower)) : -std::numeric_limits<float>::infinity());

        if (sll * srr > 0.0)
            correlation.push_back ((float) (slr / std::sqrt (sll * srr)));

        if (const double mid = sll + srr + 2.0 * slr; mid > 0.0)
            width.push_back ((float) std::sqrt (std::max (0.0, sll + srr - 2.0 * slr) / mid));

        if (sll + srr > 0.0)
            balance.push_back ((float) ((srr - sll) / (sll + srr)));
    }

    curve.rms = percentileTriple (rms);
    curve.correlation = percentileTriple (correlation);
    curve.width = percentileTriple (width);
    curve.balance = percentileTriple (balance);
}

AnalysisResult withOutcome (AnalysisOutcome outcome)
{
    AnalysisResult result;
    result.outcome = outcome;
    return result;
}
} // namespace

//==============================================================================
AnalysisResult analyseFile (const juce::String& path, const AnalysisProgress& progress, const AnalysisCancelled& cancelled)
{
    const juce::File file (path);

    // The reader of the file's own extension only: a file named for one format but holding
    // another is refused rather than guessed at.
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    // A pipe or device named like an audio file must not block the job thread.
    RegularFileInputStream::Kind kind;
    std::unique_ptr<juce::InputStream> stream = RegularFileInputStream::open (file, kind);

    if (stream == nullptr && kind == RegularFileInputStream::Kind::denied)
        return withOutcome (AnalysisOutcome::noPermission);

    if (format == nullptr || stream == nullptr)
        return withOutcome (AnalysisOutcome::undecodable);

    auto* watch = new ReadWatch (std::move (stream));
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (watch, true));

    if (reader == nullptr)
        return withOutcome (AnalysisOutcome::undecodable);

    const auto cutSign = cutSignOf (*format);
    const double sr = reader->sampleRate;
    const juce::int64 totalFrames = reader->lengthInSamples;
    const int channels = (int) reader->numChannels;

    // A rate outside what the analyser takes comes from a broken or crafted header.
    if (! (sr > 0.0) || ! spectrum::isSupportedRate (sr) || totalFrames < 1 || channels < 1)
        return withOutcome (AnalysisOutcome::undecodable);

    if ((double) totalFrames / sr < minimumDurationSeconds)
        return withOutcome (AnalysisOutcome::tooShort);

    ReferenceCurve curve;
    curve.sampleRate = sr;
    curve.channels = channels;
    curve.durationSeconds = (double) totalFrames / sr;

    if (const auto declared = declaredLengthInSamples (*reader); declared > totalFrames)
        curve.declaredDurationSeconds = (double) declared / sr;
    curve.absoluteGate = analysisAbsoluteGate;
    curve.relativeGate = analysisRelativeGate;
    curve.analysisVersion = currentAnalysisVersion;

    auto meter = std::make_unique<LoudnessMeter>();
    meter->prepare (sr);

    SpectrumAnalyser analyser;
    WindowAccumulator windows;

    if (! analyser.prepare (sr))
        return withOutcome (AnalysisOutcome::undecodable);

    const int blockLength = (int) std::lround (sr / ReferenceCurve::blocksPerSecond);
    juce::AudioBuffer<float> buffer (std::max (2, channels), blockLength);
    std::vector<BlockRecord> blocks;
    const auto expectedBlocks = std::min (totalFrames / blockLength + 1, maxReservedBlocks);
    blocks.reserve ((size_t) expectedBlocks);

    for (auto& series : curve.blocks)
        series.reserve ((size_t) expectedBlocks);

    for (auto& series : curve.timeSeries)
        series.reserve ((size_t) expectedBlocks);

    const double startMs = juce::Time::getMillisecondCounterHiRes();
    double lastProgressMs = startMs;
    watch->clear();

    for (juce::int64 pos = 0; pos < totalFrames; pos += blockLength)
    {
        if (cancelled && cancelled())
            return withOutcome (AnalysisOutcome::cancelled);

        const int n = (int) std::min ((juce::int64) blockLength, totalFrames - pos);

        if (! reader->read (&buffer, 0, n, pos, true, true) || wasCut (*watch, cutSign))
            return withOutcome (AnalysisOutcome::undecodable);

        const float* left = buffer.getReadPointer (0);
        const float* right = buffer.getReadPointer (channels > 1 ? 1 : 0);

        meter->process (left, right, n, 0);

        BlockRecord record;
        float peak = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            const double l = left[i], r = right[i];
            record.sumLL += l * l;
            record.sumRR += r * r;
            record.sumLR += l * r;
            peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
        }

        record.frames = n;
        blocks.push_back (record);

        if (n == blockLength)
        {
            const auto momentary = (float) meter->loudness.momentary;
            const auto shortTerm = (float) meter->loudness.shortTerm;
            const auto truePeakDb = decibels (meter->blockTruePeak);
            curve.timeSeries[0].push_back (momentary);
            curve.timeSeries[1].push_back (shortTerm);
            curve.timeSeries[2].push_back (truePeakDb);
            curve.blocks[BlockSeries::momentary].push_back (momentary);
            curve.blocks[BlockSeries::shortTerm].push_back (shortTerm);
            curve.blocks[BlockSeries::truePeak].push_back (truePeakDb);
            curve.blocks[BlockSeries::samplePeak].push_back (decibels (peak));
            curve.blocks[BlockSeries::leftPower].push_back ((float) (record.sumLL / blockLength));
            curve.blocks[BlockSeries::rightPower].push_back ((float) (record.sumRR / blockLength));
            curve.blocks[BlockSeries::crossPower].push_back ((float) (record.sumLR / blockLength));
        }

        analyser.feedOffline (left, right, n, windows, curve);

        const double nowMs = juce::Time::getMillisecondCounterHiRes();

        if (nowMs - lastProgressMs >= progressIntervalMs && curve.windows.size() >= 2)
        {
            // The partial curves are worked out in place: the final ones replace them.
            curve.integrated = meter->loudness.integrated;
            computeGatedCurves (curve, analysisAbsoluteGate, analysisRelativeGate);
            reportProgress (progress, (double) pos / (double) totalFrames, curve);
            lastProgressMs = nowMs;
        }
    }

    curve.integrated = meter->loudness.integrated;
    curve.maxShortTerm = meter->loudness.maxShortTerm;
    curve.maxMomentary = meter->loudness.maxMomentary;
    curve.truePeakMax = decibels (std::max (meter->truePeakMaxLeft, meter->truePeakMaxRight));
    curve.samplePeakMax = std::max (meter->level[0].peakMax, meter->level[1].peakMax);
    curve.lra = meter->loudness.loudnessRange;
    curve.plr = std::isfinite (curve.truePeakMax) && std::isfinite (curve.integrated)
                    ? curve.truePeakMax - curve.integrated
                    : 0.0;

    const int kept = computeGatedCurves (curve, analysisAbsoluteGate, analysisRelativeGate);
    const auto above = std::count_if (curve.windowLoudness.begin(), curve.windowLoudness.end(),
                                      [] (float l) { return l > analysisAbsoluteGate; });

    if (! std::isfinite (curve.integrated) || kept <= 2 || 4 * (size_t) above < curve.windowLoudness.size())
        return withOutcome (AnalysisOutcome::mostlySilent);

    computeStereoStatistics (curve, blocks);
    reportProgress (progress, 1.0, curve);

    const auto title = titleFromMetadata (reader->metadataValues);
    curve.id = juce::Uuid().toDashedString().toLowerCase();
    curve.name = title.isNotEmpty() ? title : file.getFileNameWithoutExtension();
    curve.sourceType = "file";
    curve.sourcePath = path;
    curve.sourceSize = FileStatus::of (file).size;
    curve.sourceHash = sha256OfFileHead (file);
    curve.created = juce::Time::getCurrentTime().toISO8601 (true);
    curve.colour = defaultColour;

    AnalysisResult result;
    result.outcome = AnalysisOutcome::success;
    result.curve = std::move (curve);
    return result;
}

} // namespace quenlis
