#pragma once

#include <ui/base/Theme.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace quenlis
{

/** A component and its children drawn over the window background at a scale. */
inline juce::Image renderScaled (juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (Theme::background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

/** Writes a render drawn at a scale to gallery/<name>@<scale>x.png under the working folder. */
inline void saveGalleryImage (const juce::Image& image, const juce::String& name, float scale)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("gallery")
                          .getChildFile (name + "@" + juce::String (scale) + "x.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

/** The pixel of a render drawn at a scale under a point in component coordinates. */
inline juce::Colour scaledPixel (const juce::Image& image, juce::Point<float> p, float scale)
{
    return image.getPixelAt (juce::roundToInt (p.x * scale), juce::roundToInt (p.y * scale));
}

} // namespace quenlis
