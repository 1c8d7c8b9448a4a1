#include "LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quenlis
{

namespace
{
    constexpr double correlationFloor = 1.0e-24;
    constexpr double energyFloor = 1.0e-12;
    constexpr float widthOfPureSide = 100.0f;

    bool allFinite (const float* samples, int n) noexcept
    {
        // x - x is 0 for finite x and NaN otherwise; summing keeps the loop branch-free.
        float acc = 0.0f;
        for (int i = 0; i < n; ++i)
            acc += samples[i] - samples[i];
        return acc == 0.0f;
    }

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

    if (allFinite (left, n) && allFinite (right, n))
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

    loudness.process (left, right, n);
    VuBallistics::processStereo (vu[0], vu[1], left, right, n);

    const double a = stereoCoefficient;
    double ll = meanLL, rr = meanRR, lr = meanLR;
    auto& levelLeft = level[0];
    auto& levelRight = level[1];

    if (levelLeft.subBlockLength == levelRight.subBlockLength && levelLeft.fill == levelRight.fill)
    {
        // The level sums and the stereo means in one pass: each is a chain of dependent steps,
        // and side by side they wait for each other no longer than the longest of them.
        for (int done = 0; done < n;)
        {
            const int run = std::min (n - done, levelLeft.subBlockLength - levelLeft.fill);
            double sumLeft = levelLeft.sumSquares, sumRight = levelRight.sumSquares;
            float peakLeft = levelLeft.subBlockPeak, peakRight = levelRight.subBlockPeak;

            for (int i = done; i < done + run; ++i)
            {
                const float x = left[i], y = right[i];
                sumLeft += (double) x * (double) x;
                peakLeft = std::max (peakLeft, std::abs (x));
                sumRight += (double) y * (double) y;
                peakRight = std::max (peakRight, std::abs (y));

                const double l = x, r = y;
                ll += a * (l * l - ll);
                rr += a * (r * r - rr);
                lr += a * (l * r - lr);
            }

            levelLeft.sumSquares = sumLeft;
            levelLeft.subBlockPeak = peakLeft;
            levelRight.sumSquares = sumRight;
            levelRight.subBlockPeak = peakRight;
            done += run;

            if ((levelLeft.fill += run) >= levelLeft.subBlockLength)
                levelLeft.closeSubBlock();

            if ((levelRight.fill += run) >= levelRight.subBlockLength)
                levelRight.closeSubBlock();
        }
    }
    else
    {
        levelLeft.process (left, n);
        levelRight.process (right, n);

        for (int i = 0; i < n; ++i)
        {
            const double l = left[i], r = right[i];
            ll += a * (l * l - ll);
            rr += a * (r * r - rr);
            lr += a * (l * r - lr);
        }
    }

    if (! std::isfinite (ll) || ! std::isfinite (rr) || ! std::isfinite (lr))
        ll = rr = lr = 0.0;

    meanLL = ll;
    meanRR = rr;
    meanLR = lr;
}

} // namespace quenlis
