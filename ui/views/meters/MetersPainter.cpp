/*
 * Draws the meters view in two kinds of pass, chosen by the frame's staticLayer flag: one for
 * backgrounds, labels and reference figures, one for the values that follow the readings. The
 * value pass clears nothing and relies on the static drawing beneath it. collectMarks lists boxes
 * and contents of values from that second pass, using the same box helpers as the paint methods,
 * so a change of position belongs in the helper. The summary line keeps its text layout, shortened
 * comparison and tooltip spot between frames.
 */
#include "MetersPainter.h"

#include "LevelsPainter.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

#include <cstring>
#include <iterator>

namespace quenlis
{

juce::Rectangle<int> MetersInk::areaAround (juce::Rectangle<float> box, float margin)
{
    // Rounds outwards, so fractional edges stay covered: a box from 10.4 to 30.4 with a margin of
    // 1 becomes 9 to 32.
    return box.expanded (margin).getSmallestIntegerContainer();
}

void MetersInk::drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                          juce::Rectangle<float> box, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    // The last argument turns the ellipsis off, so text too wide for its box is not marked as
    // shortened. The colour and font stay set on the context afterwards.
    g.drawText (text, box, justification, false);
}

void MetersInk::drawLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour, float width)
{
    g.setColour (colour);
    g.drawLine ({ from, to }, width);
}

juce::Colour MetersInk::white (juce::uint8 alpha)
{
    // The alpha is a byte from 0 to 255, not a fraction: 0x14 is 20 of 255, about 8%.
    return juce::Colours::white.withAlpha (alpha);
}

MeterText MetersInk::textOf (const juce::String& text) noexcept
{
    MeterText t;
    const auto* utf8 = text.toRawUTF8();
    // The length counts UTF-8 bytes, not characters, and is capped at the buffer's capacity. The
    // terminator is not copied, so readers need the length.
    t.length = (int) std::min (std::strlen (utf8), t.chars.size());
    std::memcpy (t.chars.data(), utf8, (size_t) t.length);
    return t;
}

void MetersInk::addMark (std::vector<MeterMark>& out, juce::Rectangle<float> box, float margin, std::array<float, 4> values,
                         const MeterText& text, juce::Colour colour)
{
    // The mark holds whole pixels and a packed ARGB colour. Callers leave out what does not apply,
    // such as the text of a mark described by its values.
    out.push_back ({ areaAround (box, margin), values, text, colour.getARGB(), false, {} });
}

namespace
{
    // Built from its code point, since a plain char literal passed to juce::String should hold
    // ASCII.
    const juce::String middleDot = juce::String::charToString ((juce::juce_wchar) 0x00b7);

    /** A value limited to lo .. hi, or the middle of the two when the range is empty. */
    float limitedTo (float lo, float hi, float value) noexcept
    {
        // juce::jlimit needs ordered bounds. In an area 20 px wide with 12 px insets, the bounds
        // are 12 and 8, and the result is 10.
        return lo <= hi ? juce::jlimit (lo, hi, value) : (lo + hi) / 2.0f;
    }

    juce::Rectangle<float> cardValueBox (juce::Rectangle<float> card, float valueY) noexcept
    {
        // Shared by paintReadouts and collectMarks; the height must leave room for the value's 20
        // px font.
        return { card.getX(), valueY, card.getWidth(), 24.0f };
    }

    juce::Rectangle<float> correlationMarkerBox (float position, float barY) noexcept
    {
        // Centred on the position and reaching 6 px above and below the 8 px bar. It encloses the
        // narrower solid line that paintCorrelationBar draws inside it.
        return { position - 3.0f, barY - 6.0f, 6.0f, 20.0f };
    }

    /** The stereo readouts' columns beside the scope. */
    struct StereoRows
    {
        static constexpr float pitch = 17.0f;   // px

        // rx and rw span the rows beside the scope, top is where the headings start, and refX and
        // mixX are the left edges of the 40 px heading columns.
        float rx, rw, top, refX, mixX;

