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

void LevelWindow::closeSubBlock() noexcept
{
    // A ring of nothing but zero sub-blocks gives the same readings as the close before it: a
    // track at rest skips the sums. Any non-zero sub-block restarts the count.
    if (sumSquares == 0.0 && subBlockPeak == 0.0f)
    {
        if (zeroSubBlocks > ringLength)
        {
            peakMax = amplitudeToDb (peakMaxLinear);   // the maxima may have been cleared since
            rmsMax = powerToDb (rmsMaxMeanSquare);
            ringIndex = (ringIndex + 1) % ringLength;
            fill = 0;
            return;
        }

        ++zeroSubBlocks;
    }
    else
    {
        zeroSubBlocks = 0;
    }

    const auto at = [this] (int age) { return (size_t) ((ringIndex - age + ringLength) % ringLength); };

    energyRing[(size_t) ringIndex] = sumSquares;
    peakRing[(size_t) ringIndex] = subBlockPeak;

    double recentEnergy = 0.0;
    for (int age = 0; age < rmsSubBlocks; ++age)
        recentEnergy += energyRing[at (age)];

    const double e = recentEnergy / (rmsSubBlocks * (double) subBlockLength);
    rmsRing[(size_t) ringIndex] = e;

    // Newest first: the short peak window, then the hold windows, then the whole ring.
    float p5 = 0.0f, p200 = 0.0f, p300 = 0.0f;
    double r200 = 0.0, e300 = 0.0;

    for (int age = 0; age < ringLength; ++age)
    {
        const auto slot = at (age);
        p300 = std::max (p300, peakRing[slot]);
        e300 += energyRing[slot];

        if (age < holdSubBlocks)
        {
            r200 = std::max (r200, rmsRing[slot]);
            if (age < peakSubBlocks)
                p5 = p300;
            p200 = p300;
        }
    }

    if (measuring)
    {
        peakMaxLinear = std::max (peakMaxLinear, (double) subBlockPeak);
        rmsMaxMeanSquare = std::max (rmsMaxMeanSquare, e);
    }

    peak = amplitudeToDb (p5);
    peakHold = amplitudeToDb (p200);
    peakMax = amplitudeToDb (peakMaxLinear);
    rms = powerToDb (e);
    rmsHold = powerToDb (r200);
    rmsMax = powerToDb (rmsMaxMeanSquare);

    const double meanSquare = e300 / (ringLength * (double) subBlockLength);
    crest = meanSquare > 0.0 ? (float) (20.0 * std::log10 ((double) p300) - 10.0 * std::log10 (meanSquare)) : 0.0f;

    ringIndex = (ringIndex + 1) % ringLength;
    fill = 0;
    sumSquares = 0.0;
    subBlockPeak = 0.0f;
}

} // namespace quenlis
