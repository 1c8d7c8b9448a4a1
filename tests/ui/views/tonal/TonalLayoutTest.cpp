/*
 * Pins down the pixel geometry of the tonal view, from the whole layout to the chips in its bottom
 * row. The layout is computed from the view's size and the widths of two header controls, and the
 * chips divide a given row evenly. Hit testing uses the same chip geometry as drawing, so a change
 * to one moves the other.
 */
#include "ui/views/tonal/TonalLayout.h"

#include <gtest/gtest.h>

using namespace quenlis;

TEST (TonalLayout, NaturalSizePlacesHeaderContentPlotAndChips)
{
    const int W = 652, H = 500;
    const auto l = TonalLayout::compute (W, H, 140, 90);

    EXPECT_EQ (l.headerRow, juce::Rectangle<int> (42, 10, W - 52, 30));
    EXPECT_EQ (l.modeControl, juce::Rectangle<int> (42, 12, 140, 26));
    EXPECT_EQ (l.tiltControl, juce::Rectangle<int> (42 + 140 + 12 + 32, 12, 90, 26));
    EXPECT_EQ (l.channelBox, juce::Rectangle<int> (l.tiltControl.getRight() + 10, 12, 86, 26));
    EXPECT_EQ (l.responseBox, juce::Rectangle<int> (l.channelBox.getRight() + 8, 12, 112, 26));
    EXPECT_EQ (l.optionsButton, juce::Rectangle<int> (W - 38, 12, 28, 26));
    // Freeze is placed from the right edge, the boxes before it from the left. At 652 px the
    // response box ends at 532 and Freeze starts at 534, so only 2 px are spare.
    EXPECT_EQ (l.freezeButton, juce::Rectangle<int> (W - 46 - 72, 12, 72, 26));

    EXPECT_EQ (l.contentArea, juce::Rectangle<int> (0, 44, W, H - 76 - 44));
    // The plot ends at y 400, 24 px before the content does at 424; the chips follow 8 px after
    // that.
    EXPECT_EQ (l.plotArea, juce::Rectangle<float> (42.0f, 78.0f, (float) W - 52.0f, (float) H - 100.0f - 78.0f));
    EXPECT_EQ (l.chipRow, juce::Rectangle<int> (42, H - 68, W - 52, 58));
}

TEST (TonalLayout, SmallViewsShrinkWithoutNegativeSizes)
{
    // 40 px high: a 20 px header, no chip row, no content.
    const auto low = TonalLayout::compute (652, 40, 140, 90);
    EXPECT_EQ (low.headerRow.getHeight(), 20);
    // Controls are 4 px lower than the header row: 16 in a row of 20, 26 in the natural 30.
    EXPECT_EQ (low.modeControl.getHeight(), 16);
    EXPECT_EQ (low.chipRow.getHeight(), 0);
    EXPECT_TRUE (low.contentArea.isEmpty());
    EXPECT_TRUE (low.plotArea.isEmpty());
    EXPECT_GE (low.plotArea.getHeight(), 0.0f);

    // 24 px high: header controls get no height.
    EXPECT_EQ (TonalLayout::compute (652, 24, 140, 90).modeControl.getHeight(), 0);

    // 120 px wide: widths are taken left to right from the 68 px there are.
    const auto narrow = TonalLayout::compute (120, 500, 140, 90);
    EXPECT_EQ (narrow.modeControl.getWidth(), 68);
    EXPECT_EQ (narrow.tiltControl.getWidth(), 0);
    EXPECT_EQ (narrow.freezeButton.getWidth(), 0);
    EXPECT_EQ (narrow.optionsButton, juce::Rectangle<int> (120 - 14 - 10, 12, 28, 26));
    // Taking the 52 px of margins from a 10 px view would give -42 without a lower limit.
    EXPECT_GE (TonalLayout::compute (10, 500, 140, 90).plotArea.getWidth(), 0.0f);
}

TEST (BandChips, ChipsAndSoloButtonsShareOneGeometry)
{
    const BandChips chips { { 42.0f, 432.0f, 600.0f, 58.0f }, 4 };
    // Four chips share the row with three gaps of 6 px: (600 - 18) / 4 = 145.5, so a new chip
    // starts every 151.5 px.
    EXPECT_FLOAT_EQ (chips.chipWidth(), 145.5f);
    EXPECT_EQ (chips.chip (1), juce::Rectangle<float> (42.0f + 151.5f, 432.0f, 145.5f, 58.0f));
    EXPECT_EQ (chips.soloButton (1), juce::Rectangle<float> (42.0f + 151.5f + 145.5f - 25.0f, 438.0f, 17.0f, 15.0f));

    // The hit area is 23 x 21 at (chip right - 28, y + 3); right and bottom edges excluded.
    const auto hit = chips.soloHitArea (1);
    EXPECT_EQ (hit, juce::Rectangle<float> (42.0f + 151.5f + 145.5f - 28.0f, 435.0f, 23.0f, 21.0f));
    EXPECT_EQ (soloButtonAt (chips, {}, hit.getTopLeft()), 1);
    EXPECT_EQ (soloButtonAt (chips, {}, hit.getBottomRight()), -1);
    // This point is on the first chip but off its button, so it hits nothing.
    EXPECT_EQ (soloButtonAt (chips, {}, { 60.0f, 470.0f }), -1);

    // Drawn band buttons answer 3 px around them, after the chips.
    const std::vector<juce::Rectangle<float>> areas { { 100.0f, 100.0f, 17.0f, 15.0f }, { 300.0f, 100.0f, 17.0f, 15.0f } };
    EXPECT_EQ (soloButtonAt (chips, areas, { 97.0f, 97.0f }), 0);
    EXPECT_EQ (soloButtonAt (chips, areas, { 319.9f, 117.9f }), 1);
    EXPECT_EQ (soloButtonAt (chips, areas, { 96.9f, 100.0f }), -1);
}

TEST (BandChips, TextsKeepClearOfTheVerdictStripe)
{
    for (const float width : { 120.0f, 600.0f, 1400.0f })
    {
        for (int count = 1; count <= 6; ++count)
        {
            const BandChips chips { { 42.0f, 432.0f, width, 58.0f }, count };

            for (int j = 0; j < count; ++j)
            {
                const auto chip = chips.chip (j), stripe = chips.stripe (j), text = chips.textArea (j);
                EXPECT_EQ (stripe, chip.withWidth (10.0f));
                EXPECT_GE (text.getX() - stripe.getRight(), 4.0f) << width << " " << count;
                // Six chips in 120 px are (120 - 30) / 6 = 15 px wide. The text starts at least 14
                // px in, already past the right margin at 5 px, so its area must shrink to no
                // width there.
                EXPECT_LE (text.getRight(), std::max (chip.getRight() - 10.0f, text.getX()));
                EXPECT_EQ (text.getY(), chip.getY() + 6.0f);
                EXPECT_EQ (text.getBottom(), chip.getBottom() - 6.0f);
            }
        }
    }
}
