/*
 * Tests the path from audio to reference curves: resampling to 48 kHz, cutting into overlapping
 * 8192-sample frames, summing bin powers into log-spaced bands, and gathering frames into windows
 * whose levels are relative to their loudness. Synthetic sines, noise and silence go in, and the
 * results are held against closed-form values, a direct transform or a plain sort. An analyser or
 * resampler must be prepared before it is fed, and it carries state from one call to the next, so
 * the helpers keep one object for a whole signal. The percentile code and the dot products are
 * tested on random numbers, without audio.
 */
#include "engine/CurveStatistics.h"
#include "engine/HalfFloat.h"
#include "engine/LiveSpectrumState.h"
#include "engine/SpectrumAnalyser.h"
#include "engine/SpectrumResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <map>
#include <limits>
#include <random>

using namespace quenlis;

namespace
{
constexpr double pi = 3.141592653589793;

// Phase is zero at sample 0 at any rate, so a sine made at 48 kHz can serve as the ideal output
// for the same tone resampled from another rate.
std::vector<float> sine (double rate, double hz, double amplitude, int n)
{
    std::vector<float> v ((size_t) n);

    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * hz * i / rate));

    return v;
}

// Feeds the same signal to both channels in pieces of at most maxResampleInput and joins the left
// outputs. Nothing is flushed at the end, so outputs that still wait for later input are not
// returned.
std::vector<float> resampleAll (SpectrumResampler& a, const std::vector<float>& in)
{
    std::vector<float> out, outL ((size_t) a.getMaxResampleOutput()), outR ((size_t) a.getMaxResampleOutput());

    for (size_t i = 0; i < in.size(); i += spectrum::maxResampleInput)
    {
        const int step = (int) std::min<size_t> (spectrum::maxResampleInput, in.size() - i);
        const int made = a.resample (in.data() + i, in.data() + i, step, outL.data(), outR.data());
        EXPECT_LE (made, a.getMaxResampleOutput());
        out.insert (out.end(), outL.begin(), outL.begin() + made);
    }

    return out;
}

// Runs a whole signal through one analyser in blocks of 4800 samples, the last one possibly
// shorter. The accumulator lives outside the loop because a window spans many blocks. Preparation
// is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
ReferenceCurve analyse (double rate, const std::vector<float>& left, const std::vector<float>& right)
{
    SpectrumAnalyser a;
    EXPECT_TRUE (a.prepare (rate));
    WindowAccumulator acc;
    ReferenceCurve curve;

    for (size_t i = 0; i < left.size(); i += 4800)
    {
        const int n = (int) std::min<size_t> (4800, left.size() - i);
        a.feedOffline (left.data() + i, right.data() + i, n, acc, curve);
    }

    return curve;
}

// Bands are 1/24 octave wide and start at 20 Hz: 1000 Hz gives 24 * log2 (50) = 135.45, so band
// 135. Below 20 Hz the result is negative and must not be used as an index.
int bandOf (double hz) { return (int) std::floor (24.0 * std::log2 (hz / 20.0)); }
}

TEST (SpectrumResampler, DesignPerRate)
{
    struct Case { double rate; bool bypass; bool exact; int phases; int taps; };

    // Output q sits at input position q * rate / 48000. At 44.1 kHz that is q * 147 / 160, which
    // has 160 different fractions; at 96 kHz it is 2q, so one phase is enough. 44101 Hz shares no
    // factor with 48000 and would need 48000 phases, so it falls back to 2048 inexact ones.
    for (const auto& c : { Case { 48000.0, true, true, 1, 0 }, Case { 48000.0000000001, true, false, 2048, 0 },
                           Case { 44100.0, false, true, 160, 104 }, Case { 96000.0, false, true, 1, 104 },
                           Case { 44099.5, false, false, 2048, 104 }, Case { 44101.0, false, false, 2048, 104 } })
    {
        SCOPED_TRACE (c.rate);
        SpectrumResampler a;
        ASSERT_TRUE (a.prepare (c.rate));
        EXPECT_EQ (a.isBypassing(), c.bypass);
        EXPECT_EQ (a.hasExactPhases(), c.exact);
        EXPECT_EQ (a.getPhaseCount(), c.phases);
        // A bypassing resampler uses no filter, so the 0 in those rows is not compared.
        if (! c.bypass)
        {
            EXPECT_EQ (a.getTapCount(), c.taps);
        }
    }
}

