/*
 * Checks the mono button's and region tag's helper functions with fixed inputs, then paints both
 * components straight into images at several sizes and clicks the button.
 */
#include "support/UiTestSupport.h"
#include "ui/views/meters/MonoButton.h"
#include "ui/views/meters/RegionTag.h"
#include "ui/base/Theme.h"

#include <gtest/gtest.h>

using namespace quenlis;

TEST (MonoButtonTest, PillNeverTurnsNegative)
{
    // Each side is inset by half a pixel, so a size loses 1 in total: 60 gives 59, while 0 and -4
    // would give -1 and -5 and are held at 0.
    EXPECT_EQ (pillBounds (60, 22), juce::Rectangle<float> (0.5f, 0.5f, 59.0f, 21.0f));
    EXPECT_EQ (pillBounds (0, 0), juce::Rectangle<float> (0.5f, 0.5f, 0.0f, 0.0f));
    EXPECT_EQ (pillBounds (1, -4), juce::Rectangle<float> (0.5f, 0.5f, 0.0f, 0.0f));
}

TEST (MonoButtonTest, ContentIsDarkWhileOnAndFollowsTheMouseOnlyWhileOff)
{
    EXPECT_EQ (monoContentColour (true, true), juce::Colour (0xff1d1a14));
    EXPECT_EQ (monoContentColour (true, false), juce::Colour (0xff1d1a14));
    EXPECT_EQ (monoContentColour (false, true), Theme::textPrimary);
    EXPECT_EQ (monoContentColour (false, false), Theme::textMuted);
}

TEST (MonoButtonTest, ClickingTogglesAndPaintingAnySizeIsSafe)
{
    MonoButton button ("Mono");
    RegionTag tag ("Region");
    EXPECT_EQ (tag.text, "Region");

    for (const auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 72, 22 } })
    {
        button.setSize (size.x, size.y);
        tag.setSize (size.x, size.y);
        // The 0 by 0 component is painted too, but into a 1 by 1 image, because the graphics
        // context needs pixels behind it.
        const auto width = juce::jmax (1, size.x), height = juce::jmax (1, size.y);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        button.paintButton (g, true, false);
        tag.text = "A region name far too long for the tag";
        tag.paint (g);
    }

    button.triggerClick();
    // triggerClick only posts a message, so the toggle state changes once the queue has been
    // delivered.
    test::deliverPendingMessages();
    EXPECT_TRUE (button.getToggleState());
}

TEST (RegionTagTest, ShowsOnlyWithATooltipTheReferenceShownAndACurve)
{
    EXPECT_TRUE (regionTagVisible ("Reference values come from Chorus only", true, true));
    // Each false case drops one of the three conditions.
    EXPECT_FALSE (regionTagVisible ("", true, true));
    EXPECT_FALSE (regionTagVisible ("x", false, true));
    EXPECT_FALSE (regionTagVisible ("x", true, false));
}
