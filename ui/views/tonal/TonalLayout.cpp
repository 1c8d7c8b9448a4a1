/*
 * Divides a view's pixels into header, plot and chip rectangles, then finds which solo button lies
 * under a point. The layout is worked out top down, and every size is clamped so that a small view
 * yields empty areas. The chip geometry builds on one rectangle per band, from which button,
 * stripe and text areas are offset, so drawing and hit-testing agree as long as both start from
 * the same row and count.
 */
#include "TonalLayout.h"

#include <algorithm>

namespace quenlis
{

TonalLayout TonalLayout::compute (int width, int height, int modeControlWidth, int tiltControlWidth)
{
    // In a view 800 by 400, available is 380 and inner is 748. outerWidth never drops below the
    // two margins, which keeps inner at zero or more.
    TonalLayout l;
    const int available = std::max (height - topMargin - bottomMargin, 0);
    const int r = std::min (available, headerHeight);
    const int outerWidth = std::max (width, sideMargin + rightMargin);
    const int inner = outerWidth - sideMargin - rightMargin;
    l.headerRow = { sideMargin, topMargin, inner, r };

    const int controlY = topMargin + controlInset;
    const int controlHeight = r < 2 * controlInset + 1 ? 0 : r - 2 * controlInset;

    // Each width is taken from what is left of the inner width, never more.
    int left = inner;
    int x = sideMargin;
    // Gaps are taken from the same remainder as controls, so when the width runs out, the items
    // placed later shrink to zero first.
    const auto take = [&left] (int wanted) { const int w = std::min (left, std::max (wanted, 0)); left -= w; return w; };
    const auto place = [&] (int wanted)
    {
        const int w = take (wanted);
        const juce::Rectangle<int> area { x, controlY, w, controlHeight };
        x += w;
        return area;
    };

    l.modeControl = place (modeControlWidth);
    x += take (tiltLabelGap);
    x += take (tiltLabelWidth);
    l.tiltControl = place (tiltControlWidth);
    x += take (channelGap);
    l.channelBox = place (channelWidth);
    x += take (responseGap);
    l.responseBox = place (responseWidth);

    const int optionsTaken = take (optionsWidth);
    // The button keeps its full size even when less width was granted, and is centred on the
    // granted part. With all 28 px granted its left edge is at outerWidth - 38.
    l.optionsButton = { outerWidth - (optionsTaken + (optionsWidth - optionsTaken) / 2) - rightMargin,
                        topMargin + (r - optionsHeight) / 2, optionsWidth, optionsHeight };

    take (freezeGap);
    // What is left after the options button and the gap lies right of the response box, so adding
    // it gives a right-aligned edge: 754 at width 800.
    const int freezeRight = l.responseBox.getRight() + left;
    const int freezeW = take (freezeWidth);
    l.freezeButton = { freezeRight - freezeW, controlY, freezeW, controlHeight };

    const int g = std::min (available - r, headerGap);
    const int below = available - r - g;
    // The chip row gets its height before the content does, so a low view loses its plot first. At
    // height 400, below is 346, the chips take 58 and the content keeps 280.
    const int ch = std::min (below, chipRowHeight);
    l.chipRow = { sideMargin, r + g + (below - ch) + topMargin, inner, ch };

    const int chipGap = std::min (below - ch, chipGapAbove);
    const int contentHeight = below - ch - chipGap;
    l.contentArea = { 0, r + g + topMargin, std::max (width, 0), contentHeight };

    // A view too small for a plot gets an empty one, never a negative size.
    l.plotArea = { (float) sideMargin, (float) (l.contentArea.getY() + pillsHeight),
                   (float) std::max (std::max (width, 0) - sideMargin - rightMargin, 0),
                   (float) std::max (contentHeight - pillsHeight - labelsHeight, 0) };
    return l;
}

float BandChips::chipWidth() const noexcept
{
    // A row 748 px wide with 4 chips gives (748 - 18) / 4 = 182.5 px each.
    return count > 0 ? (row.getWidth() - gap * (float) (count - 1)) / (float) count : 0.0f;
}

juce::Rectangle<float> BandChips::chip (int index) const noexcept
{
    const auto cw = chipWidth();
    return { row.getX() + (float) index * (cw + gap), row.getY(), cw, row.getHeight() };
}

juce::Rectangle<float> BandChips::soloButton (int index) const noexcept
{
    const auto c = chip (index);
    return { c.getRight() - soloButtonRight, c.getY() + soloButtonTop, soloButtonWidth, soloButtonHeight };
}

juce::Rectangle<float> BandChips::soloHitArea (int index) const noexcept
{
    return soloButton (index).expanded (soloReach);
}

juce::Rectangle<float> BandChips::stripe (int index) const noexcept
{
    return chip (index).withWidth (stripeWidth);
}

juce::Rectangle<float> BandChips::textArea (int index) const noexcept
{
    const auto c = chip (index);
    const float left = stripeWidth + textGap;
    return { c.getX() + left, c.getY() + 6.0f, std::max (c.getWidth() - left - textInset, 0.0f),
             std::max (c.getHeight() - 12.0f, 0.0f) };
}

int BandChips::soloChipAt (juce::Point<float> position) const noexcept
{
    // Hit areas of neighbouring chips overlap once a chip is narrower than 17 px; the lower index
    // then wins.
    for (int j = 0; j < count; ++j)
        if (soloHitArea (j).contains (position))
            return j;

    return -1;
}

int soloButtonAt (const BandChips& chips, const std::vector<juce::Rectangle<float>>& bandSoloAreas,
                  juce::Point<float> position) noexcept
{
    if (const int j = chips.soloChipAt (position); j >= 0)
        return j;

    // The position in the list is returned as the band, so the areas must be in band order with
    // none left out.
    for (size_t k = 0; k < bandSoloAreas.size(); ++k)
        if (bandSoloAreas[k].expanded (BandChips::soloReach).contains (position))
            return (int) k;

    return -1;
}

} // namespace quenlis
