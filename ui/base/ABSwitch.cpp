/*
 * Draws the two-half switch and turns mouse releases into onChange calls. A release only reports
 * the half that was hit; bSelected stays as it was until the owner changes it and repaints. Hover
 * is the one state kept here, and paint reads it together with the owner's two flags. Paint lays
 * out the outline, decides once whether captions fit, then has paintHalf fill and label each half
 * inside the rounded clip.
 */
#include "ABSwitch.h"

#include "Fonts.h"
#include "Theme.h"

namespace quenlis
{

namespace
{
    // These three arrays are indexed by half, 0 for A and 1 for B, the same numbers halfAt gives.
    const juce::Colour selectedText[] { Theme::inkOnMix, Theme::inkOnLight };
    const char* const letters[] { "A", "B" };
    const char* const captions[] { "Mix", "Reference" };

    constexpr float padding = (float) ABSwitch::smallPadding, badgeSize = (float) ABSwitch::smallBadgeSize;
    constexpr float captionGap = (float) ABSwitch::smallCaptionGap;

    constexpr float wholeTextOverhang = 1.0f;   // px beyond its box the framework still draws a text whole

    // Used both to measure the captions in paint and to draw them in paintHalf; the fit test holds
    // only while the two share one font.
    juce::Font switchCaptionFont()    { return Fonts::font (600, 12.0f); }

    /** The badge's width in a small half hw px wide. */
    float badgeWidth (float hw) noexcept        { return std::min (std::max (hw - 2.0f * padding, 0.0f), badgeSize); }

    /** Where a small half puts its caption: after the padding, the badge and a gap. */
    juce::Rectangle<float> captionBox (juce::Rectangle<float> half) noexcept
    {
        // For a half 60 px wide: the badge takes 18, 26 is left between the paddings, the gap
        // takes 6 and the caption gets 20. At 34 px nothing is left, so the width is 0, not
        // negative.
        const auto bw = badgeWidth (half.getWidth());
        const auto rest = std::max (half.getWidth() - 2.0f * padding, 0.0f) - bw;
        const auto gap = std::min (rest, captionGap);
        return { half.getX() + padding + bw + gap, half.getY(), rest - gap, half.getHeight() };
    }
}

ABSwitch::ABSwitch (bool isLarge) : large (isLarge) {}

void ABSwitch::mouseMove (const juce::MouseEvent& e)
{
    const auto half = halfAt (e.x);

    // Repaints only when the pointer crosses to the other half, not on every move.
    if (half != hoverHalf)
    {
        hoverHalf = half;
        repaint();
    }
}

void ABSwitch::mouseExit (const juce::MouseEvent&)
{
    hoverHalf = -1;
    repaint();
}

void ABSwitch::mouseUp (const juce::MouseEvent& e)
{
    // A release arrives here even when the mouse was dragged off after the press, and halfAt would
    // still map that position to a half.
    if (e.x < 0 || e.y < 0 || e.x >= getWidth() || e.y >= getHeight())
        return;

    const auto b = halfAt (e.x) == 1;

    if (b && ! bAvailable)
        return;

    // Also called for the half already selected, so the owner must accept a repeated value.
    if (onChange)
        onChange (b);
}

void ABSwitch::paint (juce::Graphics& g)
{
    const auto W = (float) std::max (getWidth() - 1, 0), H = (float) std::max (getHeight() - 1, 0);
    // The half-pixel inset centres the 1 px outline on whole pixels, which is why W and H are one
    // less than the size.
    const juce::Rectangle<float> outline (0.5f, 0.5f, W, H);
    const auto radius = large ? 12.0f : H / 2.0f;

    juce::Path shape;
    shape.addRoundedRectangle (outline, radius);
    g.setColour (Theme::switchTrack);
    g.fillPath (shape);

    // The small form shows its captions only where both fit whole: "Re…" or a lone ellipsis
    // would read as noise beside the letters.
    const auto showCaptions = large || captionBox ({ W / 2.0f, H }).getWidth() + wholeTextOverhang
                                           >= std::max (textWidth (switchCaptionFont(), captions[0]), textWidth (switchCaptionFont(), captions[1]));

    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The halves are filled as plain rectangles; this clip rounds their outer corners.
        g.reduceClipRegion (shape);
        paintHalf (g, 0, { 0.5f, 0.5f, W / 2.0f, H }, showCaptions);
        paintHalf (g, 1, { 0.5f + W / 2.0f, 0.5f, W - W / 2.0f, H }, showCaptions);
    }

    // Stroked after the clip is restored and over the fills, which would otherwise cover or cut
    // the line.
    g.setColour (faintOutline());
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void ABSwitch::paintHalf (juce::Graphics& g, int index, juce::Rectangle<float> half, bool showCaption)
{
    const auto enabled = index == 0 || bAvailable;
    const auto selected = (bSelected ? 1 : 0) == index;

    if (selected && index == 0)
    {
        g.setGradientFill (juce::ColourGradient (Theme::amber, half.getX(), 0.0f,
                                                 Theme::mixFillEnd, half.getRight(), 0.0f, false));
        g.fillRect (half);
    }
    else if (selected)
    {
        g.setColour (Theme::lilac);
        g.fillRect (half);
    }
    else if (hoverHalf == index && enabled)
    {
        g.setColour (Theme::hoverFill);
        g.fillRect (half);
    }

    // Selection wins over availability: a selected B keeps its selected colours even while
    // bAvailable is false.
    const auto letterColour  = selected ? selectedText[index] : enabled ? Theme::textSecondary : Theme::textDim;
    const auto captionColour = selected ? selectedText[index] : enabled ? Theme::textMuted : Theme::textDim;
    const auto x = half.getX(), y = half.getY(), hw = half.getWidth(), hh = half.getHeight();

    if (large)
    {
        g.setColour (letterColour);
        g.setFont (Fonts::font (800, 22.0f));
        // The letter sits on the bottom of its box and the caption at the top of the next, so they
        // stay together: at 50 px high, the boxes meet around 29 and 30.
        g.drawText (letters[index], juce::Rectangle<float> (x, y + 4.0f, hw, std::max (0.0f, 0.58f * hh - 4.0f)),
                    juce::Justification::centredBottom, false);
        g.setColour (captionColour);
        g.setFont (Fonts::font (600, 11.0f));
        g.drawText (captions[index], juce::Rectangle<float> (x, y + 0.6f * hh, hw, std::max (0.0f, 0.4f * hh - 6.0f)),
                    juce::Justification::centredTop, false);
        return;
    }

    // Without its caption, the badge sits in the middle of its half.
    const auto bw = badgeWidth (hw);
    const auto badgeX = showCaption ? x + padding + (bw - badgeSize) / 2.0f : x + (hw - bw) / 2.0f;
    const juce::Rectangle<float> badge (badgeX, y + (hh - badgeSize) / 2.0f, bw, badgeSize);
    g.setColour (selected ? Theme::badgeFillSelected : Theme::badgeFill);
    g.fillRoundedRectangle (badge, 5.0f);
    g.setColour (letterColour);
    g.setFont (Fonts::font (800, 12.5f));
    g.drawText (letters[index], badge, juce::Justification::centred, false);

    if (! showCaption)
        return;

    g.setColour (captionColour);
    g.setFont (switchCaptionFont());
    g.drawText (captions[index], captionBox (half), juce::Justification::centredLeft, true);
}

} // namespace quenlis
