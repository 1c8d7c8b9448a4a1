/*
 * Drives the whole meter, and its loudness section alone, through calibration tones, transport
 * changes, resets, silence and bad samples. Audio arrives in blocks of any size, is gathered into
 * 10 ms sub-blocks, and these feed sliding windows from which the readings come; integrated
 * loudness, range and maxima accumulate only while the meter measures. A meter has to be prepared
 * before it is fed. The later tests rebuild loudness by plain sums or plain filters and demand
 * exact equality, so they must add in the same order as the section does.
 */
#include "MeterTestSignals.h"
#include "engine/Decibels.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>

#if defined (__SSE__)
 #include <xmmintrin.h>
#endif

using namespace quenlis;
using namespace quenlis::test;

namespace
{
using quenlis::test::minusInf;
// With the info bit alone the host is known to be stopped; with both bits it plays. Flags of 0
// mean that no transport information exists, and then the meter measures all the time.
constexpr int playing = LoudnessMeter::transportHasInfo | LoudnessMeter::transportPlaying;
constexpr int stopped = LoudnessMeter::transportHasInfo;

// Starts each test with a meter prepared for 48 kHz and one second of tone. A sub-block of 480
// samples holds exactly 10 cycles of 1 kHz, so the tone runs on without a jump when it wraps.
struct MeterFixture : testing::Test
{
    LoudnessMeter meter;
    std::vector<float> tone = sineSegments (48000.0, 1000.0, { { -18.0, 1.0 } });

    MeterFixture() { meter.prepare (48000.0); }

    // Feeds n sub-blocks of the tone (wrapping around it) with the given flags.
    void subBlocks (int n, int flags = 0)
    {
        for (int i = 0; i < n; ++i)
        {
            // The position follows from the number of process calls: after 99 calls it is 47520,
            // after 100 it is 0 again, so 480 samples are always left to read.
            const size_t at = (size_t) ((meter.blockCount * 480) % 48000);
            meter.process (tone.data() + at, tone.data() + at, 480, flags);
        }
    }
};
}

TEST_F (MeterFixture, CalibrationSineReadsItsLevel)
{
    // 40 sub-blocks of 10 ms are exactly one momentary window of 400 ms, the least that gives an
    // integrated value.
    subBlocks (40);
    EXPECT_NEAR (meter.loudness.momentary, -18.0, 0.02);
    EXPECT_NEAR (meter.loudness.integrated, -18.0, 0.02);
    EXPECT_EQ (meter.blockCount, 40);
}

TEST_F (MeterFixture, IntegratedWaitsFor400msAndMaxShortTermFor3s)
{
    subBlocks (39);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    EXPECT_EQ (meter.loudness.maxMomentary, minusInf);
    subBlocks (1);
    EXPECT_TRUE (std::isfinite (meter.loudness.integrated));

    // 40 + 259 = 299 sub-blocks, one short of the 3 s window; the next one brings the first
    // short-term entry.
    subBlocks (259);
    EXPECT_EQ (meter.loudness.maxShortTerm, minusInf);
    EXPECT_EQ (meter.loudness.shortTermHistogram.getEntryCount(), 0u);
    subBlocks (1);
    EXPECT_NEAR (meter.loudness.maxShortTerm, -18.0, 0.05);
    EXPECT_EQ (meter.loudness.shortTermHistogram.getEntryCount(), 1u);
    EXPECT_EQ (meter.loudness.loudnessRange, 0.0);  // constant loudness
}

