/*
 * Mutes a stereo signal once a sample goes over a limit, or with lookahead once its true-peak
 * estimate does, and keeps it muted until the guard is armed afresh. process() picks one of two
 * paths: the direct one judges and outputs the same sample, while the lookahead one judges what
 * enters a circular delay and fades what leaves it. Guarded, unguarded and bypassed blocks share
 * that delay and its write position, so switching between them leaves no gap. setLimitDb() needs
 * the filter bound that clearDetectors() measures, so prepare() has to come first.
 */
#include "ProtectionEngine.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <emmintrin.h>

namespace quenlis
{

namespace
{
    bool isFinite (float x) noexcept  { return std::isfinite (x); }
}

int ProtectionEngine::zeroOverLimit (float* samples, int n, float lim) noexcept
{
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 lim4 = _mm_set1_ps (lim);
    int zeroed = 0, i = 0;

    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (samples + i);
        // With lim 1, the samples 0.5, -2, NaN and 1 give a mask of binary 1001: the two outer
        // ones keep their exact bits and two are counted as zeroed.
        const __m128 under = _mm_cmple_ps (_mm_and_ps (x, absMask), lim4);   // false for NaN
        const int kept = _mm_movemask_ps (under);

        if (kept != 0xf)
        {
            _mm_storeu_ps (samples + i, _mm_and_ps (x, under));
            zeroed += 4 - __builtin_popcount ((unsigned) kept);
        }
    }

    for (; i < n; ++i)
    {
        // Negating "at or below" instead of testing "above" also catches NaN, for which both
        // comparisons are false.
        if (! (std::abs (samples[i]) <= lim))
        {
            samples[i] = 0.0f;
            ++zeroed;
        }
    }

    return zeroed;
}

int ProtectionEngine::lookaheadSamplesFor (bool on, double ms, double rate) noexcept
{
    if (! on)
        return 0;

    // clamp() would hand a NaN straight through to lround(), so a value that is not finite becomes
    // the shortest delay. At 48000 Hz 2 ms give 96 samples; at 8000 Hz 1 ms gives 8, which is
    // raised to 17.
    const double clampedMs = std::isfinite (ms) ? std::clamp (ms, minLookaheadMs, maxLookaheadMs) : minLookaheadMs;
    return std::max (minLookaheadSamples, (int) std::lround (clampedMs * rate / 1000.0));
}

int ProtectionEngine::capacityFor (double rate) noexcept
{
    // Uses the same rounding and lower bound as lookaheadSamplesFor(), so a clamped setting fits:
    // 240 samples at 48000 Hz.
    return std::max (minLookaheadSamples, (int) std::lround (maxLookaheadMs * rate / 1000.0));
}

void ProtectionEngine::prepare (double newSampleRate, bool lookahead, double ms)
{
    sampleRate = newSampleRate;
    // The gain climbs from 0 to 1 in 50 ms, which at 48000 Hz is 1/2400 per sample.
    recoveryStep = (float) (1.0 / (recoverySeconds * newSampleRate));
    // The full capacity is taken even with lookahead off, so applyLookahead() can change the
    // length later without allocating.
    const auto capacity = (size_t) capacityFor (newSampleRate);
    delayLeft.assign (capacity, 0.0f);
    delayRight.assign (capacity, 0.0f);
    lookaheadOn = lookahead ? 1 : 0;
    lookaheadMs = ms;
    lookaheadSamples = lookaheadSamplesFor (lookahead, ms, newSampleRate);
    clearDelay();
    gain = 1.0f;

    if (state == tripped)
        state = armed;
}

void ProtectionEngine::clearDelay() noexcept
{
    std::fill (delayLeft.begin(), delayLeft.end(), 0.0f);
    std::fill (delayRight.begin(), delayRight.end(), 0.0f);
    writeIndex = 0;
    clearDetectors();
    holdSamples = fadeLength = fadePosition = 0;
}