        static StereoRows in (juce::Rectangle<float> area, bool hasRef) noexcept
        {
            // The 106 px are the 96 px scope and a 10 px gap. Without a reference the mix column
            // moves into the reference's place; with one it sits 56 px to its left. For an area at
            // x 12 that is 376 px wide, rx is 118, rw 270, refX 348 and mixX 292.
            const auto rx = area.getX() + 106.0f, rw = std::max (0.0f, area.getWidth() - 106.0f);
            const auto refX = rx + rw - 40.0f;
            // The 65 px are 14 for the heading and three rows of 17, so in an area 96 px high the
            // block starts 15.5 px down. A fourth row would need a larger total here to stay
            // centred.
            return { rx, rw, area.getY() + (area.getHeight() - 65.0f) / 2.0f, refX, refX - (hasRef ? 56.0f : 0.0f) };
        }

        // The value box starts 10 px left of its heading but ends at the same right edge, mixX +
        // 40, so right-aligned numbers line up under the heading and longer ones have room.
        float rowY (int row) const noexcept                             { return top + 14.0f + pitch * (float) row; }
        juce::Rectangle<float> mixBox (int row) const noexcept         { return { mixX - 10.0f, rowY (row), 50.0f, pitch }; }
    };

    /** Where the collapsed stereo header writes the correlation. */
    juce::Rectangle<float> collapsedCorrelationBox (juce::Rectangle<float> header) noexcept
    {
        constexpr float titleShare = 64.0f, monoRoom = 84.0f;     // px
        // The first 24 px belong to the toggle, the next 64 to the title and the last 84 to the
        // mono button. A header at x 12 that is 376 px wide gives a box from 100 to 304; a narrow
        // one gives a width of 0.
        const auto titleX = header.getX() + 24.0f, titleWidth = std::max (0.0f, header.getWidth() - 24.0f);
        const auto t = std::min (titleShare, titleWidth);
        return { titleX + t, header.getY(), std::max (0.0f, titleWidth - t - monoRoom), header.getHeight() };
    }

    bool hasNoArea (juce::Rectangle<float> area) noexcept
    {
        // True for the stereo area while that section is collapsed, and for areas that a small
        // view has shrunk to nothing.
        return area.getWidth() <= 0.0f || area.getHeight() <= 0.0f;
    }

    /** A loudness card's value as it is drawn. */
    struct CardValue
    {
        float value;
        bool plus;
        juce::Colour colour;
    };

    std::array<CardValue, LoudnessCards::count> cardValuesOf (const MeterSnapshot& shown, const MetersPassValues& pass)
    {
        // The order must match cardTextsOf and the boxes of LoudnessCards::in, because the three
        // are joined by index.
        return { {
            { shown.integrated, false, integratedColour (shown.integrated, pass.integratedComparison) },
            { shown.shortTerm, false, Theme::textPrimary },
            { shown.momentary, false, Theme::textPrimary },
            { shown.truePeakMax, true, truePeakColour (shown.truePeakMax, pass.ceiling) }
        } };
    }

    /** A loudness card's texts around its value. */
    struct CardTexts
    {
        const char* label;
        const char* unit;
        juce::String referenceText;
    };

    std::array<CardTexts, LoudnessCards::count> cardTextsOf (const MetersPassValues& pass)
    {
        const auto referenceText = [&pass] (const char* prefix, float value)
        {
            // The text is empty exactly when there is no reference. paintReadouts places the value
            // by that emptiness and collectMarks by hasRef, so the two must keep meaning the same.
            return pass.hasRef ? prefix + formatMeterValue (value, 1, false) : juce::String();
        };

        return { {
            { "INTEGRATED", "LUFS", referenceText ("ref ", (float) pass.refIntegrated) },
            { "SHORT-TERM", "LUFS", referenceText ("ref max ", pass.refMaxShortTerm) },
            { "MOMENTARY", "LUFS", referenceText ("ref max ", pass.refMaxMomentary) },
            { "TRUE PEAK", "dBTP max", referenceText ("ref ", pass.refTruePeak) }
        } };
    }
}

juce::Rectangle<int> MetersPainter::integratedCard (const MetersLayout& layout)
{
    const auto first = LoudnessCards::in (layout.loudnessArea.toFloat()).front();
    // Position and size are rounded separately, so the right edge can differ by a pixel from the
    // rounded right edge of the drawn card.
    return { juce::roundToInt (first.getX()), juce::roundToInt (first.getY()),
             juce::roundToInt (first.getWidth()), juce::roundToInt (first.getHeight()) };
}

