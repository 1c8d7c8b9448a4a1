/*
 * Checks the arithmetic that ties the editor's window size to its scale, using a natural size of
 * 1220 by 822. The scale comes from the tighter side, is clamped to 0.75 to 2 where a usable scale
 * is wanted, and then decides size limits and the content's place in the window.
 */
#include <ui/base/EditorScale.h>

#include <gtest/gtest.h>

#include <limits>

namespace quenlis
{
namespace
{

TEST (EditorScale, ScalesAreClampedToTheRange)
{
    EXPECT_EQ (clampUiScale (3.0f), 2.0f);
    EXPECT_EQ (clampUiScale (0.5f), 0.75f);
    EXPECT_EQ (clampUiScale (1.25f), 1.25f);
    // NaN fails every ordered comparison, so clamping alone would not catch it; it falls back to
    // 1, while infinity is clamped like any large value.
    EXPECT_EQ (clampUiScale (std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_EQ (clampUiScale (std::numeric_limits<float>::infinity()), 2.0f);
}

TEST (EditorScale, LimitsSpanThreeQuartersToTwiceTheNaturalSize)
{
    const auto l = editorSizeLimits (1220, 822);
    // The ratio comes from the natural size, about 1.4842, and not from the rounded minimum, where
    // 915 / 617 is about 1.4830.
    EXPECT_DOUBLE_EQ (l.aspectRatio, 1220.0 / 822.0);
    EXPECT_EQ (l.minWidth, 915);
    EXPECT_EQ (l.minHeight, 617);       // 616.5 rounds up
    EXPECT_EQ (l.maxWidth, 2440);
    EXPECT_EQ (l.maxHeight, 1644);

    // An empty natural size gives a ratio of 0 instead of dividing zero by zero.
    const auto empty = editorSizeLimits (0, 0);
    EXPECT_EQ (empty.aspectRatio, 0.0);
    EXPECT_EQ (empty.maxWidth, 0);
}

TEST (EditorScale, AWindowGivesTheScaleOfTheLargestCopyThatFits)
{
    EXPECT_FLOAT_EQ (scaleForWindow (1830, 1233, 1220, 822), 1.5f);
    EXPECT_FLOAT_EQ (scaleForWindow (1830, 5000, 1220, 822), 1.5f);     // the width holds it
    EXPECT_FLOAT_EQ (scaleForWindow (1400, 850, 1220, 822), 850.0f / 822.0f);   // the height does
    // fittingScale is the unclamped value: 400 / 1220 stays near 0.33 here, where scaleForWindow
    // returns 0.75.
    EXPECT_FLOAT_EQ (fittingScale (1150, 900, 1220, 822), 1150.0f / 1220.0f);
    EXPECT_FLOAT_EQ (fittingScale (400, 300, 1220, 822), 400.0f / 1220.0f);     // below the range
    EXPECT_EQ (scaleForWindow (400, 300, 1220, 822), 0.75f);
    EXPECT_EQ (scaleForWindow (5000, 5000, 1220, 822), 2.0f);
    // A zero side on either the content or the window leaves no ratio to take, so the scale is 1.
    EXPECT_EQ (scaleForWindow (500, 500, 0, 822), 1.0f);
    EXPECT_EQ (scaleForWindow (0, 500, 1220, 822), 1.0f);
    EXPECT_EQ (scaledSide (822, 1.25f), 1028);      // 1027.5 rounds up
}

TEST (EditorScale, ContentKeepsItsShapeCentredInAWindowOfAnother)
{
    struct Case { int width, height; float scaleX, scaleY; int x, y; };

    // A window within rounding of the natural shape is filled, with slightly different scales per
    // axis. Otherwise one scale serves both and the spare room is halved: at 1150 by 900 the
    // content is 774.8 high, leaving 125.2, so y is 62.6 rounded to 63.
    for (const auto& c : { Case { 1220, 822, 1.0f, 1.0f, 0, 0 },
                           Case { 915, 617, 0.75f, 617.0f / 822.0f, 0, 0 },        // rounded: filled
                           Case { 1226, 826, 1226.0f / 1220.0f, 826.0f / 822.0f, 0, 0 },
                           Case { 1150, 900, 1150.0f / 1220.0f, 1150.0f / 1220.0f, 0, 63 },
                           Case { 1400, 850, 850.0f / 822.0f, 850.0f / 822.0f, 69, 0 },
                           Case { 1464, 1644, 1.2f, 1.2f, 0, 329 },
                           Case { 400, 300, 400.0f / 1220.0f, 400.0f / 1220.0f, 0, 15 },     // whole below the range
                           Case { 0, 300, 1.0f, 1.0f, 0, 0 } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        const auto p = placeContent (c.width, c.height, 1220, 822);
        EXPECT_FLOAT_EQ (p.scaleX, c.scaleX);
        EXPECT_FLOAT_EQ (p.scaleY, c.scaleY);
        EXPECT_EQ (p.x, c.x);
        EXPECT_EQ (p.y, c.y);

        // Never larger than the window.
        if (c.width > 0 && c.height > 0)
        {
            // The window of zero width is left out, since its fallback scale of 1 cannot fit.
            EXPECT_LE (p.x + 1220.0f * p.scaleX, (float) c.width + 0.01f);
            EXPECT_LE (p.y + 822.0f * p.scaleY, (float) c.height + 0.01f);
        }
    }
}

TEST (EditorScale, OnlyAChangeOverOneHundredthIsSaved)
{
    EXPECT_FALSE (uiScaleNeedsSaving (1.0f, 1.005f));
    EXPECT_FALSE (uiScaleNeedsSaving (1.0f, 1.0f));
    EXPECT_TRUE (uiScaleNeedsSaving (1.0f, 1.02f));
    EXPECT_TRUE (uiScaleNeedsSaving (1.5f, 1.0f));
    // A difference with NaN exceeds nothing, so no save is asked for.
    EXPECT_FALSE (uiScaleNeedsSaving (std::numeric_limits<float>::quiet_NaN(), 1.0f));
}

} // namespace
} // namespace quenlis
