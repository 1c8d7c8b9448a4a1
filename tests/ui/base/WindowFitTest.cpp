/*
 * Checks which editor scales keep the window, with the host's decoration around it, inside a
 * display's usable area. A natural size and a display rectangle go into WindowFit, and fits(),
 * largestScale() and limit() are compared with each other and with the pixel sizes from
 * scaledSide(). The answers stay between 0.75 and 2.0 whatever the display.
 */
#include <ui/base/EditorScale.h>
#include <ui/base/WindowFit.h>

#include <gtest/gtest.h>

#include <limits>

namespace quenlis
{
namespace
{

constexpr int naturalWidth = 1220, naturalHeight = 822;

WindowFit fitOn (int width, int height)
{
    return { naturalWidth, naturalHeight, { 0, 0, width, height } };
}

TEST (WindowFit, ScalesFitWithTheHostsDecorationWithinTheUsableArea)
{
    // 1920 x 1080 shows what the decoration costs: at 1.25 the editor is about 1028 high and would
    // fit bare, but not with the host's part added, so 1.0 is the largest.
    struct Case { int width, height; float largestListedFit; };

    // The largest of the settings' sizes (75 % ... 200 %) that fits each display.
    for (const auto& c : { Case { 1920, 1200, 1.25f }, Case { 1280, 1024, 1.0f }, Case { 3840, 2160, 2.0f },
                           Case { 1920, 1080, 1.0f }, Case { 2560, 1600, 1.75f } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        const auto fit = fitOn (c.width, c.height);

        for (const auto scale : { 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f })
            EXPECT_EQ (fit.fits (scale), scale <= c.largestListedFit) << scale;

        // The largest scale is a window that fits, and a pixel more would not.
        const auto largest = fit.largestScale();
        EXPECT_GE (largest, c.largestListedFit);
        EXPECT_TRUE (fit.fits (largest));
        EXPECT_LE (scaledSide (naturalWidth, largest) + hostDecorationWidth, c.width);
        EXPECT_LE (scaledSide (naturalHeight, largest) + hostDecorationHeight, c.height);

        // At the maximum the cap ends the growth, not the display, so a larger scale may still
        // fit. Below it, 2 / 822 adds two pixels of height and about three of width, so rounding
        // cannot hide the step.
        if (largest < Settings::maxUiScale)
        {
            EXPECT_FALSE (fit.fits (largest + 2.0f / (float) naturalHeight));
        }
    }
}

TEST (WindowFit, ASavedScaleIsLimitedToTheLargestThatFits)
{
    const auto fit = fitOn (1920, 1200);
    EXPECT_FLOAT_EQ (fit.limit (2.0f), fit.largestScale());
    EXPECT_LT (fit.largestScale(), 1.5f);
    EXPECT_FLOAT_EQ (fit.limit (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (fit.limit (0.5f), 0.75f);
    // NaN compares false with both bounds, so a plain clamp would let it through; it becomes the
    // natural size instead.
    EXPECT_FLOAT_EQ (fit.limit (std::numeric_limits<float>::quiet_NaN()), 1.0f);

    // A display too small for the smallest size still gets the smallest, never less.
    const auto tiny = fitOn (800, 600);
    EXPECT_FALSE (tiny.fits (0.75f));
    EXPECT_EQ (tiny.largestScale(), 0.75f);
    EXPECT_EQ (tiny.limit (2.0f), 0.75f);
}

TEST (WindowFit, NoDisplayLimitsNothing)
{
    // An empty area means the display is not known, which leaves only the 2.0 cap.
    const WindowFit unknown { naturalWidth, naturalHeight, {} };
    EXPECT_TRUE (unknown.fits (2.0f));
    EXPECT_EQ (unknown.largestScale(), 2.0f);
    EXPECT_EQ (unknown.limit (3.0f), 2.0f);
}

TEST (WindowFit, TheCornersLargestSizeIsTheLargestThatFits)
{
    const auto fit = fitOn (1920, 1200);
    const auto limits = editorSizeLimits (naturalWidth, naturalHeight, fit.largestScale());
    EXPECT_EQ (limits.maxWidth, scaledSide (naturalWidth, fit.largestScale()));
    EXPECT_LE (limits.maxHeight + hostDecorationHeight, 1200);
    // The smallest scale sets the lower limit: 1220 * 0.75 = 915.
    EXPECT_EQ (limits.minWidth, 915);
}

} // namespace
} // namespace quenlis
