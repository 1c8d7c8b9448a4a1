#include "LevelWindow.h"
#include "Decibels.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

LevelWindow::LevelWindow() noexcept
{
    prepare (48000.0);
}

void LevelWindow::prepare (double sampleRate) noexcept
{
    subBlockLength = tenMillisecondSamples (sampleRate);
    fill = 0;
    sumSquares = 0.0;
    subBlockPeak = 0.0f;
    energyRing.fill (0.0);
    peakRing.fill (0.0f);
    rmsRing.fill (0.0);
    ringIndex = 0;
    zeroSubBlocks = 0;
    clearMaxima();
    closeSubBlock();  // every reading from the cleared rings
    fill = 0;
}

void LevelWindow::clearMaxima() noexcept
{
    peakMaxLinear = rmsMaxMeanSquare = 0.0;
    peakMax = rmsMax = amplitudeToDb (0.0);
}

void LevelWindow::process (const float* samples, int n) noexcept
{
    // Runs up to each sub-block end with the sums in locals: stores to members could alias
    // the samples and would pin every step to memory.
    for (int done = 0; done < n;)
    {
        const int run = std::min (n - done, subBlockLength - fill);
        double sum = sumSquares;
        float runPeak = subBlockPeak;

        for (int i = done; i < done + run; ++i)
        {
            const float x = samples[i];
            sum += (double) x * (double) x;
            runPeak = std::max (runPeak, std::abs (x));
        }

        sumSquares = sum;
        subBlockPeak = runPeak;
        done += run;

        if ((fill += run) >= subBlockLength)
            closeSubBlock();
    }
}

/** Window statistics of one close, gathered over the rings newest first. */
struct LevelWindow::RingSums
{
    double e = 0.0;                             // 300 ms mean square
    float p5 = 0.0f, p200 = 0.0f, p300 = 0.0f;
    double r200 = 0.0, e300 = 0.0;
};

void LevelWindow::closeSubBlock() noexcept
{
    if (! closeZeroSubBlock())
    {
        LevelWindow* const windows[] = { this };
        closeWithSums (windows);
    }
}

void LevelWindow::closeSubBlocks (LevelWindow& a, LevelWindow& b) noexcept
{
    if (&a == &b)
    {
        a.closeSubBlock();
        b.closeSubBlock();
        return;
    }

    const bool aDone = a.closeZeroSubBlock();
    const bool bDone = b.closeZeroSubBlock();

    if (! aDone && ! bDone)
    {
        LevelWindow* const windows[] = { &a, &b };
        closeWithSums (windows);
    }
    else if (! aDone || ! bDone)
    {
        LevelWindow* const windows[] = { aDone ? &b : &a };
        closeWithSums (windows);
    }
}

bool LevelWindow::closeZeroSubBlock() noexcept
{
    // A ring of nothing but zero sub-blocks gives the same readings as the close before it: a
    // track at rest skips the sums. Any non-zero sub-block restarts the count.
    if (sumSquares == 0.0 && subBlockPeak == 0.0f)
    {
        if (zeroSubBlocks > ringLength)
        {
            peakMax = amplitudeReading (peakMaxLinear);   // the maxima may have been cleared since
            rmsMax = powerReading (rmsMaxMeanSquare);
            ringIndex = (ringIndex + 1) % ringLength;
            fill = 0;
            return true;
        }

        ++zeroSubBlocks;
    }
    else
    {
        zeroSubBlocks = 0;
    }

    return false;
}

template <std::size_t count>
void LevelWindow::closeWithSums (LevelWindow* const (&windows)[count]) noexcept
{
    // Each window's sums run newest first in its own order; the windows only take turns, so each
    // sum is what a close of that window alone gives.
    RingSums sums[count];
    int newest[count];
    double recentEnergy[count] {};

    for (std::size_t w = 0; w < count; ++w)
    {
        auto& window = *windows[w];
        newest[w] = window.ringIndex;
        window.energyRing[(size_t) newest[w]] = window.sumSquares;
        window.peakRing[(size_t) newest[w]] = window.subBlockPeak;
    }

    const auto slotOf = [] (int newestSlot, int age) { const int s = newestSlot - age; return (size_t) (s < 0 ? s + ringLength : s); };

    for (int age = 0; age < rmsSubBlocks; ++age)
        for (std::size_t w = 0; w < count; ++w)
            recentEnergy[w] += windows[w]->energyRing[slotOf (newest[w], age)];

    for (std::size_t w = 0; w < count; ++w)
    {
        auto& window = *windows[w];
        sums[w].e = recentEnergy[w] / (rmsSubBlocks * (double) window.subBlockLength);
        window.rmsRing[(size_t) newest[w]] = sums[w].e;
    }

    // Newest first: the short peak window, then the hold windows, then the whole ring.
    for (int age = 0; age < ringLength; ++age)
    {
        for (std::size_t w = 0; w < count; ++w)
        {
            const auto& window = *windows[w];
            auto& sum = sums[w];
            const auto slot = slotOf (newest[w], age);
            sum.p300 = std::max (sum.p300, window.peakRing[slot]);
            sum.e300 += window.energyRing[slot];

            if (age < holdSubBlocks)
            {
                sum.r200 = std::max (sum.r200, window.rmsRing[slot]);
                if (age < peakSubBlocks)
                    sum.p5 = sum.p300;
                sum.p200 = sum.p300;
            }
        }
    }

    for (std::size_t w = 0; w < count; ++w)
        windows[w]->finishClose (sums[w]);
}

void LevelWindow::finishClose (const RingSums& sums) noexcept
{
    const double e = sums.e;

    if (measuring)
    {
        peakMaxLinear = std::max (peakMaxLinear, (double) subBlockPeak);
        rmsMaxMeanSquare = std::max (rmsMaxMeanSquare, e);
    }

    peak = amplitudeReading (sums.p5);
    peakHold = amplitudeReading (sums.p200);
    peakMax = amplitudeReading (peakMaxLinear);
    rms = powerReading (e);
    rmsHold = powerReading (sums.r200);
    rmsMax = powerReading (rmsMaxMeanSquare);

    const double meanSquare = sums.e300 / (ringLength * (double) subBlockLength);
    crest = meanSquare > 0.0 ? (float) (20.0 * std::log10 ((double) sums.p300) - 10.0 * std::log10 (meanSquare)) : 0.0f;

    ringIndex = (ringIndex + 1) % ringLength;
    fill = 0;
    sumSquares = 0.0;
    subBlockPeak = 0.0f;
}

} // namespace quenlis
