#pragma once

#include "support/MessageLoopStep.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis::test
{

/** Delivers every message already posted on the message thread. */
inline void deliverPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

/** A mouse event at a position in the component, with the given modifier keys. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {})
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time::getCurrentTime(), pos, juce::Time::getCurrentTime(), 1, false);
}

/** The component painted whole into a transparent image: what it leaves unpainted stays clear. */
inline juce::Image paintOnClear (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** Whether two images are the same size and hold the same pixels. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** What a window shows of a component: like the window's own buffer, the image is painted only
    where the component (or a child) asked for a repaint, each such area cleared to black first.
    Attached to a visible component, which owns it. */
class ScreenImage : public juce::CachedComponentImage
{
public:
    /** Attaches a new screen image to the component and returns it. */
    static ScreenImage& attachTo (juce::Component& c)
    {
        auto* screen = new ScreenImage (c);
        c.setCachedComponentImage (screen);
        return *screen;
    }

    /** Paints the areas asked for since the last update, as a window's repaint does. */
    const juce::Image& update()
    {
        if (image.getBounds() != component.getLocalBounds())
        {
            image = juce::Image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()), true);
            dirty = component.getLocalBounds();
        }

        juce::Graphics g (image);

        if (g.reduceClipRegion (dirty))
        {
            g.fillAll (juce::Colours::black);
            component.paintEntireComponent (g, true);
        }

        dirty.clear();
        return image;
    }

    /** The areas asked for since the last update, in the component's coordinates. */
    juce::RectangleList<int> dirty;

    void paint (juce::Graphics& g) override                     { g.drawImageAt (image, 0, 0); }
    bool invalidateAll() override                               { dirty = component.getLocalBounds(); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { dirty.add (area.getIntersection (component.getLocalBounds())); return true; }
    void releaseResources() override                            {}

private:
    explicit ScreenImage (juce::Component& c) : component (c) {}

    juce::Component& component;
    juce::Image image;
};

} // namespace quenlis::test
