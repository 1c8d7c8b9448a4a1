/*
 * Measures the span of levels in the displayed curves and turns it into a vertical range that
 * glides toward a grid-aligned target. A caller measures, passes the result to retarget, which
 * sets the targets, and then calls ease, which moves the shown bounds. Holds are counted in calls,
 * so retarget has to run on each tick, even with an unchanged measurement.
 */
#include "TonalRange.h"

#include "engine/CurveStatistics.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

void MeasuredRange::include (const float* displayCurveDb) noexcept
{
    for (int b = 0; b < ReferenceCurve::numBands; ++b)
    {
        const auto hz = bandCentreHz (b);

        // Written as a negated comparison so that a NaN level is skipped too.
        if (hz < lowestMeasuredHz || hz > highestMeasuredHz || ! (displayCurveDb[b] > floorDb))
            continue;

        lo = std::min (lo, displayCurveDb[b]);
        hi = std::max (hi, displayCurveDb[b]);
    }
}

bool RangeInputs::operator== (const RangeInputs& other) const noexcept
{
    return reference == other.reference && channelRow == other.channelRow && tilt == other.tilt
        && hasFrame == other.hasFrame;
}

MeasuredRange measureTonalRange (const float* referenceLow, const float* referenceHigh, const float* mix,
                                 const float* mixLow, const float* mixHigh) noexcept
{
    MeasuredRange range;

    if (referenceLow != nullptr && referenceHigh != nullptr)
    {
        range.include (referenceLow);
        range.include (referenceHigh);
    }

    if (mix != nullptr)
        range.include (mix);

    // With a span of -50 to -20 dB and a mix range reaching down to -70, the low bound stops at
    // -56.
    if (mix != nullptr && ! range.isEmpty() && mixLow != nullptr && mixHigh != nullptr)
    {
        auto widened = range;
        widened.include (mixLow);
        widened.include (mixHigh);
        range.lo = std::max (range.lo - TonalAutoRange::mixRangeAllowanceDb, widened.lo);
        range.hi = std::min (range.hi + TonalAutoRange::mixRangeAllowanceDb, widened.hi);
    }

    return range;
}

void TonalAutoRange::retarget (const MeasuredRange& measured, const RangeInputs& now) noexcept
{
    if (measured.isEmpty())
        return;

    // A span of -50 to -20 dB asks for -53 and -15.5 with its room, which the grid turns into -54
    // and -12.
    const auto newLow = gridDb * std::floor ((measured.lo - roomBelowDb) / gridDb);
    const auto newHigh = gridDb * std::ceil ((measured.hi + roomAboveDb) / gridDb);

    if (now != remembered)
    {
        remembered = now;
        targetLow = newLow;
        targetHigh = newHigh;
        lowHold = highHold = 0;
        return;
    }

    // Each bound alone: widening is taken at once, narrowing only once asked for long enough.
    const auto follow = [] (float& target, int& hold, float wanted, bool widens)
    {
        // Any tick that does not ask to narrow resets the count, so the ticks must be consecutive.
        // The last one's wish becomes the target.
        if (wanted == target || widens)
        {
            target = wanted;
            hold = 0;
        }
        else if (++hold >= narrowingTicks)
        {
            target = wanted;
            hold = 0;
        }
    };

    follow (targetLow, lowHold, newLow, newLow < targetLow);
    follow (targetHigh, highHold, newHigh, newHigh > targetHigh);
}

bool TonalAutoRange::ease() noexcept
{
    // Once both bounds are within 0.05 dB the small remainder is left, so the view can stop
    // repainting.
    if (! (std::abs (shownLow - targetLow) > settledDb || std::abs (shownHigh - targetHigh) > settledDb))
        return false;

    shownLow += easing * (targetLow - shownLow);
    shownHigh += easing * (targetHigh - shownHigh);
    return true;
}

} // namespace quenlis