// Walks through the transport states in order, and each step builds on the one before. The reset
// happens on the change to playing, not on stopping and not on every playing block, so the reset
// count tells the cases apart.
TEST_F (MeterFixture, TransportRule)
{
    // Position known, host stopped: readings follow, nothing accumulates.
    subBlocks (100, stopped);
    EXPECT_FALSE (meter.measuring);
    EXPECT_FALSE (meter.loudness.measuring);
    EXPECT_FALSE (meter.level[1].measuring);
    EXPECT_NEAR (meter.loudness.momentary, -18.0, 0.02);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    EXPECT_EQ (meter.loudness.maxMomentary, minusInf);
    EXPECT_EQ (meter.truePeakMaxLeft, 0.0f);
    EXPECT_EQ (meter.level[0].peakMaxLinear, 0.0);
    EXPECT_EQ (meter.vu[0].vuMaxLinear, 0.0);
    EXPECT_EQ (meter.resetCount, 0);

    // Play: one reset, then measuring.
    subBlocks (1, playing);
    EXPECT_EQ (meter.resetCount, 1);
    EXPECT_TRUE (meter.measuring && meter.vu[1].measuring);
    subBlocks (60, playing);
    EXPECT_EQ (meter.resetCount, 1);
    EXPECT_TRUE (std::isfinite (meter.loudness.integrated));
    // The tone at -18 dBFS has an amplitude of 0.126, so a maximum above 0.12 shows that the peak
    // is being gathered again.
    EXPECT_GT (meter.truePeakMaxRight, 0.12f);

    // Stop keeps the readings; play again starts new ones.
    subBlocks (5, stopped);
    EXPECT_TRUE (std::isfinite (meter.loudness.integrated));
    subBlocks (1, playing);
    EXPECT_EQ (meter.resetCount, 2);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    EXPECT_EQ (meter.loudness.maxShortTerm, minusInf);
    EXPECT_EQ (meter.truePeakMaxLeft, meter.blockTruePeak);  // only the block that started play

    // Without transport information the meter measures again.
    subBlocks (1, stopped);
    subBlocks (1, 0);
    EXPECT_TRUE (meter.measuring && meter.level[0].measuring);
}

TEST_F (MeterFixture, FlagsZeroMeasureFromTheFirstBlock)
{
    subBlocks (40, 0);
    EXPECT_TRUE (std::isfinite (meter.loudness.integrated));
    EXPECT_EQ (meter.resetCount, 0);
}

TEST_F (MeterFixture, ResetInsideASubBlockSkipsThatSubBlock)
{
    subBlocks (50);
    // 100 samples leave the sub-block open, so the reset falls inside it.
    meter.process (tone.data(), tone.data(), 100, 0);
    meter.resetMeasurements();
    // The open sub-block will mix 100 samples from before the reset with 380 from after it.
    // Starting from -1 makes its close bring the count to 0 instead of 1, so it does not count
    // towards the 400 ms.
    EXPECT_EQ (meter.loudness.subBlockCount, -1);
    EXPECT_EQ (meter.resetCount, 1);
    EXPECT_TRUE (std::isfinite (meter.loudness.momentary));  // running displays continue

    // Finish the mixed sub-block, then 39 more: still short of 400 ms of fresh audio.
    meter.process (tone.data(), tone.data(), 380, 0);
    EXPECT_EQ (meter.loudness.subBlockCount, 0);
    subBlocks (39);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    // The fortieth sub-block of new audio completes the first window after the reset.
    subBlocks (1);
    EXPECT_TRUE (std::isfinite (meter.loudness.integrated));

    // A reset on a sub-block boundary counts from 0.
    meter.resetMeasurements();
    // No old samples are waiting here, so the next sub-block counts in full.
    EXPECT_EQ (meter.loudness.subBlockCount, 0);
}

TEST_F (MeterFixture, SilenceAndEmptyBlocks)
{
    const std::vector<float> silence (48000, 0.0f);
    feedMeter (meter, silence, 512);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    EXPECT_EQ (meter.loudness.loudnessRange, 0.0);
    EXPECT_EQ (meter.loudness.momentary, minusInf);
    EXPECT_EQ (meter.level[0].crest, 0.0f);

    const int blocks = meter.blockCount;
    const auto before = meter.loudness.subBlockFill;
    // Calls without samples still count as blocks, but must not read the pointers or move the
    // sub-block on.
    meter.process (nullptr, nullptr, 0, 0);
    meter.process (nullptr, nullptr, -5, 0);
    EXPECT_EQ (meter.blockCount, blocks + 2);
    EXPECT_EQ (meter.loudness.subBlockFill, before);
    EXPECT_EQ (meter.blockTruePeak, 0.0f);
}