void MetersPainter::paint (juce::Graphics& g, const MetersFrame& frame)
{
    // The header has nothing that follows the readings, and the summary line is drawn wholly in
    // the value pass. The other sections take part in both passes and choose by the flag
    // themselves.
    if (frame.staticLayer)
        paintHeader (g, frame);

    paintReadouts (g, frame);

    if (! frame.staticLayer)
        paintSummary (g, frame);

    if (frame.view.vuView)
        LevelsPainter::paintVuFaces (g, frame);
    else
        LevelsPainter::paintBars (g, frame);

    paintStereoHeader (g, frame);
    paintScope (g, frame);
    paintStereoRows (g, frame);
    paintCorrelationBar (g, frame);
}

void MetersPainter::paintHeader (juce::Graphics& g, const MetersFrame& frame)
{
    const auto header = frame.layout.headerArea;
    g.setColour (Theme::hairline);
    // This line runs down the view's left edge over its full height, outside the layout's margin.
    g.fillRect (0, 0, 1, frame.height);
    drawText (g, "METERS", Fonts::font (700, 11.0f, 0.12f), Theme::textPrimary,
              header.toFloat().withHeight (15.0f), juce::Justification::centredLeft);
    g.setColour (Theme::hairline);
    g.fillRect (header.getX(), header.getBottom() - 1, header.getWidth(), 1);
}

void MetersPainter::paintReadouts (juce::Graphics& g, const MetersFrame& frame)
{
    const auto values = cardValuesOf (frame.readings.shown, frame.pass);
    const auto texts = cardTextsOf (frame.pass);
    const auto boxes = LoudnessCards::in (frame.layout.loudnessArea.toFloat());

    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const auto& card = texts[i];
        const auto box = boxes[i];
        const auto x = box.getX(), y = box.getY(), cw = box.getWidth(), ch = box.getHeight();
        // Needed in both passes: the value pass puts the number here and the static pass hangs the
        // unit 23 px below it. A different result in one pass would pull them apart.
        const auto valueY = LoudnessCards::valueY (box, card.referenceText.isNotEmpty());

        if (! frame.staticLayer)
        {
            // A card outside the clip is skipped before its number is formatted, which keeps a
            // small repaint cheap.
            if (const auto valueBox = cardValueBox (box, valueY); g.clipRegionIntersects (areaAround (valueBox, textMargin)))
                drawText (g, formatMeterValue (values[i].value, 1, values[i].plus),
                          Fonts::font (LoudnessCards::valueWeight, LoudnessCards::valueSize), values[i].colour,
                          valueBox, juce::Justification::centred);

            continue;
        }

        g.setColour (Theme::fieldBackground);
        g.fillRoundedRectangle (box, 10.0f);
        g.setColour (Theme::hairline);
        // The half-pixel inset puts the 1 px stroke on whole pixels inside the card instead of
        // blurring it over two. The size is held at 0 or more for shrunken cards.
        g.drawRoundedRectangle ({ x + 0.5f, y + 0.5f, std::max (0.0f, cw - 1.0f), std::max (0.0f, ch - 1.0f) }, 10.0f, 1.0f);

        g.setColour (Theme::textMuted);
        g.setFont (Fonts::font (600, 9.0f, 0.09f));
        // The label stays on one line and may be squeezed to 80% of its width, as the cards narrow
        // with the view.
        g.drawFittedText (card.label, juce::roundToInt (x + 2.0f), juce::roundToInt (y + 7.0f), std::max (0, juce::roundToInt (cw - 4.0f)), 12,
                          juce::Justification::centred, 1, 0.8f);
        drawText (g, card.unit, Fonts::font (500, 9.0f), Theme::textMuted, { x, valueY + 23.0f, cw, 12.0f },
                  juce::Justification::centred);

        // This line has a fixed place 57 px down the card; LoudnessCards::valueY moves the value
        // up to make room for it.
        if (card.referenceText.isNotEmpty())
        {
            g.setColour (Theme::lilac);
            g.setFont (Fonts::font (500, 10.5f));
            g.drawFittedText (card.referenceText, juce::roundToInt (x + 2.0f), juce::roundToInt (y + 57.0f),
                              std::max (0, juce::roundToInt (cw - 4.0f)), 14, juce::Justification::centred, 1, 0.75f);
        }
    }
}

