#include "ProtectionEngine.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlis
{

namespace
{
    bool isFinite (float x) noexcept  { return std::isfinite (x); }
}

int ProtectionEngine::lookaheadSamplesFor (bool on, double ms, double rate) noexcept
{
    if (! on)
        return 0;

    const double clampedMs = std::isfinite (ms) ? std::clamp (ms, minLookaheadMs, maxLookaheadMs) : minLookaheadMs;
    return std::max (minLookaheadSamples, (int) std::lround (clampedMs * rate / 1000.0));
}

int ProtectionEngine::capacityFor (double rate) noexcept
{
    return std::max (minLookaheadSamples, (int) std::lround (maxLookaheadMs * rate / 1000.0));
}

void ProtectionEngine::prepare (double newSampleRate, bool lookahead, double ms)
{
    sampleRate = newSampleRate;
    recoveryStep = (float) (1.0 / (recoverySeconds * newSampleRate));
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

void ProtectionEngine::clearDetectors() noexcept
{
    detectorLeft.prepare();
    detectorRight.prepare();
    std::fill (std::begin (recentLeft), std::end (recentLeft), 0.0f);
    std::fill (std::begin (recentRight), std::end (recentRight), 0.0f);
    recentIndex = 0;
    samplesSinceLoud = TruePeakDetector::numTaps;
    detectorsCurrent = true;

    float largest = 0.0f;

    for (int p = 0; p < TruePeakDetector::numPhases; ++p)
    {
        float sum = 0.0f;

        for (int t = 0; t < TruePeakDetector::numTaps; ++t)
            sum += std::abs (detectorLeft.tap (t, p));

        largest = std::max (largest, sum);
    }

    detectorGain = largest;
}

float ProtectionEngine::truePeak (float x, float y) noexcept
{
    constexpr int taps = TruePeakDetector::numTaps;
    recentLeft[recentIndex] = x;
    recentRight[recentIndex] = y;
    recentIndex = (recentIndex + 1) & (taps - 1);

    if (! (std::abs (x) <= safeLevel && std::abs (y) <= safeLevel))
        samplesSinceLoud = 0;
    else if (samplesSinceLoud < taps)
        ++samplesSinceLoud;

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

    if (newOn == lookaheadOn && (newOn == 0 || ms == lookaheadMs))
        return false;

    lookaheadOn = newOn;
    lookaheadMs = ms;
    lookaheadSamples = std::min (lookaheadSamplesFor (on, ms, sampleRate), (int) delayLeft.size());
    clearDelay();
    gain = 1.0f;
    return true;
}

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
    safeLevel = 0.999f * limitLinear * truePeakTolerance / std::max (1.0f, detectorGain);
}

void ProtectionEngine::rearm() noexcept
{
    if (state != tripped)
        return;

    state = armed;
    gain = 0.0f;
    clearDelay();
    holdSamples = lookaheadSamples;
}

void ProtectionEngine::trip (float peak, int sampleIndex) noexcept
{
    state = tripped;
    tripPeak = peak;
    tripHostTime = blockHostTime >= 0.0 ? blockHostTime + sampleIndex / sampleRate : -1.0;
    tripTimeMs = juce::Time::currentTimeMillis();
    gainAtTrip = gain;
}

void ProtectionEngine::process (float* left, float* right, int n, bool monoHere, bool guarding) noexcept
{
    const int kept = state;

    if (! guarding)
        state = off;

    if (lookaheadOn != 0 && lookaheadSamples > 0)
        processLookahead (left, right, n, monoHere);
    else
        processDirect (left, right, n, monoHere);

    if (! guarding)
        state = kept;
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
    {
        const float quiet = std::min (safeLevel, lim);
        int w = writeIndex, r = recentIndex;

        for (; i < n; ++i)
        {
            const float x = left[i], y = right[i];
            float dx = delayLeft[(size_t) w], dy = delayRight[(size_t) w];

            if (monoHere)
                dx = dy = (dx + dy) * 0.5f;

            if (! (std::abs (x) <= quiet && std::abs (y) <= quiet && std::abs (dx) <= lim && std::abs (dy) <= lim))
                break;

            recentLeft[r] = x;
            recentRight[r] = y;
            r = (r + 1) & (TruePeakDetector::numTaps - 1);
            delayLeft[(size_t) w] = x;
            delayRight[(size_t) w] = y;

            if (++w >= lookaheadSamples)
                w = 0;

            left[i] = dx;
            right[i] = dy;
        }

        writeIndex = w;
        recentIndex = r;

        if (i > 0)
            detectorsCurrent = false;
    }

    for (; i < n; ++i)
    {
        const float x = left[i], y = right[i];
        const float tp = truePeak (x, y);
        const float ax = std::abs (x), ay = std::abs (y), atp = std::abs (tp);

        if (state == tripped)
        {
            tripPeak = (isFinite (x) && isFinite (y) && isFinite (tp)) ? std::max (tripPeak, std::max ({ atp, ax, ay })) : infinity;
        }
        else if (state == armed && ! (lim >= ax && lim >= ay && lim >= atp / truePeakTolerance))
        {
            trip ((isFinite (x) && isFinite (y) && isFinite (tp)) ? std::max ({ atp, ax, ay }) : infinity, i);
            fadeLength = lookaheadSamples >= minLookaheadSamples ? lookaheadSamples - fadeMarginSamples : 0;
            fadePosition = 0;
        }

        float dx = delayLeft[(size_t) writeIndex], dy = delayRight[(size_t) writeIndex];
        delayLeft[(size_t) writeIndex] = x;
        delayRight[(size_t) writeIndex] = y;

        if (++writeIndex >= lookaheadSamples)
            writeIndex = 0;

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
            g = (0.5f * std::cos (juce::MathConstants<float>::pi * (float) fadePosition / (float) fadeLength) + 0.5f) * gainAtTrip;
            ++fadePosition;
        }
        else
        {
            g = 0.0f;
        }

        float outX = dx * g, outY = dy * g;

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
            fadeLength = fadePosition = 0;
        }

        if (state == tripped)
        {
            tripPeak = isFinite (x) && isFinite (y) ? std::max (tripPeak, std::max (std::abs (x), std::abs (y))) : infinity;
            left[i] = right[i] = 0.0f;
            continue;
        }

        float outX = x, outY = y;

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
