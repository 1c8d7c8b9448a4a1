#include "support/UiTestSupport.h"
#include <ui/sheets/TourOverlay.h>
#include <ui/base/Fonts.h>
#include <ui/base/SlateAuroraLookAndFeel.h>
#include <ui/base/Theme.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

using Rect = juce::Rectangle<int>;

/** Runs the message loop for a while, timers included. */
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** A body 60 px high at any width. */
const TourTextHeight sixtyHigh = [] (int) { return 60; };

TEST (TourCardLayout, FirstSideWithRoomWins)
{
    // 1000 x 700 overlay, a body of 60 px: the card is 340 x 174.
    const struct { Rect target; Rect bubble; int side; } cases[] = {
        { { 100, 100, 200, 300 }, { 317, 163, 340, 174 }, 3 },    // right: 700 px of room
        { { 500, 100, 300, 300 }, { 143, 163, 340, 174 }, 4 },    // left: 200 on the right, 500 on the left
        { { 300, 50, 400, 100 }, { 330, 167, 340, 174 }, 1 },     // below
        { { 300, 400, 400, 250 }, { 330, 209, 340, 174 }, 2 },    // above
        { { 300, 100, 400, 560 }, { 648, 293, 340, 174 }, 0 },    // nowhere, not even for a narrower card
        { { 340, 100, 400, 560 }, { 12, 293, 311, 174 }, 4 },     // a narrower card on the left
        { { 270, 100, 400, 560 }, { 687, 293, 301, 174 }, 3 },    // and on the right
        { { 320, 100, 400, 560 }, { 12, 293, 291, 174 }, 4 },     // the side with more room
        { { 250, 100, 480, 560 }, { 648, 293, 340, 174 }, 0 },    // too little even for the narrowest: right
        { { 290, 100, 450, 560 }, { 12, 293, 340, 174 }, 0 },     // and left, where there is more room
        { { 100, 0, 200, 20 }, { 317, 12, 340, 174 }, 3 },        // kept 12 px inside at the top
        { { 100, 660, 200, 40 }, { 317, 514, 340, 174 }, 3 },     // and at the bottom
        { {}, { 330, 263, 340, 174 }, 0 },                        // no target: centred
        { { 1200, 0, 100, 100 }, { 330, 263, 340, 174 }, 0 },     // wholly outside: centred
    };

    for (const auto& c : cases)
    {
        const auto layout = layoutTourCard (c.target, 1000, 700, sixtyHigh);
        EXPECT_EQ (layout.bubble, c.bubble) << c.target.toString();
        EXPECT_EQ (layout.bubbleSide, c.side) << c.target.toString();
    }

    EXPECT_TRUE (layoutTourCard ({ 1200, 0, 100, 100 }, 1000, 700, sixtyHigh).spotTarget.isEmpty());
    EXPECT_EQ (layoutTourCard ({ -50, -50, 150, 150 }, 1000, 700, sixtyHigh).spotTarget, Rect (0, 0, 100, 100));
}

TEST (TourCardLayout, ANarrowerCardWrapsItsTextTaller)
{
    // The window at its natural size, tonal view shown: 320 px right of it, 248 left of it.
    const TourTextHeight wrapped = [] (int bodyWidth) { return 30000 / bodyWidth; };
    const Rect tonal (248, 44, 652, 636);
    const auto layout = layoutTourCard (tonal, 1220, 822, wrapped);

    EXPECT_EQ (layout.bubbleSide, 3);
    EXPECT_EQ (layout.bubble.getX(), tonal.getRight() + TourCardLayout::gap);
    EXPECT_EQ (layout.bubble.getRight(), 1220 - TourCardLayout::margin);
    EXPECT_EQ (layout.textHeight, 30000 / (layout.bubble.getWidth() - 2 * TourCardLayout::padding));
    EXPECT_EQ (layout.bubble.getHeight(), layout.textHeight + TourCardLayout::chromeHeight);
    EXPECT_FALSE (layout.bubble.intersects (tourSpotlight (layout.spotTarget, { 0, 0, 1220, 822 })));
}

