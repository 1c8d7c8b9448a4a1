/*
 * Checks the numbers behind the level bars and VU meters without painting anything. A
 * LevelBarGeometry built from a rectangle turns levels into heights, and its stopPosition gives
 * the matching place in the bar gradient, so the colour tests look colours up by level through it.
 * ScaleOption values drive the ticks, caption and gradient, where a NaN field means that the scale
 * lacks that line. The VU tests cover needle angles, tick labels and the placing of the two faces.
 */
#include "ui/base/Theme.h"
#include "ui/views/meters/LevelMeters.h"
#include "MeterTestScales.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenlis;

namespace
{

using quenlis::test::nanF;
using quenlis::test::infF;

// The name comes from the negated zero, so -14 gives K-14. Target and true peak stay NaN.
ScaleOption kScale (float zero)     { return { "K-" + juce::String (juce::roundToInt (-zero)), "", "", zero, nanF, nanF }; }
using quenlis::test::dbfsScale;

// Takes the digits without a sign and prepends the minus sign that the labels use, so expectations
// do not hold an ASCII hyphen.
juce::String negative (const char* digits)
{
    return quenlis::test::minusSign + digits;
}

TEST (LevelMetersTest, LevelToYPlacesTheKneeAt70PercentAndClampsBothEnds)
{
    const auto g = LevelBarGeometry::in ({ 0.0f, 0.0f, 200.0f, 312.0f });
    EXPECT_FLOAT_EQ (g.top, 30.0f);
    EXPECT_FLOAT_EQ (g.bottom, 300.0f);
    EXPECT_FLOAT_EQ (g.mid, 130.0f);

    // The scale ends at +3 dB, and anything louder, infinity included, stays at the top.
    EXPECT_FLOAT_EQ (g.levelToY (3.0f), g.top);
    EXPECT_FLOAT_EQ (g.levelToY (12.0f), g.top);
    EXPECT_FLOAT_EQ (g.levelToY (infF), g.top);
    EXPECT_FLOAT_EQ (g.levelToY (-24.0f), g.top + 0.7f * g.span);
    EXPECT_FLOAT_EQ (g.levelToY (-60.0f), g.bottom);
    EXPECT_FLOAT_EQ (g.levelToY (-90.0f), g.bottom);
    EXPECT_FLOAT_EQ (g.levelToY (-infF), g.bottom);
    // NaN lands at the bottom like silence, so a missing reading draws no bar height.
    EXPECT_FLOAT_EQ (g.levelToY (nanF), g.bottom);
    // Below the knee the scale is linear: -42 is halfway from -24 to -60, hence halfway from 0.7
    // to 1 of the span.
    EXPECT_FLOAT_EQ (g.levelToY (-42.0f), g.top + 0.85f * g.span);
    // Gradient positions count from the bottom up, so the knee at 0.7 from the top is 1 - 0.7 =
    // 0.3 here.
    EXPECT_FLOAT_EQ (g.stopPosition (-24.0f), 0.3f);
}

TEST (LevelMetersTest, ScaleTicksFollowTheKZeroWithinTheScale)
{
    struct Case { ScaleOption scale; size_t count; juce::String first, last; size_t hot; juce::String caption; };

    // K labels are relative to the K zero but must fit under the +3 dB top. With the zero at -14,
    // +16 sits at 2 dB and fits; with it at -12, +16 would sit at 4 dB, so the labels start at
    // +12. The Spotify row has a target but no K zero, and so gets the dBFS ticks and caption.
    for (const auto& c : { Case { kScale (-14.0f), 11, "+16", negative ("40"), 4, "K-14" },
                           Case { kScale (-12.0f), 10, "+12", negative ("40"), 3, "K-12" },
                           Case { kScale (-20.0f), 12, "+20", negative ("40"), 5, "K-20" },
                           Case { dbfsScale(), 11, "+3", negative ("60"), 2, "dBFS" },
                           Case { { "Spotify", "", "", nanF, -14.0f, -1.0f }, 11, "+3", negative ("60"), 2, "dBFS" } })
    {
        const auto ticks = levelScaleTicks (c.scale);
        ASSERT_EQ (ticks.size(), c.count) << c.caption;
        EXPECT_EQ (ticks.front().label, c.first);
        EXPECT_EQ (ticks.back().label, c.last);
        EXPECT_EQ ((size_t) std::count_if (ticks.begin(), ticks.end(), [] (const auto& t) { return t.hot; }), c.hot);
        EXPECT_EQ (levelScaleCaption (c.scale), c.caption);
    }

    const auto k14 = levelScaleTicks (kScale (-14.0f));
    EXPECT_EQ (k14[4].label, "0");
    // The label is relative to the K zero, but level keeps the absolute value that levelToY
    // expects.
    EXPECT_EQ (k14[4].level, -14.0f);
    EXPECT_FALSE (k14[4].hot);
    EXPECT_TRUE (k14[3].hot);                       // +4 above the K zero
    EXPECT_TRUE (levelScaleTicks (dbfsScale())[1].hot);     // 0 dBFS
}

TEST (LevelMetersTest, GradientColoursFollowTheScale)
{
    const auto g = LevelBarGeometry::in ({ 0.0f, 0.0f, 200.0f, 312.0f });
    const auto at = [&g] (const juce::ColourGradient& gradient, float db)
    {
        return gradient.getColourAtPosition (g.stopPosition (db));
    };

    const auto k20 = makeLevelBarGradient (g, kScale (-20.0f), 1.0f);
    const auto nearGreen = at (k20, -20.05f);      // blended from the faint stop at the bottom
    EXPECT_NEAR (nearGreen.getRed(), Theme::green.getRed(), 2);
    EXPECT_NEAR (nearGreen.getGreen(), Theme::green.getGreen(), 2);
    EXPECT_NEAR (nearGreen.getBlue(), Theme::green.getBlue(), 2);
    EXPECT_GT (nearGreen.getAlpha(), 250);
    EXPECT_EQ (at (k20, -18.0f), Theme::yellow);
    EXPECT_EQ (at (k20, -10.0f), Theme::red);
    EXPECT_EQ (k20.getColour (0).getAlpha(), juce::roundToInt (255 * 0.55f));
    // The gradient runs from bottom to top, which must agree with stopPosition or each colour
    // would appear at the wrong level.
    EXPECT_FLOAT_EQ ((float) k20.point1.y, g.bottom);
    EXPECT_FLOAT_EQ ((float) k20.point2.y, g.top);
    EXPECT_FALSE (k20.isRadial);

    const auto dbfs = makeLevelBarGradient (g, dbfsScale(), 1.0f);
    EXPECT_EQ (at (dbfs, -18.0f), Theme::amber);
    EXPECT_EQ (at (dbfs, -4.0f), Theme::pink);
    EXPECT_EQ (at (dbfs, 0.0f), Theme::red);
    EXPECT_EQ (dbfs.getColour (0).getAlpha(), 128);

    const auto faint = makeLevelBarGradient (g, dbfsScale(), 0.38f);
    // The last argument scales the opacity: 255 * 0.38 = 96.9, rounded to 97.
    EXPECT_EQ (faint.getColour (1).getAlpha(), 97);

    // Opacity is limited to 0 to 1 before it becomes an alpha value.
    EXPECT_EQ (atOpacity (Theme::red, -0.2f).getAlpha(), 0);
    EXPECT_EQ (atOpacity (Theme::red, 1.5f).getAlpha(), 255);
    EXPECT_EQ (atOpacity (Theme::red, 0.5f).getAlpha(), 128);
}

TEST (LevelMetersTest, SlotsPutRmsOutsideAndPeaksInside)
{
    const auto split = levelBarSlots (false);
    ASSERT_EQ (split.size(), 4u);
    EXPECT_EQ (split[0].kind, LevelBarKind::rms);
    EXPECT_FALSE (split[0].right);
    EXPECT_EQ (split[1].kind, LevelBarKind::peak);
    EXPECT_EQ (split[3].x, 30.0f);
    EXPECT_TRUE (split[3].right);

    const auto combined = levelBarSlots (true);
    ASSERT_EQ (combined.size(), 2u);
    EXPECT_EQ (combined[1].kind, LevelBarKind::combined);
    EXPECT_EQ (combined[1].width, 42.0f);
}

TEST (LevelMetersTest, VuAngleSpansTheScaleAndStopsAtItsEnds)
{
    EXPECT_FLOAT_EQ (vuAngle (-25.0f), -0.95f);
    EXPECT_FLOAT_EQ (vuAngle (-20.0f), -0.95f);
    EXPECT_FLOAT_EQ (vuAngle (-infF), -0.95f);
    EXPECT_FLOAT_EQ (vuAngle (4.0f), 0.95f);
    EXPECT_FLOAT_EQ (vuAngle (3.0f), 0.95f);
    // Needle travel is not linear in dB. Linear travel would put 0 dB at 20/23 of the arc, about
    // 0.702; the expected value equals 1.9 * (20/23)^1.5 - 0.95.
    EXPECT_NEAR (vuAngle (0.0f), 0.5907f, 1.0e-4f);

    EXPECT_EQ (VuScale::label (3.0f), "+3");
    EXPECT_EQ (VuScale::label (0.0f), "0");
    EXPECT_EQ (VuScale::label (-10.0f), negative ("10"));
    EXPECT_EQ (std::count_if (VuScale::ticks.begin(), VuScale::ticks.end(), VuScale::isLabelled), 6);
}

TEST (LevelMetersTest, VuFacesStackFrom200PixelsHigh)
{
    // One pixel below the stacking height the faces sit side by side: (300 - 8) / 2 = 146 wide,
    // and the second starts at 10 + 146 + 8 = 164.
    const auto side = VuFace::in ({ 10.0f, 20.0f, 300.0f, 199.0f });
    EXPECT_FLOAT_EQ (side[0].width, 146.0f);
    EXPECT_FLOAT_EQ (side[0].height, 183.0f);
    EXPECT_FLOAT_EQ (side[1].x, 164.0f);
    EXPECT_FLOAT_EQ (side[1].y, 20.0f);

    const auto stacked = VuFace::in ({ 10.0f, 20.0f, 300.0f, 200.0f });
    EXPECT_FLOAT_EQ (stacked[0].width, 300.0f);
    EXPECT_FLOAT_EQ (stacked[0].height, 88.0f);
    EXPECT_FLOAT_EQ (stacked[1].y, 20.0f + 92.0f + 4.0f);

    const auto& face = stacked[0];
    EXPECT_EQ (face.pivot(), juce::Point<float> (160.0f, 20.0f + 88.0f + 30.0f));
    // The radius takes the smaller of a width limit and a height limit. Here the width allows
    // about 171 and the height 88 + 24 = 112, so the height decides.
    EXPECT_FLOAT_EQ (face.radius(), std::min ((150.0f - 22.0f) / std::sin (0.95f) + 14.0f, 88.0f + 24.0f));
    const auto up = face.pointAt (0.0f, 50.0f);
    EXPECT_FLOAT_EQ (up.x, face.pivot().x);
    EXPECT_FLOAT_EQ (up.y, face.pivot().y - 50.0f);
    EXPECT_GT (face.pointAt (0.5f, 50.0f).x, face.pivot().x);   // clockwise from up
}

} // namespace