TEST (LoudnessSection, AbsoluteGateBoundary)
{
    // A new section passes the signal unweighted, so a constant c gives mean energy 2 c^2.
    const auto constantAt = [] (double lufs) { return (float) std::sqrt (std::pow (10.0, (lufs + 0.691) / 10.0) / 2.0); };

    // The two levels lie on either side of the absolute gate at -70 LUFS: the first is 0.01 LU
    // above it, the second 0.0001 LU below.
    for (const auto& [lufs, enters] : { std::pair { -69.99, true }, std::pair { -70.0001, false } })
    {
        LoudnessSection section;
        // 40 sub-blocks fill the momentary window exactly once, so there is one candidate for the
        // histogram and its count is 1 or 0. The section has not been prepared, so the test relies
        // on its default sub-block of 480 samples.
        const std::vector<float> x (480 * 40, constantAt (lufs));
        section.process (x.data(), x.data(), (int) x.size());
        EXPECT_NEAR (section.momentary, lufs, 1e-4);
        EXPECT_EQ (section.momentaryHistogram.getEntryCount(), enters ? 1u : 0u) << lufs;
    }
}

TEST (LoudnessSection, KeepsUpdatingAfterTheCounterSaturates)
{
    LoudnessSection section;
    section.prepare (48000.0);
    const auto tone = sineSegments (48000.0, 1000.0, { { -20.0, 1.0 } });
    section.process (tone.data(), tone.data(), 48000);

    // Moves the counter close to its limit by hand, as real audio would take far too long. It then
    // saturates after 5 of the 400 sub-blocks that follow.
    section.subBlockCount = LoudnessSection::subBlockCountLimit - 5;
    const auto momentaryEntries = section.momentaryHistogram.getEntryCount();
    const auto shortTermEntries = section.shortTermHistogram.getEntryCount();

    for (int second = 0; second < 4; ++second)
        section.process (tone.data(), tone.data(), 48000);

    EXPECT_EQ (section.subBlockCount, LoudnessSection::subBlockCountLimit);
    // One entry is made every 10 sub-blocks, so 400 give 40. The pace has to hold while the
    // counter stands still at its limit.
    EXPECT_EQ (section.momentaryHistogram.getEntryCount(), momentaryEntries + 40);
    EXPECT_EQ (section.shortTermHistogram.getEntryCount(), shortTermEntries + 40);
    EXPECT_NEAR (section.integrated, -20.0, 0.05);
}

TEST_F (MeterFixture, NonFiniteSamplesCountAsSilenceExceptForTruePeak)
{
    LoudnessMeter reference;
    reference.prepare (48000.0);

    auto left = sineSegments (48000.0, 1000.0, { { -10.0, 0.5 } });
    auto right = left;
    const auto clean = left;
    // The reference gets zeros where the other meter gets the bad samples, so equal readings mean
    // that those samples counted as silence.
    feedMeter (reference, [&] { auto z = clean; z[1000] = 0.0f; z[7000] = 0.0f; return z; }(), right, 512);

    left[1000] = std::numeric_limits<float>::quiet_NaN();
    left[7000] = std::numeric_limits<float>::infinity();
    float firstBlockPeak = 0.0f;
    feedMeter (meter, left, right, 512, 0, [&] (size_t done)
    {
        // The block that ends at 1024 holds samples 512 to 1023 and so the NaN at 1000, but not
        // yet the infinity at 7000. The NaN alone must therefore give an infinite peak.
        if (done == 1024)
            firstBlockPeak = meter.blockTruePeak;
    });

    EXPECT_EQ (firstBlockPeak, std::numeric_limits<float>::infinity());
    EXPECT_EQ (meter.truePeakMaxLeft, std::numeric_limits<float>::infinity());
    // The right channel stays clean at an amplitude of 0.316; the bad samples on the left must not
    // reach its maximum.
    EXPECT_LT (meter.truePeakMaxRight, 0.33f);
    EXPECT_DOUBLE_EQ (meter.loudness.momentary, reference.loudness.momentary);
    EXPECT_EQ (meter.level[0].rms, reference.level[0].rms);
    EXPECT_EQ (meter.level[0].peakHold, reference.level[0].peakHold);
    EXPECT_EQ (meter.vu[0].vu, reference.vu[0].vu);
    EXPECT_DOUBLE_EQ (meter.meanLR, reference.meanLR);
}