void MetersPainter::paintSummary (juce::Graphics& g, const MetersFrame& frame)
{
    const auto& pass = frame.pass;
    const auto area = frame.layout.summaryArea.toFloat();
    // The range goes through readoutSnapshot, so it reads as missing while there is no integrated
    // loudness to derive it from.
    const auto valueText = formatMeterValue (readoutSnapshot (frame.readings.shown).loudnessRange, 1, false);
    const auto referenceRun = pass.hasRef ? " " + middleDot + " ref " + formatMeterValue (pass.refLra, 1, false) : juce::String();
    // The key holds what varies in the layout: both texts and the width it is wrapped to. As the
    // texts are already rounded, a change too small to show costs no new layout. Anything new that
    // affects the layout must join the key.
    const auto key = valueText + "|" + referenceRun + "|" + juce::String (area.getWidth());

    if (key != summaryLayoutKey)
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::topLeft);
        text.append ("LRA ", Fonts::font (500, 11.0f), Theme::textMuted);
        text.append (valueText, Fonts::font (600, 11.5f), Theme::textPrimary);
        text.append (" LU", Fonts::font (500, 11.0f), Theme::textMuted);

        if (referenceRun.isNotEmpty())
            text.append (referenceRun, Fonts::font (500, 11.0f), Theme::lilac);

        summaryLayout.createLayout (text, area.getWidth());
        summaryLayoutKey = key;
    }

    summaryLayout.draw (g, area);
    // Cleared before the early return below, so a tooltip from an earlier frame does not outlive
    // its comparison.
    summarySpot.reset();

    const auto comparison = summaryComparison (frame.readings.shown.integrated, pass, frame.scale.label);

    if (! comparison.has_value())
        return;

    // A long streaming target's name is shortened to the room the loudness range leaves; the
    // whole text shows as the tooltip.
    const auto font = Fonts::font (500, 11.5f);
    // Uses the measured width of the text laid out above, so the layout must be up to date by this
    // point.
    const auto box = summaryComparisonBox (area, summaryLayout.getWidth());
    // Fitting may measure the text many times, so its result is kept until the text or the room
    // changes. The colour is not in the key because it is read from the fresh comparison when
    // drawing.
    const auto fittedKey = comparison->text + "|" + juce::String (box.getWidth());

    if (fittedKey != summaryFittedKey)
    {
        summaryFitted = comparison->fittedTo (box.getWidth(), [&font] (const juce::String& t) { return textWidth (font, t); });
        summaryFittedKey = fittedKey;
    }

    // The spot is set just when something was cut; a comparison that fits needs no tooltip.
    if (summaryFitted != comparison->text)
        summarySpot = TooltipSpot { box, comparison->text };

    drawText (g, summaryFitted, font, comparison->colour, box, juce::Justification::centredRight);
}

