#include "LoudnessMeter.h"
#include "DigitalSilence.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <emmintrin.h>

namespace quenlis
{

namespace
{
    constexpr double correlationFloor = 1.0e-24;
    constexpr double energyFloor = 1.0e-12;
    constexpr float widthOfPureSide = 100.0f;

    void copySanitised (const float* in, float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = std::isfinite (in[i]) ? in[i] : 0.0f;
    }
}

StereoReadings stereoReadingsFrom (double ll, double rr, double lr) noexcept
{
    StereoReadings r;

    if (ll * rr > correlationFloor)
        r.correlation = (float) std::clamp (lr / std::sqrt (ll * rr), -1.0, 1.0);

    const double mid = std::max (0.0, ll + rr + 2.0 * lr);
    const double side = std::max (0.0, ll + rr - 2.0 * lr);

    if (mid > energyFloor)
        r.width = (float) std::sqrt (side / mid);
    else if (side > energyFloor)
        r.width = widthOfPureSide;

    if (ll + rr > energyFloor)
        r.balance = (float) ((rr - ll) / (ll + rr));

    return r;
}

LoudnessMeter::LoudnessMeter() noexcept
{
    std::fill (std::begin (scratchLeft), std::end (scratchLeft), 0.0f);
    std::fill (std::begin (scratchRight), std::end (scratchRight), 0.0f);
}

void LoudnessMeter::prepare (double sampleRate) noexcept
{
    loudness.prepare (sampleRate);

    for (int c = 0; c < 2; ++c)
    {
        truePeak[(size_t) c].design (sampleRate);
        level[(size_t) c].prepare (sampleRate);
        vu[(size_t) c].design (sampleRate);
    }

    const double rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    stereoCoefficient = 1.0 - std::exp (-1.0 / (stereoTimeConstantSeconds * rate));
    meanLL = meanRR = meanLR = 0.0;
    truePeakMaxLeft = truePeakMaxRight = 0.0f;
    blockTruePeak = 0.0f;
    wasPlaying = false;
    setMeasuring (true);
}

void LoudnessMeter::setMeasuring (bool shouldMeasure) noexcept
{
    measuring = shouldMeasure;
    loudness.measuring = shouldMeasure;

    for (int c = 0; c < 2; ++c)
    {
        level[(size_t) c].measuring = shouldMeasure;
        vu[(size_t) c].measuring = shouldMeasure;
    }
}

void LoudnessMeter::resetMeasurements() noexcept
{
    loudness.resetMeasurements();

    for (int c = 0; c < 2; ++c)
    {
        level[(size_t) c].clearMaxima();
        vu[(size_t) c].clearMaxima();
    }

    truePeakMaxLeft = truePeakMaxRight = 0.0f;
    ++resetCount;
}

void LoudnessMeter::process (const float* left, const float* right, int numFrames, int transportFlags) noexcept
{
    if ((transportFlags & transportHasInfo) != 0)
    {
        const bool playing = (transportFlags & transportPlaying) != 0;

        if (playing && ! wasPlaying)
            resetMeasurements();

        wasPlaying = playing;
        setMeasuring (playing);
    }
    else if (! measuring)
    {
        setMeasuring (true);
    }

    const int n = std::max (numFrames, 0);
    const float peakLeft = truePeak[0].blockPeak (left, n);
    const float peakRight = truePeak[1].blockPeak (right, n);
    blockTruePeak = std::max (peakLeft, peakRight);

    if (measuring)
    {
        truePeakMaxLeft = std::max (truePeakMaxLeft, peakLeft);
        truePeakMaxRight = std::max (truePeakMaxRight, peakRight);
    }

    // The oversamplers have looked at every sample already.
    if (! truePeak[0].hadNonFinite() && ! truePeak[1].hadNonFinite())
    {
        runStages (left, right, n);
    }
    else
    {
        for (int start = 0; start < n; start += scratchLength)
        {
            const int count = std::min (scratchLength, n - start);
            copySanitised (left + start, scratchLeft, count);
            copySanitised (right + start, scratchRight, count);
            runStages (scratchLeft, scratchRight, count);
        }
    }

    ++blockCount;
}

void LoudnessMeter::runStages (const float* left, const float* right, int n) noexcept
{
    if (n <= 0)
        return;

    if (partsInStep())
        runPartsInStep (left, right, n);
    else
        runPartsOneByOne (left, right, n);

    if (! std::isfinite (meanLL) || ! std::isfinite (meanRR) || ! std::isfinite (meanLR))
        meanLL = meanRR = meanLR = 0.0;
}

bool LoudnessMeter::partsInStep() const noexcept
{
    const int length = loudness.subBlockLength, fill = loudness.subBlockFill;

    for (int c = 0; c < 2; ++c)
    {
        const auto& l = level[(size_t) c];
        const auto& v = vu[(size_t) c];

        if (l.subBlockLength != length || l.fill != fill || v.subBlockLength != length || v.sampleCounter != fill)
            return false;
    }

    return true;
}

void LoudnessMeter::runPartsInStep (const float* left, const float* right, int n) noexcept
{
    // Every part closes its 10 ms sub-blocks at the same samples: one loop runs them all side by
    // side, each on the steps and with the skips it takes on its own, so every state and reading
    // is the same to the bit.
    auto& [levelLeft, levelRight] = level;
    auto& [vuLeft, vuRight] = vu;

    for (int done = 0; done < n;)
    {
        const int run = std::min (n - done, loudness.subBlockLength - loudness.subBlockFill);
        const float* l = left + done;
        const float* r = right + done;

        // Zeros into filters and needles at exact rest leave them there (see their own loops).
        const bool filtersRest = loudness.filtersAtRest(), needlesRest = vuLeft.isAtRest() && vuRight.isAtRest();
        const bool silent = (filtersRest || needlesRest) && isDigitalSilence (l, r, run);
        const bool weighting = ! (filtersRest && silent), needles = ! (needlesRest && silent);

        if (weighting && needles)       stepBothChannels<true, true> (l, r, run);
        else if (weighting)             stepBothChannels<true, false> (l, r, run);
        else if (needles)               stepBothChannels<false, true> (l, r, run);
        else                            stepBothChannels<false, false> (l, r, run);

        done += run;
        levelLeft.fill += run;
        levelRight.fill += run;
        vuLeft.sampleCounter += run;
        vuRight.sampleCounter += run;

        if ((loudness.subBlockFill += run) >= loudness.subBlockLength)
        {
            loudness.closeSubBlock();
            LevelWindow::closeSubBlocks (levelLeft, levelRight);
            vuLeft.closeSubBlock();
            vuRight.closeSubBlock();
        }
    }

    vuLeft.clearNonFiniteState();
    vuRight.clearNonFiniteState();
}

// Both channels side by side in the two lanes of SSE2 vectors (left in lane 0), every lane doing
// the scalar code's operations in its order: separate multiplies and adds, no reassociation.
template <bool weighting, bool needles>
void LoudnessMeter::stepBothChannels (const float* left, const float* right, int n) noexcept
{
    const auto pair = [] (double l, double r) { return _mm_set_pd (r, l); };
    const auto sumOfLanes = [] (__m128d v) { return _mm_add_sd (v, _mm_unpackhi_pd (v, v)); };
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128 absMaskFloat = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    // Weighting filters, shelf then high-pass, with the sum of both channels' squares.
    auto& [filterLeft, filterRight] = loudness.filters;
    const auto& shelfL = filterLeft.shelf.coefficients;
    const auto& shelfR = filterRight.shelf.coefficients;
    const auto& highL = filterLeft.highPass.coefficients;
    const auto& highR = filterRight.highPass.coefficients;
    const __m128d sb0 = pair (shelfL.b0, shelfR.b0), sb1 = pair (shelfL.b1, shelfR.b1), sb2 = pair (shelfL.b2, shelfR.b2);
    const __m128d sa1 = pair (shelfL.a1, shelfR.a1), sa2 = pair (shelfL.a2, shelfR.a2);
    const __m128d hb0 = pair (highL.b0, highR.b0), hb1 = pair (highL.b1, highR.b1), hb2 = pair (highL.b2, highR.b2);
    const __m128d ha1 = pair (highL.a1, highR.a1), ha2 = pair (highL.a2, highR.a2);
    __m128d shelf1 = pair (filterLeft.shelf.s1, filterRight.shelf.s1), shelf2 = pair (filterLeft.shelf.s2, filterRight.shelf.s2);
    __m128d high1 = pair (filterLeft.highPass.s1, filterRight.highPass.s1), high2 = pair (filterLeft.highPass.s2, filterRight.highPass.s2);
    __m128d energy = _mm_set_sd (loudness.subBlockEnergy);

    // Needles.
    const VuBallistics::RunState needleLeft (vu[0]), needleRight (vu[1]);
    const __m128d vv = pair (needleLeft.vv, needleRight.vv), vr = pair (needleLeft.vr, needleRight.vr), vn = pair (needleLeft.vn, needleRight.vn);
    const __m128d nn = pair (needleLeft.nn, needleRight.nn), nv = pair (needleLeft.nv, needleRight.nv), nr = pair (needleLeft.nr, needleRight.nr);
    const __m128d decay = pair (needleLeft.peakDecay, needleRight.peakDecay), attack = pair (needleLeft.peakAttack, needleRight.peakAttack);
    __m128d needle = pair (needleLeft.needle, needleRight.needle), velocity = pair (needleLeft.velocity, needleRight.velocity);
    __m128d envelope = pair (needleLeft.peakEnvelope, needleRight.peakEnvelope), vuPeak = pair (needleLeft.vuPeakLevel, needleRight.vuPeakLevel);

    // Level sums and peaks, and the stereo means (L² and R² in the lanes, L·R on its own).
    __m128d sums = pair (level[0].sumSquares, level[1].sumSquares);
    __m128 peaks = _mm_setr_ps (level[0].subBlockPeak, level[1].subBlockPeak, 0.0f, 0.0f);
    const __m128d alpha = _mm_set1_pd (stereoCoefficient);
    __m128d means = pair (meanLL, meanRR);
    __m128d product = _mm_set_sd (meanLR);

    for (int i = 0; i < n; ++i)
    {
        const __m128 xf = _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));
        const __m128d x = _mm_cvtps_pd (xf);
        const __m128d squares = _mm_mul_pd (x, x);