TEST (LoudnessMeterStereo, CorrelationWidthBalance)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const auto tone = sineSegments (48000.0, 440.0, { { -6.0, 2.0 } });
    std::vector<float> inverted (tone.size());
    std::transform (tone.begin(), tone.end(), inverted.begin(), [] (float x) { return -x; });

    feedMeter (meter, tone, inverted, 512);
    auto r = meter.stereoReadings();
    EXPECT_NEAR (r.correlation, -1.0f, 1e-6f);
    // Width behaves like side over mid: 0 for equal channels, 1 when one channel is silent and
    // both parts are half the tone. An inverted pair has no mid at all, and the reading is then
    // exactly 100.
    EXPECT_EQ (r.width, 100.0f);
    EXPECT_NEAR (r.balance, 0.0f, 1e-6f);

    // Preparing again clears the running means, so the next pair is not mixed with the one before.
    meter.prepare (48000.0);
    feedMeter (meter, tone, tone, 512);
    r = meter.stereoReadings();
    EXPECT_NEAR (r.correlation, 1.0f, 1e-6f);
    EXPECT_NEAR (r.width, 0.0f, 1e-6f);

    const std::vector<float> silence (tone.size(), 0.0f);
    meter.prepare (48000.0);
    feedMeter (meter, tone, silence, 512);
    r = meter.stereoReadings();
    EXPECT_NEAR (r.balance, -1.0f, 1e-6f);
    EXPECT_EQ (r.correlation, 0.0f);
    EXPECT_NEAR (r.width, 1.0f, 1e-6f);

    // With no energy at all every ratio would be 0 / 0; the readings must be 0, not NaN.
    const auto quiet = stereoReadingsFrom (0.0, 0.0, 0.0);
    EXPECT_EQ (quiet.width, 0.0f);
    EXPECT_EQ (quiet.correlation, 0.0f);
    EXPECT_EQ (quiet.balance, 0.0f);
}

TEST (LoudnessMeterStereo, PrepareKeepsCountersAndClearsMaxima)
{
    LoudnessMeter meter;
    meter.prepare (44100.0);
    const auto tone = sineSegments (44100.0, 1000.0, { { -3.0, 1.0 } });
    feedMeter (meter, tone, tone, 441, LoudnessMeter::transportHasInfo | LoudnessMeter::transportPlaying);
    EXPECT_EQ (meter.resetCount, 1);
    const int blocks = meter.blockCount;

    // Preparing for another rate drops all that was measured and derives the sizes anew, such as
    // 960 samples for 10 ms at 96 kHz, while the two counters run on.
    meter.prepare (96000.0);
    EXPECT_EQ (meter.resetCount, 1);
    EXPECT_EQ (meter.blockCount, blocks);
    EXPECT_FALSE (meter.wasPlaying);
    EXPECT_EQ (meter.truePeakMaxLeft, 0.0f);
    EXPECT_EQ (meter.loudness.subBlockLength, 960);
    EXPECT_EQ (meter.truePeak[0].factor, 4);
    EXPECT_EQ (meter.loudness.integrated, minusInf);
    EXPECT_EQ (meter.meanLL, 0.0);
}