TEST (SpectrumResampler, RefusesBrokenRates)
{
    // The last two rates are finite and positive but out of range. Together with the accepted
    // rates at the end of the test, they place the lower limit between 999 and 8000 Hz and the
    // upper one between 768 kHz and 2 MHz.
    for (double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         1.0e12, 999.0, 2.0e6 })
    {
        SpectrumAnalyser a;
        EXPECT_FALSE (a.prepare (rate)) << rate;
        EXPECT_FALSE (a.isPrepared());
        EXPECT_FALSE (spectrum::isSupportedRate (rate));

        // A refused analyser takes audio without effect.
        const std::vector<float> audio (48000 * 4, 0.5f);
        WindowAccumulator acc;
        ReferenceCurve curve;
        a.feedOffline (audio.data(), audio.data(), (int) audio.size(), acc, curve);
        // Four seconds at 48 kHz are enough to complete a window, so an empty list shows that the
        // audio was ignored.
        EXPECT_TRUE (curve.windows.empty());

        // So does a refused resampler.
        SpectrumResampler r;
        EXPECT_FALSE (r.prepare (rate));
        float out[4] {};
        EXPECT_EQ (r.resample (audio.data(), audio.data(), 2, out, out + 2), 0);
    }

    // A rate refused after a good one leaves nothing of the old set-up in use.
    SpectrumAnalyser a;
    ASSERT_TRUE (a.prepare (44100.0));
    EXPECT_FALSE (a.prepare (-1.0));
    EXPECT_FALSE (a.isPrepared());

    SpectrumResampler r;
    ASSERT_TRUE (r.prepare (44100.0));
    EXPECT_FALSE (r.prepare (-1.0));
    EXPECT_FALSE (r.isPrepared());
    const std::vector<float> audio (2048, 0.5f);
    std::vector<float> out (4096);
    EXPECT_EQ (r.resample (audio.data(), audio.data(), 2048, out.data(), out.data() + 2048), 0);

    EXPECT_TRUE (spectrum::isSupportedRate (8000.0));
    EXPECT_TRUE (spectrum::isSupportedRate (768000.0));
}

// The comparison covers length as well as values: in bypass there is no delay, no rounding and no
// missing tail.
TEST (SpectrumResampler, CopiesAt48k)
{
    SpectrumResampler a;
    ASSERT_TRUE (a.prepare (48000.0));
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> in (2048);

    for (auto& v : in)
        v = d (rng);

    EXPECT_EQ (resampleAll (a, in), in);
}