TEST (TourCardLayout, PointerStaysInsideTheCardsCorners)
{
    // A target at the right edge of a narrow overlay with room below: card below, pulled in.
    const auto layout = layoutTourCard ({ 340, 0, 60, 40 }, 400, 700, sixtyHigh);
    EXPECT_EQ (layout.bubbleSide, 1);
    EXPECT_EQ (layout.bubble, Rect (48, 57, 340, 174));

    const auto bounds = tourCardPath (layout).getBounds();
    EXPECT_FLOAT_EQ (bounds.getY(), 48.0f);                 // the tip, 9 px above the card
    EXPECT_FLOAT_EQ (bounds.getRight(), 388.0f);            // nothing beyond the card's right edge

    // The tip is 20 px inside the right edge: the card's outline there is a straight top edge.
    const auto path = tourCardPath (layout);
    EXPECT_TRUE (path.contains (368.0f, 50.0f));
    EXPECT_FALSE (path.contains (376.0f, 50.0f));

    // No pointer for a card without a side.
    const auto plain = layoutTourCard ({}, 1000, 700, sixtyHigh);
    EXPECT_EQ (tourCardPath (plain).getBounds(), plain.bubble.toFloat());
}

TEST (TourCardLayout, ButtonsAndSpotlight)
{
    const Rect bubble (100, 50, 340, 174);
    const auto buttons = layoutTourButtons (bubble, 60, 25.3f, 54.0f, 51.0f);
    EXPECT_EQ (buttons.next, Rect (100 + 288 - 44, 178, 78, 28));
    EXPECT_EQ (buttons.next.getRight(), bubble.getRight() - 18);
    EXPECT_EQ (buttons.previous, Rect (118, 178, 88, 28));
    EXPECT_EQ (buttons.skip, Rect (118, 178, 85, 28));

    // A very long text for the next button squeezes the others into what is left.
    const auto wide = layoutTourButtons (bubble, 60, 400.0f, 54.0f, 51.0f);
    EXPECT_EQ (wide.next.getWidth(), 304);
    EXPECT_EQ (wide.previous.getWidth(), 0);

    EXPECT_EQ (tourSpotlight ({ 100, 100, 50, 50 }, { 0, 0, 1000, 700 }), Rect (96, 96, 58, 58));
    EXPECT_EQ (tourSpotlight ({ 0, 0, 1000, 44 }, { 0, 0, 1000, 700 }), Rect (2, 2, 996, 46));
    EXPECT_TRUE (tourSpotlight ({}, { 0, 0, 1000, 700 }).isEmpty());
}

/** A main view stand-in: a panel on the left and the overlay over everything. */
struct TourOverlayFixture : testing::Test
{
    void SetUp() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lnf);
        main.setBounds (0, 0, 1000, 700);
        main.setVisible (true);
        main.addAndMakeVisible (panel);
        panel.setBounds (0, 44, 248, 500);
        main.addChildComponent (overlay);
        overlay.onFinished = [this] { ++finished; };
        overlay.onShown = [this] { ++shown; };
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    std::vector<TourStep> makeSteps (int count)
    {
        std::vector<TourStep> steps;

        for (int i = 0; i < count; ++i)
            steps.push_back ({ "Step " + juce::String (i + 1), "Some words for step " + juce::String (i + 1) + ".",
                               i == 1 ? tourTargetOf (panel, main) : TourStep::Target() });

        return steps;
    }

    void press (int keyCode, juce::ModifierKeys mods = {})
    {
        overlay.keyPressed (juce::KeyPress (keyCode, mods, 0));
        test::deliverPendingMessages();
    }

    std::shared_ptr<Fonts> fonts = Fonts::get();
    SlateAuroraLookAndFeel lnf;
    juce::Component main, panel;
    TourOverlay overlay;
    int finished = 0, shown = 0;
};

