/*
 * Draws the levels area of the meters, as bars or as two VU faces, in two passes chosen by the
 * frame's staticLayer flag. The static pass draws what does not move with the signal, such as
 * scales, tracks, labels and reference marks; the other pass draws levels, needles and readouts
 * over it. Both passes work out their geometry afresh from the same levels area, so they line up.
 * For the bars, collectBarMarks lists the moving parts with the values they depend on, using the
 * same boxes and level expressions as the drawing, and the two have to be changed together.
 */
#include "LevelsPainter.h"

#include "LevelMeters.h"
#include "MeterFormat.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

#include <cmath>

namespace quenlis
{

namespace
{
    // Where the parts drawn over the cached layer at each frame sit: shared by their drawing and
    // by the repaint of the ones that changed.
    constexpr float barEdgeReach = 1.0f;    // px above and below a bar's edge its drawing reaches: the hold markers' half height

    float channelCentre (const LevelBarGeometry& geometry, bool right) noexcept
    {
        return geometry.mid + (right ? LevelBarGeometry::channelOffset : -LevelBarGeometry::channelOffset);
    }

    // The static track, the clip of the fills and the repaint areas all use this rectangle, which
    // spans the full scale whatever the level.
    juce::Rectangle<float> barTrack (const LevelBarGeometry& geometry, const LevelBarSlot& slot) noexcept
    {
        return { geometry.mid + slot.x, geometry.top, slot.width, geometry.span };
    }

    // The text ends 10 px above the bars and the lamp below runs from 7 to 3 px above them, so
    // either can be redrawn without touching the other.
    juce::Rectangle<float> peakTextBox (float cx, float top) noexcept       { return { cx - 22.0f, top - 22.0f, 44.0f, 12.0f }; }
    juce::Rectangle<float> clipLampBox (float cx, float top) noexcept       { return { cx - 12.0f, top - 7.0f, 24.0f, 4.0f }; }

    constexpr int maximaRows = 3;
    // A row holds a 10 px label, the value from 12 to 28 px and the reference from 30 to 42 px,
    // which leaves 8 px before the next row.
    constexpr float maximaPitch = 50.0f;    // px between the rows

    float maximaRowY (const LevelBarGeometry& geometry, int row) noexcept    { return geometry.top + 4.0f + maximaPitch * (float) row; }
    juce::Rectangle<float> maximaValueBox (float x, float rowY) noexcept    { return { x, rowY + 12.0f, 80.0f, 16.0f }; }

    LevelBarGeometry barGeometry (const MetersFrame& frame) noexcept
    {
        return LevelBarGeometry::in (frame.layout.levelsArea.toFloat());
    }

    /** The levels of a channel the bars show: held forever or for the hold time. */
    float heldPeak (const ChannelLevels& levels, bool forever) noexcept     { return forever ? levels.peakMax : levels.peakHold; }
    // The result is without the RMS offset, which callers add for display; peaks take no such
    // offset.
    float heldRms (const ChannelLevels& levels, bool forever) noexcept      { return forever ? levels.rmsMax : levels.rmsHold; }

    // The peak bar's level is held in the readings themselves and not in ChannelLevels, so a peak
    // bar and its hold marker come from different fields.
    float peakIndicator (const MeterReadings& readings, bool right) noexcept
    {
        return right ? readings.peakIndicatorRight : readings.peakIndicatorLeft;
    }

    /** The maxima rows' labels, values and the reference's values. */
    struct MaximaRow
    {
        const char* label;
        juce::String value, ref;
    };

    // Takes the louder channel for both maxima. The RMS offset goes on the measured RMS and on the
    // reference's, so the two stay comparable. The reference's crest is its sample peak less its
    // 90th percentile RMS, both without the offset: -1 and -12 give 11.
    std::array<MaximaRow, maximaRows> maximaRowsOf (const MeterSnapshot& shown, const MetersPassValues& pass)
    {
        return { {
            { "PEAK MAX", formatMeterValue (std::max (shown.left.peakMax, shown.right.peakMax), 1, true),
              "ref " + formatMeterValue (pass.refSamplePeak, 1, true) },
            { "RMS MAX", formatMeterValue (std::max (shown.left.rmsMax, shown.right.rmsMax) + pass.rmsOffset, 1, true),
              "ref " + formatMeterValue (pass.refRms90 + pass.rmsOffset, 1, true) },
            { "CREST", crestText (shown),
              "ref " + oneDecimal ((double) pass.refSamplePeak - (double) pass.refRms90) }
        } };
    }

