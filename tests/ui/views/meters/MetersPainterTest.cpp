#include "ui/base/Theme.h"
#include "ui/views/meters/LevelMeters.h"
#include "ui/views/meters/LevelsPainter.h"
#include "ui/views/meters/ScaleOption.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

constexpr int metersWidth = 320, metersHeight = 700;    // px

/** The colours at the centres of the two clip lamps after the bars are drawn into an image, as
    the static layer or as the live values, for held peaks (dBFS) of the left and right channel. */
std::pair<juce::Colour, juce::Colour> clipLampColours (float leftHeldPeak, float rightHeldPeak, bool staticLayer)
{
    const auto layout = layoutMeters (metersWidth, metersHeight, false, {});
    const ViewState view;
    MeterReadings readings;
    readings.latest = snapshotBeforeMeasuring();
    readings.latest.left.peakHold = leftHeldPeak;
    readings.latest.right.peakHold = rightHeldPeak;
    readings.shown = readings.latest;
    const VuNeedles needles;
    const juce::Image scope;
    const auto scale = currentScale (scaleOptions ({}), 0);

    MetersFrame frame { layout, view, readings, needles, scope, nullptr, MetersPassValues::of (nullptr, scale, 0.0f, -18.0f),
                        scale, false, metersHeight };
    frame.staticLayer = staticLayer;

    juce::Image image (juce::Image::ARGB, metersWidth, metersHeight, true);
    {
        juce::Graphics g (image);
        LevelsPainter::paintBars (g, frame);
    }

    const auto geometry = LevelBarGeometry::in (layout.levelsArea.toFloat());
    const auto lampY = juce::roundToInt (geometry.top - 5.0f);
    return { image.getPixelAt (juce::roundToInt (geometry.mid - LevelBarGeometry::channelOffset), lampY),
             image.getPixelAt (juce::roundToInt (geometry.mid + LevelBarGeometry::channelOffset), lampY) };
}

} // namespace

// A lamp lit in the cached static layer would stay lit after the peak fell; one lit in the wrong
// channel points at the wrong output.
TEST (MetersPainterTest, AClipLampLightsInTheLiveLayerForTheChannelThatPassedFullScale)
{
    const struct { float left, right; bool leftLit, rightLit; } cases[] {
        { 0.5f, -6.0f, true, false },
        { -6.0f, 0.1f, false, true },
        { -0.1f, -3.0f, false, false }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + " / " + juce::String (c.right));
        const auto [left, right] = clipLampColours (c.left, c.right, false);
        EXPECT_EQ (left, c.leftLit ? Theme::red : Theme::surface);
        EXPECT_EQ (right, c.rightLit ? Theme::red : Theme::surface);

        const auto [staticLeft, staticRight] = clipLampColours (c.left, c.right, true);
        EXPECT_TRUE (staticLeft.isTransparent());
        EXPECT_TRUE (staticRight.isTransparent());
    }
}