void MetersPainter::paintStereoHeader (juce::Graphics& g, const MetersFrame& frame)
{
    const auto& layout = frame.layout;
    const auto header = layout.stereoHeaderArea.toFloat();
    // The title starts 24 px in, past the 18 px toggle and a 6 px gap. collapsedCorrelationBox
    // uses the same offset.
    const auto titleX = header.getX() + 24.0f, titleWidth = std::max (0.0f, header.getWidth() - 24.0f);

    if (frame.staticLayer)
    {
        g.setColour (Theme::hairline);
        g.fillRect (layout.stereoHeaderArea.getX(), layout.stereoDividerY, layout.stereoHeaderArea.getWidth(), 1);
        drawText (g, "STEREO", Fonts::font (600, 11.0f, 0.12f), Theme::textMuted,
                  { titleX, header.getY(), titleWidth, header.getHeight() }, juce::Justification::centredLeft);
    }
    else if (const auto box = collapsedCorrelationBox (header); frame.view.stereoCollapsed && box.intersects (g.getClipBounds().toFloat()))
    {
        // Drawn while collapsed, when the correlation row is hidden. The reference part belongs to
        // the value pass here, unlike in the rows, because it follows a number whose width varies.
        juce::AttributedString text;
        text.setJustification (juce::Justification::centredLeft);
        text.append ("corr ", Fonts::font (500, 11.0f), Theme::textMuted);
        text.append (formatMeterValue (readoutSnapshot (frame.readings.shown).correlation, 2, true), Fonts::font (500, 11.5f),
                     Theme::amber);

        if (frame.reference != nullptr)
        {
            text.append (" " + middleDot + " ref ", Fonts::font (500, 11.0f), Theme::textMuted);
            text.append (formatMeterValue (frame.reference->correlation.p50, 2, true), Fonts::font (500, 11.0f), Theme::lilac);
        }

        juce::TextLayout line;
        line.createLayout (text, box.getWidth());
        line.draw (g, box);
    }
}

void MetersPainter::paintScope (juce::Graphics& g, const MetersFrame& frame)
{
    const auto area = frame.layout.stereoArea.toFloat();

    if (hasNoArea (area))
        return;

    const auto x = area.getX(), y = area.getY();
    const auto size = StereoScopeGeometry::size;
    const juce::Rectangle<float> square { x, y + StereoScopeGeometry::topInset, size, size };
    // The 50 px are the 2 px inset plus half the 96 px square, so the guides share the square's
    // centre.
    const auto cx = square.getCentreX(), cy = y + 50.0f;

    if (frame.staticLayer)
    {
        g.setColour (Theme::surface.withAlpha ((juce::uint8) 0x99));
        g.fillRoundedRectangle (square, 8.0f);
        return;
    }

    if (! g.clipRegionIntersects (areaAround (square, shapeMargin)))    // the scope and its guides lie inside
        return;

    // Each shape is met against the clip's bounds line by line: a frame's clip spread over the
    // view would make every guide cost as much as the whole view.
    const juce::Graphics::ScopedSaveState scopeOnly (g);
    g.reduceClipRegion (areaAround (square, shapeMargin));

    const auto& image = frame.scope;
    // Scaled first and moved second, so the offset stays in view pixels. An image 192 px wide is
    // drawn at half size; the image must not be empty, as its size is the divisor.
    g.drawImageTransformed (image, juce::AffineTransform::scale (size / (float) image.getWidth(), size / (float) image.getHeight())
                                       .translated (square.getX(), square.getY()));

    constexpr float diagonal = 30.8f;   // px: 45 degrees at 44 px from the centre
    const auto guide = white (0x14);
    g.setColour (guide);
    // A circle of radius 44 around the centre: x + 4 to x + 92 and y + 6 to y + 94. The vertical
    // line below spans the same height, so the numbers change together.
    g.drawEllipse (x + 4.0f, y + 6.0f, 88.0f, 88.0f, 1.0f);
    drawLine (g, { cx, y + 6.0f }, { cx, y + 94.0f }, guide, 1.0f);
    drawLine (g, { cx - diagonal, cy - diagonal }, { cx + diagonal, cy + diagonal }, guide, 1.0f);
    drawLine (g, { cx - diagonal, cy + diagonal }, { cx + diagonal, cy - diagonal }, guide, 1.0f);

    if (frame.reference != nullptr && std::isfinite (frame.reference->width.p50))
    {
        // The width alone follows the reference; the height stays at 76 px, 38 on either side of
        // the centre. A width that is not finite draws no ellipse.
        const auto hw = StereoScopeGeometry::referenceHalfWidth (frame.reference->width.p50);
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0x40));
        g.drawEllipse (cx - hw, cy - 38.0f, 2.0f * hw, 76.0f, 1.0f);
    }
}