namespace
{
/** The loudness of the newest `count` sub-blocks of a section's ring, summed as the section sums
    them, before any floor. */
double plainLoudness (const LoudnessSection& section, int count)
{
    double sum = 0.0;

    // The result is compared exactly, and floating-point sums depend on their order: the full ring
    // is added in storage order, a shorter window from the newest sub-block backwards.
    if (count == LoudnessSection::ringLength)
        for (double e : section.energyRing)
            sum += e;
    else
        for (int k = 1; k <= count; ++k)
            sum += section.energyRing[(size_t) ((section.ringIndex - k + LoudnessSection::ringLength) % LoudnessSection::ringLength)];

    // Dividing by the number of sub-blocks times their length turns the summed energy into a mean
    // per sample.
    return loudnessOfEnergy (sum / (count * (double) section.subBlockLength));
}

/** Every level reading of the meter (dB and LUFS) with its name. */
std::vector<std::pair<const char*, double>> levelReadings (const LoudnessMeter& meter)
{
    const auto& l = meter.loudness;
    std::vector<std::pair<const char*, double>> all { { "momentary", l.momentary }, { "short-term", l.shortTerm },
                                                      { "max momentary", l.maxMomentary }, { "max short-term", l.maxShortTerm },
                                                      { "integrated", l.integrated } };

    for (int c = 0; c < 2; ++c)
    {
        const auto& level = meter.level[(size_t) c];
        const auto& vu = meter.vu[(size_t) c];

        // The crest is left out because it is a difference between levels that reads 0 in silence,
        // so the rule about the floor does not apply to it.
        for (const auto& [name, value] : { std::pair { "peak", level.peak }, { "peak hold", level.peakHold }, { "peak max", level.peakMax },
                                           { "rms", level.rms }, { "rms hold", level.rmsHold }, { "rms max", level.rmsMax },
                                           { "vu", vu.vu }, { "vu long-term", vu.vuLongTerm }, { "vu max", vu.vuMax },
                                           { "vu peak", vu.vuPeak }, { "vu peak max", vu.vuPeakMax } })
            all.push_back ({ name, (double) value });
    }

    return all;
}
} // namespace

