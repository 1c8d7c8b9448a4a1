#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace quenlis
{

/** An image of a rarely changing part of a view's drawing, with the key it was drawn from.
    Redrawn only when the key or the display's pixel density changes. Message thread. */
template <typename Key>
struct CachedLayer
{
    juce::Image image;
    Key key {};
    float scale = 0.0f;         // physical pixels per logical pixel
    int renders = 0;            // how often the image was drawn

    /** Redraws the image with painter (in the view's coordinates) when it is stale, then draws
        it over area. */
    template <typename Painter>
    void draw (juce::Graphics& g, const Key& newKey, juce::Rectangle<int> area, Painter&& painter)
    {
        const float s = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (image.isNull() || key != newKey || scale != s)
        {
            image = juce::Image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) area.getWidth() * s)),
                                 std::max (1, juce::roundToInt ((float) area.getHeight() * s)), true);
            {
                juce::Graphics lg (image);
                lg.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (s));
                painter (lg);
            }
            key = newKey;
            scale = s;
            ++renders;
        }

        if (! g.getClipBounds().isEmpty())
            g.drawImageTransformed (image,
                                    juce::AffineTransform::scale ((float) area.getWidth() / (float) image.getWidth(),
                                                                  (float) area.getHeight() / (float) image.getHeight())
                                        .translated ((float) area.getX(), (float) area.getY()));
    }
};

} // namespace quenlis