        sums = _mm_add_pd (sums, squares);
        peaks = _mm_max_ps (_mm_and_ps (xf, absMaskFloat), peaks);   // std::max (peak, |x|)
        means = _mm_add_pd (means, _mm_mul_pd (alpha, _mm_sub_pd (squares, means)));
        product = _mm_add_sd (product, _mm_mul_sd (alpha, _mm_sub_sd (_mm_mul_sd (x, _mm_unpackhi_pd (x, x)), product)));

        if constexpr (weighting)
        {
            const __m128d y = _mm_add_pd (_mm_mul_pd (sb0, x), shelf1);
            shelf1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (sb1, x), _mm_mul_pd (sa1, y)), shelf2);
            shelf2 = _mm_sub_pd (_mm_mul_pd (sb2, x), _mm_mul_pd (sa2, y));

            const __m128d z = _mm_add_pd (_mm_mul_pd (hb0, y), high1);
            high1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (hb1, y), _mm_mul_pd (ha1, z)), high2);
            high2 = _mm_sub_pd (_mm_mul_pd (hb2, y), _mm_mul_pd (ha2, z));

            energy = _mm_add_sd (energy, sumOfLanes (_mm_mul_pd (z, z)));
        }

        if constexpr (needles)
        {
            const __m128d magnitude = _mm_and_pd (x, absMask);
            const __m128d newVelocity = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (vv, velocity), _mm_mul_pd (vr, magnitude)), _mm_mul_pd (vn, needle));
            needle = _mm_add_pd (_mm_add_pd (_mm_mul_pd (nn, needle), _mm_mul_pd (nv, velocity)), _mm_mul_pd (nr, magnitude));
            velocity = newVelocity;
            envelope = _mm_max_pd (magnitude, _mm_mul_pd (envelope, decay));   // std::max (envelope · decay, |x|)

            const __m128d rising = _mm_cmpgt_pd (envelope, vuPeak);
            const __m128d risen = _mm_add_pd (vuPeak, _mm_mul_pd (_mm_sub_pd (envelope, vuPeak), attack));
            vuPeak = _mm_or_pd (_mm_and_pd (rising, risen), _mm_andnot_pd (rising, envelope));
        }
    }

    const auto lane = [] (__m128d v, int k) { return k == 0 ? _mm_cvtsd_f64 (v) : _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); };

    if constexpr (weighting)
    {
        filterLeft.shelf.s1 = lane (shelf1, 0);
        filterRight.shelf.s1 = lane (shelf1, 1);
        filterLeft.shelf.s2 = lane (shelf2, 0);
        filterRight.shelf.s2 = lane (shelf2, 1);
        filterLeft.highPass.s1 = lane (high1, 0);
        filterRight.highPass.s1 = lane (high1, 1);
        filterLeft.highPass.s2 = lane (high2, 0);
        filterRight.highPass.s2 = lane (high2, 1);
        loudness.subBlockEnergy = _mm_cvtsd_f64 (energy);
    }

    if constexpr (needles)
    {
        for (int c = 0; c < 2; ++c)
        {
            auto& v = vu[(size_t) c];
            v.needle = lane (needle, c);
            v.velocity = lane (velocity, c);
            v.peakEnvelope = lane (envelope, c);
            v.vuPeakLevel = lane (vuPeak, c);
        }
    }

    alignas (16) float peakLanes[4];
    _mm_store_ps (peakLanes, peaks);
    level[0].sumSquares = lane (sums, 0);
    level[1].sumSquares = lane (sums, 1);
    level[0].subBlockPeak = peakLanes[0];
    level[1].subBlockPeak = peakLanes[1];
    meanLL = lane (means, 0);
    meanRR = lane (means, 1);
    meanLR = _mm_cvtsd_f64 (product);
}

void LoudnessMeter::runPartsOneByOne (const float* left, const float* right, int n) noexcept
{
    loudness.process (left, right, n);
    VuBallistics::processStereo (vu[0], vu[1], left, right, n);
    level[0].process (left, n);
    level[1].process (right, n);

    const double a = stereoCoefficient;
    double ll = meanLL, rr = meanRR, lr = meanLR;

    for (int i = 0; i < n; ++i)
    {
        const double l = left[i], r = right[i];
        ll += a * (l * l - ll);
        rr += a * (r * r - rr);
        lr += a * (l * r - lr);
    }

    meanLL = ll;
    meanRR = rr;
    meanLR = lr;
}

} // namespace quenlis