// When the input stops, the loudness weighting's tail fades through hundreds of dB before it
// reaches zero, and the VU needle and peak follower fall through the floor on their way to it:
// none of that is a level a meter can show. Each reading is the plain level while that is at or
// above the floor, else no value; momentary and short-term read no value once their windows
// hold nothing above it.
TEST (LoudnessMeterFloor, ASignalThatStopsFallsToNoValueNeverBelowTheFloor)
{
    constexpr int rate = 48000;
    constexpr size_t sound = 2 * rate, silence = 14 * rate;
    auto left = uniformNoise (sound, 7, 0.5f), right = uniformNoise (sound, 8, 0.3f);
    left.resize (sound + silence, 0.0f);
    right.resize (sound + silence, 0.0f);

    LoudnessMeter meter;
    meter.prepare (rate);
    bool tailBelowIt = false, vuPeakFell = false;

    feedMeter (meter, left, right, 512, 0, [&] (size_t done)
    {
        // A failed ASSERT ends only the current call of the lambda. Without this check each later
        // block would report its failure again.
        if (testing::Test::HasFatalFailure())
            return;

        const auto& l = meter.loudness;
        // Converted before subtracting, since the unsigned difference would wrap while the sound
        // is still playing; the time is negative until the stop.
        const auto seconds = ((double) done - (double) sound) / rate;   // since the stop

        for (const auto& [reading, count] : { std::pair { l.momentary, LoudnessSection::momentarySubBlocks },
                                              std::pair { l.shortTerm, LoudnessSection::ringLength } })
        {
            const auto plain = plainLoudness (l, count);
            ASSERT_EQ (reading, plain >= meterFloorDb ? plain : minusInf) << seconds << " s";
            // Remembers that a finite level below the floor did occur. Without one, the comparison
            // above would never have tried the cut to no value.
            tailBelowIt |= std::isfinite (plain) && plain < meterFloorDb;
        }

        for (const auto& [name, value] : levelReadings (meter))
            ASSERT_TRUE (value == minusInf || value >= meterFloorDb) << name << " reads " << value << " " << seconds << " s after the stop";

        // 0.4 s after the stop the window holds only the filter tail; the rest of the half second
        // lets that fall under the floor. The 3 s window gets 0.1 s in the same way.
        if (seconds >= 0.5)
        {
            ASSERT_EQ (l.momentary, minusInf) << seconds;
        }

        if (seconds >= 3.1)
        {
            ASSERT_EQ (l.shortTerm, minusInf) << seconds;
        }

        // The follower's linear level is still above zero while its reading is already minus
        // infinity, so the reading was cut by the floor and not by a level of zero.
        vuPeakFell |= seconds > 0.0 && meter.vu[0].vuPeak == minusInf && meter.vu[0].vuPeakLevel > 0.0;
    });

    EXPECT_TRUE (tailBelowIt) << "the tail passed through levels under the floor";
    EXPECT_TRUE (vuPeakFell) << "the peak follower was still falling when its reading became no value";
    EXPECT_NEAR (meter.loudness.integrated, meter.loudness.maxMomentary - 1.0, 3.0) << "the gated readings keep the sound";
}

// A signal far below the floor reads no value everywhere; one just above it reads its level.
TEST (LoudnessMeterFloor, QuietSignalsReadTheirLevelOnlyAboveTheFloor)
{
    // The floor lies between -110 and -85 dBFS. Integrated loudness shows nothing even at -85,
    // because its gate at -70 LUFS is higher than the floor.
    for (const auto& [dbfs, shows] : { std::pair { -130.0, false }, std::pair { -110.0, false }, std::pair { -85.0, true } })
    {
        LoudnessMeter meter;
        meter.prepare (48000.0);
        const auto tone = sineSegments (48000.0, 1000.0, { { dbfs, 4.0 } });
        feedMeter (meter, tone, tone, 512);

        for (const auto& [name, value] : levelReadings (meter))
        {
            // The view compares the text; comparing the two char pointers would compare addresses.
            if (std::string_view (name) == "integrated")
                EXPECT_EQ (value, minusInf) << dbfs << " dBFS is below the gate";
            else if (shows)
                EXPECT_NEAR (value, dbfs, 4.0) << name << " at " << dbfs << " dBFS";
            else
                EXPECT_EQ (value, minusInf) << name << " at " << dbfs << " dBFS";
        }
    }
}