// A 1 kHz sine keeps its level and phase through every path: output q sits at input time
// q / 48000 s, centred on input 0. Checked sample by sample for 3 s, across the point where
// positions are rebased.
TEST (SpectrumResampler, SineKeepsLevelThroughEveryPath)
{
    for (double rate : { 44100.0, 96000.0, 44099.5, 22050.0, 88200.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        SpectrumResampler a;
        ASSERT_TRUE (a.prepare (rate));
        const auto out = resampleAll (a, sine (rate, 1000.0, 0.5, (int) (3.0 * rate)));
        const auto ideal = sine (48000.0, 1000.0, 0.5, (int) out.size());
        // Three seconds make about 144000 outputs, less the few that still wait for input. The
        // bound keeps the loop below from passing on a short or empty result.
        ASSERT_GT (out.size(), 140000u);
        double worst = 0.0, power = 0.0;

        // The first outputs are skipped because the filter still reaches back before the first
        // input there. With 104 taps at 44.1 kHz that is half the taps, 52 inputs, or about 57
        // outputs.
        for (size_t q = 200; q < out.size(); ++q)
        {
            worst = std::max (worst, (double) std::abs (out[q] - ideal[q]));
            power += (double) out[q] * out[q];
        }

        // This bound catches timing errors that the power check below cannot see: a shift of one
        // output sample alone would give an error of about 0.065.
        EXPECT_LT (worst, 2.0e-4);
        // A sine of amplitude 0.5 has a mean square of 0.5 * 0.5 / 2 = 0.125, so a perfect result
        // reads 0 dB.
        EXPECT_NEAR (10.0 * std::log10 (power / (double) (out.size() - 200) / 0.125), 0.0, 0.001);
    }
}

TEST (SpectrumResampler, NothingAboveNyquistFoldsBack)
{
    // At an output rate of 48 kHz these tones would fold to 20, 18 and 8 kHz, inside the audible
    // range.
    for (double hz : { 28000.0, 30000.0, 40000.0 })
    {
        SCOPED_TRACE (hz);
        SpectrumResampler a;
        ASSERT_TRUE (a.prepare (96000.0));
        const auto out = resampleAll (a, sine (96000.0, hz, 1.0, 96000));
        double power = 0.0;

        for (size_t q = 200; q < out.size(); ++q)
            power += (double) out[q] * out[q];

        EXPECT_LT (10.0 * std::log10 (power / (double) (out.size() - 200) / 0.5), -95.0);
    }
}

// Between 24 and 27.5 kHz the filter is still rolling off, but what folds back lands between
// 20.5 and 24 kHz, above the last band: no band sees anything from above 24 kHz.
TEST (SpectrumResampler, NoBandSeesAnythingFromAbove24k)
{
    for (double hz : { 24100.0, 25000.0, 27000.0, 33000.0 })
    {
        SCOPED_TRACE (hz);
        SpectrumAnalyser a;
        ASSERT_TRUE (a.prepare (96000.0));
        LiveSpectrumState live;
        live.prepare (96000.0, a.getHop());
        const auto s = sine (96000.0, hz, 1.0, 96000);
        ASSERT_TRUE (a.feedLive (s.data(), s.data(), (int) s.size(), live));
        double total = 0.0;

        // The band powers are those of the latest frame, which lies far past the filter's start-up
        // after one second of audio.
        for (auto p : a.getBandPower()[0])
            total += p;

        EXPECT_LT (10.0 * std::log10 (total + 1e-30), -100.0);   // full scale would read 0 dB
    }
}

TEST (SpectrumResampler, ResetRestartsTheSameStream)
{
    SpectrumResampler a;
    ASSERT_TRUE (a.prepare (44100.0));
    const auto in = sine (44100.0, 440.0, 0.7, 30000);
    const auto first = resampleAll (a, in);
    // Reset has to clear both the stored input and the output position; a remainder of either
    // would change the first outputs of the second run.
    a.reset();
    EXPECT_EQ (resampleAll (a, in), first);
}

// An entry's weight is the share of its bin that lies in its band, so the weights of a band times
// the bin width must add up to the band's width in Hz. Band 0 is only 0.586 Hz wide, a tenth of a
// 5.86 Hz bin, so low bands live on fractions of a single bin. DC and the Nyquist bin must stay
// out of the map.
TEST (SpectrumBands, MapCoversBandsWithBinShares)
{
    SpectrumAnalyser a;
    ASSERT_TRUE (a.prepare (48000.0));
    std::vector<double> widthHz (spectrum::numBands, 0.0);
    const double binWidth = 48000.0 / 8192.0;

    for (const auto& e : a.getBandMap())
    {
        EXPECT_GE (e.bin, 1);
        EXPECT_LE (e.bin, 4095);
        EXPECT_GT (e.weight, 0.0f);
        EXPECT_LE (e.weight, 1.0f);
        widthHz[(size_t) e.band] += e.weight * binWidth;
    }

    for (int b = 0; b < spectrum::numBands; ++b)
        EXPECT_NEAR (widthHz[(size_t) b], 20.0 * (std::pow (2.0, (b + 1) / 24.0) - std::pow (2.0, b / 24.0)), 1e-3) << b;
}

TEST (SpectrumFraming, FirstFrameAfter8192ThenEveryHop)
{
    SpectrumAnalyser a;
    ASSERT_TRUE (a.prepare (48000.0));
    LiveSpectrumState live;
    live.prepare (48000.0, a.getHop());
    const std::vector<float> zeros (20000, 0.0f);

    EXPECT_FALSE (a.accumulateLive (zeros.data(), zeros.data(), 8191, live));
    EXPECT_EQ (live.frameCount, 0);
    EXPECT_TRUE (a.accumulateLive (zeros.data(), zeros.data(), 1, live));
    EXPECT_EQ (live.frameCount, 1);
    EXPECT_FALSE (a.accumulateLive (zeros.data(), zeros.data(), 2047, live));
    EXPECT_TRUE (a.accumulateLive (zeros.data(), zeros.data(), 1, live));
    EXPECT_EQ (live.frameCount, 2);
    // One call can complete several frames: 4096 samples are two hops, so the count rises by two
    // while the return value only tells that there was a new frame.
    EXPECT_TRUE (a.accumulateLive (zeros.data(), zeros.data(), 4096, live));
    EXPECT_EQ (live.frameCount, 4);
}

TEST (SpectrumFraming, WindowCountsAndSilence)
{
    struct Case { double rate; double seconds; size_t windows; };

    // Windows are 3 s long and start every second, and one is finished by the first frame centred
    // at or after its end. In 10 s the windows ending at 3 s to 9 s are finished, which makes 7;
    // the one ending at 10 s would need samples beyond the end.
    for (const auto& c : { Case { 48000.0, 3.0, 0 }, Case { 48000.0, 10.0, 7 }, Case { 48000.0, 20.0, 17 },
                           Case { 44100.0, 10.0, 7 }, Case { 96000.0, 20.0, 17 } })
    {
        SCOPED_TRACE (c.rate);
        SCOPED_TRACE (c.seconds);
        const std::vector<float> silence ((size_t) (c.rate * c.seconds), 0.0f);
        const auto curve = analyse (c.rate, silence, silence);
        ASSERT_EQ (curve.windows.size(), c.windows);
        ASSERT_EQ (curve.windowLoudness.size(), c.windows);

        for (size_t j = 0; j < c.windows; ++j)
        {
            // Silence has a loudness of minus infinity, so a level relative to it is undefined;
            // the stored values must be the floor of -150 dB, not NaN or infinity.
            EXPECT_TRUE (std::isinf (curve.windowLoudness[j]) && curve.windowLoudness[j] < 0);

            for (auto v : curve.windows[j].values)
                EXPECT_EQ (halfToFloat (v), -150.0f);
        }
    }
}

TEST (SpectrumFrame, SinePowerCalibratedAndInItsBand)
{
    const double hz = 20.0 * std::pow (2.0, 135.5 / 24.0);   // centre of band 135
    ASSERT_EQ (bandOf (hz), 135);

    for (int polarity : { 1, -1 })
    {
        SpectrumAnalyser a;
        ASSERT_TRUE (a.prepare (48000.0));
        const auto left = sine (48000.0, hz, 1.0, 8192);
        auto right = left;

        for (auto& v : right)
            v *= (float) polarity;

        LiveSpectrumState live;
        live.prepare (48000.0, a.getHop());
        ASSERT_TRUE (a.accumulateLive (left.data(), right.data(), 8192, live));
        const auto& p = a.getBandPower();
        // Row 0 is the power of both channels together, row 1 mid and row 2 side. Equal channels
        // put everything in mid, and opposite ones put everything in side.
        const int loud = polarity > 0 ? 1 : 2, quiet = polarity > 0 ? 2 : 1;
        double total0 = 0.0, near0 = 0.0, totalLoud = 0.0, totalQuiet = 0.0;

        for (int b = 0; b < spectrum::numBands; ++b)
        {
            total0 += p[0][(size_t) b];
            totalLoud += p[(size_t) loud][(size_t) b];
            totalQuiet += p[(size_t) quiet][(size_t) b];

            // The Hann window spreads a tone over neighbouring bins. Band 135 is about 29 Hz or
            // five bins wide, so next to nothing may land beyond the bands on either side of it.
            if (std::abs (b - 135) <= 1)
                near0 += p[0][(size_t) b];
        }

        EXPECT_NEAR (total0, 1.0, 0.01);           // two channels of mean square 0.5
        EXPECT_NEAR (totalLoud, 0.5, 0.005);       // mid (or side) of equal channels: amplitude 1
        EXPECT_LT (totalQuiet, 1e-10);
        EXPECT_GT (p[0][135] / total0, 0.9);
        EXPECT_GT (near0 / total0, 0.9999);
    }
}

// Pink noise has equal power in every log-spaced band: the band curve is flat, while its
// spectral density falls 3 dB per octave (white noise rises 3 dB per octave in bands).
TEST (SpectrumWindows, PinkNoiseGivesAFlatBandCurve)
{
    const int n = 1 << 20;   // ~21.8 s at 48 kHz
    std::mt19937 rng (11);
    std::normal_distribution<float> gauss;

    for (double exponent : { -0.5, 0.0 })
    {
        std::vector<float> data ((size_t) (2 * n), 0.0f);

        // Builds the spectrum as pairs of real and imaginary parts, leaving DC at zero. An
        // amplitude of k to the power -0.5 gives a power of 1 / k, which is pink; an exponent of 0
        // gives white noise.
        for (int k = 1; k < n / 2; ++k)
        {
            const auto amp = (float) std::pow ((double) k, exponent);
            data[(size_t) (2 * k)] = gauss (rng) * amp;
            data[(size_t) (2 * k + 1)] = gauss (rng) * amp;
        }

        // Order 20 matches n = 2^20. The transform works in place and needs room for 2n floats, of
        // which the first n then hold the signal.
        juce::dsp::FFT (20).performRealOnlyInverseTransform (data.data());
        std::vector<float> signal (data.begin(), data.begin() + n);
        float peak = 0.0f;

        for (auto v : signal)
            peak = std::max (peak, std::abs (v));

        for (auto& v : signal)
            v *= 0.5f / peak;

        const auto curve = analyse (48000.0, signal, signal);
        ASSERT_GE (curve.windows.size(), 15u);

        // Least-squares slope of the mean row-0 level over 100 Hz .. 10 kHz, in dB per octave.
        double sx = 0, sy = 0, sxx = 0, sxy = 0, count = 0;

        // Covers bands 55 to 215. Dividing the band number by 24 turns it into octaves, so the
        // slope comes out in dB per octave.
        for (int b = bandOf (100.0); b <= bandOf (10000.0); ++b)
        {
            double level = 0.0;

            for (const auto& w : curve.windows)
                level += halfToFloat (w.values[(size_t) b]);

            level /= (double) curve.windows.size();
            const double octave = b / 24.0;
            sx += octave; sy += level; sxx += octave * octave; sxy += octave * level; count += 1;
        }

        const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
        EXPECT_NEAR (slope, exponent < 0 ? 0.0 : 3.0, 0.25) << exponent;
    }
}

TEST (SpectrumWindows, ValuesAreRelativeToWindowLoudness)
{
    // Near 1 kHz the weighting gains 0.69 dB, which the -0.691 offset cancels: the sine's band
    // sits at 0 dB relative to its window.
    const auto s = sine (48000.0, 997.0, 0.25, 48000 * 5);
    const auto curve = analyse (48000.0, s, s);
    ASSERT_EQ (curve.windows.size(), 2u);
    // Two channels of amplitude 0.25 add up to a mean square of 0.0625, or -12.04 dB.
    EXPECT_NEAR (curve.windowLoudness[0], 10.0 * std::log10 (2 * 0.25 * 0.25 / 2) - 0.691 + 0.69, 0.1);
    EXPECT_NEAR (halfToFloat (curve.windows[0].values[(size_t) bandOf (997.0)]), 0.0, 0.1);
}

TEST (CurvePercentiles, SelectionMatchesSorting)
{
    std::mt19937 rng (5);
    std::normal_distribution<float> d (-20.0f, 6.0f);

    for (size_t n : { 1u, 2u, 3u, 4u, 5u, 9u, 10u, 11u, 12u, 20u, 21u, 101u, 1000u, 10800u })
    {
        std::vector<float> values (n);

        for (auto& v : values)
            v = std::round (d (rng) * 4.0f) / 4.0f;   // many ties

        // The copy keeps the values in drawn order for the selection, whatever the sorting version
        // does to its argument.
        auto copy = values;
        const auto sorted = percentileTriple (copy);
        const auto selected = percentileTripleUnsorted (values.data(), n);
        EXPECT_EQ (selected.p10, sorted.p10) << n;
        EXPECT_EQ (selected.p50, sorted.p50) << n;
        EXPECT_EQ (selected.p90, sorted.p90) << n;
    }

    EXPECT_TRUE (std::isnan (percentileTripleUnsorted (nullptr, 0).p50));
}

// The playthrough cells follow a growing history and a moving gate by insertion and removal;
// every step must give what a full sort of the chosen windows gives.
TEST (SortedWindowCells, FollowsAGrowingHistoryAndAMovingGate)
{
    std::mt19937 rng (9);
    std::normal_distribution<float> value (-30.0f, 8.0f), loud (-14.0f, 3.0f);
    std::vector<SortedWindowCells::Window> windows;
    std::vector<float> loudness;
    SortedWindowCells cells;
    double gate = -20.0;

    for (int step = 0; step < 120; ++step)
    {
        // Every seventh step, starting with the first, adds 40 windows at once and the others add
        // one, so both bulk and single insertion are exercised.
        for (int k = 0; k < (step % 7 == 0 ? 40 : 1); ++k)
        {
            SortedWindowCells::Window w;

            for (auto& v : w)
                v = std::round (value (rng) * 2.0f) / 2.0f;

            windows.push_back (w);
            loudness.push_back (loud (rng));
        }

        // The small falls on odd steps can let windows back in that were just removed. Over 120
        // steps the gate climbs from -20 to 16.6, far above loudness values spread around -14, so
        // later steps choose no windows at all.
        gate += step % 10 == 0 ? 3.0 : (step % 2 == 0 ? 0.2 : -0.15);   // jumps and drift
        std::vector<std::uint8_t> chosen (windows.size());

        for (size_t i = 0; i < windows.size(); ++i)
            chosen[i] = loudness[i] > gate ? 1 : 0;

        // The whole history and one flag per window go in each time; the cells must work out for
        // themselves what was added, newly chosen or dropped since the last update.
        cells.update (windows, chosen);
        const auto expectedCount = (size_t) std::count (chosen.begin(), chosen.end(), 1);
        ASSERT_EQ (cells.size(), expectedCount);

        for (int v : { 0, 137, 719 })
        {
            std::vector<float> column;

            for (size_t i = 0; i < windows.size(); ++i)
                if (chosen[i] != 0)
                    column.push_back (windows[i][(size_t) v]);

            const auto expected = percentileTriple (column);
            const auto got = cells.percentiles (v);

            // With no window chosen the percentiles are NaN, which never compares equal to itself,
            // so the comparisons below must be skipped.
            if (expectedCount == 0)
            {
                EXPECT_TRUE (std::isnan (got.p50));
                continue;
            }

            EXPECT_EQ (got.p10, expected.p10) << step;
            EXPECT_EQ (got.p50, expected.p50) << step;
            EXPECT_EQ (got.p90, expected.p90) << step;
        }
    }

    cells.clear();
    EXPECT_EQ (cells.size(), 0u);
}

// Every machine must resample bit for bit alike, whatever vector unit it has.
TEST (SpectrumResampler, DotProductVariantsAgreeBitForBit)
{
    std::mt19937 rng (13);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);

    for (int count : { 16, 112, 1568 })
    {
        std::vector<float> taps ((size_t) count), a ((size_t) count), b ((size_t) count);

        for (size_t i = 0; i < taps.size(); ++i)
            taps[i] = d (rng), a[i] = d (rng), b[i] = d (rng) * 1e-3f;

        float results[6];
        spectrum::resamplerDotProducts (taps.data(), a.data(), b.data(), count, results);

        // Results come in pairs, one for each input: entries 2 and 4 must equal entry 0, and
        // entries 3 and 5 must equal entry 1. Float addition depends on its order, so exact
        // equality holds only while the variants add up their products in the same order.
        for (int v = 2; v < 6; ++v)
            EXPECT_EQ (results[v], results[v & 1]) << count << " " << v;
    }
}

