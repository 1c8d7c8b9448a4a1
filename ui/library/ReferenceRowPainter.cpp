/*
 * Paints rows and the glow from the values passed in and keeps nothing between calls, so hover,
 * spin and glow phases come from the caller. The missing, job and reference rows share card for
 * their outline and titleLine and detailLine for their texts, and ringOrigin puts the spinner and
 * the colour ring in the same place. Painting runs back to front, so the order of fills, strokes
 * and texts matters. Tooltip areas are appended to the caller's spots, which are never cleared
 * here.
 */
#include "ReferenceRowPainter.h"

#include "ReferenceLabels.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    constexpr float cornerRadius = 6.0f;
    constexpr float ringDiameter = 12.5f;
    constexpr float glowCycleSeconds = 2.2f;

    juce::Colour withAlphaOf (juce::Colour c, float alpha)
    {
        // Clamping before the conversion keeps an alpha outside 0 ... 1 from wrapping in the byte;
        // 0.55 becomes 140.
        return c.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f));
    }

    juce::Rectangle<float> card (juce::Rectangle<int> r)
    {
        // The half-pixel inset lets a 1-px stroke, centred on this outline, cover whole pixels: a
        // row from 0 to 200 gets an outline from 0.5 to 199.5.
        return { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) r.getWidth() - 1.0f, (float) r.getHeight() - 1.0f };
    }

    /** The upper (title) and lower (detail) text lines of a 42-px row, inset from the left. */
    juce::Rectangle<float> titleLine (juce::Rectangle<int> r, int left, int width)
    {
        // In a 42-px row this box runs from 3 to 24. Titles are drawn at its bottom, which keeps
        // them close to the detail line.
        return juce::Rectangle<int> (r.getX() + left, r.getY() + 3, width, r.getHeight() / 2).toFloat();
    }

    juce::Rectangle<float> detailLine (juce::Rectangle<int> r, int left, int width)
    {
        // Runs from 22 to 43 in a 42-px row, with the text at its top. Subtracting the half
        // instead of halving again keeps the odd pixel of an odd height.
        return juce::Rectangle<int> (r.getX() + left, r.getY() + r.getHeight() / 2 + 1, width,
                                     r.getHeight() - r.getHeight() / 2).toFloat();
    }

    void strokeIcon (juce::Graphics& g, const char* svg, const juce::AffineTransform& t, float width)
    {
        auto path = juce::Drawable::parseSVGPath (svg);
        // The path is transformed before it is stroked, so the width is in final pixels and does
        // not shrink with the icon's scale.
        path.applyTransform (t);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    juce::Rectangle<float> ring (juce::Point<float> origin)
    {
        // With a 1.5-px stroke the ring fills a 14-px box exactly: 0.75 + 12.5 + 0.75.
        return { origin.x + 0.75f, origin.y + 0.75f, ringDiameter, ringDiameter };
    }
}

float ReferenceRowPainter::glowIntensity (float phase)
{
    // Starts at 0.5, peaks at 1 after 0.55 s and reaches 0 at 1.65 s.
    return 0.5f + 0.5f * std::sin (phase * juce::MathConstants<float>::twoPi / glowCycleSeconds);
}

void ReferenceRowPainter::drawGlow (juce::Graphics& g, juce::Rectangle<int> button, float phase)
{
    const auto d = glowIntensity (phase);
    const auto a = 0.1f + 0.12f * d;
    const auto b = button.toFloat();
    const auto r = (float) button.getHeight() / 2.0f;

    // Widest layer first. The layers overlap, so their alphas build up towards the button; at full
    // intensity a is 0.22 and the layers use about 0.07, 0.11 and 0.22.
    const std::pair<float, float> layers[] { { 9.0f, a / 3.0f }, { 6.0f, a / 2.0f }, { 3.0f, a } };

    for (const auto& [grow, alpha] : layers)
    {
        g.setColour (withAlphaOf (Theme::accent, alpha));
        // The radius grows with the rectangle, which keeps the corners concentric with the
        // button's.
        g.fillRoundedRectangle (b.expanded (grow), r + grow);
    }

    g.setColour (withAlphaOf (Theme::lilac, 0.55f + 0.45f * d));
    g.drawRoundedRectangle (b.expanded (1.5f), r + 1.5f, 1.5f);
}

