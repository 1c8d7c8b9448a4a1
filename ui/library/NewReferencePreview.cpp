/*
 * Turns a reference curve into drawable shapes. fromCurve smooths three percentile rows and
 * derives one decibel range from them; rangePath and medianPath then send each value through
 * pointAt, so both share that scale. A preview has to come from fromCurve, since the default range
 * of 0 to 0 puts each point on the bottom line.
 */
#include "NewReferencePreview.h"

#include <engine/CurveStatistics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlis
{

namespace
{
    constexpr double previewSmoothingOctaves = 1.0 / 3.0;   // bands i - 4 ... i + 4
    constexpr int firstRangeBand = 12, lastRangeBand = 227;  // the bands that set the range
    constexpr float rangeMarginDb = 3.0f;
    constexpr float plotPadding = 4.0f;                      // px kept free above and below
    constexpr int lastBand = ReferenceCurve::numBands - 1;
}

NewReferencePreview NewReferencePreview::fromCurve (const ReferenceCurve& curve)
{
    NewReferencePreview p;
    smoothCurve (curve.curves[0].data(), p.p10.data(), previewSmoothingOctaves);
    smoothCurve (curve.curves[1].data(), p.p50.data(), previewSmoothingOctaves);
    smoothCurve (curve.curves[2].data(), p.p90.data(), previewSmoothingOctaves);

    // Values that are not finite (bands a partial curve has not reached) do not set the range.
    auto lo = std::numeric_limits<float>::infinity(), hi = -lo;

    for (int i = firstRangeBand; i <= lastRangeBand; ++i)
    {
        if (std::isfinite (p.p10[(size_t) i]))
            lo = std::min (lo, p.p10[(size_t) i]);

        if (std::isfinite (p.p90[(size_t) i]))
            hi = std::max (hi, p.p90[(size_t) i]);
    }

    // Without a finite value at either end the range becomes -3 to +3 dB, so the span stays
    // positive.
    if (! std::isfinite (lo) || ! std::isfinite (hi))
        lo = hi = 0.0f;

    p.low = lo - rangeMarginDb;
    p.high = hi + rangeMarginDb;
    return p;
}

juce::Point<float> NewReferencePreview::pointAt (int band, float valueDb, juce::Rectangle<int> plot) const
{
    const auto span = high - low;
    // A value that is not finite is drawn at the bottom of the range, and others are clamped into
    // it. Ordering the two limits keeps jlimit's precondition.
    const auto v = std::isfinite (valueDb) ? juce::jlimit (std::min (low, high), std::max (low, high), valueDb) : low;
    const auto fraction = span > 0.0f ? (v - low) / span : 0.0f;
    const auto x = (float) plot.getX() + (float) band * (float) plot.getWidth() / (float) lastBand;
    // In a range of -3 to 3 dB, 0 dB has fraction 0.5: in a 74 px plot it lies 4 + 33 = 37 px
    // above the bottom.
    const auto y = (float) plot.getBottom() - plotPadding - fraction * ((float) plot.getHeight() - 2.0f * plotPadding);
    return { x, y };
}

juce::Path NewReferencePreview::rangePath (juce::Rectangle<int> plot) const
{
    juce::Path path;
    path.startNewSubPath (pointAt (0, p90[0], plot));

    for (int i = 1; i <= lastBand; ++i)
        path.lineTo (pointAt (i, p90[(size_t) i], plot));

    // Runs back from the last band, so that the outline encloses the area instead of crossing
    // itself.
    for (int i = lastBand; i >= 0; --i)
        path.lineTo (pointAt (i, p10[(size_t) i], plot));

    path.closeSubPath();
    return path;
}

juce::Path NewReferencePreview::medianPath (juce::Rectangle<int> plot) const
{
    juce::Path path;
    path.startNewSubPath (pointAt (0, p50[0], plot));

    for (int i = 1; i <= lastBand; ++i)
        path.lineTo (pointAt (i, p50[(size_t) i], plot));

    return path;
}

} // namespace quenlis