TEST_F (TourOverlayFixture, StartsOverItsParentAndWalksThroughTheSteps)
{
    EXPECT_FALSE (overlay.isVisible());
    overlay.start (makeSteps (3));

    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), main.getLocalBounds());
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getStepIndex(), 0);
    EXPECT_TRUE (overlay.skipButton.isVisible());
    EXPECT_FALSE (overlay.previousButton.isVisible());
    EXPECT_EQ (overlay.nextButton.getButtonText(), "Next");
    EXPECT_EQ (overlay.getCardLayout().bubbleSide, 0);

    overlay.nextButton.onClick();
    EXPECT_EQ (shown, 1);
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getStepIndex(), 1);
    EXPECT_FALSE (overlay.skipButton.isVisible());
    EXPECT_TRUE (overlay.previousButton.isVisible());
    EXPECT_EQ (overlay.getCardLayout().spotTarget, panel.getBounds());
    EXPECT_EQ (overlay.getCardLayout().bubbleSide, 3);
    EXPECT_EQ (overlay.getCardLayout().bubble.getX(), 248 + 17);

    overlay.nextButton.onClick();
    EXPECT_EQ (overlay.nextButton.getButtonText(), "Finish");
    overlay.previousButton.onClick();
    EXPECT_EQ (overlay.getStepIndex(), 1);
    EXPECT_EQ (overlay.nextButton.getButtonText(), "Next");

    // Out-of-range indexes are limited to the steps.
    overlay.showStep (17);
    EXPECT_EQ (overlay.getStepIndex(), 2);
    overlay.showStep (-4);
    EXPECT_EQ (overlay.getStepIndex(), 0);

    EXPECT_EQ (shown, 1);
    EXPECT_EQ (finished, 0);
}

TEST_F (TourOverlayFixture, OneStepTourHasOnlyFinish)
{
    overlay.start (makeSteps (1));
    EXPECT_FALSE (overlay.skipButton.isVisible());
    EXPECT_FALSE (overlay.previousButton.isVisible());
    EXPECT_EQ (overlay.nextButton.getButtonText(), "Finish");

    overlay.nextButton.onClick();
    EXPECT_EQ (finished, 1);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isRunning());

    // Finished once only.
    overlay.finish();
    EXPECT_EQ (finished, 1);
}

TEST_F (TourOverlayFixture, KeysStepFinishAndCountAsInteraction)
{
    overlay.start (makeSteps (3));

    press (juce::KeyPress::leftKey);
    EXPECT_EQ (overlay.getStepIndex(), 0);
    EXPECT_EQ (shown, 1);

    press (juce::KeyPress::rightKey);
    EXPECT_EQ (overlay.getStepIndex(), 1);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (overlay.getStepIndex(), 2);
    press (juce::KeyPress::leftKey);
    EXPECT_EQ (overlay.getStepIndex(), 1);

    // Modified keys do nothing, but are consumed.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0)));
    press (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (overlay.getStepIndex(), 1);
    EXPECT_EQ (finished, 0);
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress ('x')));

    press (juce::KeyPress::returnKey);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (finished, 1);
    EXPECT_EQ (shown, 1);

    // With no tour running, keys pass on.
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (TourOverlayFixture, EscapeAndSkipEndTheTour)
{
    overlay.start (makeSteps (4));
    press (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier);
    EXPECT_TRUE (overlay.isRunning());
    EXPECT_EQ (shown, 1);

    press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (overlay.isRunning());
    EXPECT_EQ (finished, 1);

    overlay.start (makeSteps (4));
    EXPECT_FALSE (overlay.skipButton.onClick == nullptr);
    overlay.skipButton.onClick();
    EXPECT_EQ (finished, 2);
    EXPECT_EQ (shown, 2);       // once for each tour
}

TEST_F (TourOverlayFixture, EmptyTourShowsNothing)
{
    overlay.start ({});
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_EQ (finished, 0);

    // Replacing a running tour with none ends it: hidden, no longer catching clicks.
    overlay.start (makeSteps (2));
    overlay.start ({});
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_EQ (finished, 1);
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    overlay.showStep (0);
    overlay.finish();
    EXPECT_EQ (finished, 1);
}

