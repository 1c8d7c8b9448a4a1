/*
 * Checks that drawing through a cached layer gives the same pixels as a simpler way of drawing the
 * same content. The first test compares a sparse layer with an ordinary one, the second compares
 * the tonal view's empty spots with the window gradient, and the third compares a clipped draw
 * with the layer's whole image drawn at once. Several display scales are used because layers are
 * stored as images, whose pixels must line up with the target's.
 */
#include "TonalTestSupport.h"
#include "ui/base/Theme.h"
#include "ui/views/CachedLayer.h"
#include "ui/views/tonal/TonalView.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{
// A backdrop, then a layer of a few marks on mostly empty space over the area.
juce::Image drawLayer (CachedLayer<int>& layer, float scale, juce::Rectangle<int> area)
{
    juce::Image out (juce::Image::ARGB, juce::roundToInt (300 * scale), juce::roundToInt (200 * scale), true);
    juce::Graphics g (out);
    g.addTransform (juce::AffineTransform::scale (scale));
    // A gradient behind the layer makes the result depend on correct blending at each height,
    // which a flat colour could hide.
    g.setGradientFill (windowBackdrop (0.0f, 200.0f));
    g.fillAll();

    // The first pass renders the layer and the second reuses it. Both land on the same output, so
    // translucent ink is blended twice, equally for the two layers being compared.
    for (int pass = 0; pass < 2; ++pass)
    {
        layer.draw (g, 1, area, [area] (juce::Graphics& lg)
        {
            lg.setColour (juce::Colour (0x8cffffff));
            // The temporary array lives until the end of the full statement, so the pointer to its
            // dash lengths stays valid during the call.
            lg.drawDashedLine ({ (float) area.getX() + 40.5f, (float) area.getY(), (float) area.getX() + 40.5f, (float) area.getBottom() },
                               std::array<float, 2> { 2.0f, 3.0f }.data(), 2, 1.0f);
            lg.setColour (Theme::surface);
            // The quarter-pixel top, 30.25, gives the pill partly covered edge pixels, where a
            // blending mistake shows first.
            lg.fillRoundedRectangle (juce::Rectangle<float> (100.5f, 30.25f, 57.0f, 20.0f), 4.0f);
            lg.setColour (Theme::textPrimary);
            lg.setFont (12.0f);
            lg.drawText ("MIDS", juce::Rectangle<float> (150.0f, 100.0f, 60.0f, 14.0f), juce::Justification::centred, false);
        });
    }

    return out;
}
}

TEST (CachedLayerTest, SparseLayerBlendsOnlyItsInkAndLooksTheSame)
{
    for (float scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const juce::Rectangle<int> area (10, 5, 260, 180);
        CachedLayer<int> whole, sparse;
        // This has to be set before the first draw, since that is the only render the layer gets.
        sparse.sparse = true;
        const auto expected = drawLayer (whole, scale, area);
        const auto actual = drawLayer (sparse, scale, area);
        // Two passes were drawn, so a count of 1 shows that the second came from the cache.
        EXPECT_EQ (sparse.renders, 1);

        // A few tiles hold ink: the dashed line's column, the pill, the text.
        double inkedArea = 0.0;

        for (const auto& tile : sparse.inked)
            inkedArea += (double) tile.getWidth() * tile.getHeight();

        EXPECT_GT (inkedArea, 0.0);
        // At scale 1 the pill covers about 57 * 20 = 1140 pixels and the text box 60 * 14 = 840,
        // out of the area's 260 * 180 = 46800. The limit of 35 percent leaves room for tiles being
        // larger than the ink in them, yet fails if the whole image is listed.
        EXPECT_LT (inkedArea, 0.35 * sparse.image.getWidth() * sparse.image.getHeight());
        // A rectangle's bottom right lies just outside it, so one is taken off each way to reach
        // the last pixel, where nothing is drawn.
        EXPECT_FALSE (sparse.inked.containsPoint (sparse.image.getBounds().getBottomRight() - juce::Point<int> (1, 1)));

        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                ASSERT_EQ (expected.getPixelAt (x, y), actual.getPixelAt (x, y)) << x << "," << y;
    }
}

