/*
 * Pins down the built-in example data: the loudness envelope, the reference curve, the mix
 * spectrum frame, the scope frames and the meter and listening readings. Expected numbers are
 * written out here, so an intended change to the generators needs a matching change in these
 * tests. The pieces are also checked against one another: window and block loudness against the
 * envelope, the mix frame against the reference's middle curves. The reference and the spectrum
 * frame are shared objects, while a scope frame is filled into the caller's storage from a seed.
 */
#include <engine/CurveStatistics.h>
#include <engine/HalfFloat.h>
#include <ui/sheets/TourExample.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace quenlis
{
namespace
{

// Gives the index of the band nearest to a frequency, at 24 bands per octave from 20 Hz, with band
// b centred at 20 * 2^((b + 0.5) / 24) Hz. For 1000 Hz, log2 (50) * 24 - 0.5 is about 134.95, so
// band 135. Nothing is clamped: callers index 240 bands with the result and have to stay between
// 20 Hz and about 20 kHz.
int bandNear (double hz)
{
    return juce::roundToInt (std::log2 (hz / 20.0) * 24.0 - 0.5);
}

TEST (TourExample, EnvelopeIsPiecewiseLinearAndQuietAfterTheEnd)
{
    // The value at 4 s is halfway between those at 0 and 8 s: (-22 - 16) / 2 = -19. From 210 s on
    // the envelope holds -24, so later times are valid input and are not extrapolated.
    const struct { double seconds; float lufs; } cases[] = {
        { 0.0, -22.0f }, { 4.0, -19.0f }, { 8.0, -16.0f }, { 14.0, -13.75f }, { 60.0, -10.0f },
        { 92.0, -9.9f }, { 174.0, -10.2f }, { 210.0, -24.0f }, { 210.5, -24.0f }, { 1000.0, -24.0f }
    };

    for (const auto& c : cases)
        EXPECT_NEAR (tourEnvelopeLufs (c.seconds), c.lufs, 1.0e-5f) << c.seconds;
}

TEST (TourExample, ReferenceCarriesItsRecordAndSeries)
{
    const auto curve = tourExampleReference();
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE (curve, nullptr);

    EXPECT_EQ (curve->id, "tour-example");
    EXPECT_EQ (curve->name, "The Best Track");
    EXPECT_EQ (curve->colour, "#7D86FF");
    EXPECT_EQ (curve->sourceType, "file");
    EXPECT_TRUE (curve->sourcePath.isEmpty());
    EXPECT_EQ (curve->sourceSize, 0);
    EXPECT_DOUBLE_EQ (curve->durationSeconds, 210.0);
    EXPECT_DOUBLE_EQ (curve->sampleRate, 48000.0);
    EXPECT_EQ (curve->channels, 2);
    EXPECT_EQ (curve->analysisVersion, 1);
    EXPECT_DOUBLE_EQ (curve->absoluteGate, -70.0);
    EXPECT_DOUBLE_EQ (curve->relativeGate, -10.0);
    EXPECT_DOUBLE_EQ (curve->integrated, -10.1);
    EXPECT_DOUBLE_EQ (curve->truePeakMax, -0.4);
    // The true peak minus the integrated loudness, -0.4 - (-10.1) = 9.7, so the three values have
    // to change together.
    EXPECT_DOUBLE_EQ (curve->plr, 9.7);
    EXPECT_FLOAT_EQ (curve->correlation.p50, 0.58f);
    EXPECT_FLOAT_EQ (curve->balance.p10, -0.03f);

    // Entry i belongs to the time i + 1.5 s, from 1.5 s to 208.5 s for entry 207. That fits
    // windows of 3 s moved by 1 s over 210 s: 210 - 3 + 1 = 208.
    ASSERT_EQ (curve->windowLoudness.size(), 208u);
    ASSERT_EQ (curve->windows.size(), 208u);
    EXPECT_FLOAT_EQ (curve->windowLoudness[0], tourEnvelopeLufs (1.5));
    EXPECT_FLOAT_EQ (curve->windowLoudness[207], tourEnvelopeLufs (208.5));

    for (const auto& series : curve->blocks)
        EXPECT_EQ (series.size(), 2100u);

    // Time series and block series are matched by index alone, so the leading block series have to
    // keep the order of the time series.
    for (int i = 0; i < ReferenceCurve::numTimeSeries; ++i)
        EXPECT_EQ (curve->timeSeries[(size_t) i], curve->blocks[(size_t) i]);

    // Peaks stay under -0.4 dBTP, sample peaks 0.3 dB lower, the powers in fixed proportions.
    for (size_t k = 0; k < 2100; ++k)
    {
        ASSERT_LE (curve->blocks[BlockSeries::truePeak][k], -0.4f);
        ASSERT_FLOAT_EQ (curve->blocks[BlockSeries::samplePeak][k], curve->blocks[BlockSeries::truePeak][k] - 0.3f);
        ASSERT_FLOAT_EQ (curve->blocks[BlockSeries::rightPower][k], 0.97f * curve->blocks[BlockSeries::leftPower][k]);
        // Block k is compared at its end: k = 0 at 0.1 s, k = 2099 at 210 s. Short-term loudness
        // may stray from the envelope by up to 0.41.
        ASSERT_NEAR (curve->blocks[BlockSeries::shortTerm][k], tourEnvelopeLufs ((double) (k + 1) * 0.1), 0.41f);
    }

    ASSERT_EQ (curve->regions.size(), 1u);
    EXPECT_EQ (curve->regions[0].id, "example-chorus");
    EXPECT_EQ (curve->regions[0].name, "Chorus");
    EXPECT_DOUBLE_EQ (curve->regions[0].start, 62.0);
    EXPECT_DOUBLE_EQ (curve->regions[0].end, 92.0);
    EXPECT_TRUE (curve->regions[0].loop);
}

TEST (TourExample, CurvesShowTheIntendedBalance)
{
    const auto curve = tourExampleReference();
    // Curves are stored three to a row in ascending order, so index 1 is the middle curve of row 0
    // and index 7 = 2 * 3 + 1 the middle curve of row 2.
    const auto& stereo = curve->curves[1];
    const auto& side = curve->curves[7];

    for (int row = 0; row < ReferenceCurve::numRows; ++row)
        for (size_t b = 0; b < (size_t) ReferenceCurve::numBands; ++b)
        {
            // Needed besides the ordering: a lowest curve at minus infinity would pass both
            // comparisons below.
            ASSERT_TRUE (std::isfinite (curve->curves[(size_t) row * 3][b]));
            ASSERT_LE (curve->curves[(size_t) row * 3][b], curve->curves[(size_t) row * 3 + 1][b]);
            ASSERT_LE (curve->curves[(size_t) row * 3 + 1][b], curve->curves[(size_t) row * 3 + 2][b]);
        }

    // Falling about 4.5 dB per octave from 500 Hz to 2 kHz, the side row 11 dB under the stereo
    // row at 1 kHz and much further under it in the low end.
    const auto fall = stereo[(size_t) bandNear (500.0)] - stereo[(size_t) bandNear (2000.0)];
    // Two octaves at 4.5 dB each make 9 dB.
    EXPECT_NEAR (fall, 9.0f, 2.5f);
    EXPECT_NEAR (stereo[(size_t) bandNear (1000.0)] - side[(size_t) bandNear (1000.0)], 11.0f, 2.5f);
    EXPECT_GT (stereo[(size_t) bandNear (60.0)] - side[(size_t) bandNear (60.0)], 25.0f);
    // Rolled off below 35 Hz and above 13 kHz.
    EXPECT_LT (stereo[0], stereo[(size_t) bandNear (35.0)] - 4.0f);
    // Band 239 is the last one, centred near 20.2 kHz.
    EXPECT_LT (stereo[239], stereo[(size_t) bandNear (11000.0)] - 10.0f);
}

TEST (TourExample, BuildIsDeterministic)
{
    // A fresh build is compared with the shared one. Exact equality of floats fails as soon as
    // building depends on the clock, on unseeded random numbers or on earlier calls.
    const auto a = makeTourExampleReference();
    const auto& b = *tourExampleReference();

    ASSERT_EQ (a.windows.size(), b.windows.size());

    for (size_t i = 0; i < a.windows.size(); ++i)
        ASSERT_EQ (a.windows[i].values, b.windows[i].values) << i;

    EXPECT_EQ (a.blocks, b.blocks);
    EXPECT_EQ (a.curves, b.curves);
}

TEST (TourExample, SharedObjectsAreBuiltOnceAcrossThreads)
{
    std::shared_ptr<const ReferenceCurve> fromThread;
    const SpectrumFrame* frameFromThread = nullptr;
    // Either thread may be the first to ask for the objects, so the test holds whichever one
    // triggers the build.
    std::thread other ([&] { fromThread = tourExampleReference(); frameFromThread = &tourExampleFrame(); });
    const auto here = tourExampleReference();
    const auto* frameHere = &tourExampleFrame();
    // The thread writes both captured locals, so it has to be joined before they are read. Both
    // shared pointers are still held then, so equal addresses mean one object and not reused
    // memory.
    other.join();

    EXPECT_EQ (here.get(), fromThread.get());
    EXPECT_EQ (frameHere, frameFromThread);
}

TEST (TourExample, MixFrameLeansAgainstTheMedian)
{
    const auto& frame = tourExampleFrame();
    const auto curve = tourExampleReference();

    EXPECT_EQ (frame.hasRange, 1);
    EXPECT_EQ (frame.windowCount, 40);
    EXPECT_EQ (frame.averaging, 1);
    EXPECT_EQ (frame.silent, 0);
    EXPECT_EQ (frame.frameCount, 1000);
    EXPECT_EQ (frame.droppedBlocks, 0);
    EXPECT_FLOAT_EQ (frame.loudness, -11.0f);

    for (int row = 0; row < 3; ++row)
    {
        const auto& median = curve->curves[(size_t) row * 3 + 1];
        // Positive where the mix is louder than the reference's middle curve of the same row, as
        // at 80 Hz, and negative where it is quieter, as at 3200 Hz.
        const auto delta = [&] (double hz) { const auto b = bandNear (hz); return frame.curves[0][row][b] - median[(size_t) b]; };

        EXPECT_NEAR (delta (80.0), 6.5f, 1.2f) << row;
        EXPECT_NEAR (delta (3200.0), -5.0f, 1.2f) << row;

        for (int b = 0; b < 240; ++b)
        {
            // Sets 1 and 2 run parallel to set 0, below and above it, and so lie 2.8 + 2.2 = 5 dB
            // apart in each band.
            ASSERT_FLOAT_EQ (frame.curves[1][row][b], frame.curves[0][row][b] - 2.8f);
            ASSERT_FLOAT_EQ (frame.curves[2][row][b], frame.curves[0][row][b] + 2.2f);
        }
    }
}

TEST (TourExample, ScopeFramesFollowTheirSeed)
{
    ScopeFrame a, b, c;
    fillTourScopeFrame (a, 1);
    fillTourScopeFrame (b, 1);
    fillTourScopeFrame (c, 2);

    EXPECT_EQ (a.count, 768);
    EXPECT_EQ (std::memcmp (a.mid, b.mid, sizeof (a.mid)), 0);
    EXPECT_EQ (std::memcmp (a.side, b.side, sizeof (a.side)), 0);
    EXPECT_NE (std::memcmp (a.mid, c.mid, sizeof (a.mid)), 0);

    // A cloud leaning along the mid axis: mid within ±0.45, side within ±0.195.
    double midEnergy = 0.0, sideEnergy = 0.0;

    for (int i = 0; i < a.count; ++i)
    {
        ASSERT_LE (std::abs (a.mid[i]), 0.45f);
        ASSERT_LE (std::abs (a.side[i]), 0.195f);
        midEnergy += a.mid[i] * a.mid[i];
        sideEnergy += a.side[i] * a.side[i];
    }

    // The limits above don't prove the lean, as a cloud with little mid would also meet them.
    // Twice the energy is about 1.41 times the RMS amplitude.
    EXPECT_GT (midEnergy, 2.0 * sideEnergy);
}

TEST (TourExample, MeterReadingAndListenState)
{
    const auto meters = makeTourMeterSnapshot();
    EXPECT_FLOAT_EQ (meters.momentary, -9.8f);
    EXPECT_FLOAT_EQ (meters.integrated, -11.3f);
    EXPECT_FLOAT_EQ (meters.truePeakMax, -0.8f);
    // With both channels identical, the left readings checked below hold for the right as well.
    EXPECT_EQ (std::memcmp (&meters.left, &meters.right, sizeof (ChannelLevels)), 0);
    EXPECT_FLOAT_EQ (meters.left.vuPeakMax, -8.0f);
    EXPECT_FLOAT_EQ (meters.left.rms, -14.6f);
    EXPECT_EQ (meters.measuring, 1);
    EXPECT_EQ (meters.blockCount, 1);

    const auto listen = makeTourListenState();
    EXPECT_EQ (listen.state, ListenStatus::ready);
    EXPECT_TRUE (listen.hostPlaying);
    EXPECT_FALSE (listen.bSelected);
    EXPECT_DOUBLE_EQ (listen.position, 74.0);
    EXPECT_FLOAT_EQ (listen.gainDb, -1.2f);
    EXPECT_FLOAT_EQ (listen.referenceLoudness, -10.1f);

    // The listening position lies inside the example's region.
    const auto& region = tourExampleReference()->regions.front();
    EXPECT_GT (listen.position, region.start);
    EXPECT_LT (listen.position, region.end);
}

} // namespace
} // namespace quenlis
