/*
 * Draws a mock main window with the tour over it at two scales, saves the pictures, and compares
 * pixels and card layout with the same window drawn without the tour. SetUp lays out the panels
 * before it starts the tour, because the steps take their targets from the panels' places in the
 * window. One test works on rendered images alone; the other puts the window on the desktop and
 * lets real messages run until the overlay's callback raises the shared counter.
 */
#include "GallerySupport.h"
#include "library/LibraryTestSupport.h"
#include "tests/support/RecordingEditorModel.h"

#include <ui/sheets/TourExample.h>
#include <ui/sheets/TourModel.h>
#include <ui/sheets/TourOverlay.h>
#include <ui/base/SlateAuroraLookAndFeel.h>
#include <ui/base/Theme.h>
#include <ui/views/tonal/TonalView.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

/** A flat stand-in for a panel of the window. */
struct Block : juce::Component
{
    explicit Block (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override  { g.fillAll (colour); }
    juce::Colour colour;
};

/** A window laid out like the main view, its tonal view showing the tour's example through a
    TourModel, with the tour over it. */
struct TourGallery : testing::TestWithParam<float>
{
    static constexpr int width = 1220, height = 720;

    // Declared before the window, so it is destroyed after the components that use it; likewise
    // the children below go before the window and the tonal view before its model.
    SlateAuroraLookAndFeel lnf;
    test::RecordingEditorModel editorModel;
    TourModel model { editorModel };
    std::unique_ptr<juce::Component> window = std::make_unique<juce::Component>();
    Block toolbar { Theme::toolbar }, pill { Theme::surface }, references { Theme::surface }, addButton { Theme::accent };
    Block meters { Theme::background }, listenBar { Theme::toolbar };
    std::unique_ptr<TonalView> tonal;
    TourOverlay overlay;
    int shown = 0;

    void SetUp() override
    {
        window->setLookAndFeel (&lnf);
        window->setSize (width, height);

        for (auto* c : { (juce::Component*) &toolbar, (juce::Component*) &references, (juce::Component*) &meters, (juce::Component*) &listenBar })
            window->addAndMakeVisible (c);

        toolbar.setBounds (0, 0, width, 44);
        toolbar.addAndMakeVisible (pill);
        // Child bounds are relative to the parent: the pill keeps its numbers because the toolbar
        // sits at 0, 0, while the add button at y 470 ends up at 44 + 470 = 514 in the window.
        pill.setBounds (960, 8, 130, 28);
        references.setBounds (0, 44, 248, 534);
        references.addAndMakeVisible (addButton);
        addButton.setBounds (16, 470, 216, 32);
        meters.setBounds (900, 44, 320, 534);
        listenBar.setBounds (0, 578, width, 142);

        model.setDemo (true);
        tonal = std::make_unique<TonalView> (model);
        window->addAndMakeVisible (*tonal);
        tonal->setBounds (248, 44, 652, 534);
        tonal->setReference (tourExampleReference());

        const auto* frame = model.getNewSpectrumFrame();
        // Compared by address: in demo mode the model must hand out the example frame itself, not
        // an equal one.
        EXPECT_EQ (frame, &tourExampleFrame());
        tonal->setSpectrumFrame (*frame);
        tonal->setCaption (tourExampleCaption);

        // No message loop runs during the set-up, so the view is advanced by hand before anything
        // is drawn.
        for (int i = 0; i < 200; ++i)
            tonal->tick();

        // Added last, so it lies in front of every panel; the callback is set before the start so
        // that no call can be missed.
        window->addChildComponent (overlay);
        overlay.onShown = [this] { ++shown; };
        overlay.start (makeTourSteps (model.getView(), true, targets()));
    }

    void TearDown() override
    {
        // Does nothing for a test that never put the window on the desktop. The look and feel is
        // detached while both objects still exist.
        window->removeFromDesktop();
        window->setLookAndFeel (nullptr);
    }

