/*
 * Paints the spectrum plot in passes that share one geometry: positions come from the picture's
 * mapping and layout, so gridlines, curves, splits and readout line up. The reference and mix
 * curves arrive ready for display, while the frozen curve and the mix's range are raw and are
 * smoothed and tilted here before drawing. The background and mix passes clip to the plot's
 * rounded outline; grid labels and frequency pills reach outside it and are drawn unclipped.
 * Within a pass, later shapes cover earlier ones, so the order of the draw calls is part of the
 * result.
 */
#include "SpectrumPainter.h"

#include "engine/BandNames.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

namespace quenlis
{

namespace
{
    // Serves as the clip for the background and mix passes, with the same corner radius as the
    // panel, so curves and fills end exactly where the panel does.
    juce::Path plotOutline (const juce::Rectangle<float>& plot)
    {
        juce::Path outline;
        outline.addRoundedRectangle (plot, TonalPainter::plotCorner);
        return outline;
    }

    /** A dashed curve through every bin of a display curve. */
    juce::Path dashedCurve (const PlotMapping& mapping, const float* curve, juce::PathStrokeType stroke, float dash, float gap)
    {
        const float dashes[] { dash, gap };
        juce::Path dashed;
        // The dashes come back as outlines of the stroked pieces, so callers fill this path;
        // stroking it would trace the border of each dash.
        stroke.createDashedStroke (dashed, makeCurvePath (mapping, curve, 0, ReferenceCurve::numBands - 1), dashes, 2);
        return dashed;
    }
}

void SpectrumPainter::paintPanel (juce::Graphics& g, const TonalPicture& picture)
{
    const auto& mapping = picture.mapping;
    const auto& plot = picture.layout.plotArea;
    const auto edges = bandEdges (picture.view.crossovers);

    g.setColour (Theme::overlay);
    g.fillRoundedRectangle (plot, TonalPainter::plotCorner);

    g.setColour (Theme::bandStripe);

    // Starting at edge 1 in steps of two stripes the second, fourth and later even bands. Two
    // crossovers give four edges, so only the middle band is striped; with no crossovers there are
    // two edges and the loop does not run.
    for (size_t k = 1; k + 1 < edges.size(); k += 2)
    {
        const float x0 = mapping.xForFrequency (edges[k]);
        g.fillRect (juce::Rectangle<float> (x0, plot.getY(), mapping.xForFrequency (edges[k + 1]) - x0, plot.getHeight()));
    }
}

void SpectrumPainter::paintGrid (juce::Graphics& g, const TonalPicture& picture)
{
    const auto& mapping = picture.mapping;
    const auto& plot = picture.layout.plotArea;

    g.setFont (Fonts::font (500, 10.0f));

    for (const float v : levelGridlines (mapping.shownLow, mapping.shownHigh))
    {
        // A whole coordinate keeps the one-pixel line in a single row instead of spreading it
        // faintly over two.
        const float y = std::trunc (mapping.yForLevel (v));
        g.setColour (Theme::gridLine);
        g.fillRect (juce::Rectangle<float> (plot.getX(), y, plot.getWidth(), 1.0f));
        g.setColour (Theme::textMuted);
        // The box ends 7 px left of the plot and is centred on the line's height, so right-aligned
        // labels of different lengths share one edge.
        g.drawText (levelGridLabel (v), juce::Rectangle<float> (plot.getX() - 37.0f, y - 7.0f, 30.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }

    for (const double hz : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
    {
        const float x = mapping.xForFrequency (hz);
        g.setColour (Theme::gridLine);
        g.fillRect (juce::Rectangle<float> (std::trunc (x), plot.getY(), 1.0f, plot.getHeight()));

        // Only the label is held inside the plot's ends; the gridline keeps its true x. The inner
        // max keeps the upper limit from falling below the lower one when the plot is narrower
        // than 18 px, because jlimit needs its limits in order.
        const float xl = juce::jlimit (plot.getX() + 8.0f, std::max (plot.getX() + 8.0f, plot.getRight() - 10.0f), x);
        g.setColour (Theme::textMuted);
        g.drawText (frequencyLabel (hz), juce::Rectangle<float> (xl - 20.0f, plot.getBottom() + 6.0f, 40.0f, 12.0f),
                    juce::Justification::centred, false);
    }

    {
        // The saved state confines the rotation to the axis title. The text box spans x from -53
        // to 67, so its centre is the pivot at x = 7, and the quarter turn leaves the title
        // centred there, reading upwards.
        juce::Graphics::ScopedSaveState saved (g);
        const float cy = plot.getCentreY();
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 7.0f, cy));
        g.setColour (Theme::textDim);
        g.drawText ("dB (relative)", juce::Rectangle<float> (-53.0f, cy - 6.0f, 120.0f, 12.0f), juce::Justification::centred, false);
    }
}

void SpectrumPainter::paintBackground (juce::Graphics& g, const TonalPicture& picture, const ShownReference& shown)
{
    const auto& mapping = picture.mapping;
    const auto& plot = picture.layout.plotArea;
    const auto& view = picture.view;

    // Drawn before the clip is set, because the level and frequency labels lie outside the plot.
    paintGrid (g, picture);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plotOutline (plot));

    if (picture.reference != nullptr)
    {
        const auto band = makeBandPath (mapping, shown.low.data(), shown.high.data());
        // The gradient runs over the plot's height rather than the band's, so a given height has
        // the same tint whatever the reference's shape.
        g.setGradientFill (juce::ColourGradient::vertical (Theme::lilac.withAlpha ((juce::uint8) 0x94), plot.getY(),
                                                           Theme::lilac.withAlpha ((juce::uint8) 0x1f), plot.getBottom()));
        g.fillPath (band);
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0x8c));
        g.strokePath (band, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        if (view.showReferenceMedian)
        {
            g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0xcc));
            g.fillPath (dashedCurve (mapping, shown.median.data(),
                                     juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), 3.0f, 4.0f));
        }
    }

    if (view.frozen)
    {
        BandCurve frozen {};
        // The frozen curves are stored raw, one row of numBands values per channel, so row 2
        // starts at 2 * numBands. Transforming them at paint time lets the frozen curve follow the
        // current channel, smoothing and tilt and stay comparable with the live one.
        applyDisplayTransform (view.frozenCurve + channelRow (view.channel) * ReferenceCurve::numBands, frozen.data(),
                               view.smoothingOctaves, view.tilt);
        g.setColour (Theme::textPrimary.withAlpha ((juce::uint8) 0x8c));
        g.fillPath (dashedCurve (mapping, frozen.data(), juce::PathStrokeType (1.2f), 5.0f, 4.0f));
    }
}