void ProtectionEngine::refillDelay (const float* left, const float* right, int first, int count) noexcept
{
    // Comparing count with the room left after first avoids overflow in first + count. It also
    // rejects a delay of length 0 before the modulo below. The samples do not enter the detectors'
    // history; only the output check in processLookahead() judges them.
    if (lookaheadOn == 0 || first < 0 || count <= 0 || count > lookaheadSamples - first)
        return;

    // The sample at writeIndex leaves next.
    for (int k = 0, at = (writeIndex + first) % lookaheadSamples; k < count; ++k)
    {
        delayLeft[(size_t) at] = left[k];
        delayRight[(size_t) at] = right[k];

        if (++at >= lookaheadSamples)
            at = 0;
    }
}

void ProtectionEngine::clearDetectors() noexcept
{
    detectorLeft.prepare();
    detectorRight.prepare();
    std::fill (std::begin (recentLeft), std::end (recentLeft), 0.0f);
    std::fill (std::begin (recentRight), std::end (recentRight), 0.0f);
    recentIndex = 0;
    // An all-zero history counts as a full window of quiet samples, so estimating can be skipped
    // from the start.
    samplesSinceLoud = TruePeakDetector::numTaps;
    detectorsCurrent = true;

    float largest = 0.0f;

    for (int p = 0; p < TruePeakDetector::numPhases; ++p)
    {
        float sum = 0.0f;

        for (int t = 0; t < TruePeakDetector::numTaps; ++t)
            sum += std::abs (detectorLeft.tap (t, p));

        // A filter's output cannot exceed its largest input times the sum of its absolute taps, so
        // the worst phase gives the bound. With a sum of 2, inputs up to 0.4 yield at most 0.8.
        largest = std::max (largest, sum);
    }

    detectorGain = largest;
}

void ProtectionEngine::keepRecent (float x, float y) noexcept
{
    constexpr int taps = TruePeakDetector::numTaps;
    recentLeft[recentIndex] = x;
    recentRight[recentIndex] = y;
    // The mask wraps the index correctly only because the tap count is a power of two.
    recentIndex = (recentIndex + 1) & (taps - 1);

    // A NaN counts as loud. After a loud sample the count reaches taps only when that sample has
    // left the window.
    if (! (std::abs (x) <= safeLevel && std::abs (y) <= safeLevel))
        samplesSinceLoud = 0;
    else if (samplesSinceLoud < taps)
        ++samplesSinceLoud;
}

float ProtectionEngine::truePeak (float x, float y) noexcept
{
    constexpr int taps = TruePeakDetector::numTaps;
    keepRecent (x, y);

    // A tripped guard still estimates, because tripPeak goes on following the signal.
    if (state == off || (state == armed && samplesSinceLoud >= taps))
    {
        detectorsCurrent = false;
        return 0.0f;    // unused, or under the limit by the bound
    }

    if (! detectorsCurrent)
    {
        // Bring the detectors' histories up to date with the last 15 samples first.
        for (int k = 1; k < taps; ++k)
        {
            // recentIndex now points at the oldest entry and x sits just before it, so x is left
            // out here and processed once below. With recentIndex 3, slots 3 to 15, 0 and 1 are
            // replayed and x is in slot 2.
            const int i = (recentIndex + k - 1) & (taps - 1);
            detectorLeft.process (recentLeft[i]);
            detectorRight.process (recentRight[i]);
        }

        detectorsCurrent = true;
    }

    return std::max (detectorLeft.process (x), detectorRight.process (y));
}

bool ProtectionEngine::applyLookahead (bool on, double ms) noexcept
{
    const int newOn = on ? 1 : 0;

    // While lookahead stays off, a new time is not a change; it is taken up when lookahead is
    // switched on.
    if (newOn == lookaheadOn && (newOn == 0 || ms == lookaheadMs))
        return false;

    lookaheadOn = newOn;
    lookaheadMs = ms;
    lookaheadSamples = std::min (lookaheadSamplesFor (on, ms, sampleRate), (int) delayLeft.size());
    clearDelay();
    gain = 1.0f;
    return true;
}

