/*
 * Paints the logo in layers: a rounded gradient tile, a translucent band and a gradient line on
 * top. The shapes are given in design units, and one transform scales them by the area's width and
 * moves them to its corner. The two SVG paths are parsed on first use and kept.
 */
#include "Logo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis
{

namespace
{
    constexpr float designSize = 100.0f;

    // The logo's own artwork colours, kept apart from the window's palette.
    const juce::Colour logoTileStart { 0xff6a3bb0 }, logoTileEnd { 0xff1d2e7a };   // top left to bottom right
    // The leading 0x8c is the alpha, 140 of 255, so the tile shows through.
    const juce::Colour logoBand { 0x8c3cb6ff };
    const juce::Colour logoLineStart { 0xffffc23d }, logoLineEnd { 0xffff4a2b };   // left to right

    const juce::Path& bandPath()
    {
        static const auto path = juce::Drawable::parseSVGPath (
            "M12 60 C26 36 40 36 52 47 S77 57 88 36 L88 54 C77 75 62 68 50 61 S25 60 12 78 Z");
        return path;
    }

    const juce::Path& logoLines()
    {
        static const auto path = juce::Drawable::parseSVGPath ("M12 69 C26 47 40 47 52 55 S77 63 88 44");
        return path;
    }
}

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (g.isClipEmpty())
        return;

    const auto s = area.getWidth() / designSize;
    const auto transform = juce::AffineTransform::scale (s).translated (area.getX(), area.getY());

    juce::Path tile;
    tile.addRoundedRectangle (0.0f, 0.0f, designSize, designSize, 23.0f);
    // Gradient points are in the area's coordinates, since the transform given to fillPath applies
    // to the path alone.
    g.setGradientFill (juce::ColourGradient (logoTileStart, area.getTopLeft(),
                                             logoTileEnd, area.getBottomRight(), false));
    g.fillPath (tile, transform);

    if (! bandPath().isEmpty())
    {
        g.setColour (logoBand);
        g.fillPath (bandPath(), transform);
    }

    if (! logoLines().isEmpty())
    {
        juce::Path stroke;
        // The transform is applied while the outline is made, so the thickness is scaled by hand
        // and the result is filled without a transform.
        juce::PathStrokeType (6.0f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (stroke, logoLines(), transform);
        // 12 and 88 are the x positions where the line starts and ends; equal y values make the
        // gradient run purely sideways.
        g.setGradientFill (juce::ColourGradient (logoLineStart, area.getX() + 12.0f * s, 0.0f,
                                                 logoLineEnd, area.getX() + 88.0f * s, 0.0f, false));
        g.fillPath (stroke);
    }
}

} // namespace quenlis
