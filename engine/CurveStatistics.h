#pragma once

#include "ReferenceCurve.h"

#include <array>
#include <vector>

namespace quenlis
{

/** Free functions over ReferenceCurve and 240-band curves: the percentile rule, the window
    gate, the gated curves, band grouping and octave smoothing. Stateless; they run on whichever
    thread calls them. */

using BandCurve = std::array<float, ReferenceCurve::numBands>;
using BandMap = std::array<int, ReferenceCurve::numBands>;

/** Centre frequency of band b in Hz: 20 * 2^((b + 0.5) / 24). */
double bandCentreHz (int band) noexcept;

/** Strict weak order for floats that puts every NaN after every number, so sorts stay safe. */
inline bool lessWithNaNLast (float a, float b) noexcept
{
    if (a != a)
        return false;

    if (b != b)
        return true;

    return a < b;
}

/** The percentile at fraction q of n values sorted ascending; NaN when n is 0. */
float percentileOfSorted (const float* sorted, size_t n, double q) noexcept;

/** Sorts the values in place and returns their 10th, 50th and 90th percentiles. */
Percentiles percentileTriple (std::vector<float>& values);

/** The same three percentiles as percentileTriple, found by selection instead of a full sort
    (linear time on average); reorders the n values. */
Percentiles percentileTripleUnsorted (float* values, size_t n) noexcept;

/** One flag per window: loudness above both the absolute gate and integrated + relative gate. */
std::vector<bool> windowGateMask (const ReferenceCurve& curve, double absoluteGate, double relativeGate);

/** Fills curve.curves from the gated windows and records the gates; returns the windows kept.
    Requires windows and windowLoudness of equal length. */
int computeGatedCurves (ReferenceCurve& curve, double absoluteGate, double relativeGate);

/** Groups the 240 bands at ascending crossover frequencies (Hz): a band goes to the first
    group whose crossover lies above its centre. */
BandMap bandMapForCrossovers (const std::vector<double>& crossoversHz);

/** Power sum of the bands of each group, in dB; -150 for a group without power. */
std::vector<float> aggregateBands (const float* curveDb, const int* bandMap, int bandCount);

/** Power-domain smoothing over a window of the given width in octaves. out may be in. */
void smoothCurve (const float* curveDb, float* out, double octaves) noexcept;

} // namespace quenlis
