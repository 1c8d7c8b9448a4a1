/*
 * Exercises the stereo scope from its level and gain arithmetic up to the pixels it leaves. A tick
 * is addFrame, which moves the gain and draws the points, followed by fade, which blends the whole
 * image towards the surface colour. The two share the image, the gain and the count of fade ticks
 * left, so their order matters. The last test rebuilds the same ticks with plain fills and demands
 * identical pixels.
 */
#include "ui/views/meters/StereoScope.h"
#include "ui/base/Theme.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

ScopeFrame constantFrame (int count, float mid, float side)
{
    ScopeFrame frame;
    frame.count = count;

    // Every slot is filled whatever the count says, so a test may pass a count of 0 or 100000 and
    // still know what each stored point holds.
    for (int i = 0; i < ScopeFrame::maxPoints; ++i)
    {
        frame.mid[i] = mid;
        frame.side[i] = side;
    }

    return frame;
}

} // namespace

TEST (StereoScopeTest, GainFollowsTheLevelWithinItsLimitsAndSilenceKeepsIt)
{
    // The level joins both channels: sqrt(0.3² + 0.4²) = 0.5, averaged over the points, so the
    // count does not change it.
    EXPECT_NEAR (scopeRms (constantFrame (10, 0.3f, 0.4f)), 0.5, 1e-6);
    EXPECT_EQ (scopeRms (constantFrame (0, 1.0f, 1.0f)), 0.0);
    EXPECT_NEAR (scopeRms (constantFrame (100000, 0.3f, 0.4f)), 0.5, 1e-6);    // an oversized count reads what exists

    // The target gain is 0.28 divided by the level, limited to 0.5 to 60, and each call covers a
    // tenth of the distance: 0.28 / 0.028 = 10, so 4 + 0.1 * 6 = 4.6.
    EXPECT_NEAR (nextScopeGain (4.0f, 0.028), 4.6f, 1e-4f);        // a tenth of the way to 10
    EXPECT_NEAR (nextScopeGain (4.0f, 1.0), 4.0f - 0.35f, 1e-4f);  // towards the 0.5 floor
    EXPECT_NEAR (nextScopeGain (4.0f, 1e-4), 9.6f, 1e-4f);         // towards the 60 ceiling
    // A level this low counts as silence and keeps the gain, whereas 1e-4 above still moves it.
    // NaN must keep it as well, or it would stay in every later gain.
    EXPECT_EQ (nextScopeGain (4.0f, 1e-5), 4.0f);
    EXPECT_EQ (nextScopeGain (4.0f, std::numeric_limits<double>::quiet_NaN()), 4.0f);

    const auto centre = scopePointPosition (0.0f, 0.0f, 4.0f);
    EXPECT_EQ (centre, juce::Point<float> (96.0f, 96.0f));
    // Both offsets are held at 1.2 times the radius of 80, which is 96, so the loudest point lands
    // on the image's corner instead of far outside.
    EXPECT_EQ (scopePointPosition (1.0f, -1.0f, 60.0f), juce::Point<float> (96.0f - 1.2f * 80.0f, 96.0f - 1.2f * 80.0f));
}

TEST (StereoScopeTest, FramesDrawAndArmTheFadeWhichRunsOnlyOnScreen)
{
    StereoScope scope;

    // An empty frame reports that nothing was drawn and must not arm the fade.
    EXPECT_FALSE (scope.addFrame (constantFrame (0, 0.5f, 0.0f)));
    EXPECT_EQ (scope.fadeTicksLeft, 0);

    ASSERT_TRUE (scope.addFrame (constantFrame (1, 0.07f, 0.0f)));  // rms 0.07: gain 4 stays 4
    EXPECT_EQ (scope.fadeTicksLeft, StereoScope::fadeTicks);
    EXPECT_NEAR (scope.gain, 4.0f, 1e-5f);

    const auto point = scopePointPosition (0.07f, 0.0f, scope.gain);
    const auto drawn = scope.image.getPixelAt ((int) point.x, (int) point.y);
    EXPECT_GT (drawn.getAlpha(), 0x80);
    EXPECT_EQ (scope.image.getPixelAt (5, 5).getAlpha(), 0);

    // Off screen the fade does no work and uses up no ticks, so the picture can go on fading when
    // it is shown again.
    EXPECT_FALSE (scope.fade (false));
    EXPECT_EQ (scope.fadeTicksLeft, StereoScope::fadeTicks);

    EXPECT_TRUE (scope.fade (true));
    EXPECT_EQ (scope.fadeTicksLeft, StereoScope::fadeTicks - 1);
    const auto faded = scope.image.getPixelAt ((int) point.x, (int) point.y);
    // Fading covers the image with the surface colour instead of lowering its alpha, so progress
    // shows as a smaller distance to that colour.
    EXPECT_LT (std::abs (faded.getRed() - Theme::surface.getRed()), std::abs (drawn.getRed() - Theme::surface.getRed()));

    while (scope.fadeTicksLeft > 0)
        scope.fade (true);

    EXPECT_FALSE (scope.fade (true));
}

