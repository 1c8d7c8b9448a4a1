/*
 * Draws rows, folder headers and chips into a small off-screen image and checks them in two ways:
 * by sampling pixels against theme colours, and by reading the tooltip spots that the draw calls
 * append to a list. Each drawing test makes its own Canvas, so pixels and spots pile up only
 * within that test. The glow and menu button tests check plain return values and need no canvas.
 */
#include "ui/library/ReferenceRowPainter.h"
#include "ui/base/Theme.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

/** A row drawn into an image of the list's coordinates. */
struct Canvas
{
    // Cleared to transparent, so alpha 0 later means nothing was drawn there. Must be declared
    // before g, which is constructed from it.
    juce::Image image { juce::Image::ARGB, 260, 60, true };
    juce::Graphics g { image };
    ReferenceRowPainter::Spots spots;
    // Starts at 10, 10 rather than 0, 0, so a painter that ignored the row's origin would fail the
    // position checks.
    const juce::Rectangle<int> row { 10, 10, 224, 42 };

    // Coordinates are cut to whole pixels: y 24.9 reads pixel row 24.
    juce::Colour at (float x, float y) const    { return image.getPixelAt ((int) x, (int) y); }
};

// Compares the three colour channels one by one and ignores alpha. Edge pixels are blended with
// what lies behind them, so checks on thin lines pass a larger tolerance.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

} // namespace

TEST (ReferenceRowPainterTest, OnlyShortenedNamesRecordTooltipsExceptOnChips)
{
    Canvas c;
    ReferenceRowPainter::Reference ref;
    ref.name = "Short";
    ref.colour = Theme::referencePalette[1];
    ReferenceRowPainter::drawReference (c.g, c.spots, c.row, ref);
    EXPECT_TRUE (c.spots.empty());

    ref.name = "A name far too long to fit into the row of the references list at all";
    ReferenceRowPainter::drawReference (c.g, c.spots, c.row, ref);
    ASSERT_EQ (c.spots.size(), 1u);
    EXPECT_EQ (c.spots[0].text, ref.name);
    // The name's area runs from 32 px inside the row's left edge (10 + 32 = 42) to 32 px before
    // its right edge (234 - 32 = 202).
    EXPECT_EQ (c.spots[0].area, juce::Rectangle<float> (42.0f, 13.0f, 160.0f, 21.0f));

    // Draw calls append to the list, so the spot of the long name has to go before the chip's is
    // counted.
    c.spots.clear();
    ReferenceRowPainter::drawChip (c.g, c.spots, { 11, 0, 28, 28 }, "Ab", Theme::lilac, false);
    ASSERT_EQ (c.spots.size(), 1u);
    EXPECT_EQ (c.spots[0].text, "Ab");
    EXPECT_EQ (c.spots[0].area, juce::Rectangle<float> (11.0f, 0.0f, 28.0f, 28.0f));

    // An empty label adds no spot, so the count stays at the one from "Ab".
    ReferenceRowPainter::drawChip (c.g, c.spots, { 11, 0, 28, 28 }, "", Theme::lilac, false);
    EXPECT_EQ (c.spots.size(), 1u);
}

TEST (ReferenceRowPainterTest, ActiveRingIsFilledWithASurfaceDot)
{
    Canvas c;
    ReferenceRowPainter::Reference ref;
    ref.name = "Row";
    ref.colour = juce::Colour (0xff5fc8b5);
    EXPECT_EQ (ReferenceRowPainter::ringOrigin (c.row), juce::Point<float> (19.0f, 24.0f));

    ReferenceRowPainter::drawReference (c.g, c.spots, c.row, ref);
    EXPECT_TRUE (near (c.at (26, 31), Theme::fieldBackground));     // ring centre: open
    EXPECT_TRUE (near (c.at (26, 24.9f), ref.colour, 40));           // ring line

    ref.active = true;
    ReferenceRowPainter::drawReference (c.g, c.spots, c.row, ref);
    // The centre now shows the surface dot, while 4 px to its left the ring's own colour fills the
    // gap.
    EXPECT_TRUE (near (c.at (26, 31), Theme::surface));
    EXPECT_TRUE (near (c.at (22, 31), ref.colour, 20));
}

TEST (ReferenceRowPainterTest, ClosedFolderHoldingTheActiveReferenceShowsADot)
{
    Canvas c;
    const juce::Rectangle<int> header { 10, 10, 224, 28 };
    ReferenceRowPainter::Folder folder;
    folder.name = "Trailer";
    folder.count = 3;
    ReferenceRowPainter::drawFolder (c.g, c.spots, header, folder);
    // Alpha is tested instead of a colour because a closed header without the active reference
    // leaves this pixel untouched.
    EXPECT_EQ (c.at (10 + 224 - 26, 10 + 14).getAlpha(), 0);

    folder.holdsActive = true;
    ReferenceRowPainter::drawFolder (c.g, c.spots, header, folder);
    EXPECT_TRUE (near (c.at (10 + 224 - 26, 10 + 14), Theme::lilac));

    // Open folders show no dot: their contents show the active row.
    Canvas open;
    folder.open = true;
    ReferenceRowPainter::drawFolder (open.g, open.spots, header, folder);
    EXPECT_EQ (open.at (10 + 224 - 26, 10 + 14).getAlpha(), 0);
    EXPECT_TRUE (open.spots.empty());
}

TEST (ReferenceRowPainterTest, ProgressBarFollowsTheJob)
{
    Canvas c;
    ReferenceRowPainter::drawJob (c.g, c.spots, c.row, "Song", 0.5, Theme::referencePalette[2], 0.25f);
    // At progress 0.5 the sample at x 60 lies in the filled part and x 200 beyond it; the row's
    // middle is at 122.
    EXPECT_TRUE (near (c.at (60, 50.5f), Theme::lilac, 30));
    EXPECT_FALSE (near (c.at (200, 50.5f), Theme::lilac, 30));
}

TEST (ReferenceRowPainterTest, GlowBreathesOverTwoPointTwoSeconds)
{
    // The values fit 0.5 + 0.5 * sin (2 pi t / 2.2): the peak comes at a quarter of the period,
    // 0.55, and the low at three quarters, 1.65.
    EXPECT_NEAR (ReferenceRowPainter::glowIntensity (0.0f), 0.5f, 1.0e-6f);
    EXPECT_NEAR (ReferenceRowPainter::glowIntensity (0.55f), 1.0f, 1.0e-5f);
    EXPECT_NEAR (ReferenceRowPainter::glowIntensity (1.65f), 0.0f, 1.0e-5f);
    EXPECT_NEAR (ReferenceRowPainter::glowIntensity (2.2f), 0.5f, 1.0e-5f);
}

TEST (ReferenceRowPainterTest, MenuButtonStrip)
{
    const juce::Rectangle<int> row { 0, 0, 224, 42 };
    EXPECT_FALSE (ReferenceRowPainter::inMenuButton (row, { 195, 20 }));
    // The strip is 20 px wide and ends 8 px before the row's right edge: x 196 to 215 are inside,
    // 216 is out. It spans the full row height, with y 42 already below it.
    EXPECT_TRUE (ReferenceRowPainter::inMenuButton (row, { 196, 20 }));
    EXPECT_TRUE (ReferenceRowPainter::inMenuButton (row, { 215, 0 }));
    EXPECT_FALSE (ReferenceRowPainter::inMenuButton (row, { 216, 20 }));
    EXPECT_FALSE (ReferenceRowPainter::inMenuButton (row, { 200, 42 }));
}