void MetersPainter::paintStereoRows (juce::Graphics& g, const MetersFrame& frame)
{
    const auto area = frame.layout.stereoArea.toFloat();

    if (hasNoArea (area))
        return;

    const auto* curve = frame.reference;
    const auto columns = StereoRows::in (area, curve != nullptr);
    const auto rx = columns.rx, rw = columns.rw, top = columns.top, refX = columns.refX, mixX = columns.mixX;

    if (frame.staticLayer)
    {
        const auto headingFont = Fonts::font (500, 10.0f, 0.1f);
        drawText (g, "MIX", headingFont, Theme::textMuted, { mixX, top, 40.0f, 12.0f }, juce::Justification::centredRight);

        if (curve != nullptr)
            drawText (g, "REF", headingFont, Theme::textMuted, { refX, top, 40.0f, 12.0f }, juce::Justification::centredRight);
    }

    struct Row
    {
        const char* label;
        juce::String mix, ref;
    };

    // The rows are built in both passes, but the static pass draws their labels and reference
    // texts and the value pass their mix texts. Missing levels turn the mix readings into NaN
    // here.
    const auto shown = readoutSnapshot (frame.readings.shown);
    const Row rows[] {
        { "Correlation", formatMeterValue (shown.correlation, 2, true),
          curve != nullptr ? formatMeterValue (curve->correlation.p50, 2, true) : juce::String() },
        { "Width (S/M)", widthPercentText (shown.width), curve != nullptr ? widthPercentText (curve->width.p50) : juce::String() },
        { "Balance L/R", formatMeterValue (shown.balance, 2, true),
          curve != nullptr ? formatMeterValue (curve->balance.p50, 2, true) : juce::String() }
    };

    const auto rowFont = Fonts::font (500, 11.5f);

    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        const auto& row = rows[i];
        const auto rowY = columns.rowY (i);

        // Reference texts use the same 50 px box, starting 10 px before the column, as mixBox
        // gives the mix. In the value pass each row is tested against the clip by itself, so one
        // changed number does not redraw the others.
        if (frame.staticLayer)
        {
            drawText (g, row.label, rowFont, Theme::textMuted, { rx, rowY, rw, StereoRows::pitch }, juce::Justification::centredLeft);

            if (curve != nullptr)
                drawText (g, row.ref, rowFont, Theme::lilac, { refX - 10.0f, rowY, 50.0f, StereoRows::pitch }, juce::Justification::centredRight);
        }
        else if (g.clipRegionIntersects (areaAround (columns.mixBox (i), textMargin)))
        {
            drawText (g, row.mix, rowFont, Theme::amber, columns.mixBox (i), juce::Justification::centredRight);
        }
    }
}

void MetersPainter::paintCorrelationBar (juce::Graphics& g, const MetersFrame& frame)
{
    const auto area = frame.layout.correlationArea.toFloat();

    if (hasNoArea (area))
        return;

    const auto bar = CorrelationBar::in (area);
    const auto barHeight = CorrelationBar::barHeight;

    // The marker follows the latest readings, while the correlation number in the rows follows the
    // shown ones, so the two can differ.
    if (! frame.staticLayer)
    {
        // Like the readouts, no marker until something is measured.
        if (const auto p = bar.markerOf (readoutSnapshot (frame.readings.latest).correlation))
        {
            // A translucent band 6 px wide goes down first and the solid 3 px line on top of it;
            // the other order would tint the line.
            g.setColour (Theme::amber.withAlpha ((juce::uint8) 0x59));
            g.fillRect (correlationMarkerBox (*p, bar.y));
            g.setColour (Theme::amber);
            g.fillRect (juce::Rectangle<float> { *p - 1.5f, bar.y - 5.0f, 3.0f, 18.0f });
        }

        return;
    }

    g.setColour (Theme::fieldBackground);
    g.fillRoundedRectangle ({ bar.x0, bar.y, bar.width, barHeight }, 4.0f);
    // The left half of the scale from -1 to +1 holds the negative correlations, so the red tint
    // ends at the middle, where 0 sits.
    g.setColour (Theme::red.withAlpha ((juce::uint8) 0x40));
    g.fillRect (juce::Rectangle<float> { bar.x0, bar.y, bar.width / 2.0f, barHeight });

    if (const auto* curve = frame.reference; curve != nullptr && std::isfinite (curve->correlation.p10))
    {
        // The band spans the reference's p10 to p90 and stands 3 px above and below the bar, so it
        // stays visible around it.
        const auto xa = bar.unclampedPositionOf (curve->correlation.p10);
        const auto xb = bar.unclampedPositionOf (curve->correlation.p90);
        const juce::Rectangle<float> range { xa, bar.y - 3.0f, xb - xa, 14.0f };
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0x66));
        g.fillRoundedRectangle (range, 5.0f);
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0xd9));
        g.drawRoundedRectangle (range, 5.0f, 1.0f);
    }

    const auto labels = CorrelationBar::labels();
    const auto labelFont = Fonts::font (500, 9.5f);

    for (size_t i = 0; i < labels.size(); ++i)
    {
        // The five labels sit at 0, 1/4, 1/2, 3/4 and 1 of the bar; the casts prevent an integer
        // division that would give 0 for all but the last. The limit keeps the centres of the end
        // labels 12 px inside the area.
        const auto centre = limitedTo (area.getX() + CorrelationBar::labelInset, area.getRight() - CorrelationBar::labelInset,
                                       bar.x0 + (float) i / (float) (labels.size() - 1) * bar.width);
        drawText (g, labels[i], labelFont, Theme::textMuted, { centre - 16.0f, bar.y + 14.0f, 32.0f, 12.0f },
                  juce::Justification::centred);
    }
}