void ReferenceRowPainter::drawChip (juce::Graphics& g, Spots& spots, juce::Rectangle<int> bounds,
                                    const juce::String& name, juce::Colour c, bool active)
{
    const auto b = bounds.toFloat();
    g.setColour (c);

    if (active)
        g.fillEllipse (b);

    // Drawn for active and inactive chips alike. The 1-px inset keeps the outer half of the 2-px
    // stroke inside the bounds.
    g.drawEllipse (b.reduced (1.0f), 2.0f);
    g.setColour (active ? Theme::surface : c);
    g.setFont (Fonts::font (700, 11.0f));
    g.drawText (ReferenceLabels::initials (name), b, juce::Justification::centred, false);

    // A chip shows only initials, so the full name gets a tooltip area whether or not any text was
    // shortened.
    if (! b.isEmpty() && name.isNotEmpty())
        spots.push_back ({ b, name });
}

void ReferenceRowPainter::drawMissing (juce::Graphics& g, Spots& spots, juce::Rectangle<int> r, const juce::String& name)
{
    const auto k = card (r);
    g.setColour (Theme::yellow.withAlpha ((juce::uint8) 0x14));
    g.fillRoundedRectangle (k, cornerRadius);
    g.setColour (Theme::yellow.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (k, cornerRadius, 1.0f);

    // Leaves 10 px on each side; a row narrower than 20 px gets a zero width, never a negative
    // one.
    const auto width = std::max (r.getWidth() - 20, 0);
    g.setColour (Theme::yellow);
    g.setFont (Fonts::font (600, 12.0f));
    drawTextWithTooltipSpot (spots, g, name.isNotEmpty() ? name : juce::String ("Reference"),
                             juce::Justification::bottomLeft, {}, titleLine (r, 10, width));
    g.setFont (Fonts::font (500, 10.0f));
    g.drawText ("Reference file missing from the library", detailLine (r, 10, width), juce::Justification::topLeft, true);
}

juce::Point<float> ReferenceRowPainter::ringOrigin (juce::Rectangle<int> r)
{
    // The icon column starts 8 px in and is at most 16 px wide, shrinking on rows narrower than 32
    // px. The 14-px box is centred in it, so a normal 42-px row gives an offset of 9 across and 14
    // down.
    const auto s = (float) std::min (std::max (r.getWidth() - 16, 0), 16);
    return { (float) r.getX() + 8.0f + (s - 14.0f) / 2.0f, (float) r.getY() + ((float) r.getHeight() - 14.0f) / 2.0f };
}

void ReferenceRowPainter::drawJob (juce::Graphics& g, Spots& spots, juce::Rectangle<int> r, const juce::String& title,
                                   double progress, juce::Colour colour, float spinPhase)
{
    const auto k = card (r);
    g.setColour (Theme::fieldBackground);
    g.fillRoundedRectangle (k, cornerRadius);
    g.setColour (Theme::hairline);
    g.drawRoundedRectangle (k, cornerRadius, 1.0f);

    const auto origin = ringOrigin (r);
    juce::Path circle, dashed;
    circle.addEllipse (ring (origin));
    const float dashes[] { 3.0f, 2.5f };
    // Dashes of 3 px with gaps of 2.5 px. The result is already the outline of the stroke, which
    // is why it is filled below, not stroked.
    juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (dashed, circle, dashes, 2);
    // Turns about the centre of the 14-px box, so the ring spins in place; a spinPhase of 1 is a
    // full turn.
    dashed.applyTransform (juce::AffineTransform::rotation (spinPhase * juce::MathConstants<float>::twoPi,
                                                            origin.x + 7.0f, origin.y + 7.0f));
    g.setColour (colour);
    g.fillPath (dashed);

    // 32 px for the icon column on the left and 8 px of margin on the right.
    const auto width = std::max (r.getWidth() - 40, 0);
    g.setColour (Theme::textSecondary);
    g.setFont (Fonts::font (500, 12.0f));
    drawTextWithTooltipSpot (spots, g, title, juce::Justification::bottomLeft, {}, titleLine (r, 32, width));
    g.setColour (Theme::lilac);
    g.setFont (Fonts::font (500, 10.0f));
    g.drawText (ReferenceLabels::progress (progress), detailLine (r, 32, width), juce::Justification::topLeft, true);

    // Clamped so the bar can't leave the row; it is drawn in the lilac set for the progress text.
    // At 0.5 a 200-px row gets a bar of 99.5 px.
    const auto fraction = (float) juce::jlimit (0.0, 1.0, progress);
    g.fillRoundedRectangle ((float) r.getX() + 0.5f, (float) r.getBottom() - 2.5f, ((float) r.getWidth() - 1.0f) * fraction, 2.0f, 1.0f);
}

void ReferenceRowPainter::drawFolder (juce::Graphics& g, Spots& spots, juce::Rectangle<int> r, const Folder& f)
{
    const auto x = (float) r.getX(), y = (float) r.getY(), w = (float) r.getWidth(), h = (float) r.getHeight();

    if (f.dropHover)
    {
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x40));
        g.fillRoundedRectangle (r.toFloat(), cornerRadius);
    }

    const auto c = std::min (w, 18.0f);
    // The quarter turn that points the chevron down pivots on (8, 8) in the icon's own units, so
    // it has to come before the scaling to 12 px and the move into the 18-px column.
    auto chevron = f.open ? juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, 8.0f, 8.0f)
                          : juce::AffineTransform();
    chevron = chevron.scaled (0.75f).translated (x + (c - 12.0f) / 2.0f, y + (h - 12.0f) / 2.0f);
    g.setColour (f.mouseOver ? Theme::textPrimary : Theme::textMuted);
    strokeIcon (g, "M6 3.5 10.5 8 6 12.5", chevron, 1.5f);

    const auto i = std::min (w - 22.0f, 16.0f);
    g.setColour (Theme::textMuted);
    strokeIcon (g, "M1.8 4.2c0-.7.5-1.2 1.2-1.2h3l1.5 1.6h5.5c.7 0 1.2.5 1.2 1.2v6.2c0 .7-.5 1.2-1.2 1.2H3c-.7 0-1.2-.5-1.2-1.2z",
                juce::AffineTransform::scale (0.875f).translated (x + 22.0f + (i - 14.0f) / 2.0f, y + (h - 14.0f) / 2.0f),
                1.225f);

    g.setFont (Fonts::font (500, 10.5f));
    g.drawText (juce::String (f.count), juce::Rectangle<float> (x + w - 20.0f, y, 20.0f, h), juce::Justification::centredRight, false);

    // These cuts mirror the columns drawn above: chevron 18, gap 4, icon 16, gap 6, and 20 for the
    // count on the right. A 240-px row leaves 176 px for the name, or 164 with the dot.
    auto nameArea = r;
    nameArea.removeFromLeft (18);
    nameArea.removeFromLeft (4);
    nameArea.removeFromLeft (16);
    nameArea.removeFromLeft (6);
    nameArea.removeFromRight (20);

    // Only a closed folder needs the dot, since an open one lists the active row itself.
    if (! f.open && f.holdsActive)
    {
        const auto dotBox = nameArea.removeFromRight (12);
        g.setColour (Theme::lilac);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (dotBox.toFloat().getCentre()));
    }

    g.setColour (Theme::textPrimary);
    g.setFont (Fonts::font (600, 12.0f));
    drawTextWithTooltipSpot (spots, g, f.name, juce::Justification::centredLeft, {}, nameArea.toFloat());
}

