/*
 * Converts between frequencies, levels and plot positions, and prepares the curves and band
 * figures that are compared there. Display curves are smoothed first and tilted afterwards, bin by
 * bin. The reference figures come from the stored windows instead: each gated window is decoded,
 * summed into bands, and the percentiles are then taken across windows.
 */
#include "TonalMapping.h"

#include "engine/HalfFloat.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

int channelRow (int channel) noexcept
{
    return juce::jlimit (0, tonalRows - 1, channel);
}

float PlotMapping::xForFrequency (double hz) const noexcept
{
    // The scale gives every octave the same width: 40 Hz lies a tenth of the way across. Nothing
    // is clamped, so frequencies outside the range land outside the plot, and hz must be above
    // zero.
    return plot.getX() + (float) ((double) plot.getWidth() * std::log2 (hz / tonalLowestHz) / tonalPlotOctaves);
}

double PlotMapping::frequencyForX (float x) const noexcept
{
    // A plot without width maps every x to its left edge.
    if (plot.getWidth() <= 0.0f)
        return tonalLowestHz;

    return tonalLowestHz * std::pow (2.0, tonalPlotOctaves * (double) (x - plot.getX()) / (double) plot.getWidth());
}

float PlotMapping::yForLevel (float db) const noexcept
{
    const auto span = shownHigh - shownLow;

    // A zero span would divide by zero below, so every level then goes to the top edge.
    if (! (span != 0.0f))
        return plot.getY();

    return plot.getY() + plot.getHeight() * (shownHigh - db) / span;
}

double tiltOffsetDb (double hz, double tilt) noexcept
{
    // At 2000 Hz, one octave above the pivot, a tilt of 4.5 adds 1.5 dB; at 500 Hz it takes 1.5 dB
    // away.
    return (tilt - analysedTiltDbPerOctave) * std::log2 (hz / tiltPivotHz);
}

void applyDisplayTransform (const float* curveDb, float* out, double smoothingOctaves, double tilt) noexcept
{
    smoothCurve (curveDb, out, smoothingOctaves);

    for (int b = 0; b < ReferenceCurve::numBands; ++b)
        out[b] = (float) ((double) out[b] + tiltOffsetDb (bandCentreHz (b), tilt));
}

bool crossoversDiffer (const std::vector<double>& a, const std::vector<double>& b) noexcept
{
    if (a.size() != b.size())
        return true;

    for (size_t i = 0; i < a.size(); ++i)
        if (! (a[i] == b[i]))
            return true;

    return false;
}

std::vector<float> referenceBandStatistics (const ReferenceCurve& reference, int row, const BandMap& bandMap,
                                            int bandCount)
{
    if (reference.windows.empty() || bandCount < 1)
        return {};

    const auto used = windowGateMask (reference, reference.absoluteGate, reference.relativeGate);
    const auto count = std::min (used.size(), reference.windows.size());
    // A window's record holds its rows one after another, numBands values each, so the row picks
    // the start of the slice to decode.
    const auto rowOffset = (size_t) (channelRow (row) * ReferenceCurve::numBands);

    std::vector<std::vector<float>> levels ((size_t) bandCount);
    BandCurve decoded;

    for (size_t w = 0; w < count; ++w)
    {
        if (! used[w])
            continue;

        const auto& record = reference.windows[w].values;

        for (size_t b = 0; b < decoded.size(); ++b)
            decoded[b] = halfToFloat (record[rowOffset + b]);

        const auto bands = aggregateBands (decoded.data(), bandMap.data(), bandCount);

        for (size_t k = 0; k < bands.size(); ++k)
            levels[k].push_back (bands[k]);
    }

    std::vector<float> statistics;
    statistics.reserve ((size_t) bandCount * 3);

    // Band k's figures start at index k * 3, in the order p10, p50, p90. A band without values
    // still gets its three entries, which keeps that indexing valid.
    for (auto& values : levels)
    {
        const auto p = percentileTriple (values);
        statistics.insert (statistics.end(), { p.p10, p.p50, p.p90 });
    }

    return statistics;
}

} // namespace quenlis
