/*
 * Draws the row of chips in one pass over the indices from 0 to the region count, the last being
 * the add chip, so that positions, hover and selection share one numbering. The ChipLayout gives
 * each chip's place and the strip they are clipped to. Names that don't fit are appended to spots
 * as they are drawn, with their visible area, and entries already in the list stay.
 */
#include "RegionChips.h"

#include "RegionLane.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

#include <algorithm>

namespace quenlis
{

void paintRegionChips (juce::Graphics& g, const ChipLayout& chipLayout, const RegionList& regions,
                       int selectedIndex, int hoveredIndex, std::vector<TooltipSpot>& spots)
{
    const auto& strip = chipLayout.strip;

    if (strip.getWidth() <= 0 || strip.getHeight() <= 0)
        return;

    // Restores the clip region on return, so that what the caller draws next is not confined to
    // the strip.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (strip);

    const float cwid = chipLayout.chipWidth();
    const int n = (int) regions.size();
    const float sy = (float) strip.getY(), sh = (float) strip.getHeight();

    for (int i = 0; i <= n; ++i)
    {
        const float cx = chipLayout.chipX (i);

        // A chip that only touches the strip's edge counts as outside: with a strip starting at x
        // = 100 and chips 80 px wide, one at 20 is skipped and one at 21 is drawn.
        if (cwid <= 0.0f || cx + cwid <= (float) strip.getX() || cx >= (float) strip.getRight())
            continue;

        const bool hovered = i == hoveredIndex;
        const bool selected = i == selectedIndex;
        const juce::Rectangle<float> outline (cx + 0.5f, sy + 0.5f, std::max (cwid - 1.0f, 0.0f), std::max (sh - 1.0f, 0.0f));

        g.setColour (selected ? Theme::lilac.withAlpha ((juce::uint8) 0x38) : Theme::chipFill);
        g.fillRoundedRectangle (cx, sy, cwid, sh, 9.0f);

        // The add chip has to be finished before regions is indexed below, since n is one past its
        // last element.
        if (i == n)
        {
            juce::Path border;
            border.addRoundedRectangle (outline, 9.0f);
            g.setColour (hovered ? Theme::lilac : Theme::hairline.withAlpha ((juce::uint8) 0x40));
            strokeDashed (g, border, 1.0f, 3.0f, 3.0f);

            // Parsed once and kept. The plus is centred on (8, 8), which the 0.75 scale moves to
            // (6, 6), the middle of the 12 px square that the translation centres in the upper 55%
            // of the chip.
            static const juce::Path plus = juce::Drawable::parseSVGPath ("M8 3v10M3 8h10");
            g.setColour (Theme::lilac);
            g.strokePath (plus, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                          juce::AffineTransform::scale (0.75f).translated (cx + (cwid - 12.0f) / 2.0f,
                                                                           sy + (std::max (0.55f * sh, 0.0f) - 12.0f) / 2.0f));
            g.setFont (Fonts::font (600, 11.5f));
            g.drawText ("Add", juce::Rectangle<float> (cx, sy + sh / 2.0f, cwid, sh / 2.0f), juce::Justification::centredTop, false);
            continue;
        }

        const auto& r = regions[(size_t) i];
        g.setColour (selected ? Theme::lilac : hovered ? Theme::lilac.withAlpha ((juce::uint8) 0xb2) : faintOutline());
        g.drawRoundedRectangle (outline, 9.0f, 1.0f);

        const float bx = cx + 7.0f, cw = std::max (cwid - 14.0f, 0.0f), chh = sh - 12.0f;
        float by = sy + 6.0f;
        // Number, name and times take their heights from what is left, in that order, so a low
        // strip loses the times first. A 56 px strip gives 16, 16 and 12 px; a 40 px one gives 16,
        // 12 and 0. The later heights can fall below zero, hence the limits where the rows are
        // drawn.
        const float nh = std::min (std::max (chh, 0.0f), 16.0f);
        const float mh = std::min (chh - nh, 16.0f);
        const float lh = std::min (chh - nh - mh, 12.0f);

        g.setColour (Theme::lilac);
        g.setFont (Fonts::font (800, 13.0f));
        g.drawText (juce::String (i + 1), juce::Rectangle<float> (bx, by, cw, nh), juce::Justification::centredLeft, false);
        by += nh;

        const auto nameFont = Fonts::font (600, 11.5f);
        g.setColour (selected ? juce::Colours::white : Theme::textSecondary);
        g.setFont (nameFont);
        const juce::Rectangle<float> nameRow (bx, by, cw, std::max (mh, 0.0f));
        g.drawText (r.name, nameRow, juce::Justification::centredLeft, true);

        if (textWidth (nameFont, r.name) > cw + 0.5f)
        {
            // A chip may be partly outside the strip; only its visible part may show the tooltip.
            const auto clipped = nameRow.getIntersection (strip.toFloat());

            if (! clipped.isEmpty())
                spots.push_back ({ clipped, juce::String (i + 1) + " " + r.name });
        }

        by += mh;
        g.setColour (Theme::textMuted);
        g.setFont (Fonts::font (500, 9.5f));
        g.drawText (regionLabel (r), juce::Rectangle<float> (bx, by, cw, std::max (lh, 0.0f)), juce::Justification::centredLeft, true);
    }
}

} // namespace quenlis
