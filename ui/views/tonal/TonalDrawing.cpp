/*
 * Computes what the tonal painters draw: labels, curve paths, grid levels, the hover readout, band
 * verdicts and caption places. Curves are given per bin, and a shared mapping turns bins and
 * levels into points. One test of whether a level was measured serves the delta edges, the
 * readout, the band levels and the repaint areas, so they agree on what counts as signal. For
 * partial repaints, a footprint records where a frame's curves lie, and comparing two footprints
 * yields the strips to paint again. Apart from the solo button, nothing here draws.
 */
#include "TonalDrawing.h"

#include "TonalOptions.h"
#include "engine/Decibels.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"
#include "ui/base/TextSigns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quenlis
{

namespace
{
    constexpr int numBins = ReferenceCurve::numBands;
    constexpr double labelTopHz = 20000.0;          // what the plot's right edge is called
    constexpr float wideSpanDb = 40.0f;             // beyond this the gridlines are 12 dB apart
    constexpr float fineGridDb = 6.0f, coarseGridDb = 12.0f;
    const juce::String delta (juce::CharPointer_UTF8 ("\xce\x94"));
}

// Tells whether a new frame needs a repaint. Frame counts matter only as zero or not, so counts 5
// and 9 with equal curves are the same. The curves are compared bit by bit: identical NaNs match,
// while 0 and -0 differ, which costs no more than a spare repaint.
bool drawsTheSame (const SpectrumFrame& a, const SpectrumFrame& b) noexcept
{
    return (a.frameCount != 0) == (b.frameCount != 0) && a.hasRange == b.hasRange && a.silent == b.silent
        && std::memcmp (a.curves, b.curves, sizeof (a.curves)) == 0;
}

juce::String frequencyLabel (double hz)
{
    // Frequencies at or above the plot's upper limit share the edge's name, so they read "20k".
    if (hz >= tonalHighestHz)
        hz = labelTopHz;

    if (hz < 1000.0)
        return juce::String (juce::roundToInt (hz));

    // Uses as few decimals as a round value needs: 2000 gives "2k", 2500 "2.5k" and 1230 "1.23k".
    // The remainders are compared exactly, so 2000.4 would read "2.00k"; callers wanting short
    // labels round first.
    const int decimals = std::fmod (hz, 1000.0) == 0.0 ? 0 : std::fmod (hz, 100.0) == 0.0 ? 1 : 2;
    return (decimals == 0 ? juce::String (juce::roundToInt (hz / 1000.0)) : juce::String (hz / 1000.0, decimals)) + "k";
}

// Puts the plot's limits around the crossovers, so n crossovers give n + 2 edges and band k lies
// between edges k and k + 1. The crossovers must be in ascending order, as nothing is sorted here.
std::vector<double> bandEdges (const std::vector<double>& crossovers)
{
    std::vector<double> edges { tonalLowestHz };
    edges.insert (edges.end(), crossovers.begin(), crossovers.end());
    edges.push_back (tonalHighestHz);
    return edges;
}

juce::Point<float> binPoint (const PlotMapping& mapping, const float* displayCurve, int bin)
{
    return { mapping.xForFrequency (bandCentreHz (bin)), mapping.yForLevel (displayCurve[bin]) };
}

// Follows the upper curve to the right and the lower one back, giving a single closed shape. Where
// both curves have the same level it has no height, which is how the delta shading disappears in
// places.
juce::Path makeBandPath (const PlotMapping& mapping, const float* lower, const float* upper)
{
    juce::Path path;
    path.startNewSubPath (binPoint (mapping, upper, 0));

    for (int i = 1; i < numBins; ++i)
        path.lineTo (binPoint (mapping, upper, i));

    for (int i = numBins - 1; i >= 0; --i)
        path.lineTo (binPoint (mapping, lower, i));

    path.closeSubPath();
    return path;
}

juce::Path makeCurvePath (const PlotMapping& mapping, const float* displayCurve, int first, int last)
{
    juce::Path path;
    auto previous = binPoint (mapping, displayCurve, first);
    path.startNewSubPath (previous);

    for (int i = first + 1; i <= last; ++i)
    {
        const auto p = binPoint (mapping, displayCurve, i);
        // Each bin's point is the control point, and the segments end halfway between neighbours.
        // They meet there with a common direction, so the curve has no corners but passes near the
        // inner bins rather than through them.
        path.quadraticTo (previous, (previous + p) * 0.5f);
        previous = p;
    }

    // The last segment ended at a midpoint; this line reaches the last bin itself.
    path.lineTo (previous);
    return path;
}

BinSpan audibleSpan (const float* rawCurveDb) noexcept
{
    // With no audible bin both ends stay at the last bin, so the span is always valid for
    // indexing. Quiet bins between the ends are kept: if bins 3 and 7 are the outermost audible
    // ones, the span is 3 to 7 even when bin 5 is quiet.
    BinSpan span { numBins - 1, numBins - 1 };

    for (int i = 0; i < numBins - 1; ++i)
    {
        if (rawCurveDb[i] >= audibleFloorDb)
        {
            span.first = i;
            break;
        }
    }

    span.last = span.first;

    for (int i = numBins - 1; i > span.first; --i)
    {
        if (rawCurveDb[i] >= audibleFloorDb)
        {
            span.last = i;
            break;
        }
    }

    return span;
}

namespace
{
    /** Whether a mix level was measured, as the readouts tell it: at or above the meters' floor. */
    bool measured (float mixDb) noexcept
    {
        return mixDb >= meterFloorDb;
    }
}

void deltaAboveEdge (const float* referenceHigh, const float* mix, float* out) noexcept
{
    for (int i = 0; i < numBins; ++i)
        out[i] = measured (mix[i]) ? std::max (referenceHigh[i], mix[i]) : referenceHigh[i];
}

void deltaBelowEdge (const float* referenceLow, const float* mix, float* out) noexcept
{
    // An unmeasured mix falls back to the reference's edge; otherwise silence would be shaded from
    // that edge all the way down as if it were a real shortfall.
    for (int i = 0; i < numBins; ++i)
        out[i] = measured (mix[i]) ? std::min (referenceLow[i], mix[i]) : referenceLow[i];
}

std::vector<float> levelGridlines (float shownLow, float shownHigh)
{
    const float step = shownHigh - shownLow <= wideSpanDb ? fineGridDb : coarseGridDb;
    std::vector<float> levels;

    // Lines sit on multiples of the step, so they keep their levels when the shown range moves. A
    // range of -50 to -14 spans 36 dB and takes 6 dB steps: ceil (-50 / 6) is -8, so the lines run
    // from -48 to -18.
    for (float v = step * std::ceil (shownLow / step); v <= shownHigh; v += step)
        levels.push_back (v);

    return levels;
}

juce::String levelGridLabel (float db)
{
    return juce::String (juce::roundToInt (db)).replace ("-", TextSigns::minus);
}

std::optional<TonalReadout> TonalReadout::at (const PlotMapping& mapping, juce::Point<float> position,
                                              const float* mixDisplay, const float* referenceMedianDisplay)
{
    const auto& plot = mapping.plot;

    if (! plot.contains (position))
        return std::nullopt;

    TonalReadout r;
    const double hz = mapping.frequencyForX (position.x);
    // Bins are evenly spaced in octaves: one octave above the lowest frequency the logarithm is 1,
    // which gives bin (numBins - 1) / tonalPlotOctaves. The limits catch rounding at the plot's
    // ends.
    r.bin = juce::jlimit (0, numBins - 1,
                          juce::roundToInt ((numBins - 1) * std::log2 (hz / tonalLowestHz) / tonalPlotOctaves));
    r.lineX = std::trunc (position.x);

    // Rounds to what the label can show, whole Hz below 1000 and tens above: 1234 becomes 1230 and
    // reads "1.23k", and 999.7 becomes 1000 and reads "1k".
    const double shown = hz < 1000.0 ? (double) juce::roundToInt (hz) : 10.0 * juce::roundToInt (hz / 10.0);
    r.frequencyText = frequencyLabel (shown) + " Hz";

    // The box sits right of the pointer until boxFlippedOffset would pass the plot's right edge,
    // then changes to the left side.
    const float x = position.x + boxFlippedOffset > plot.getRight() ? position.x - boxFlippedOffset
                                                                     : position.x + boxOffset;
    r.box = { x, plot.getY() + boxTop, boxWidth, boxHeight };

    if (mixDisplay != nullptr && measured (mixDisplay[r.bin]))
    {
        // Positive when the mix is louder than the reference's median. Both curves must have had
        // the same display transform, or the tilt would show up as a difference.
        const float d = mixDisplay[r.bin] - referenceMedianDisplay[r.bin];
        r.deltaText = delta + " " + signedDbText (d) + " dB";
        r.warning = std::abs (d) > warnDb;
    }
    else
    {
        r.deltaText = "no signal";
    }

    return r;
}

juce::Colour BandVerdict::colour() const
{
    switch (grade)
    {
        case Grade::inRange:    return Theme::green;
        case Grade::near:       return Theme::yellow;
        case Grade::far:        break;
    }

    return Theme::red;
}

// The excess is the distance outside p10 to p90, and zero on the edges themselves. With p10 -30,
// p50 -26 and p90 -22, a mix of -20 is 2 dB over and reads "Above ref", while -33 is 3 dB under
// and reads "Below ref". The percentiles must be in ascending order.
BandVerdict BandVerdict::of (float mix, float p10, float p50, float p90)
{
    BandVerdict v;
    v.excessDb = mix > p90 ? mix - p90 : mix < p10 ? p10 - mix : 0.0f;
    v.grade = v.excessDb <= 0.0f ? Grade::inRange : v.excessDb <= nearDb ? Grade::near : Grade::far;
    v.text = v.excessDb <= 0.0f ? "In range" : mix > p50 ? "Above ref" : "Below ref";
    return v;
}

juce::String chipRangeText (float lowDb, float highDb, float width,
                            const std::function<float (const juce::String&)>& measure)
{
    const auto low = signedDbText (lowDb);
    const auto high = signedDbText (highDb);

    // Tries the wording from longest to shortest. The final form with the ellipsis is returned
    // without measuring, so it can be wider than the given width.
    for (const auto& text : { "range " + low + " to " + high, low + " to " + high })
        if (measure (text) <= width)
            return text;

    return low + TextSigns::ellipsis + high;
}

BandsRows BandsRows::forContent (juce::Rectangle<int> content) noexcept
{
    return { (float) content.getY() + topInset, (float) content.getBottom() - bottomInset };
}

float BandsRows::yFor (float differenceDb) const noexcept
{
    // Maps +spanDb to the top, 0 to the middle and -spanDb to the bottom, holding larger
    // differences at the ends. A difference of half spanDb gives q = 0.25.
    const float q = differenceDb < -spanDb ? 1.0f : (spanDb - std::min (spanDb, differenceDb)) / (2.0f * spanDb);
    return top + (bottom - top) * q;
}

float BandsRows::labelCentreFor (float markerY) const noexcept
{
    // The label goes below its marker unless that would pass the bottom by more than labelRoom;
    // then it goes above.
    return markerY + labelBelow > bottom + labelRoom ? markerY - labelAbove : markerY + labelBelow;
}

// Looks for a spot free of obstacles by moving the box one pixel at a time from its start towards
// limitY, first at the given left edge and then at the mirrored place on the right.
juce::Rectangle<float> BandsRows::clearPlace (juce::Rectangle<float> plot, juce::Rectangle<float> start, float limitY,
                                              const std::vector<juce::Rectangle<float>>& obstacles)
{
    const auto isClear = [&] (juce::Rectangle<float> box)
    {
        return std::none_of (obstacles.begin(), obstacles.end(), [&] (juce::Rectangle<float> o)
                             { return ! o.isEmpty() && box.intersects (o.expanded (captionClearance)); });
    };

    const auto step = limitY >= start.getY() ? 1.0f : -1.0f;
    // The second position keeps the same distance from the right edge: in a plot from 0 to 300, a
    // box 80 wide starting at 10 is also tried at 210.
    const auto lefts = { start.getX(), plot.getRight() - (start.getX() - plot.getX()) - start.getWidth() };

    for (const auto x : lefts)
        for (auto y = start.getY(); (limitY - y) * step >= 0.0f; y += step)
            if (const auto box = start.withPosition (x, y); isClear (box))
                return box;

    // With no free place the caption returns to its start, so it is drawn even if it overlaps
    // something.
    return start;
}

juce::Rectangle<float> BandsRows::moreLabel (juce::Rectangle<float> plot, float width,
                                             const std::vector<juce::Rectangle<float>>& obstacles) const
{
    const juce::Rectangle<float> start (plot.getX() + arrowLabelInset, top + 1.0f, width, arrowLabelHeight);
    // The limit is one label height above the middle, so this caption stays in the upper half and
    // cannot meet the one searched for in the lower half.
    return clearPlace (plot, start, 0.5f * (top + bottom) - arrowLabelHeight, obstacles);
}

juce::Rectangle<float> BandsRows::lessLabel (juce::Rectangle<float> plot, float width,
                                             const std::vector<juce::Rectangle<float>>& obstacles) const
{
    const juce::Rectangle<float> start (plot.getX() + arrowLabelInset, bottom - 1.0f - arrowLabelHeight, width, arrowLabelHeight);
    // Searches upwards until the box's top reaches the middle, which keeps it in the lower half.
    return clearPlace (plot, start, 0.5f * (top + bottom), obstacles);
}

juce::Rectangle<float> CaptionPill::bounds (juce::Rectangle<float> plot, float captionWidth) noexcept
{
    // Padding is added on both sides of the caption, but the pill stops growing where it would
    // break the inset at the plot's right.
    return { plot.getX() + inset, plot.getY() + top, std::min (plot.getWidth() - 2.0f * inset, captionWidth + 2.0f * padding), height };
}

std::vector<BandsGridline> bandsGridlines()
{
    std::vector<BandsGridline> lines;

    for (const float fraction : { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f })
    {
        // Fractions count downwards from the top, as in yFor: 1 is -spanDb, 0.75 is half of that
        // and 0 is +spanDb.
        const float db = BandsRows::spanDb * (1.0f - 2.0f * fraction);
        const bool centre = fraction == 0.5f;
        lines.push_back ({ fraction, centre ? juce::String ("0") : signedDbText (std::trunc (db)).upToFirstOccurrenceOf (".", false, false),
                           centre });
    }

    return lines;
}

// Equality means the settings behind the drawing are unchanged. A new setting that alters the
// drawing has to be added here, or footprints made under different settings would be compared as
// if they matched.
bool TonalDisplayKey::operator== (const TonalDisplayKey& o) const noexcept
{
    return area == o.area && shownLow == o.shownLow && shownHigh == o.shownHigh && channelRow == o.channelRow
        && tilt == o.tilt && smoothing == o.smoothing && ! crossoversDiffer (crossovers, o.crossovers)
        && medianShown == o.medianShown && frozen == o.frozen && reference == o.reference && dragIndex == o.dragIndex;
}

bool FrameFootprint::Key::operator== (const Key& o) const noexcept
{
    // The span is included because a moved end changes the curve's ends and its fill beyond what
    // the heights per bin describe.
    return display == o.display && plot == o.plot && hasFrame == o.hasFrame && silent == o.silent
        && mixRange == o.mixRange && delta == o.delta && span.first == o.span.first && span.last == o.span.last;
}

FrameFootprint FrameFootprint::of (const Key& key, const PlotMapping& mapping, const float* mix, const float* mixLow,
                                   const float* mixHigh)
{
    FrameFootprint f;
    f.valid = true;
    f.key = key;

    for (int i = 0; i < numBins; ++i)
    {
        f.x[(size_t) i] = mapping.xForFrequency (bandCentreHz (i));
        // Starts inverted, top at the plot's bottom and bottom at its top, so the first curve sets
        // both limits.
        float top = mapping.plot.getBottom(), bottom = mapping.plot.getY();

        // Kept apart from the limits, because the mix can move between its low and high curves
        // without changing either of them.
        if (mix != nullptr)
            f.mixY[(size_t) i] = mapping.yForLevel (mix[i]);

        for (const float* curve : { mix, mixLow, mixHigh })
        {
            if (curve == nullptr)
                continue;

            const float y = mapping.yForLevel (curve[i]);
            top = std::min (top, y);        // a NaN leaves top and bottom as they are ...
            bottom = std::max (bottom, y);

            if (! std::isfinite (y))        // ... and makes the footprint unusable
                f.valid = false;
        }

        // An unmeasured bin has no delta shading and a measured one has it up to the reference's
        // edges, wherever they are: a bin that changes between the two may change its column.
        if (key.delta && mix != nullptr && ! measured (mix[i]))
            top = mapping.plot.getY();

        f.top[(size_t) i] = top;
        f.bottom[(size_t) i] = bottom;
    }

    return f;
}

// Gives the areas to repaint when one frame replaces another, or an empty list when nothing moved.
// Heights are gathered per pixel column first and then joined into strips.
std::vector<juce::Rectangle<int>> changedFrameStrips (const FrameFootprint& before, const FrameFootprint& after, int viewRight)
{
    const auto plot = after.key.plot.getSmallestIntegerContainer();

    // Without two usable footprints made under the same conditions, there is nothing to compare
    // and the whole plot is repainted.
    if (! before.valid || ! after.valid || ! (before.key == after.key))
        return { plot };

    // A bin's point shapes the curve from two bins before it to two after (quadratic segments
    // through the midpoints); the glow stroke (7 px), its round ends and the edge smoothing reach
    // a few pixels further. Each pixel column gathers the heights it may change over, and the
    // columns go out in strips.
    constexpr int reachBins = 3;
    constexpr float reachPixels = 6.0f;
    constexpr int stripWidth = 24;          // px: narrower strips fit the curve closer, wider ones are fewer
    const float plotTop = after.key.plot.getY() - reachPixels, plotBottom = after.key.plot.getBottom() + reachPixels;

    // Columns start with top below bottom, which marks them as untouched; the strip loop skips
    // them by that test.
    std::vector<float> columnTop ((size_t) plot.getWidth(), plotBottom), columnBottom ((size_t) plot.getWidth(), plotTop);
    bool any = false;

    for (int i = 0; i < numBins; ++i)
    {
        const auto b = (size_t) i;

        if (before.top[b] == after.top[b] && before.bottom[b] == after.bottom[b] && before.mixY[b] == after.mixY[b])
            continue;

        const int from = std::max (0, i - reachBins), to = std::min (numBins - 1, i + reachBins);
        float top = plotBottom, bottom = plotTop;

        for (int j = from; j <= to; ++j)
        {
            const auto k = (size_t) j;
            // Takes in both the old and the new position, since the old curve must be erased where
            // the new one no longer runs. The fill further down needs no repaint, as its gradient
            // hangs on the plot and not on the curve.
            top = std::min ({ top, before.top[k], after.top[k] });
            bottom = std::max ({ bottom, before.bottom[k], after.bottom[k] });
        }

        top = juce::jlimit (plotTop, plotBottom, top - reachPixels);
        bottom = juce::jlimit (plotTop, plotBottom, bottom + reachPixels);
        // Equal keys mean equal plots, so the new footprint's x values hold for the old one too.
        const int left = std::max (plot.getX(), (int) std::floor (after.x[(size_t) from] - reachPixels));
        const int right = std::min (plot.getRight(), (int) std::ceil (after.x[(size_t) to] + reachPixels));

        for (int c = left; c < right; ++c)
        {
            const auto k = (size_t) (c - plot.getX());
            columnTop[k] = std::min (columnTop[k], top);
            columnBottom[k] = std::max (columnBottom[k], bottom);
            any = true;
        }
    }

    std::vector<juce::Rectangle<int>> strips;

    if (! any)
        return strips;

    // The last strip may be narrower: a plot 100 px wide has strips starting at 0, 24, 48, 72 and
    // 96, the last with 4 columns.
    for (int x0 = 0; x0 < plot.getWidth(); x0 += stripWidth)
    {
        int left = -1, right = -1;
        float top = plotBottom, bottom = plotTop;

        for (int c = x0; c < std::min (plot.getWidth(), x0 + stripWidth); ++c)
        {
            if (columnTop[(size_t) c] > columnBottom[(size_t) c])
                continue;

            // Runs from the first touched column to the last, so untouched columns between them
            // are repainted as well.
            left = left < 0 ? c : left;
            right = c + 1;
            top = std::min (top, columnTop[(size_t) c]);
            bottom = std::max (bottom, columnBottom[(size_t) c]);
        }

        if (left < 0)
            continue;

        // Rounds outwards so that partly covered pixel rows are included; the intersection then
        // removes the reach beyond the plot.
        const int y0 = (int) std::floor (top), y1 = (int) std::ceil (bottom);
        const auto area = juce::Rectangle<int> (plot.getX() + left, y0, right - left, y1 - y0).getIntersection (plot);

        if (! area.isEmpty())
            strips.push_back (area);
    }

    // The renderer cuts every shape at the right edge of the area it paints, leaving a trace of
    // 1/256 in the last pixel column: painting the view's last column along, in the strips' rows,
    // keeps that edge where a whole repaint has it, outside the plot.
    if (! strips.empty())
    {
        auto rows = strips.front();
        for (const auto& strip : strips)
            rows = rows.getUnion (strip);

        strips.push_back ({ std::max (viewRight, plot.getRight()) - 1, rows.getY(), 1, rows.getHeight() });
    }

    return strips;
}

// Must hold before a band's level or statistics are read. Each band has three statistics, so band
// 2 needs at least nine. The test for a negative band comes before the casts to size_t, which
// would turn it into a huge index, and the sizes are tested before the level is read.
bool bandHasMixLevel (bool hasFrame, const std::vector<float>& mixBandLevels, const std::vector<float>& bandStatistics,
                      int band) noexcept
{
    return hasFrame && band >= 0 && (size_t) band < mixBandLevels.size()
        && (size_t) (band + 1) * 3 <= bandStatistics.size()
        && measured (mixBandLevels[(size_t) band]);
}

void drawSoloButton (juce::Graphics& g, bool soloed, bool hovered, juce::Rectangle<float> area)
{
    constexpr float corner = 4.0f;
    juce::Colour letter;

    // Solo wins over hover: a soloed button looks the same with or without the pointer on it.
    if (soloed)
    {
        g.setColour (Theme::yellow);
        g.fillRoundedRectangle (area, corner);
        letter = Theme::inkOnSolo;
    }
    else
    {
        g.setColour (hovered ? Theme::textPrimary : Theme::hairline);
        // Half a pixel inwards keeps the one-pixel outline inside the button's area instead of
        // straddling its edge.
        g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
        letter = hovered ? Theme::textPrimary : Theme::textMuted;
    }

    g.setColour (letter);
    g.setFont (Fonts::font (800, 9.5f));
    g.drawText ("S", area, juce::Justification::centred, false);
}

} // namespace quenlis