// Arming a tripped guard leaves it tripped; disarming it drops the trip.
void ProtectionEngine::applyArming (bool shouldBeArmed) noexcept
{
    if (! shouldBeArmed)
        state = off;
    else if (state == off)
    {
        state = armed;
        gain = 1.0f;
    }
}

void ProtectionEngine::setLimitDb (float limitDb) noexcept
{
    const float db = std::isfinite (limitDb) ? std::clamp (limitDb, -6.0f, 24.0f) : 0.0f;
    limitLinear = std::pow (10.0f, db / 20.0f);
    // The limit is divided by the filter bound and kept 0.1 percent lower. At 0 dB with a bound of
    // 2 this is about 0.4996. Dividing by at least 1 keeps it below the plain sample limit too.
    safeLevel = 0.999f * limitLinear * truePeakTolerance / std::max (1.0f, detectorGain);
}

void ProtectionEngine::rearm() noexcept
{
    if (state != tripped)
        return;

    state = armed;
    gain = 0.0f;
    clearDelay();
    // Must follow clearDelay(), which zeroes it. The gain stays at 0 while the emptied delay plays
    // out, then ramps up; without lookahead the hold is 0 and the ramp starts at once.
    holdSamples = lookaheadSamples;
}

void ProtectionEngine::trip (float peak, int sampleIndex) noexcept
{
    state = tripped;
    tripPeak = peak;
    // A negative block time means unknown and is passed on as -1. Otherwise sample 480 at 48000 Hz
    // adds 0.01 s.
    tripHostTime = blockHostTime >= 0.0 ? blockHostTime + sampleIndex / sampleRate : -1.0;
    tripTimeMs = juce::Time::currentTimeMillis();
    gainAtTrip = gain;
}

void ProtectionEngine::process (float* left, float* right, int n, bool monoHere, bool guarding) noexcept
{
    const int kept = state;

    // Posing as off turns off tripping, gain and fade in both paths, while the delay and mono sum
    // still run.
    if (! guarding)
        state = off;

    if (lookaheadOn != 0 && lookaheadSamples > 0)
        processLookahead (left, right, n, monoHere);
    else
        processDirect (left, right, n, monoHere);

    if (! guarding)
        state = kept;
}

void ProtectionEngine::passBypassed (float* left, float* right, int n) noexcept
{
    if (lookaheadOn == 0 || lookaheadSamples <= 0 || n <= 0)
        return;

    for (int i = 0; i < n; ++i)
    {
        const float x = left[i], y = right[i];
        left[i] = delayLeft[(size_t) writeIndex];
        right[i] = delayRight[(size_t) writeIndex];
        delayLeft[(size_t) writeIndex] = x;
        delayRight[(size_t) writeIndex] = y;

        if (++writeIndex >= lookaheadSamples)
            writeIndex = 0;

        // As truePeak() keeps them, so the detectors catch up from here when guarding resumes.
        keepRecent (x, y);
    }

    detectorsCurrent = false;
}