// Whichever engine the framework's FFT uses (FFTW or its own), band powers must agree with an
// exact transform within float rounding.
TEST (SpectrumFrame, BandPowersMatchAnExactTransform)
{
    SpectrumAnalyser a;
    ASSERT_TRUE (a.prepare (48000.0));
    std::mt19937 rng (21);
    std::normal_distribution<float> d (0.0f, 0.2f);
    std::vector<float> left (8192), right (8192);

    // The right channel is half the left plus its own noise, so mid and side both carry power but
    // differ, and swapped rows would show.
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = d (rng), right[i] = 0.5f * left[i] + d (rng);

    LiveSpectrumState live;
    live.prepare (48000.0, a.getHop());
    ASSERT_TRUE (a.accumulateLive (left.data(), right.data(), 8192, live));

    const int n = 8192;
    std::vector<double> cosTable (n), sinTable (n), wl (n), wr (n);
    double windowPower = 0.0;

    for (int i = 0; i < n; ++i)
    {
        cosTable[(size_t) i] = std::cos (2.0 * pi * i / n);
        sinTable[(size_t) i] = std::sin (2.0 * pi * i / n);
        // The window and the windowed samples are rounded to float, while the transform itself
        // runs in double.
        const auto w = (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / n));
        wl[(size_t) i] = left[(size_t) i] * w;
        wr[(size_t) i] = right[(size_t) i] * w;
        windowPower += (double) w * w;
    }

    // The squared bins of a transform add up to n times the signal's energy. Dividing by n and by
    // the window's power gives a mean square, and the 2 accounts for the mirrored negative
    // frequencies.
    const double scale = 2.0 / (n * windowPower);
    std::map<int, std::array<double, 3>> binPower;
    int checked = 0;

    for (const auto& e : a.getBandMap())
    {
        // A direct transform takes 8192 steps per bin, so one band in twelve is checked, and each
        // bin is computed once even if it is needed again.
        if (e.band % 12 != 0)
            continue;

        if (binPower.count (e.bin) == 0)
        {
            double lr = 0, li = 0, rr = 0, ri = 0;

            for (int i = 0; i < n; ++i)
            {
                // Sine and cosine repeat after n steps, so the table index wraps: bin 5 at sample
                // 2000 gives 10000, which becomes 1808.
                const auto t = (size_t) (((long) e.bin * i) % n);
                lr += wl[(size_t) i] * cosTable[t];  li -= wl[(size_t) i] * sinTable[t];
                rr += wr[(size_t) i] * cosTable[t];  ri -= wr[(size_t) i] * sinTable[t];
            }

            // Mid is (L + R) / 2 and side is (L - R) / 2, hence the division of their powers by 4.
            binPower[e.bin] = { (lr * lr + li * li + rr * rr + ri * ri) * scale,
                                ((lr + rr) * (lr + rr) + (li + ri) * (li + ri)) / 4 * scale,
                                ((lr - rr) * (lr - rr) + (li - ri) * (li - ri)) / 4 * scale };
        }
    }

    for (int b = 0; b < spectrum::numBands; b += 12)
    {
        for (int row = 0; row < 3; ++row)
        {
            double expected = 0.0;

            for (const auto& e : a.getBandMap())
                if (e.band == b)
                    expected += e.weight * binPower[e.bin][(size_t) row];

            EXPECT_NEAR (a.getBandPower()[(size_t) row][(size_t) b] / expected, 1.0, 2e-5) << b << " " << row;
            ++checked;
        }
    }

    // Twenty bands with three rows each; the count proves that the loop above really compared
    // something.
    EXPECT_EQ (checked, 60);
}

