#include "LoudnessSection.h"
#include "Decibels.h"
#include "DigitalSilence.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlis
{

namespace
{
    constexpr double minusInf = -std::numeric_limits<double>::infinity();

    // Energy of the window to enter: positive, finite and above the absolute gate.
    bool entersHistogram (double meanEnergy, double loudness) noexcept
    {
        return meanEnergy > 0.0 && std::isfinite (meanEnergy) && loudness > absoluteGateLufs;
    }
}

LoudnessSection::LoudnessSection()
    : momentary (minusInf), shortTerm (minusInf), integrated (minusInf),
      maxMomentary (minusInf), maxShortTerm (minusInf)
{
}

void LoudnessSection::clearMeasurements() noexcept
{
    momentaryHistogram.clear();
    shortTermHistogram.clear();
    integrated = maxMomentary = maxShortTerm = minusInf;
    loudnessRange = 0.0;
}

void LoudnessSection::prepare (double sampleRate) noexcept
{
    const auto coefficients = designKWeighting (sampleRate);

    for (auto& f : filters)
        f.setCoefficients (coefficients);

    subBlockLength = tenMillisecondSamples (sampleRate);
    subBlockFill = 0;
    subBlockEnergy = 0.0;
    energyRing.fill (0.0);
    ringIndex = 0;
    subBlockCount = 0;
    entryPhase = 0;
    zeroSubBlocks = 0;
    momentary = shortTerm = minusInf;
    clearMeasurements();
}

void LoudnessSection::resetMeasurements() noexcept
{
    clearMeasurements();

    // A partly filled sub-block holds audio from before the reset: it must not count toward
    // the first 400 ms.
    subBlockCount = subBlockFill != 0 ? -1 : 0;
    entryPhase = subBlockCount;
}

bool LoudnessSection::filtersAtRest() const noexcept
{
    double any = 0.0;

    for (const auto& f : filters)
        any += std::abs (f.shelf.s1) + std::abs (f.shelf.s2) + std::abs (f.highPass.s1) + std::abs (f.highPass.s2);

    return any == 0.0;
}

void LoudnessSection::process (const float* left, const float* right, int n) noexcept
{
    // Runs up to each sub-block end on local copies, so the filter states stay in registers.
    for (int done = 0; done < n;)
    {
        const int run = std::min (n - done, subBlockLength - subBlockFill);

        // Zeros into filters holding exact zeros give zeros out and add nothing: a track that has
        // been silent since loading costs no filtering. Once excited, the states may hover near
        // the smallest doubles for ever, so only exact zeros are skipped.
        if (! (filtersAtRest() && isDigitalSilence (left + done, right + done, run)))
        {
            auto fl = filters[0], fr = filters[1];
            double energy = subBlockEnergy;

            for (int i = done; i < done + run; ++i)
            {
                const double yl = fl.process ((double) left[i]);
                const double yr = fr.process ((double) right[i]);
                energy += yl * yl + yr * yr;
            }

            filters[0] = fl;
            filters[1] = fr;
            subBlockEnergy = energy;
        }

        done += run;

        if ((subBlockFill += run) >= subBlockLength)
            closeSubBlock();
    }
}

void LoudnessSection::closeSubBlock() noexcept
{
    energyRing[(size_t) ringIndex] = subBlockEnergy;
    ringIndex = (ringIndex + 1) % ringLength;
    zeroSubBlocks = subBlockEnergy == 0.0 ? std::min (zeroSubBlocks + 1, ringLength) : 0;
    subBlockEnergy = 0.0;
    subBlockFill = 0;
    ++closedSubBlocks;

    const int old = subBlockCount;
    subBlockCount = std::min (old, subBlockCountLimit - 1) + 1;
    // The 100 ms cadence has its own counter: once subBlockCount saturates it no longer
    // passes through multiples of 10.
    entryPhase = (entryPhase + 1) % entryInterval;

    // A ring of nothing but zero sub-blocks sums to exactly zero: a track at rest skips the sums.
    double momentarySum = 0.0, shortTermSum = 0.0;

    if (zeroSubBlocks < ringLength)
    {
        for (int k = 1; k <= momentarySubBlocks; ++k)
            momentarySum += energyRing[(size_t) ((ringIndex - k + ringLength) % ringLength)];

        for (double e : energyRing)
            shortTermSum += e;
    }

    const double m = momentarySum / (momentarySubBlocks * (double) subBlockLength);
    const double s = shortTermSum / (ringLength * (double) subBlockLength);
    momentary = meterReading (loudnessOfEnergy (m));
    shortTerm = meterReading (loudnessOfEnergy (s));

    if (! measuring || old < momentarySubBlocks - 1)
        return;

    maxMomentary = std::max (maxMomentary, momentary);
    const bool shortTermValid = old >= ringLength - 1;

    if (entryPhase == 0)
    {
        if (entersHistogram (m, momentary))
            momentaryHistogram.add (momentary, m);

        integrated = momentaryHistogram.integratedLoudness();

        if (shortTermValid)
        {
            maxShortTerm = std::max (maxShortTerm, shortTerm);

            if (entersHistogram (s, shortTerm))
                shortTermHistogram.add (shortTerm, s);

            loudnessRange = shortTermHistogram.loudnessRange();
        }
    }
    else if (shortTermValid)
    {
        maxShortTerm = std::max (maxShortTerm, shortTerm);
    }
}

} // namespace quenlis
