#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace quenlis
{

/** The tiles (tile pixels square, in the image's pixels) holding any pixel that is not fully
    transparent. Any thread. */
inline juce::RectangleList<int> inkedTiles (const juce::Image& image, int tile)
{
    juce::RectangleList<int> tiles;

    if (image.isNull() || ! image.isARGB())
    {
        tiles.add (image.getBounds());
        return tiles;
    }

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y0 = 0; y0 < image.getHeight(); y0 += tile)
    {
        for (int x0 = 0; x0 < image.getWidth(); x0 += tile)
        {
            const auto cell = juce::Rectangle<int> (x0, y0, tile, tile).getIntersection (image.getBounds());
            bool inked = false;

            // Premultiplied: a fully transparent pixel is all zero bits.
            for (int y = cell.getY(); y < cell.getBottom() && ! inked; ++y)
            {
                const auto* row = reinterpret_cast<const juce::uint32*> (pixels.getPixelPointer (cell.getX(), y));

                for (int x = 0; x < cell.getWidth() && ! inked; ++x)
                    inked = row[x] != 0;
            }

            if (inked)
                tiles.add (cell);
        }
    }

    tiles.consolidate();
    return tiles;
}

/** An image of a rarely changing part of a view's drawing, with the key it was drawn from.
    Redrawn only when the key or the display's pixel density changes. Message thread. */
template <typename Key>
struct CachedLayer
{
    juce::Image image;
    Key key {};
    float scale = 0.0f;         // physical pixels per logical pixel
    int renders = 0;            // how often the image was drawn
    bool opaque = false;        // the painter covers every pixel: drawn as a copy, not blended
    bool sparse = false;        // mostly transparent: only the tiles with ink are blended
    juce::RectangleList<int> inked;     // those tiles, in the image's pixels

    /** Redraws the image with painter (in the view's coordinates) when it is stale, then draws
        it over area. */
    template <typename Painter>
    void draw (juce::Graphics& g, const Key& newKey, juce::Rectangle<int> area, Painter&& painter)
    {
        const float s = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (image.isNull() || key != newKey || scale != s)
        {
            image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, std::max (1, juce::roundToInt ((float) area.getWidth() * s)),
                                 std::max (1, juce::roundToInt ((float) area.getHeight() * s)), true);
            {
                juce::Graphics lg (image);
                lg.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (s));
                painter (lg);
            }
            key = newKey;
            scale = s;
            ++renders;

            if (sparse)
                inked = inkedTiles (image, inkTile);
        }

        if (g.getClipBounds().isEmpty())
            return;

        const auto placement = juce::AffineTransform::scale ((float) area.getWidth() / (float) image.getWidth(),
                                                             (float) area.getHeight() / (float) image.getHeight())
                                   .translated ((float) area.getX(), (float) area.getY());

        if (! sparse)
        {
            // At a whole-number density the image's pixels land on whole pixels, so it can be
            // drawn in parts: only the parts inside the clip, each a small area for the renderer
            // to clip, not the whole image cut down to a frame's few repainted rectangles.
            if (scale == std::floor (scale))
                drawInRuns (g, placement);
            else
                g.drawImageTransformed (image, placement);

            return;
        }

        // Blending the image's empty pixels costs as much as its ink: leave them out.
        // At a fractional density neighbouring areas may share a pixel once rounded: one clip
        // for all of them blends each pixel once.
        if (scale != std::floor (scale))
        {
            juce::RectangleList<int> areas;

            for (const auto& tileArea : inked)
                areas.add (tileArea.toFloat().transformedBy (placement).getSmallestIntegerContainer());

            juce::Graphics::ScopedSaveState saved (g);

            if (g.reduceClipRegion (areas))
                g.drawImageTransformed (image, placement);

            return;
        }

        // Each area drawn on its own, as the part of the image it holds: clipping the image to all
        // of them at once has the renderer cut every gap out of the painted area, line by line,
        // and so does clipping the whole image to one of them.
        const auto clipBounds = g.getClipBounds();

        for (const auto& tileArea : inked)
        {
            if (meetsClip (g, clipBounds, tileArea, placement))
                drawPart (g, tileArea, placement);
        }
    }

    static constexpr int inkTile = 16;  // pixels
    static constexpr int runTile = 32;  // pixels of the image: the rows and columns drawInRuns tests against the clip

    /** Draws the image's rows of tiles in runs of tiles that meet the clip: every clipped pixel
        lies in one drawn tile, so each pixel is drawn once, as a whole draw would. */
    void drawInRuns (juce::Graphics& g, const juce::AffineTransform& placement) const
    {
        const auto clipBounds = g.getClipBounds();

        for (int y0 = 0; y0 < image.getHeight(); y0 += runTile)
        {
            int runStart = -1;

            const auto drawRun = [&] (int x1)
            {
                if (runStart < 0)
                    return;

                drawPart (g, juce::Rectangle<int> (runStart, y0, x1 - runStart, runTile).getIntersection (image.getBounds()), placement);
                runStart = -1;
            };

            for (int x0 = 0; x0 < image.getWidth(); x0 += runTile)
            {
                const auto tile = juce::Rectangle<int> (x0, y0, runTile, runTile).getIntersection (image.getBounds());

                if (meetsClip (g, clipBounds, tile, placement))
                    runStart = runStart < 0 ? x0 : runStart;
                else
                    drawRun (x0);
            }

            drawRun (image.getWidth());
        }
    }

    /** Whether the pixels an area of the image covers once placed meet the clip. */
    static bool meetsClip (juce::Graphics& g, juce::Rectangle<int> clipBounds, juce::Rectangle<int> area,
                           const juce::AffineTransform& placement)
    {
        const auto shown = area.toFloat().transformedBy (placement).getSmallestIntegerContainer();
        return shown.intersects (clipBounds) && g.clipRegionIntersects (shown);
    }

    /** Draws an area of the image where it lies in the whole image once placed. */
    void drawPart (juce::Graphics& g, juce::Rectangle<int> area, const juce::AffineTransform& placement) const
    {
        g.drawImageTransformed (image.getClippedImage (area),
                                juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()).followedBy (placement));
    }

    /** Whether the next draw with this key at this pixel density reuses the image. */
    bool isCurrent (const Key& newKey, float newScale) const noexcept
    {
        return ! image.isNull() && key == newKey && scale == newScale;
    }

    /** Has the next draw redraw the image. */
    void invalidate() noexcept      { image = {}; }
};

} // namespace quenlis