    TourTargets targets()
    {
        TourTargets t;
        t.references = tourTargetOf (references, *window);
        t.tonal = tourTargetOf (*tonal, *window);
        t.meters = tourTargetOf (meters, *window);
        t.listenBar = tourTargetOf (listenBar, *window);
        t.protectionPill = tourTargetOf (pill, *window);
        t.addButton = tourTargetOf (addButton, *window);
        return t;
    }

    juce::Image render()                                            { return renderScaled (*window, GetParam()); }
    void save (const juce::Image& image, const juce::String& name)  { saveGalleryImage (image, name, GetParam()); }
    juce::Colour at (const juce::Image& image, juce::Point<int> p) const   { return scaledPixel (image, p.toFloat(), GetParam()); }
};

TEST_P (TourGallery, StepsOverTheExample)
{
    overlay.setVisible (false);
    const auto plain = render();
    save (plain, "tour-example");
    overlay.setVisible (true);

    // Each row gives the step, the picture's name and the expected bubble side. Going from 6 to 4
    // at the end also makes showStep move backwards.
    const struct { int step; const char* name; int side; } shots[] = {
        { 0, "tour-welcome", 0 }, { 2, "tour-tonal", 3 }, { 5, "tour-protection", 4 }, { 6, "tour-add", 3 }, { 4, "tour-listen", 2 }
    };

    for (const auto& shot : shots)
    {
        overlay.showStep (shot.step);
        const auto image = render();
        save (image, shot.name);

        const auto& layout = overlay.getCardLayout();
        EXPECT_EQ (layout.bubbleSide, shot.side) << shot.name;

        // The spotlight shows the window as it is; a corner far from the card is darkened.
        const auto spot = tourSpotlight (layout.spotTarget, overlay.getLocalBounds());

        // A step without a spotlight has no uncovered spot to compare.
        if (! spot.isEmpty())
        {
            EXPECT_EQ (at (image, spot.getCentre()), at (plain, spot.getCentre())) << shot.name;
            EXPECT_FALSE (layout.bubble.intersects (spot)) << shot.name << ": the card covers what it explains";
        }

        // Samples the side away from the card: a card centred left of x 610 gives x 1217,
        // otherwise x 3. y 46 is just below the 44 px toolbar.
        const juce::Point<int> corner (layout.bubble.getCentreX() < width / 2 ? width - 3 : 3, 46);

        if (! spot.contains (corner))
        {
            // A plain brightness of 0.5 must fall below 0.31. The added 0.01 lets a black pixel
            // pass the strict comparison.
            EXPECT_LT (at (image, corner).getBrightness(), at (plain, corner).getBrightness() * 0.6f + 0.01f) << shot.name;
        }

        // The next button sits inside the card, 18 px from its right edge.
        EXPECT_TRUE (layout.bubble.contains (overlay.nextButton.getBounds())) << shot.name;
    }
}

TEST_P (TourGallery, ShownAfterThreeSecondsOnScreen)
{
    // The render scale plays no part here and the wait is long, so the 2x instance leaves before
    // touching the desktop.
    if (GetParam() != 1.0f)
        GTEST_SKIP() << "one run is enough";

    window->addToDesktop (0);
    window->setVisible (true);
    ASSERT_TRUE (overlay.isShowing());

    // Half a second short of the limit, so the counter must still be 0; the wait after it ends as
    // soon as the callback has come.
    test::pumpMessages (2500);
    EXPECT_EQ (shown, 0);
    EXPECT_TRUE (test::pumpUntil ([this] { return shown == 1; }));
    EXPECT_EQ (overlay.getTickCount(), TourOverlay::ticksUntilShown);
    // Only the counting has stopped; the tour itself goes on.
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_TRUE (overlay.isRunning());

    // A key later counts no more.
    overlay.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (shown, 1);
}

// Names the runs by scale; a plain "1.0" would not do, since a test name may not contain a dot.
INSTANTIATE_TEST_SUITE_P (Scales, TourGallery, testing::Values (1.0f, 2.0f), [] (const auto& param)
{
    return param.param == 1.0f ? std::string ("1x") : std::string ("2x");
});

} // namespace
} // namespace quenlis