TEST (SpectrumFrame, SilentFramesGiveWhatTheFullTransformGives)
{
    // Silence, stereo noise, silence long enough for the weighting's tail to fade, one lone
    // sample, silence: every frame and every published result must match bit for bit.
    for (double rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        std::mt19937 random (7);
        std::normal_distribution<float> noise (0.0f, 0.1f);
        const auto seconds = [rate] (double s) { return (size_t) (s * rate); };
        std::vector<float> left (seconds (20.0), 0.0f), right (left.size(), 0.0f);

        for (size_t i = seconds (5.0); i < seconds (9.0); ++i)
        {
            // Both channels carry noise from 5 s to 8 s and the left one alone until 9 s, which
            // also covers frames with one silent channel.
            left[i] = noise (random);
            right[i] = i < seconds (8.0) ? noise (random) : 0.0f;
        }

        left[seconds (15.0)] = -0.5f;
        // A negative zero is silence too, though its bits are not all zero.
        right[seconds (15.0) + 1] = -0.0f;

        SpectrumAnalyser quick, full, quickOffline, fullOffline;

        for (auto* a : { &quick, &full, &quickOffline, &fullOffline })
            ASSERT_TRUE (a->prepare (rate));

        // Only these two have skipping turned off; the quick pair keeps the default setting.
        full.setSkipsSilentFrames (false);
        fullOffline.setSkipsSilentFrames (false);
        LiveSpectrumState quickLive, fullLive;
        quickLive.prepare (rate, quick.getHop());
        fullLive.prepare (rate, full.getHop());
        auto quickFrame = std::make_unique<SpectrumFrame>(), fullFrame = std::make_unique<SpectrumFrame>();
        WindowAccumulator quickWindows, fullWindows;
        ReferenceCurve quickCurve, fullCurve;
        int published = 0;

        // A block of 1024 gives at most about 1115 samples at 48 kHz, less than a hop of 2048. No
        // call can therefore complete two frames, and no frame's powers escape the comparison.
        for (size_t i = 0; i < left.size(); i += 1024)
        {
            const int n = (int) std::min<size_t> (1024, left.size() - i);
            const bool q = quick.feedLive (left.data() + i, right.data() + i, n, quickLive);
            ASSERT_EQ (q, full.feedLive (left.data() + i, right.data() + i, n, fullLive));
            quickOffline.feedOffline (left.data() + i, right.data() + i, n, quickWindows, quickCurve);
            fullOffline.feedOffline (left.data() + i, right.data() + i, n, fullWindows, fullCurve);
            // Bytes are compared because an ordinary comparison would take 0.0 and -0.0 for equal.
            ASSERT_EQ (0, std::memcmp (&quick.getBandPower(), &full.getBandPower(), sizeof (BandPowers))) << i;
            ASSERT_EQ (quick.getFrameEnergy(), full.getFrameEnergy()) << i;

            if (q)
            {
                quickLive.buildFrame (*quickFrame, 0);
                fullLive.buildFrame (*fullFrame, 0);
                ASSERT_EQ (0, std::memcmp (quickFrame.get(), fullFrame.get(), sizeof (SpectrumFrame))) << i;
                ++published;
            }
        }

        EXPECT_GT (published, 100);
        EXPECT_GT (quickLive.recentWindows.size(), 10u);
        // Must stop the test on a mismatch, since the byte comparisons below use the quick curve's
        // size for both.
        ASSERT_EQ (quickCurve.windows.size(), fullCurve.windows.size());
        EXPECT_EQ (0, std::memcmp (quickCurve.windows.data(), fullCurve.windows.data(),
                                   quickCurve.windows.size() * sizeof (quickCurve.windows[0])));
        EXPECT_EQ (0, std::memcmp (quickCurve.windowLoudness.data(), fullCurve.windowLoudness.data(),
                                   quickCurve.windowLoudness.size() * sizeof (float)));
    }
}