TEST (CachedLayerTest, TonalViewPaintsTheWindowBackdropItself)
{
    // The view is opaque: what it shows where it draws nothing is the main view's gradient at
    // the view's place in it.
    test::RecordingEditorModel model;
    juce::Component window;
    window.setSize (1000, 900);
    TonalView view (model);
    window.addAndMakeVisible (view);
    view.setBounds (200, 150, 652, 582);
    ASSERT_TRUE (view.isOpaque());

    juce::Image expected (juce::Image::ARGB, 1000, 900, true);
    {
        juce::Graphics g (expected);
        // The gradient spans the window's 900 pixels, not the view's 582, so the view has to take
        // its own offset into account to match it.
        g.setGradientFill (windowBackdrop (0.0f, 900.0f));
        g.fillAll();
    }

    for (int pass = 0; pass < 2; ++pass)   // the second paint draws from the cached layers
    {
        // The snapshot paints the view and its children but not the parent, so any backdrop colour
        // found in it was painted by the view.
        const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);

        for (const auto point : { juce::Point<int> (1, 1), juce::Point<int> (640, 2),
                                  juce::Point<int> (1, view.getLayout().contentArea.getCentreY()),
                                  juce::Point<int> (2, view.getLayout().contentArea.getBottom() - 2),
                                  juce::Point<int> (650, 580) })
        {
            // View coordinates are moved by the view's origin in the window: (650, 580) is
            // compared with (850, 730).
            const auto want = expected.getPixelAt (point.x + 200, point.y + 150);
            const auto got = image.getPixelAt (point.x, point.y);
            EXPECT_EQ (got.getAlpha(), 255);
            // One level of difference is allowed for rounding between the two ways of painting the
            // gradient.
            EXPECT_NEAR (got.getRed(), want.getRed(), 1) << point.toString();
            EXPECT_NEAR (got.getGreen(), want.getGreen(), 1) << point.toString();
            EXPECT_NEAR (got.getBlue(), want.getBlue(), 1) << point.toString();
        }
    }
}

TEST (CachedLayerTest, ALayerDrawnInPartsUnderAClipLooksAsOneWholeDraw)
{
    enum class Kind { opaque, translucent, sparse };
    const juce::Rectangle<int> area (10, 5, 260, 180);
    auto kind = Kind::opaque;
    // The kind is captured by reference, so this one painter follows the loop below; the area is
    // copied. Opaque and translucent layers receive the same painting and differ only in the
    // layer's flag.
    const auto paintLayer = [area, &kind] (juce::Graphics& lg)
    {
        if (kind != Kind::sparse)
        {
            lg.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff203040), (float) area.getY(),
                                                                juce::Colour (0x80a0b0c0), (float) area.getBottom()));
            lg.fillRect (area);
        }

        lg.setColour (Theme::textPrimary.withAlpha (0.7f));
        lg.drawEllipse (area.toFloat().reduced (20.5f), 1.5f);
    };

    // Scattered rectangles as a frame's repaints leave them, and a curved clip.
    juce::RectangleList<int> rectangles;

    // The area ends at x 270 and y 185, so the rectangle reaching x 295 and the one reaching y 210
    // stick out of it. At scale 1.5 some edges also fall between pixels: y 7 becomes 10.5.
    for (const auto& r : { juce::Rectangle<int> (12, 7, 20, 9), juce::Rectangle<int> (40, 30, 3, 150), juce::Rectangle<int> (90, 60, 77, 33),
                           juce::Rectangle<int> (265, 100, 30, 30), juce::Rectangle<int> (150, 170, 64, 40) })
        rectangles.add (r);

    juce::Path curve;
    // Fractional bounds give the clip partly covered pixels along its edge, which whole rectangles
    // at scale 1 do not have.
    curve.addEllipse (60.3f, 20.7f, 150.0f, 120.0f);

    for (const auto layerKind : { Kind::opaque, Kind::translucent, Kind::sparse })
    {
        kind = layerKind;

        for (const float scale : { 1.0f, 2.0f, 1.5f })
        {
            for (const bool curved : { false, true })
            {
                SCOPED_TRACE (juce::String (scale) + " kind " + juce::String ((int) kind) + (curved ? " curved clip" : " rectangles"));
                // A fresh layer for each combination keeps an image rendered for another scale or
                // kind from being reused.
                CachedLayer<int> layer;
                layer.opaque = kind == Kind::opaque;
                layer.sparse = kind == Kind::sparse;

                const auto render = [&] (bool inParts)
                {
                    juce::Image out (juce::Image::ARGB, juce::roundToInt (300 * scale), juce::roundToInt (200 * scale), true);
                    juce::Graphics g (out);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.fillAll (juce::Colours::black);

                    // The clip is set after the scale, so both clip shapes are given in the same
                    // coordinates as the area.
                    if (curved)
                        g.reduceClipRegion (curve);
                    else
                        g.reduceClipRegion (rectangles);

                    if (inParts)
                    {
                        layer.draw (g, 1, area, paintLayer);
                    }
                    else
                    {
                        const auto& image = layer.image;
                        // Stretches the cached image over the area. With an image 520 wide at
                        // scale 2, the factor 260 / 520 = 0.5 cancels the context's scale, and
                        // pixels map one to one.
                        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) area.getWidth() / (float) image.getWidth(),
                                                                                     (float) area.getHeight() / (float) image.getHeight())
                                                           .translated ((float) area.getX(), (float) area.getY()));
                    }

                    return out;
                };

                // This render must come first: it fills the layer's image, which the whole draw
                // then reads. Swapped, the expected picture would be taken from a layer not yet
                // rendered.
                const auto actual = render (true);
                const auto expected = render (false);

                // Exact equality catches seams: a translucent pixel drawn by two overlapping parts
                // would be blended twice, and one between parts would be left black.
                for (int y = 0; y < expected.getHeight(); ++y)
                    for (int x = 0; x < expected.getWidth(); ++x)
                        ASSERT_EQ (expected.getPixelAt (x, y), actual.getPixelAt (x, y)) << x << "," << y;
            }
        }
    }
}