void SpectrumPainter::paintOverlay (juce::Graphics& g, const TonalPicture& picture)
{
    const auto& mapping = picture.mapping;
    const auto& plot = picture.layout.plotArea;
    const auto& crossovers = picture.view.crossovers;
    const auto edges = bandEdges (crossovers);
    const auto names = bandNamesFor (bandCountFor (crossovers));

    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (500, 10.0f, 0.08f));

    // One band lies between each pair of neighbouring edges, so there is one name fewer than there
    // are edges.
    for (size_t k = 0; k + 1 < edges.size(); ++k)
    {
        // Averaged in pixels, not in Hz, so the name sits in the visible middle of its band.
        const float centre = 0.5f * (mapping.xForFrequency (edges[k]) + mapping.xForFrequency (edges[k + 1]));
        g.drawText (names[(int) k].toUpperCase(), juce::Rectangle<float> (centre - 50.0f, plot.getY() + 5.0f, 100.0f, 14.0f),
                    juce::Justification::centred, false);
    }

    const auto pillFont = Fonts::font (500, 10.5f);
    const float dashes[] { 2.0f, 3.0f };

    for (size_t i = 0; i < crossovers.size(); ++i)
    {
        const bool dragged = (int) i == picture.dragIndex;
        // Rounding and then adding a half centres the one-pixel stroke on a pixel column: x =
        // 312.3 becomes 312.5 and fills column 312.
        const float xs = (float) juce::roundToInt (mapping.xForFrequency (crossovers[i])) + 0.5f;

        g.setColour (dragged ? Theme::textPrimary.withAlpha ((juce::uint8) 0xb2) : Theme::crossoverLine);
        g.drawDashedLine ({ xs, plot.getY(), xs, plot.getBottom() }, dashes, 2, 1.0f);

        const auto text = frequencyLabel (crossovers[i]) + " Hz";
        const float width = textWidth (pillFont, text) + 12.0f;
        // The pill hangs from the content area's top, not the plot's, and grows with its text: 6
        // px on either side, centred on the split.
        const juce::Rectangle<float> pill (xs - width / 2.0f, (float) picture.layout.contentArea.getY() + 6.0f, width, 20.0f);
        g.setColour (Theme::surface);
        g.fillRoundedRectangle (pill, TonalPainter::boxCorner);
        g.setColour (dragged ? Theme::textPrimary : Theme::textDim);
        g.drawRoundedRectangle (pill, TonalPainter::boxCorner, 1.0f);
        g.setColour (Theme::textPrimary);
        g.setFont (pillFont);
        g.drawText (text, pill, juce::Justification::centred, false);
    }
}

