#pragma once

#include "engine/CurveStatistics.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quenlis
{

/** The numbers behind the tonal view: where frequencies and levels sit on the plot, the
    transform (smoothing, then tilt) every shown curve takes, the split bands and the
    reference's per-band percentiles. Pure functions and small value types; any thread. */

constexpr double tonalLowestHz = 20.0;          // left edge of the plot
constexpr double tonalPlotOctaves = 10.0;       // 20 Hz .. 20480 Hz
constexpr double tiltPivotHz = 1000.0;          // a tilt turns the curve about this frequency
constexpr double analysedTiltDbPerOctave = 3.0; // the tilt at which curves show as analysed
constexpr int tonalRows = ReferenceCurve::numRows;

/** The View's channel as the row of a 3-row curve: clamped to 0 (Stereo) .. 2 (Side). */
int channelRow (int channel) noexcept;

/** Maps frequencies (Hz, log scale) and levels (dB) onto a plot area. */
struct PlotMapping
{
    juce::Rectangle<float> plot;
    float shownLow = -60.0f;    // dB at the bottom edge
    float shownHigh = -12.0f;   // dB at the top edge

    float xForFrequency (double hz) const noexcept;
    double frequencyForX (float x) const noexcept;
    float yForLevel (float db) const noexcept;
};

/** The dB a tilt (dB per octave) adds at a frequency: (tilt - 3) * log2(hz / 1000). */
double tiltOffsetDb (double hz, double tilt) noexcept;

/** Smooths over the given octaves, then tilts. out may be in; allocates nothing. */
void applyDisplayTransform (const float* curveDb, float* out, double smoothingOctaves, double tilt) noexcept;

/** True when two split lists differ in count or in any value (a NaN always differs). */
bool crossoversDiffer (const std::vector<double>& a, const std::vector<double>& b) noexcept;

/** Number of split bands for a list of splits. */
inline int bandCountFor (const std::vector<double>& crossovers) noexcept  { return (int) crossovers.size() + 1; }

/** The reference's 10th, 50th and 90th percentile of each split band's level (dB relative to
    the window loudness), three floats per band, over its gated analysis windows in one row.
    Empty when the reference has no window records; NaN for every band when no window passes
    the gates. Windows beyond the window loudness list are not used. */
std::vector<float> referenceBandStatistics (const ReferenceCurve& reference, int row, const BandMap& bandMap,
                                            int bandCount);

} // namespace quenlis
