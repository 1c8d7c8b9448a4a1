/*
 * Synthesises an analysed track and the live readings that go with it from formulas and fixed
 * numbers. One loudness envelope drives both the spectral windows and the meter blocks, so the two
 * agree in time, and one seeded generator gives them the same variation on each run. The gated
 * curves come after the windows they need; the mix spectrum then takes its medians from them.
 * Function-local statics keep the reference and the mix frame, and building the mix builds the
 * reference first.
 */
#include "TourExample.h"

#include "engine/CurveStatistics.h"
#include "engine/HalfFloat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quenlis
{

namespace
{
    // A corner of the envelope. Times must rise strictly from point to point, because
    // tourEnvelopeLufs divides by the difference of two neighbours.
    struct EnvelopePoint
    {
        double seconds;
        double lufs;
    };

    constexpr std::array<EnvelopePoint, 12> envelope { {
        { 0.0, -22.0 }, { 8.0, -16.0 }, { 20.0, -11.5 }, { 58.0, -11.0 }, { 62.0, -9.0 }, { 90.0, -8.6 },
        { 94.0, -11.2 }, { 120.0, -10.8 }, { 124.0, -8.8 }, { 168.0, -8.4 }, { 180.0, -12.0 }, { 210.0, -24.0 }
    } };

    // Windows are 3 s long and start one second apart, so the last one starts at 207 s and ends
    // with the track at 210 s.
    constexpr int exampleWindows = 208;
    constexpr double exampleSeconds = 210.0;
    constexpr juce::int64 exampleSeed = 20261106;
    constexpr double absoluteGateLufs = -70.0;
    constexpr double relativeGateLu = -10.0;

    /** exp(-(log2(f / centre) / width)^2): a bump centred on a frequency, width in octaves. */
    double bump (double hz, double centreHz, double widthOctaves)
    {
        // At the centre d is 0 and the result 1. One octave away with a width of 0.6, d is 1.67
        // and the result about 0.06. Needs hz above zero.
        const auto d = std::log2 (hz / centreHz) / widthOctaves;
        return std::exp (-(d * d));
    }

    /** The example's tonal shape for one row and band before the per-window texture (dB). */
    double exampleShape (int row, double hz)
    {
        // A tilt of -4.5 dB per octave around -27 dB at 1 kHz: 500 Hz gives -22.5, 2 kHz gives
        // -31.5.
        auto t = -27.0 - 4.5 * std::log2 (hz / 1000.0);

        // Both roll-offs start from 0 dB at their corner, so the shape has no jump there. At 17.5
        // Hz this one takes off 12 dB.
        if (hz < 35.0)
            t += -12.0 * std::log2 (35.0 / hz);

        if (hz > 13000.0)
            t += -18.0 * std::log2 (hz / 13000.0);

        t += 3.0 * bump (hz, 70.0, 0.6) - 2.0 * bump (hz, 320.0, 0.8)
           + 1.8 * bump (hz, 3000.0, 0.9) + 1.2 * bump (hz, 11000.0, 0.7);

        // The max leaves bands below 1 kHz at a flat -0.6 dB; without it they would be lifted. At
        // 4 kHz the sum is -1.2 dB.
        if (row == 1)
            t += -0.6 - 0.3 * std::max (std::log2 (hz / 1000.0), 0.0);

        if (row == 2)
        {
            t += -11.0;

            if (hz < 150.0)
                t += -14.0 * std::log2 (150.0 / hz);
        }

        return t;
    }

    void fillWindows (ReferenceCurve& curve, juce::Random& random)
    {
        constexpr int bands = ReferenceCurve::numBands;
        std::array<std::array<float, bands>, ReferenceCurve::numRows> shape {};

        for (int row = 0; row < ReferenceCurve::numRows; ++row)
            for (int b = 0; b < bands; ++b)
                shape[(size_t) row][(size_t) b] = (float) exampleShape (row, bandCentreHz (b));

        curve.windowLoudness.resize ((size_t) exampleWindows);
        curve.windows.resize ((size_t) exampleWindows);

        for (int i = 0; i < exampleWindows; ++i)
        {
            // each window covers 3 s from i seconds
            const auto loudness = tourEnvelopeLufs (i + 1.5);
            curve.windowLoudness[(size_t) i] = loudness;
            // Zero at -10.5 LUFS and held beyond 1.875 LU either side: -11 gives -0.4, while -8.6
            // would give 1.52 and is held at 1.5.
            const auto brightness = juce::jlimit (-1.5f, 1.5f, (loudness + 10.5f) * 0.8f);

            // Six draws per window, shared by its rows so that they ripple together. fillBlocks
            // goes on with the same generator, so a draw added here changes the blocks as well.
            const auto p1 = 6.28f * random.nextFloat();
            const auto p2 = 6.28f * random.nextFloat();
            const auto p3 = 6.28f * random.nextFloat();
            const auto q = random.nextFloat() + 0.6f;
            const auto r = 0.8f * random.nextFloat() + 0.4f;
            const auto s = 0.6f * random.nextFloat() + 0.3f;

            auto& values = curve.windows[(size_t) i].values;

            for (int row = 0; row < ReferenceCurve::numRows; ++row)
            {
                for (int b = 0; b < bands; ++b)
                {
                    const auto x = (float) b / (float) bands;
                    const auto texture = q * std::sin (8.164f * x + p1) + r * std::sin (19.468f * x + p2)
                                       + s * std::sin (46.472f * x + p3);
                    // Brightness tilts the curve around the middle band: at 1.5 the lowest band
                    // loses 1.2 dB and the highest gains nearly as much.
                    auto value = shape[(size_t) row][(size_t) b] + texture + (x - 0.5f) * brightness * 1.6f;

                    if (row == 2)
                        value += 0.8f * texture;

                    values[(size_t) (row * bands + b)] = floatToHalf (value);
                }
            }
        }
    }

    void fillBlocks (ReferenceCurve& curve, juce::Random& random)
    {
        const auto count = (size_t) juce::roundToInt (exampleSeconds * ReferenceCurve::blocksPerSecond);

        for (auto& series : curve.blocks)
            series.resize (count);

        for (size_t k = 0; k < count; ++k)
        {
            // A block is stamped with its end, so the last one falls on 210 s.
            const auto seconds = (double) (k + 1) / ReferenceCurve::blocksPerSecond;
            const auto m = (float) seconds;
            const auto level = tourEnvelopeLufs (seconds);
            const auto noise = (random.nextFloat() - 0.5f) * 2.0f;

            const auto shortTermLufs = level + 0.4f * std::sin (0.9f * m);
            const auto momentaryLufs = 1.8f * std::sin (12.56f * m) + noise + shortTermLufs;
            // Lies 8.5 to 9.5 dB above momentary, under a ceiling equal to the truePeakMax set
            // later. Sample peak sits 0.3 dB lower, which agrees with its maximum of -0.7.
            const auto truePeakDb = std::min (random.nextFloat() + momentaryLufs + 8.5f, -0.4f);
            // Inverts the BS.1770 loudness formula, then halves the power between two channels:
            // -10.691 LUFS gives 0.1 in all and 0.05 here.
            const auto power = std::pow (10.0f, (momentaryLufs + 0.691f) / 10.0f) * 0.5f;

            curve.blocks[BlockSeries::momentary][k] = momentaryLufs;
            curve.blocks[BlockSeries::shortTerm][k] = shortTermLufs;
            curve.blocks[BlockSeries::truePeak][k] = truePeakDb;
            curve.blocks[BlockSeries::samplePeak][k] = truePeakDb - 0.3f;
            curve.blocks[BlockSeries::leftPower][k] = power;
            curve.blocks[BlockSeries::rightPower][k] = 0.97f * power;
            curve.blocks[BlockSeries::crossPower][k] = 0.58f * power;
        }

        // Relies on the block series beginning with the time series, in the same order.
        for (int i = 0; i < ReferenceCurve::numTimeSeries; ++i)
            curve.timeSeries[(size_t) i] = curve.blocks[(size_t) i];
    }
}

float tourEnvelopeLufs (double seconds) noexcept
{
    if (seconds > envelope.back().seconds)
        return (float) envelope.back().lufs;

    size_t end = 1;

    // Stops at the first point at or after the time, or at the last point, so both neighbours
    // exist. 60 s falls between 58 and 62 and gives -10.
    while (end + 1 < envelope.size() && envelope[end].seconds < seconds)
        ++end;

    const auto& a = envelope[end - 1];
    const auto& b = envelope[end];
    return (float) (a.lufs + (b.lufs - a.lufs) * (seconds - a.seconds) / (b.seconds - a.seconds));
}

ReferenceCurve makeTourExampleReference()
{
    ReferenceCurve curve;
    curve.id = "tour-example";
    curve.name = "The Best Track";
    curve.colour = "#7D86FF";
    curve.durationSeconds = exampleSeconds;
    curve.sampleRate = 48000.0;
    curve.channels = 2;
    curve.analysisVersion = 1;

    juce::Random random (exampleSeed);
    fillWindows (curve, random);
    fillBlocks (curve, random);

    // Fixed figures, not computed from the series, so a change to the envelope does not reach
    // them. They agree with each other: plr 9.7 is -0.4 minus -10.1.
    curve.integrated = -10.1;
    curve.maxShortTerm = -7.9;
    curve.maxMomentary = -5.8;
    curve.truePeakMax = -0.4;
    curve.samplePeakMax = -0.7;
    curve.lra = 6.4;
    curve.plr = 9.7;
    curve.rms = { -14.6f, -12.4f, -10.9f };
    curve.correlation = { 0.44f, 0.58f, 0.72f };
    curve.width = { 0.27f, 0.36f, 0.46f };
    curve.balance = { -0.03f, 0.01f, 0.04f };

    ReferenceCurve::Region chorus;
    chorus.id = "example-chorus";
    chorus.name = "Chorus";
    chorus.start = 62.0;
    chorus.end = 92.0;
    chorus.loop = true;
    curve.regions.push_back (chorus);

    // Must follow fillWindows, as it needs the windows and their loudness. makeTourMixSpectrum
    // reads curves, which nothing else here fills.
    computeGatedCurves (curve, absoluteGateLufs, relativeGateLu);
    return curve;
}

std::shared_ptr<const ReferenceCurve> tourExampleReference()
{
    static const std::shared_ptr<const ReferenceCurve> reference = std::make_shared<const ReferenceCurve> (makeTourExampleReference());
    return reference;
}

SpectrumFrame makeTourMixSpectrum()
{
    const auto reference = tourExampleReference();
    SpectrumFrame frame {};

    for (int row = 0; row < ReferenceCurve::numRows; ++row)
    {
        // Three curves per row with the median second, so row 2 reads index 7.
        const auto& median = reference->curves[(size_t) (row * 3 + 1)];

        for (int b = 0; b < ReferenceCurve::numBands; ++b)
        {
            const auto hz = bandCentreHz (b);
            const auto x = (double) b / (double) ReferenceCurve::numBands;
            // Up to 6.5 dB over the reference around 80 Hz and up to 5 dB under it around 3.2 kHz,
            // plus small ripples.
            const auto current = (float) (median[(size_t) b] + 6.5 * bump (hz, 80.0, 0.9) - 5.0 * bump (hz, 3200.0, 1.0)
                                          + 0.7 * std::sin (31.4 * x) + 0.4 * std::sin (69.08 * x + 1.0));

            frame.curves[SpectrumFrame::currentBlock][row][b] = current;
            frame.curves[SpectrumFrame::lowBlock][row][b] = current - 2.8f;
            frame.curves[SpectrumFrame::highBlock][row][b] = current + 2.2f;
        }
    }

    frame.hasRange = 1;
    frame.windowCount = 40;
    frame.averaging = 1;
    frame.frameCount = 1000;
    frame.loudness = -11.0f;
    return frame;
}

const SpectrumFrame& tourExampleFrame()
{
    static const SpectrumFrame frame = makeTourMixSpectrum();
    return frame;
}

MeterSnapshot makeTourMeterSnapshot() noexcept
{
    MeterSnapshot s {};
    s.momentary = -9.8f;
    s.shortTerm = -10.6f;
    s.integrated = -11.3f;
    s.loudnessRange = 5.6f;
    s.maxMomentary = -6.9f;
    s.maxShortTerm = -8.4f;
    s.truePeakMax = -0.8f;

    ChannelLevels channel {};
    channel.peak = -3.4f;
    channel.peakHold = -1.3f;
    channel.peakMax = -0.9f;
    channel.rms = -14.6f;
    channel.rmsHold = -12.3f;
    channel.rmsMax = -11.0f;
    channel.crest = 11.1f;
    channel.truePeakMax = -0.8f;
    channel.vu = -24.0f;
    channel.vuLongTerm = -25.0f;
    channel.vuMax = -19.5f;
    channel.vuPeak = -12.0f;
    channel.vuPeakMax = -8.0f;
    s.left = channel;
    s.right = channel;

    s.correlation = 0.52f;
    s.width = 0.39f;
    s.balance = 0.02f;
    s.measuring = 1;
    s.resetCount = 0;
    s.blockCount = 1;
    return s;
}

ListenState makeTourListenState()
{
    ListenState listen;
    listen.state = ListenStatus::ready;
    listen.bSelected = false;
    listen.hostPlaying = true;
    listen.position = 74.0;         // inside the example's chorus
    listen.ended = false;
    // Equals the example mix's integrated loudness less the reference's: -11.3 - (-10.1) = -1.2.
    listen.gainDb = -1.2f;
    listen.gainLimited = false;
    listen.referenceLoudness = -10.1f;
    return listen;
}

void fillTourScopeFrame (ScopeFrame& frame, int seed) noexcept
{
    juce::Random random ((juce::int64) seed);
    frame.count = ScopeFrame::maxPoints;

    for (int i = 0; i < ScopeFrame::maxPoints; ++i)
    {
        // Drawn one by one to fix their order: C++ does not specify it within one sum, and a seed
        // must give the same points with any compiler.
        const auto d1 = random.nextFloat();
        const auto d2 = random.nextFloat();
        const auto d3 = random.nextFloat();
        const auto d4 = random.nextFloat();
        const auto d5 = random.nextFloat();
        // The sum of three centred draws crowds the points near 0, within 0.45. Side is a tenth of
        // mid plus at most 0.15, which keeps it smaller in range.
        frame.mid[i] = (d1 + d2 + d3 - 1.5f) * 0.3f;
        frame.side[i] = frame.mid[i] * 0.1f + (d4 + d5 - 1.0f) * 0.15f;
    }
}

} // namespace quenlis