// Layers from back to front: range, delta shading, fill, glow, line. The mix is already
// transformed; the range's two curves get the same smoothing and tilt here, or they would not fit
// around it.
void SpectrumPainter::paintMix (juce::Graphics& g, const TonalPicture& picture, const ShownReference& shown, const BandCurve& mix)
{
    const auto& mapping = picture.mapping;
    const auto& plot = picture.layout.plotArea;
    const auto& view = picture.view;
    const auto& frame = picture.frame;
    const auto hasFrame = picture.hasFrame;
    const int c = channelRow (view.channel);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plotOutline (plot));

    // A partial repaint may not touch the plot at all; leaving here saves building the paths for
    // nothing.
    if (g.getClipBounds().isEmpty())
        return;

    if (hasFrame && view.showMixRange && frame.hasRange != 0)
    {
        BandCurve low {}, high {};
        applyDisplayTransform (frame.curves[SpectrumFrame::lowBlock][c], low.data(), view.smoothingOctaves, view.tilt);
        applyDisplayTransform (frame.curves[SpectrumFrame::highBlock][c], high.data(), view.smoothingOctaves, view.tilt);
        g.setColour (Theme::amber.withAlpha ((juce::uint8) (frame.silent != 0 ? 0x0d : 0x1f)));
        g.fillPath (makeBandPath (mapping, low.data(), high.data()));
    }

    if (picture.reference != nullptr && hasFrame && view.showDeltaArea)
    {
        BandCurve edge {};
        // Where the mix is not above the reference's high edge, the result equals that edge and
        // the area has no height. With the edge at -20 dB, a mix of -17 shades 3 dB and a mix of
        // -25 shades nothing.
        deltaAboveEdge (shown.high.data(), mix.data(), edge.data());
        g.setColour (Theme::red.withAlpha ((juce::uint8) 0x52));
        g.fillPath (makeBandPath (mapping, shown.high.data(), edge.data()));

        deltaBelowEdge (shown.low.data(), mix.data(), edge.data());
        g.setColour (Theme::yellow.withAlpha ((juce::uint8) 0x4c));
        g.fillPath (makeBandPath (mapping, edge.data(), shown.low.data()));
    }

    if (! hasFrame)
        return;

    // The span is taken from the raw curve, since smoothing and tilt change levels and would move
    // the point where the signal counts as audible.
    const auto span = audibleSpan (frame.curves[SpectrumFrame::currentBlock][c]);
    const auto curve = makeCurvePath (mapping, mix.data(), span.first, span.last);

    auto fill = curve;
    // Drops from the curve's last point to the plot's bottom and returns below its first, so the
    // fill covers just the audible span.
    fill.lineTo (binPoint (mapping, mix.data(), span.last).x, plot.getBottom());
    fill.lineTo (binPoint (mapping, mix.data(), span.first).x, plot.getBottom());
    fill.closeSubPath();
    g.setGradientFill (juce::ColourGradient::vertical (Theme::amber.withAlpha ((juce::uint8) 0x29), plot.getY(),
                                                       Theme::amber.withAlpha ((juce::uint8) 0), plot.getBottom()));
    g.fillPath (fill);

    // A silent frame keeps its curve but fades it: the glow's alpha goes from 0.18 to 0.063.
    const float k = frame.silent != 0 ? 0.35f : 1.0f;
    const juce::PathStrokeType glow (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (Theme::amber.withAlpha (0.18f * k));
    g.strokePath (curve, glow);

    juce::ColourGradient line (Theme::pink.withAlpha (k), 0.0f, plot.getY(),
                               Theme::amber.withAlpha (k), 0.0f, plot.getBottom(), false);
    // The line turns from pink to amber over the upper 55 % of the plot and stays amber below. The
    // colour follows the level's height, not the frequency.
    line.addColour (0.55, Theme::amber.withAlpha (k));
    g.setGradientFill (line);
    g.strokePath (curve, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SpectrumPainter::paintReadout (juce::Graphics& g, const TonalPicture& picture, const ShownReference& shown, const BandCurve& mix)
{
    // Without a frame the mix goes in as null, which still gives a line and a frequency but "no
    // signal" for the difference. The result is empty when the pointer is outside the plot.
    const auto readout = TonalReadout::at (picture.mapping, picture.mousePosition, picture.hasFrame ? mix.data() : nullptr,
                                           shown.median.data());

    if (! readout)
        return;

    const auto& plot = picture.layout.plotArea;
    g.setColour (Theme::readoutLine);
    g.fillRect (juce::Rectangle<float> (readout->lineX, plot.getY(), 1.0f, plot.getHeight()));

    g.setColour (Theme::surface);
    g.fillRoundedRectangle (readout->box, TonalPainter::boxCorner);
    g.setColour (faintOutline());
    g.drawRoundedRectangle (readout->box, TonalPainter::boxCorner, 1.0f);

    const auto& box = readout->box;
    g.setFont (Fonts::font (500, 10.5f));
    g.setColour (Theme::textPrimary);
    g.drawText (readout->frequencyText, juce::Rectangle<float> (box.getX() + 8.0f, box.getY() + 2.0f, TonalReadout::boxWidth, 18.0f),
                juce::Justification::centredLeft, false);
    g.setColour (readout->warning ? Theme::yellow : Theme::textSecondary);
    g.drawText (readout->deltaText, juce::Rectangle<float> (box.getX() + 8.0f, box.getY() + 16.0f, TonalReadout::boxWidth, 20.0f),
                juce::Justification::centredLeft, false);
}

} // namespace quenlis