void ProtectionEngine::processLookahead (float* left, float* right, int n, bool monoHere) noexcept
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const float lim = limitLinear;
    int i = 0;

    // A quiet stretch under a settled guard: no sample comes near the limit, so the estimate is
    // not needed, nothing trips, the gain stays at 1 and out comes the delayed input. The same
    // steps as the loop below without its branches, up to the first sample that needs them.
    if (state == armed && holdSamples == 0 && gain == 1.0f && samplesSinceLoud >= TruePeakDetector::numTaps)
        i = passQuietStretch (left, right, n, monoHere);

    for (; i < n; ++i)
    {
        const float x = left[i], y = right[i];
        // Runs for each sample in this loop, even when the result is unused, because it also
        // records the history.
        const float tp = truePeak (x, y);
        const float ax = std::abs (x), ay = std::abs (y), atp = std::abs (tp);

        if (state == tripped)
        {
            tripPeak = (isFinite (x) && isFinite (y) && isFinite (tp)) ? std::max (tripPeak, std::max ({ atp, ax, ay })) : infinity;
        }
        else if (state == armed && ! (lim >= ax && lim >= ay && lim >= atp / truePeakTolerance))
        {
            trip ((isFinite (x) && isFinite (y) && isFinite (tp)) ? std::max ({ atp, ax, ay }) : infinity, i);
            // A delay of 96 gives a fade of 80, so the last 16 samples before the tripping one
            // leaves are silent. That covers the 15 earlier inputs its estimate also draws on.
            fadeLength = lookaheadSamples >= minLookaheadSamples ? lookaheadSamples - fadeMarginSamples : 0;
            fadePosition = 0;
        }

        // Reading the slot before overwriting it makes the delay exactly lookaheadSamples long.
        float dx = delayLeft[(size_t) writeIndex], dy = delayRight[(size_t) writeIndex];
        delayLeft[(size_t) writeIndex] = x;
        delayRight[(size_t) writeIndex] = y;

        if (++writeIndex >= lookaheadSamples)
            writeIndex = 0;

        // Summed only after the inputs were judged, since opposite overloads such as 2 and -2
        // would cancel to 0.
        if (monoHere)
            dx = dy = (dx + dy) * 0.5f;

        if (state == off)
        {
            left[i] = dx;
            right[i] = dy;
            continue;
        }

        float g;

        if (state == armed)
        {
            g = gain;

            if (holdSamples > 0)
                --holdSamples;
            else
                gain = std::min (1.0f, gain + recoveryStep);
        }
        else if (fadePosition < fadeLength)
        {
            // Half a cosine falling from gainAtTrip, so a trip during the re-arm ramp causes no
            // jump. At position 40 of 80 it is half of gainAtTrip.
            g = (0.5f * std::cos (juce::MathConstants<float>::pi * (float) fadePosition / (float) fadeLength) + 0.5f) * gainAtTrip;
            ++fadePosition;
        }
        else
        {
            g = 0.0f;
        }

        float outX = dx * g, outY = dy * g;

        // Catches what the input check did not, such as a 0.8 already in the delay when the limit
        // drops to 0.5. If the guard has already tripped, its record stands and the rest of the
        // fade is dropped.
        if (! (std::abs (outX) <= lim && std::abs (outY) <= lim))
        {
            if (state == armed)
                trip (isFinite (outX) && isFinite (outY) ? std::max (std::abs (outX), std::abs (outY)) : infinity, i);

            fadeLength = fadePosition = 0;
            outX = outY = 0.0f;
        }

        left[i] = outX;
        right[i] = outY;
    }
}