// Zeros into filters at rest are skipped; the readings must stay those of the plain recurrence
// across silence since the start, signal, long silence (with denormals flushed as on the audio
// thread), an impulse in silence and odd block sizes.
TEST (LoudnessSectionSilence, SkippingRestingFiltersMatchesThePlainRecurrence)
{
   #if defined (__SSE__)
    // The floating-point mode belongs to the thread, so the old value is kept to be put back at
    // the end.
    const auto savedCsr = _mm_getcsr();
    _mm_setcsr (savedCsr | 0x8040);   // flush to zero, denormals are zero
   #endif

    std::vector<float> left, right;
    const auto tone = [&] (int frames, double gain)
    {
        for (int i = 0; i < frames; ++i)
        {
            left.push_back ((float) (gain * std::sin (0.13 * i)));
            right.push_back ((float) (gain * std::sin (0.031 * i + 1.0)));
        }
    };
    const auto silence = [&] (int frames) { left.resize (left.size() + (size_t) frames, 0.0f); right.resize (left.size(), 0.0f); };

    // The extra 100 samples make the first tone start inside a sub-block, not on its edge.
    silence (48000 * 2 + 100);
    tone (48000, 0.3);
    silence (48000 * 8);
    tone (24000, 0.01);
    silence (4800);
    // This single frame is an impulse on the right only: the left gets sin (0) = 0, the right 0.5
    // * sin (1), about 0.42.
    tone (1, 0.5);
    silence (48000 * 6);
    // Negative zero compares equal to zero but has its sign bit set, so it also tests how a zero
    // sample is recognised.
    left.push_back (-0.0f);
    right.push_back (0.0f);
    tone (5000, 0.2);

    LoudnessSection section;
    section.prepare (48000.0);
    // These filters process every sample, zeros included, and so give the recurrence that the
    // section must match even where it skips.
    std::array<KWeightingFilter, 2> plain;
    plain[0].setCoefficients (designKWeighting (48000.0));
    plain[1].setCoefficients (designKWeighting (48000.0));
    double energy = 0.0;
    int fill = 0, ringIndex = 0;
    std::array<double, LoudnessSection::ringLength> ring {};
    bool wentToRest = false, skippedSums = false;
    const int total = (int) left.size();

    // 333 does not divide 480, so sub-blocks close at changing places within the calls.
    for (int start = 0; start < total; start += 333)
    {
        const int n = std::min (333, total - start);
        section.process (left.data() + start, right.data() + start, n);

        for (int i = start; i < start + n; ++i)
        {
            const double yl = plain[0].process ((double) left[(size_t) i]);
            const double yr = plain[1].process ((double) right[(size_t) i]);
            energy += yl * yl + yr * yr;

            if (++fill == section.subBlockLength)
            {
                ring[(size_t) ringIndex] = energy;
                ringIndex = (ringIndex + 1) % LoudnessSection::ringLength;
                energy = 0.0;
                fill = 0;
            }
        }

        // The open sub-block is compared too, so a difference shows in the block where it arises
        // and not only once the sub-block has closed.
        ASSERT_EQ (section.subBlockEnergy, energy) << start;
        ASSERT_EQ (section.energyRing, ring) << start;
        ASSERT_EQ (section.ringIndex, ringIndex);

        // A ring of zeros skips its sums: the readings must be those of the plain sums.
        double momentarySum = 0.0, shortTermSum = 0.0;
        for (int k = 1; k <= LoudnessSection::momentarySubBlocks; ++k)
            momentarySum += ring[(size_t) ((ringIndex - k + LoudnessSection::ringLength) % LoudnessSection::ringLength)];
        for (double e : ring)
            shortTermSum += e;

        ASSERT_EQ (section.momentary, meterReading (loudnessOfEnergy (momentarySum / (LoudnessSection::momentarySubBlocks * (double) section.subBlockLength)))) << start;
        ASSERT_EQ (section.shortTerm, meterReading (loudnessOfEnergy (shortTermSum / (LoudnessSection::ringLength * (double) section.subBlockLength)))) << start;
        // The opening silence closes only 200 sub-blocks, fewer than the 3 s ring holds. Reaching
        // the ring length therefore needs the filter tail to decay to exactly zero in one of the
        // long silences.
        skippedSums |= section.zeroSubBlocks >= LoudnessSection::ringLength;
        wentToRest |= plain[0].highPass.s1 == 0.0 && plain[1].highPass.s1 == 0.0 && plain[0].shelf.s1 == 0.0;
    }

    EXPECT_TRUE (wentToRest);
    EXPECT_TRUE (skippedSums);
    // The signal has 849902 samples, so the last 302 are still in the open sub-block, all from the
    // final tone. The comparison thus ends on real energy, not on zeros.
    EXPECT_GT (section.subBlockEnergy + section.energyRing[0], 0.0);

   #if defined (__SSE__)
    _mm_setcsr (savedCsr);
   #endif
}