    // Both ends lie on one ray from the face's pivot, at the distances from and to, so ticks,
    // reference marks and needles share this.
    void needleLine (juce::Graphics& g, const VuFace& face, float angle, float from, float to, juce::Colour colour, float width)
    {
        MetersInk::drawLine (g, face.pointAt (angle, from), face.pointAt (angle, to), colour, width);
    }
}

void LevelsPainter::paintBars (juce::Graphics& g, const MetersFrame& frame)
{
    // The order matters here: the tracks go over the grid lines, and the target marks and
    // reference brackets go over the tracks. Channel heads and maxima are called in both passes
    // and pick their own part by the same flag.
    if (frame.staticLayer)
    {
        paintScaleTicks (g, frame);
        paintTracks (g, frame);
        paintChannelHeads (g, frame);
        paintTargetMarks (g, frame);
        paintMaxima (g, frame);
        paintReferenceBrackets (g, frame);
        return;
    }

    // These fills cover the cached tracks, including the part of a target mark that crosses a
    // filled bar.
    paintBarLevels (g, frame);
    paintChannelHeads (g, frame);
    paintMaxima (g, frame);
}

void LevelsPainter::paintScaleTicks (juce::Graphics& g, const MetersFrame& frame)
{
    const auto geometry = barGeometry (frame);
    const auto mid = geometry.mid;
    const auto tickFont = Fonts::font (500, 9.5f);

    for (const auto& tick : levelScaleTicks (frame.scale))
    {
        // Rounding puts the 1 px line on a whole coordinate; the labels use the rounded y too, so
        // they stay centred on their line.
        const auto yl = std::round (geometry.levelToY (tick.level));
        g.setColour (white (0x12));
        g.fillRect (juce::Rectangle<float> { mid - LevelBarGeometry::gridHalfWidth, yl, 2.0f * LevelBarGeometry::gridHalfWidth, 1.0f });
        const auto colour = tick.hot ? Theme::red : Theme::textMuted;
        drawText (g, tick.label, tickFont, colour, { mid - 100.0f, yl - 5.5f, 30.0f, 12.0f }, juce::Justification::centredRight);
        drawText (g, tick.label, tickFont, colour, { mid + 70.0f, yl - 5.5f, 30.0f, 12.0f }, juce::Justification::centredLeft);
    }

    // The same caption stands at both sides, from 60 to 100 px off the centre line, clear of the
    // peak readouts, which reach 52 px.
    const auto caption = levelScaleCaption (frame.scale);
    drawText (g, caption, Fonts::font (600, 9.0f), Theme::textMuted, { mid - 100.0f, geometry.top - 21.0f, 40.0f, 12.0f },
              juce::Justification::centred);
    drawText (g, caption, Fonts::font (600, 9.0f), Theme::textMuted, { mid + 60.0f, geometry.top - 21.0f, 40.0f, 12.0f },
              juce::Justification::centred);
}

void LevelsPainter::paintTracks (juce::Graphics& g, const MetersFrame& frame)
{
    const auto geometry = barGeometry (frame);

    for (const auto& slot : levelBarSlots (frame.view.combinedBars))
    {
        g.setColour (Theme::fieldBackground);
        // The corner radius matches the clip in paintBarLevels; a different one there would let a
        // fill stick out of its track or leave its corners bare.
        g.fillRoundedRectangle (barTrack (geometry, slot), 3.0f);
    }
}

void LevelsPainter::paintBarLevels (juce::Graphics& g, const MetersFrame& frame)
{
    const auto geometry = barGeometry (frame);
    const auto bottom = geometry.bottom;
    const auto hold = frame.view.peakHoldForever;
    const auto& pass = frame.pass;
    // The gradient runs over the whole scale and not over the fill, so a given height keeps its
    // colour as the level moves. collectBarMarks depends on this when it marks only the rows about
    // an edge.
    const auto levelBarGradient = [&] (float strength) { return makeLevelBarGradient (geometry, frame.scale, strength); };

    for (const auto& slot : levelBarSlots (frame.view.combinedBars))
    {
        const auto bx = geometry.mid + slot.x, bw = slot.width;
        const auto track = barTrack (geometry, slot);

        // A bar outside the region being repainted is skipped before its clip path and gradient
        // are built.
        if (! g.clipRegionIntersects (areaAround (track, shapeMargin)))
            continue;

        // Restores the clip at the end of each turn. Without it the next bar would be clipped to
        // its own track and this one's together, and nothing of it would show.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (areaAround (track, shapeMargin));     // the path below is met within the track's bounds only
        juce::Path clip;
        clip.addRoundedRectangle (track, 3.0f);
        g.reduceClipRegion (clip);

        const auto& levels = slot.right ? frame.readings.latest.right : frame.readings.latest.left;
        // The y values are already pinned to the scale, so a silent channel gives the bottom and a
        // fill of no height.
        const auto rmsY = geometry.levelToY (levels.rms + pass.rmsOffset);
        const auto peakY = geometry.levelToY (peakIndicator (frame.readings, slot.right));
        const auto holdPeak = heldPeak (levels, hold);
        const auto holdRms = heldRms (levels, hold) + pass.rmsOffset;

        if (slot.kind != LevelBarKind::peak)
        {
            g.setGradientFill (levelBarGradient (1.0f));
            g.fillRect (juce::Rectangle<float> { bx, rmsY, bw, std::max (0.0f, bottom - rmsY) });
        }
        else
        {
            g.setGradientFill (levelBarGradient (0.95f));
            // The peak fill is 2 px narrower at each side than its track, while its hold marker
            // below takes the full width.
            g.fillRect (juce::Rectangle<float> { bx + 2.0f, peakY, std::max (0.0f, bw - 4.0f), std::max (0.0f, bottom - peakY) });
        }

        // y grows downwards, so this holds when the peak is louder than the RMS; only the strip
        // between them gets the weaker fill. With the scale from y 30 to 230, an RMS of -24 dB is
        // at 170 and a peak of -12 at about 108, so the strip is about 62 px high. When the offset
        // lifts the RMS to the peak or above it, there is no strip.
        if (slot.kind == LevelBarKind::combined && rmsY > peakY)
        {
            g.setGradientFill (levelBarGradient (0.38f));
            g.fillRect (juce::Rectangle<float> { bx, peakY, bw, rmsY - peakY });
        }

        // levelToY would place a hold of minus infinity at the bottom of the scale, so without the
        // finite test an unset hold would draw a line there.
        if (slot.kind != LevelBarKind::rms && std::isfinite (holdPeak))
        {
            g.setColour (Theme::textPrimary);
            g.fillRect (juce::Rectangle<float> { bx, geometry.levelToY (holdPeak) - 1.0f, bw, 2.0f });
        }

        if (slot.kind != LevelBarKind::peak && std::isfinite (holdRms))
        {
            g.setColour (Theme::textPrimary.withAlpha ((juce::uint8) 0x8c));
            g.fillRect (juce::Rectangle<float> { bx, geometry.levelToY (holdRms) - 0.75f, bw, 1.5f });
        }
    }
}

// The static pass draws only the letters. In the other pass the peak text comes from the shown
// readings and the lamp from the latest ones, so the lamp can react before the text does.
void LevelsPainter::paintChannelHeads (juce::Graphics& g, const MetersFrame& frame)
{
    // Under each channel its letter; over it its held peak and clip lamp.
    const auto geometry = barGeometry (frame);
    const auto top = geometry.top;
    const auto hold = frame.view.peakHoldForever;
    const auto shown = readoutSnapshot (frame.readings.shown);
    const auto& latest = frame.readings.latest;

    for (const auto right : { false, true })
    {
        const auto cx = channelCentre (geometry, right);

        if (frame.staticLayer)
        {
            drawText (g, right ? "R" : "L", Fonts::font (600, 9.0f), Theme::textMuted, { cx - 10.0f, geometry.bottom + 1.0f, 20.0f, 11.0f },
                      juce::Justification::centred);
            continue;
        }

        const auto& shownLevels = right ? shown.right : shown.left;
        const auto& latestLevels = right ? latest.right : latest.left;
        // The colour is chosen from this value and not from its text: -0.9 reads red, while
        // exactly -1.0 does not.
        const auto value = heldPeak (shownLevels, hold);

        if (g.clipRegionIntersects (areaAround (peakTextBox (cx, top), textMargin)))
            drawText (g, formatMeterValue (value, 1, true), Fonts::font (500, 10.5f),
                      value > LevelBarGeometry::hotPeakDb ? Theme::red : Theme::textPrimary,
                      peakTextBox (cx, top), juce::Justification::centred);

        if (g.clipRegionIntersects (areaAround (clipLampBox (cx, top), shapeMargin)))
        {
            // The lamp stays lit as long as the held peak is above 0 dBFS, so the hold setting
            // also decides how long it lasts. A peak of exactly 0 leaves it off.
            const auto clipped = heldPeak (latestLevels, hold) > 0.0f;
            g.setColour (clipped ? Theme::red : Theme::surface);
            g.fillRoundedRectangle (clipLampBox (cx, top), 2.0f);
        }
    }
}

void LevelsPainter::paintTargetMarks (juce::Graphics& g, const MetersFrame& frame)
{
    const auto& scale = frame.scale;

    // The loudness target decides for both marks; without it the ceiling is not drawn either.
    if (! std::isfinite (scale.targetLufs))
        return;

    const auto geometry = barGeometry (frame);
    const auto mid = geometry.mid;
    const auto area = frame.layout.levelsArea.toFloat();

    const auto drawScaleMark = [&] (float y, juce::Colour colour, const juce::String& label)
    {
        juce::Path line, dashed;
        line.startNewSubPath (mid - LevelBarGeometry::markHalfWidth, y);
        line.lineTo (mid + LevelBarGeometry::markHalfWidth, y);
        const float dashes[] { 4.0f, 3.0f };   // px dash, px gap
        // The dashes become an outline in a second path, which is then filled; the 2 is the number
        // of entries in the dash array.
        juce::PathStrokeType (1.2f).createDashedStroke (dashed, line, dashes, 2);
        g.setColour (colour);
        g.fillPath (dashed);
        // The label sits above its line, its box ending 2 px over it, at the right edge of the
        // levels area.
        drawText (g, label, Fonts::font (600, 9.0f), colour, { area.getRight() - 50.0f, y - 12.0f, 48.0f, 10.0f },
                  juce::Justification::centredRight);
    };

    drawScaleMark (geometry.levelToY (scale.targetLufs), Theme::green, "target");
    drawScaleMark (geometry.levelToY (scale.targetTruePeak), Theme::red, "ceiling");
}

// The labels and the reference values belong to the static pass and only the measured values to
// the other, so a change of reference or RMS offset shows in the reference text once the static
// layer is drawn again.
void LevelsPainter::paintMaxima (juce::Graphics& g, const MetersFrame& frame)
{
    const auto geometry = barGeometry (frame);
    const auto maxima = maximaRowsOf (readoutSnapshot (frame.readings.shown), frame.pass);
    const auto x = frame.layout.levelsArea.toFloat().getX() + 2.0f;

    for (int i = 0; i < maximaRows; ++i)
    {
        const auto& row = maxima[(size_t) i];
        const auto rowY = maximaRowY (geometry, i);

        if (frame.staticLayer)
        {
            drawText (g, row.label, Fonts::font (700, 8.5f, 0.06f), Theme::textMuted, { x, rowY, 80.0f, 10.0f },
                      juce::Justification::centredLeft);

            if (frame.pass.hasRef)
                drawText (g, row.ref, Fonts::font (500, 9.5f), Theme::lilac, { x, rowY + 30.0f, 80.0f, 12.0f },
                          juce::Justification::centredLeft);
        }
        else if (g.clipRegionIntersects (areaAround (maximaValueBox (x, rowY), textMargin)))
        {
            drawText (g, row.value, Fonts::font (500, 14.0f), Theme::textPrimary, maximaValueBox (x, rowY),
                      juce::Justification::centredLeft);
        }
    }
}

void LevelsPainter::paintReferenceBrackets (juce::Graphics& g, const MetersFrame& frame)
{
    // The reference's RMS from its 10th to its 90th percentile, and its sample peak.
    const auto& pass = frame.pass;

    // The 10th percentile stands for the reference's RMS data as a whole: when it is not finite,
    // the peak tick is left out along with the bracket.
    if (! pass.hasRef || ! std::isfinite (pass.refRms10))
        return;

    const auto geometry = barGeometry (frame);
    const auto mid = geometry.mid;
    // The offset moves the reference in step with the measured RMS bars; the sample peak is
    // compared with the peak bars and takes none.
    const auto y90 = geometry.levelToY (pass.refRms90 + pass.rmsOffset);
    const auto y10 = geometry.levelToY (pass.refRms10 + pass.rmsOffset);
    const auto yPeak = geometry.levelToY (pass.refSamplePeak);
    g.setColour (Theme::lilac);

    // The factor mirrors the shape about the centre line. The bracket lies from 60 to 64 px out,
    // just past the RMS bars, which end at 58, and opens towards them.
    for (const auto side : { 1.0f, -1.0f })
    {
        juce::Path bracket;
        bracket.startNewSubPath (mid + side * 60.0f, y90);
        bracket.lineTo (mid + side * 64.0f, y90);
        bracket.lineTo (mid + side * 64.0f, y10);
        bracket.lineTo (mid + side * 60.0f, y10);
        g.strokePath (bracket, juce::PathStrokeType (2.0f));
        g.drawLine ({ { mid + side * 64.0f, yPeak }, { mid + side * 58.0f, yPeak } }, 2.0f);
    }
}

// Works from the same readings as the drawing pass but draws nothing. A value drawn there and left
// out here would give no mark of its own when it changes.
void LevelsPainter::collectBarMarks (const MetersFrame& frame, std::vector<MeterMark>& out)
{
    const auto geometry = barGeometry (frame);
    const auto hold = frame.view.peakHoldForever;
    const auto& pass = frame.pass;
    const auto& readings = frame.readings;
    const auto& latest = readings.latest;
    const auto shown = readoutSnapshot (readings.shown);

    // Each edge of a bar: the tops of its fills and its hold markers. A fill's pixels at a
    // height do not depend on where its top is, so a moving edge changes only the rows it
    // passes, between its old and new place.
    for (const auto& slot : levelBarSlots (frame.view.combinedBars))
    {
        const auto& levels = slot.right ? latest.right : latest.left;
        const auto track = barTrack (geometry, slot);
        // These must stay the same expressions as in paintBarLevels, offsets included. All four
        // are listed for each slot whatever its kind, so an RMS bar also carries the peak edges.
        const float edges[] { geometry.levelToY (levels.rms + pass.rmsOffset),
                              geometry.levelToY (peakIndicator (readings, slot.right)),
                              geometry.levelToY (heldPeak (levels, hold)),
                              geometry.levelToY (heldRms (levels, hold) + pass.rmsOffset) };

        for (const auto y : edges)
        {
            // The band is cut to the track: an edge at the very top keeps only the 1 px row inside
            // it. A track without height leaves no band, and the mark then falls back to the track
            // itself.
            const auto band = track.withY (y - barEdgeReach).withHeight (2.0f * barEdgeReach).getIntersection (track);
            // The mark carries the narrow band about the edge, the edge's y as its value, and the
            // whole track as its last area.
            out.push_back ({ areaAround (band.isEmpty() ? track : band, shapeMargin), { y }, {}, 0, true,
                             areaAround (track, shapeMargin) });
        }
    }

    for (const auto right : { false, true })
    {
        const auto cx = channelCentre (geometry, right);
        const auto& shownLevels = right ? shown.right : shown.left;
        const auto& latestLevels = right ? latest.right : latest.left;
        const auto value = heldPeak (shownLevels, hold);
        // The colour is part of the mark as well as the text, so a peak that crosses -1 dB makes a
        // different mark even where its text reads the same.
        addMark (out, peakTextBox (cx, geometry.top), textMargin, {}, meterValueText (value, 1, true),
                 value > LevelBarGeometry::hotPeakDb ? Theme::red : Theme::textPrimary);
        // The lamp is reduced to 1 or 0 with the test its drawing uses, so a peak that moves while
        // staying above 0 dBFS does not alter the mark.
        addMark (out, clipLampBox (cx, geometry.top), shapeMargin,
                 { heldPeak (latestLevels, hold) > 0.0f ? 1.0f : 0.0f }, {}, {});
    }

    // The order and the expressions follow maximaRowsOf, as the index below picks both the text
    // and the row's box.
    const MeterText maxima[maximaRows] {
        meterValueText (std::max (shown.left.peakMax, shown.right.peakMax), 1, true),
        meterValueText (std::max (shown.left.rmsMax, shown.right.rmsMax) + pass.rmsOffset, 1, true),
        textOf (crestText (shown))
    };

    for (int i = 0; i < maximaRows; ++i)
        addMark (out, maximaValueBox (frame.layout.levelsArea.toFloat().getX() + 2.0f, maximaRowY (geometry, i)), textMargin, {},
                 maxima[i], {});
}

void LevelsPainter::paintVuFaces (juce::Graphics& g, const MetersFrame& frame)
{
    for (int i = 0; i < (int) VuFace::in (frame.layout.levelsArea.toFloat()).size(); ++i)
    {
        // Both face functions narrow the clip and leave it so; this restores it before the second
        // face and before the legend, which lies outside the faces.
        juce::Graphics::ScopedSaveState state (g);

        if (frame.staticLayer)
            paintVuFaceScale (g, frame, i);
        else
            paintVuFaceValues (g, frame, i);
    }

    if (frame.staticLayer)
        paintVuLegend (g, frame);
}

void LevelsPainter::paintVuFaceScale (juce::Graphics& g, const MetersFrame& frame, int index)
{
    const auto face = VuFace::in (frame.layout.levelsArea.toFloat())[(size_t) index];
    const auto& view = frame.view;
    const auto& pass = frame.pass;
    const auto zeroAngle = vuAngle (0.0f);
    const auto sweep = VuScale::halfSweep;
    const auto fx = face.x, fy = face.y, fw = face.width, fh = face.height;
    const auto b = face.bottom(), rgt = face.right(), r = face.radius();
    const auto pivot = face.pivot();

    const auto rim = face.face();
    g.setColour (Theme::surface);
    g.fillRoundedRectangle (rim, 9.0f);
    g.setColour (Theme::hairline);
    g.drawRoundedRectangle (rim, 9.0f, 1.0f);

    juce::Path clip;
    clip.addRoundedRectangle (rim, 9.0f);
    // Keeps the arcs, ticks and letters that follow within the rounded face; the outline is drawn
    // before it, so its outer half is not cut off.
    g.reduceClipRegion (clip);

    juce::Path scaleArc, redZone;
    // JUCE measures arc angles clockwise from straight up, as vuAngle does, so its results go in
    // unchanged. The plain arc ends at 0 VU, about 0.59 rad, and the red zone carries on from
    // there to 0.95.
    scaleArc.addCentredArc (pivot.x, pivot.y, r - 14.0f, r - 14.0f, 0.0f, -sweep, zeroAngle, true);
    g.setColour (Theme::vuScale);
    g.strokePath (scaleArc, juce::PathStrokeType (1.2f));
    redZone.addCentredArc (pivot.x, pivot.y, r - 16.0f, r - 16.0f, 0.0f, zeroAngle, sweep, true);
    g.setColour (Theme::red.withAlpha ((juce::uint8) 0xe6));
    g.strokePath (redZone, juce::PathStrokeType (5.0f));

    for (const auto tick : VuScale::ticks)
    {
        const auto angle = vuAngle (tick);
        const auto labelled = VuScale::isLabelled (tick);
        // Ticks run inwards from the arc, 10 px when labelled and 6 px otherwise, and the labels
        // are centred 10 px outside it. The 0 tick keeps the normal colour because the red test is
        // strict.
        needleLine (g, face, angle, r - 14.0f, labelled ? r - 24.0f : r - 20.0f, tick > 0.0f ? Theme::red : Theme::vuTick, 1.0f);

        if (labelled)
        {
            const auto centre = face.pointAt (angle, r - 4.0f);
            drawText (g, VuScale::label (tick), Fonts::font (500, 9.0f), tick > 0.0f ? Theme::red : Theme::textSecondary,
                      { centre.x - 12.0f, centre.y - 6.0f, 24.0f, 12.0f }, juce::Justification::centred);
        }
    }

    // The letter's 60 px box is centred at 29 % of the face's width, so a 200 px face has it from
    // 28 to 88 px; the mode text below shares that box's x.
    const auto letterX = fx + 0.29f * fw - 30.0f, letterY = fy + 0.68f * fh;
    drawText (g, index == 1 ? "R" : "L", Fonts::font (800, 36.0f), Theme::textPrimary.withAlpha ((juce::uint8) 0x38),
              { letterX, letterY - 22.0f, 60.0f, 38.0f }, juce::Justification::centred);
    drawText (g, view.vuPeakMode ? "VU PEAK" : "VU", Fonts::font (600, 8.5f, 0.08f), Theme::textMuted,
              { letterX, letterY + 15.0f, 60.0f, 10.0f }, juce::Justification::centred);

    // The reference here is an RMS median, so it is left out in peak mode, where the needle shows
    // something else. It is a short thick mark just inside the arc.
    if (! view.vuPeakMode && pass.hasRef && std::isfinite (pass.refRms50))
        needleLine (g, face, vuAngle (pass.refRms50 + pass.vuOffset), r - 30.0f, r - 15.0f, Theme::lilac, 3.0f);

    drawText (g, "OL", Fonts::font (600, 8.0f), Theme::textMuted, { rgt - 40.0f, fy + 8.0f, 18.0f, 12.0f },
              juce::Justification::centredRight);
    drawText (g, "NOW", Fonts::font (700, 8.0f), Theme::textMuted, { fx + 10.0f, b - 28.0f, 40.0f, 10.0f },
              juce::Justification::centredLeft);
    drawText (g, "MAX", Fonts::font (700, 8.0f), Theme::textMuted, { rgt - 50.0f, b - 28.0f, 40.0f, 10.0f },
              juce::Justification::centredRight);
}

void LevelsPainter::paintVuFaceValues (juce::Graphics& g, const MetersFrame& frame, int index)
{
    const auto face = VuFace::in (frame.layout.levelsArea.toFloat())[(size_t) index];
    const auto right = index == 1;
    const auto& view = frame.view;
    const auto& pass = frame.pass;
    const auto fx = face.x, fy = face.y, fw = face.width, fh = face.height;
    const auto b = face.bottom(), rgt = face.right(), r = face.radius();

    juce::Path clip;
    // The clip is 1 px inside the rim on each side, with the radius reduced to match, so that the
    // moving parts do not paint over the cached outline.
    clip.addRoundedRectangle (juce::Rectangle<float> { fx + 1.0f, fy + 2.0f, std::max (0.0f, fw - 2.0f), std::max (0.0f, fh - 4.0f) },
                              8.0f);
    g.reduceClipRegion (clip);

    const auto& shownLevels = right ? frame.readings.shown.right : frame.readings.shown.left;
    const auto& latestLevels = right ? frame.readings.latest.right : frame.readings.latest.left;
    const auto cal = pass.calibration;
    // Peak readings have the calibration taken off, while the averaged ones have the VU offset
    // added; now, max and lamp follow one rule so that they stay comparable. The lamp uses the
    // latest maximum and the texts use the shown readings.
    const auto now = view.vuPeakMode ? shownLevels.vuPeak - cal : shownLevels.vu + pass.vuOffset;
    const auto max = view.vuPeakMode ? shownLevels.vuPeakMax - cal : shownLevels.vuMax + pass.vuOffset;
    const auto lamp = view.vuPeakMode ? latestLevels.vuPeakMax - cal : latestLevels.vuMax + pass.vuOffset;

    if (view.vuLongTerm && std::isfinite (latestLevels.vuLongTerm))
        needleLine (g, face, vuAngle (latestLevels.vuLongTerm + pass.vuOffset), 45.0f, r - 18.0f, white (0x80), 1.3f);

    auto needle = right ? frame.needles.right : frame.needles.left;

    // Without a finite needle position the target is worked out straight from the latest levels,
    // so the face still has a needle to draw.
    if (! std::isfinite (needle))
        needle = vuNeedleTarget (vuNeedleSource (latestLevels, view.vuPeakMode, frame.rmsAes17), cal);

    // The wide faint line goes first as a glow under the thin one. Both start 45 px from the
    // pivot, 1 px inside the hub's radius, so the hub drawn next hides their ends.
    needleLine (g, face, vuAngle (needle), 45.0f, r - 12.0f, Theme::amber.withAlpha ((juce::uint8) 0x4c), 4.0f);
    needleLine (g, face, vuAngle (needle), 45.0f, r - 12.0f, Theme::amber, 1.8f);

    // The hub's centre lies 30 px below the face, so the clip leaves only its upper cap in view.
    const auto hub = juce::Rectangle<float> (2.0f * VuFace::hubRadius, 2.0f * VuFace::hubRadius).withCentre (face.pivot());
    g.setColour (Theme::vuHub);
    g.fillEllipse (hub);
    g.setColour (white (0x14));
    g.drawEllipse (hub, 1.0f);

    // The lamp follows the held maximum, so it outlasts the moment of overload; exactly +3 VU
    // leaves it dim.
    g.setColour (lamp > VuScale::overload ? Theme::red : Theme::red.withAlpha ((juce::uint8) 0x2e));
    g.fillEllipse (rgt - 18.0f, fy + 10.0f, 8.0f, 8.0f);

    drawText (g, formatMeterValue (now, 1, true), Fonts::font (500, 13.0f), Theme::textPrimary,
              { fx + 10.0f, b - 18.0f, 60.0f, 16.0f }, juce::Justification::centredLeft);
    drawText (g, formatMeterValue (max, 1, true), Fonts::font (500, 13.0f), Theme::yellow,
              { rgt - 70.0f, b - 18.0f, 60.0f, 16.0f }, juce::Justification::centredRight);
}

void LevelsPainter::paintVuLegend (juce::Graphics& g, const MetersFrame& frame)
{
    struct LegendItem
    {
        const char* text;
        juce::Colour colour;
    };

    // The entries follow the view's options and the reference. As the legend is drawn in the
    // static pass, switching one of them shows here once that layer is redrawn.
    std::vector<LegendItem> items { { "Now", Theme::amber } };

    if (frame.view.vuLongTerm)
        items.push_back ({ "Long-term 3 s", white (0x8c) });

    if (frame.pass.hasRef && ! frame.view.vuPeakMode)
        items.push_back ({ "Ref average", Theme::lilac });

    constexpr float itemPitch = 92.0f;      // px
    const auto area = frame.layout.levelsArea.toFloat();
    // Half the total width to the left of the centre, so the row stays centred for any number of
    // items: three start 138 px left of it.
    auto x = area.getCentreX() - itemPitch / 2.0f * (float) items.size();

    for (const auto& item : items)
    {
        g.setColour (item.colour);
        g.fillRect (juce::Rectangle<float> { x, area.getBottom() - 8.5f, 12.0f, 3.0f });
        drawText (g, item.text, Fonts::font (500, 10.0f), Theme::textMuted, { x + 17.0f, area.getBottom() - 13.0f, 80.0f, 12.0f },
                  juce::Justification::centredLeft);
        x += itemPitch;
    }
}

} // namespace quenlis
