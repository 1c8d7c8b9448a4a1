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
    EXPECT_EQ (clampUiScale (std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_EQ (clampUiScale (std::numeric_limits<float>::infinity()), 2.0f);
}

TEST (EditorScale, LimitsSpanThreeQuartersToTwiceTheNaturalSize)
{
    const auto l = editorSizeLimits (1220, 822);
    EXPECT_DOUBLE_EQ (l.aspectRatio, 1220.0 / 822.0);
    EXPECT_EQ (l.minWidth, 915);
    EXPECT_EQ (l.minHeight, 617);       // 616.5 rounds up
    EXPECT_EQ (l.maxWidth, 2440);
    EXPECT_EQ (l.maxHeight, 1644);

    const auto empty = editorSizeLimits (0, 0);
    EXPECT_EQ (empty.aspectRatio, 0.0);
    EXPECT_EQ (empty.maxWidth, 0);
}

TEST (EditorScale, WindowWidthGivesTheScale)
{
    EXPECT_FLOAT_EQ (scaleForWindowWidth (1830, 1220), 1.5f);
    EXPECT_EQ (scaleForWindowWidth (100, 1220), 0.75f);
    EXPECT_EQ (scaleForWindowWidth (5000, 1220), 2.0f);
    EXPECT_EQ (scaleForWindowWidth (500, 0), 1.0f);
    EXPECT_EQ (scaledSide (822, 1.25f), 1028);      // 1027.5 rounds up
}

TEST (EditorScale, OnlyAChangeOverOneHundredthIsSaved)
{
    EXPECT_FALSE (uiScaleNeedsSaving (1.0f, 1.005f));
    EXPECT_FALSE (uiScaleNeedsSaving (1.0f, 1.0f));
    EXPECT_TRUE (uiScaleNeedsSaving (1.0f, 1.02f));
    EXPECT_TRUE (uiScaleNeedsSaving (1.5f, 1.0f));
    EXPECT_FALSE (uiScaleNeedsSaving (std::numeric_limits<float>::quiet_NaN(), 1.0f));
}

} // namespace
} // namespace quenlis