TEST (StereoScopeTest, SilenceSettlesSoTheImageStopsChanging)
{
    // Digital silence draws the same centre dot on every tick; once drawing and fading balance,
    // the image holds still and nothing needs repainting until a sound arrives.
    StereoScope scope;
    const auto silence = constantFrame (ScopeFrame::maxPoints, 0.0f, 0.0f);
    int ticksUntilStill = 0;

    // takeImageChange has to come after both the draw and the fade, since it reports on the
    // finished tick. Stillness found on the last permitted pass still fails the assertion below,
    // because the counter is raised once more first.
    for (bool changed = true; changed && ticksUntilStill < StereoScope::fadeTicks; ++ticksUntilStill)
    {
        scope.addFrame (silence);
        scope.fade (true);
        changed = scope.takeImageChange();
    }

    ASSERT_LT (ticksUntilStill, StereoScope::fadeTicks);

    for (int i = 0; i < 5; ++i)
    {
        // addFrame and fade still return true here: they report that they ran, not that any pixel
        // differs. Only takeImageChange tells whether a repaint is needed.
        ASSERT_TRUE (scope.addFrame (silence));
        ASSERT_TRUE (scope.fade (true));
        EXPECT_FALSE (scope.takeImageChange());
    }

    scope.addFrame (constantFrame (ScopeFrame::maxPoints, 0.2f, 0.05f));
    EXPECT_TRUE (scope.takeImageChange());
    // Asking takes the change, so a second call without new drawing returns false.
    EXPECT_FALSE (scope.takeImageChange());
}

TEST (StereoScopeTest, PointsDrawnAgainOnTheSameSpotGiveTheSamePictureAsDrawingEveryOne)
{
    // The scope stops drawing a run of coincident points once a draw leaves its pixels as they
    // were; the picture must be the one every point drawn in turn gives, tick after tick.
    StereoScope scope;
    juce::Image reference (juce::Image::ARGB, StereoScope::imageSize, StereoScope::imageSize, true);

    auto runs = constantFrame (700, 0.0f, 0.0f);
    for (int i = 0; i < runs.count; ++i)
    {
        const int run = i / 60;                         // runs of 60 points at a few spots, one back at the first
        // Runs 0 and 6 both give mid 0.013 and side -0.017 with other spots drawn between them, so
        // a spot seen earlier in the frame must be drawn again.
        runs.mid[i] = run % 3 == 0 ? 0.013f : 0.021f * (float) run;
        runs.side[i] = run % 2 == 0 ? -0.017f : 0.005f * (float) run;
    }
    runs.mid[333] = 0.3f;                               // a lone point inside a run

    const ScopeFrame frames[] = { constantFrame (ScopeFrame::maxPoints, 0.0f, 0.0f), runs,
                                  constantFrame (3, 0.1f, 0.1f), constantFrame (480, 0.0f, 0.0f), runs };

    for (int tick = 0; tick < 12; ++tick)
    {
        const auto& frame = frames[(size_t) tick % std::size (frames)];
        // addFrame moves the gain, so the old value is kept here for the reference to work out the
        // same step.
        const float gainBefore = scope.gain;
        ASSERT_TRUE (scope.addFrame (frame));
        scope.fade (true);

        {
            juce::Graphics g (reference);
            g.setColour (Theme::amber.withAlpha (StereoScope::pointAlpha));
            const int count = scopePointCount (frame);
            // The division gives 0 when there are fewer points than the drawing limit, and a
            // stride of 0 would loop forever.
            const int stride = std::max (1, count / StereoScope::maxDrawnPoints);

            for (int i = 0; i < count; i += stride)
                g.fillRect (juce::Rectangle<float> (StereoScope::pointSize, StereoScope::pointSize)
                                .withCentre (scopePointPosition (frame.mid[i], frame.side[i], nextScopeGain (gainBefore, scopeRms (frame)))));

            // The fade goes over the points just drawn, matching addFrame followed by fade.
            g.fillAll (Theme::surface.withAlpha (StereoScope::fadeAlpha));
        }

        // Neither image is cleared between ticks, so a difference of one level would carry on into
        // later ticks; hence the exact comparison.
        for (int y = 0; y < StereoScope::imageSize; ++y)
            for (int x = 0; x < StereoScope::imageSize; ++x)
                ASSERT_EQ (scope.image.getPixelAt (x, y).getARGB(), reference.getPixelAt (x, y).getARGB())
                    << "tick " << tick << " at " << x << ", " << y;
    }
}