TEST_F (TourOverlayFixture, ClicksStayWithTheOverlay)
{
    overlay.start (makeSteps (2));
    overlay.showStep (1);
    const auto spot = overlay.getCardLayout().spotTarget;
    ASSERT_FALSE (spot.isEmpty());

    EXPECT_EQ (main.getComponentAt (spot.getCentre()), &overlay);
    EXPECT_EQ (main.getComponentAt (5, 5), &overlay);
    EXPECT_EQ (main.getComponentAt (overlay.nextButton.getBounds().getCentre()), &overlay.nextButton);
}

TEST_F (TourOverlayFixture, TimerCountsOnlyOnScreen)
{
    overlay.start (makeSteps (2));
    pumpMessages (700);
    EXPECT_EQ (overlay.getTickCount(), 0);
    EXPECT_EQ (shown, 0);
    EXPECT_TRUE (overlay.isTimerRunning());
}

TEST_F (TourOverlayFixture, ResizeFollowsTheTargets)
{
    overlay.start (makeSteps (2));
    overlay.showStep (1);
    const auto before = overlay.getCardLayout().bubble;

    panel.setBounds (0, 44, 400, 500);
    main.setSize (1200, 800);
    overlay.setBounds (main.getLocalBounds());
    overlay.showStep (overlay.getStepIndex());

    EXPECT_EQ (overlay.getCardLayout().bubble.getX(), 417);
    EXPECT_NE (overlay.getCardLayout().bubble, before);
    EXPECT_EQ (overlay.nextButton.getBounds().getRight(), overlay.getCardLayout().bubble.getRight() - 18);
}

TEST_F (TourOverlayFixture, DrawsSpotlightDimmingAndCard)
{
    overlay.start (makeSteps (3));
    overlay.showStep (1);

    juce::Image image (juce::Image::ARGB, 1000, 700, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        overlay.paintEntireComponent (g, true);
    }

    const auto& layout = overlay.getCardLayout();
    const auto spot = tourSpotlight (layout.spotTarget, overlay.getLocalBounds());

    // Inside the spotlight the window shows as it is; elsewhere it is darkened.
    EXPECT_EQ (image.getPixelAt (spot.getCentreX(), spot.getCentreY()), juce::Colours::white);
    const auto dimmed = image.getPixelAt (900, 650);
    EXPECT_NEAR (dimmed.getBrightness(), 1.0f - 0x8c / 255.0f, 0.02f);

    // The spotlight's lilac outline and the card's gradient.
    const auto outline = image.getPixelAt (spot.getRight() - 1, spot.getCentreY());
    EXPECT_GT (outline.getBlue(), outline.getGreen());
    const auto card = image.getPixelAt (layout.bubble.getX() + 200, layout.bubble.getBottom() - 4);
    EXPECT_NEAR (card.getBrightness(), Theme::cardBottom.getBrightness(), 0.04f);

    // The title's pixels are drawn in the primary text colour somewhere in the header.
    bool titleDrawn = false;

    for (int x = layout.bubble.getX() + 18; x < layout.bubble.getX() + 100 && ! titleDrawn; ++x)
        for (int y = layout.bubble.getY() + 18; y < layout.bubble.getY() + 42 && ! titleDrawn; ++y)
            titleDrawn = image.getPixelAt (x, y).getBrightness() > 0.9f;

    EXPECT_TRUE (titleDrawn);
}

TEST_F (TourOverlayFixture, BodyLayoutWrapsAtTheCardsWidth)
{
    std::vector<TourStep> steps { { "Long", juce::String::repeatedString ("word ", 120), {} } };
    overlay.start (steps);

    const auto layout = overlay.makeBodyLayout ((float) TourCardLayout::bodyWidth);
    EXPECT_GT (layout.getNumLines(), 5);
    EXPECT_LE (layout.getWidth(), (float) TourCardLayout::bodyWidth);

    const auto textHeight = (int) std::ceil (layout.getHeight());
    EXPECT_EQ (overlay.getCardLayout().bubble.getHeight(), textHeight + TourCardLayout::chromeHeight);

    // A card taller than the overlay stays at 12 px from the top.
    overlay.setBounds (0, 0, 1000, 150);
    EXPECT_EQ (overlay.getCardLayout().bubble.getY(), 12);
}

} // namespace
} // namespace quenlis