bool ReferenceRowPainter::inMenuButton (juce::Rectangle<int> row, juce::Point<int> p)
{
    // Must match the strip in drawReference, or clicks and dots drift apart. With a right edge at
    // 200, x from 172 to 191 hits and 192 does not.
    return p.x >= row.getRight() - 28 && p.x < row.getRight() - 8 && p.y >= row.getY() && p.y < row.getBottom();
}

void ReferenceRowPainter::drawReference (juce::Graphics& g, Spots& spots, juce::Rectangle<int> r, const Reference& ref)
{
    const auto k = card (r);
    // Hover and tint are mixed into one colour before the single fill; the tint comes last, so a
    // just-added row fades the same way under the mouse.
    auto background = Theme::fieldBackground;

    if (ref.mouseOver)
        background = background.brighter (0.06f);

    if (ref.justAddedTint > 0.0f)
        background = background.interpolatedWith (Theme::lilac, ref.justAddedTint);

    g.setColour (background);
    g.fillRoundedRectangle (k, cornerRadius);

    // The active border takes precedence, so focusedHighlight has no effect on an active row.
    if (ref.active)
    {
        g.setColour (ref.colour);
        g.drawRoundedRectangle (k, cornerRadius, 1.5f);
    }
    else
    {
        g.setColour (ref.focusedHighlight ? Theme::lilac.withAlpha ((juce::uint8) 0x99) : Theme::hairline);
        g.drawRoundedRectangle (k, cornerRadius, 1.0f);
    }

    const auto origin = ringOrigin (r);
    g.setColour (ref.colour);
    g.drawEllipse (ring (origin), 1.5f);

    if (ref.active)
    {
        // The filled disc gets a 6-px hole centred at 7, 7 in the 14-px box, the centre of the
        // ring.
        g.fillEllipse (ring (origin));
        g.setColour (Theme::surface);
        g.fillEllipse (origin.x + 4.0f, origin.y + 4.0f, 6.0f, 6.0f);
    }

    const auto strip = juce::Rectangle<int> (r.getRight() - 28, r.getY(), 20, r.getHeight()).toFloat();

    if (ref.mouseOverMenu)
    {
        g.setColour (Theme::surface);
        g.fillRoundedRectangle (juce::Rectangle<float> (20.0f, 22.0f).withCentre (strip.getCentre()), cornerRadius);
    }

    g.setColour (ref.mouseOverMenu ? Theme::textPrimary : Theme::textMuted);
    // 18 px from the right edge is the middle of the 20-px menu strip.
    const auto cx = (float) r.getRight() - 18.0f, cy = (float) r.getY() + (float) (r.getHeight() / 2);

    for (const auto dx : { -4.5f, 0.0f, 4.5f })
        g.fillEllipse (juce::Rectangle<float> (2.5f, 2.5f).withCentre ({ cx + dx, cy }));

    // The text starts at 32 and ends 32 px before the right edge, 4 px short of the menu strip.
    const auto width = std::max (r.getWidth() - 64, 0);
    g.setColour (ref.active ? Theme::textPrimary : Theme::textSecondary);
    g.setFont (Fonts::font (500, 12.0f));
    drawTextWithTooltipSpot (spots, g, ref.name, juce::Justification::bottomLeft, {}, titleLine (r, 32, width));
    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (500, 10.0f));
    g.drawText (ref.details, detailLine (r, 32, width), juce::Justification::topLeft, true);

    // Added whenever a tooltip is given, even if the details line fits.
    if (ref.detailsTooltip.isNotEmpty())
        spots.push_back ({ detailLine (r, 32, width), ref.detailsTooltip });
}

} // namespace quenlis