void MetersPainter::collectMarks (const MetersFrame& frame, std::vector<MeterMark>& out)
{
    const auto& layout = frame.layout;
    const auto& pass = frame.pass;
    const auto& shownReadings = frame.readings.shown;
    // Both forms are needed: derived readings such as correlation come from the adjusted copy,
    // while the cards and the integrated loudness use the shown readings directly, as in the paint
    // methods.
    const auto shown = readoutSnapshot (shownReadings);

    // The loudness cards' values, as paintReadouts draws them.
    const auto cards = cardValuesOf (shownReadings, pass);
    const auto boxes = LoudnessCards::in (layout.loudnessArea.toFloat());

    for (size_t i = 0; i < boxes.size(); ++i)
        addMark (out, cardValueBox (boxes[i], LoudnessCards::valueY (boxes[i], pass.hasRef)), textMargin, {},
                 meterValueText (cards[i].value, 1, cards[i].plus), cards[i].colour);

    // The summary line: its texts follow the loudness range and the integrated loudness.
    addMark (out, layout.summaryArea.toFloat(), 0.0f, { shown.loudnessRange, shownReadings.integrated }, {}, {});

    // With the VU view on, no marks for the levels are added here.
    if (! frame.view.vuView && ! layout.levelsArea.isEmpty())
        LevelsPainter::collectBarMarks (frame, out);

    if (frame.view.stereoCollapsed)
        addMark (out, collapsedCorrelationBox (layout.stereoHeaderArea.toFloat()), textMargin, {},
                 meterValueText (shown.correlation, 2, true), {});

    if (const auto area = layout.stereoArea.toFloat(); ! hasNoArea (area))
    {
        // The painter chooses its columns by frame.reference and this method by pass.hasRef. The
        // two must agree, or these boxes would lie 56 px away from the drawn numbers.
        const auto columns = StereoRows::in (area, pass.hasRef);
        const MeterText rows[] {
            meterValueText (shown.correlation, 2, true),
            textOf (widthPercentText (shown.width)),
            meterValueText (shown.balance, 2, true)
        };

        // The colour is left at its default because the rows are drawn in one fixed colour, unlike
        // the graded cards.
        for (int i = 0; i < (int) std::size (rows); ++i)
            addMark (out, columns.mixBox (i), textMargin, {}, rows[i], {});
    }

    if (const auto area = layout.correlationArea.toFloat(); ! hasNoArea (area))
    {
        const auto bar = CorrelationBar::in (area);
        const auto marker = bar.markerOf (readoutSnapshot (frame.readings.latest).correlation);
        // The value 1 or 0 tells a present marker from an absent one, and the box carries its
        // position. Like the painter, this reads the latest correlation, not the shown one.
        addMark (out, marker ? correlationMarkerBox (*marker, bar.y) : juce::Rectangle<float>(), shapeMargin,
                 { marker ? 1.0f : 0.0f }, {}, {});
    }
}

} // namespace quenlis