// Returns how many samples it finished; the caller's loop continues from there. It relies on a
// gain of 1 and a full count of quiet samples, and leaves both as they are.
int ProtectionEngine::passQuietStretch (float* left, float* right, int n, bool monoHere) noexcept
{
    const float lim = limitLinear;
    const float quiet = std::min (safeLevel, lim);
    const int firstWrite = writeIndex;
    int w = writeIndex, i = 0;

    const auto passes = [&] (float x, float y, float& dx, float& dy)
    {
        if (monoHere)
            dx = dy = (dx + dy) * 0.5f;

        return std::abs (x) <= quiet && std::abs (y) <= quiet && std::abs (dx) <= lim && std::abs (dy) <= lim;
    };

    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 quiet4 = _mm_set1_ps (quiet), lim4 = _mm_set1_ps (lim), half = _mm_set1_ps (0.5f);

    // Runs that end where the delay line wraps; four samples at a time while all four pass (a
    // NaN fails), then one at a time up to the first that does not.
    for (bool stopped = false; i < n && ! stopped;)
    {
        // With 100 samples left, a delay of 96 and w at 90, the run is 6 long: one group of four
        // and two singles.
        const int span = std::min (n - i, lookaheadSamples - w);
        float* delayL = delayLeft.data() + w;
        float* delayR = delayRight.data() + w;
        int k = 0;

        for (; k + 4 <= span; k += 4)
        {
            const __m128 x = _mm_loadu_ps (left + i + k), y = _mm_loadu_ps (right + i + k);
            __m128 dx = _mm_loadu_ps (delayL + k), dy = _mm_loadu_ps (delayR + k);

            if (monoHere)
                dx = dy = _mm_mul_ps (_mm_add_ps (dx, dy), half);

            const __m128 inputsQuiet = _mm_and_ps (_mm_cmple_ps (_mm_and_ps (x, absMask), quiet4), _mm_cmple_ps (_mm_and_ps (y, absMask), quiet4));
            const __m128 outputsUnder = _mm_and_ps (_mm_cmple_ps (_mm_and_ps (dx, absMask), lim4), _mm_cmple_ps (_mm_and_ps (dy, absMask), lim4));

            // Nothing of this group is stored yet, so the single-sample loop can retry it and find
            // the exact sample that fails.
            if (_mm_movemask_ps (_mm_and_ps (inputsQuiet, outputsUnder)) != 0xf)
                break;

            _mm_storeu_ps (delayL + k, x);
            _mm_storeu_ps (delayR + k, y);
            _mm_storeu_ps (left + i + k, dx);
            _mm_storeu_ps (right + i + k, dy);
        }

        for (; k < span; ++k)
        {
            const float x = left[i + k], y = right[i + k];
            float dx = delayL[k], dy = delayR[k];

            // The mono sum has changed only local copies, so the main loop can redo this sample
            // from an untouched delay.
            if (! passes (x, y, dx, dy))
            {
                stopped = true;
                break;
            }

            delayL[k] = x;
            delayR[k] = y;
            left[i + k] = dx;
            right[i + k] = dy;
        }

        i += k;
        w += k;

        if (w >= lookaheadSamples)
            w = 0;
    }

    // The detectors' recent inputs: the last 16 that went into the delay line, which is longer.
    constexpr int taps = TruePeakDetector::numTaps;
    static_assert (minLookaheadSamples > taps);

    for (int p = std::max (0, i - taps); p < i; ++p)
    {
        const auto slot = (size_t) ((firstWrite + p) % lookaheadSamples);
        // After 100 samples from recentIndex 0, inputs 84 to 99 fill slots 4 to 15 and then 0 to
        // 3. The index becomes 4, the oldest again.
        const int r = (recentIndex + p) & (taps - 1);
        recentLeft[r] = delayLeft[slot];
        recentRight[r] = delayRight[slot];
    }

    recentIndex = (recentIndex + i) & (taps - 1);
    writeIndex = w;

    if (i > 0)
        detectorsCurrent = false;

    return i;
}

void ProtectionEngine::processDirect (float* left, float* right, int n, bool monoHere) noexcept
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const float lim = limitLinear;

    for (int i = 0; i < n; ++i)
    {
        const float x = left[i], y = right[i];

        if (state == armed && ! (std::abs (x) <= lim && std::abs (y) <= lim))
        {
            trip (isFinite (x) && isFinite (y) ? std::max (std::abs (x), std::abs (y)) : infinity, i);
            // The overloading sample is the one going out, so there is no time to fade and muting
            // starts with it.
            fadeLength = fadePosition = 0;
        }

        if (state == tripped)
        {
            tripPeak = isFinite (x) && isFinite (y) ? std::max (tripPeak, std::max (std::abs (x), std::abs (y))) : infinity;
            left[i] = right[i] = 0.0f;
            continue;
        }

        float outX = x, outY = y;

        // No output check is needed after this: the mean of two values within the limit is within
        // it, and the gain is at most 1.
        if (monoHere)
            outX = outY = (x + y) * 0.5f;

        if (state == armed)
        {
            outX *= gain;
            outY *= gain;

            if (gain < 1.0f)
                gain = std::min (1.0f, gain + recoveryStep);
        }

        left[i] = outX;
        right[i] = outY;
    }
}

} // namespace quenlis
