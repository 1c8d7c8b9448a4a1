/*
 * Drives the tonal view with synthetic mouse events and checks what reaches the recording model,
 * what the view caches and which pixels it paints. A press either toggles a solo band or picks up
 * a split; each drag step then stores the changed View in the model at once. Changes written
 * straight into the model reach the view only when it is laid out again, so the tests call resized
 * after them. Painting matters too: it places the Bands mode buttons and refreshes the cached
 * layers.
 */
#include "TonalTestSupport.h"
#include "support/UiTestSupport.h"
#include "ui/base/Theme.h"
#include "ui/views/tonal/TonalView.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

// A 652 by 500 view: plot (42, 78, 600, 322), chips (42, 432, 600, 58), four chips 145.5 wide.
class TonalViewEditingTest : public test::TonalViewFixture
{
protected:
    float x (double hz) const
    {
        // Only the horizontal axis is used, so the level limits 0 and 1 are arbitrary.
        return PlotMapping { view->getLayout().plotArea, 0.0f, 1.0f }.xForFrequency (hz);
    }

    juce::MouseEvent mouse (juce::Point<float> pos, juce::ModifierKeys mods = {})
    {
        return test::mouseAt (*view, pos, mods);
    }

    juce::Point<float> chipSolo (int j) const
    {
        // The count of four matches the three default splits; a test that changes the splits
        // cannot use this helper as it stands.
        return BandChips { view->getLayout().chipRow.toFloat(), 4 }.soloButton (j).getCentre();
    }

    void useReference()
    {
        // One window with one level in every band makes p10, p50 and p90 coincide, so any
        // difference of the mix lies outside the reference's range.
        view->setReference (std::make_shared<ReferenceCurve> (test::makeFlatWindowReference ({ -14.0f }, { -30.0f })));
    }

    void useBandsMode()
    {
        // This bypasses the mode control, so the view has to be laid out again to pick the change
        // up.
        model.view.bandsView = true;
        view->resized();
    }

    juce::Image snapshot()
    {
        return view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
    }
};

} // namespace

TEST_F (TonalViewEditingTest, ChipSoloButtonsToggleTheSoloBand)
{
    model.soloBand = 2;
    view->mouseDown (mouse (chipSolo (2)));
    EXPECT_EQ (model.soloBand, -1);

    view->mouseDown (mouse (chipSolo (1) + juce::Point<float> (10.0f, 0.0f)));     // within the 3 px reach
    EXPECT_EQ (model.soloBand, 1);
    // A press on a solo button must not start a drag, and soloing is kept outside the View, so
    // nothing is stored.
    EXPECT_EQ (view->getDragIndex(), -1);
    EXPECT_EQ (model.viewsStored, 0);

    view->mouseDown (mouse (chipSolo (1) + juce::Point<float> (0.0f, 12.0f)));     // the chip, not its button
    EXPECT_EQ (model.soloBand, 1);
}

TEST_F (TonalViewEditingTest, BandsModeColumnsSoloTheirBands)
{
    useReference();
    useBandsMode();
    snapshot();         // painting places the columns' buttons

    const auto& areas = view->getBandSoloAreas();
    ASSERT_EQ (areas.size(), 4u);
    // Four columns share 600 px, so the first ends at x 192 and its button starts 25 px before
    // that, at 167. Vertically it starts at 92 - 34 = 58.
    EXPECT_EQ (areas[0], juce::Rectangle<float> (42.0f + 150.0f - 25.0f, 44.0f + 48.0f - 34.0f, 17.0f, 15.0f));

    view->mouseDown (mouse (areas[3].getCentre()));
    EXPECT_EQ (model.soloBand, 3);

    // Elsewhere in Bands mode a press neither solos nor picks up a split.
    view->mouseDown (mouse ({ x (500.0), 200.0f }));
    EXPECT_EQ (model.soloBand, 3);
    EXPECT_EQ (view->getDragIndex(), -1);
    // A drag after a press that picked nothing up must store nothing either.
    view->mouseDrag (mouse ({ 100.0f, 200.0f }));
    EXPECT_EQ (model.viewsStored, 0);

    view->mouseMove (mouse ({ 300.0f, 200.0f }));
    EXPECT_TRUE (view->getMouseCursor() == juce::MouseCursor::NormalCursor);
    EXPECT_EQ (view->tooltipAt (areas[3].getCentre()).substring (0, 9), "Solo on: ");
}

TEST_F (TonalViewEditingTest, DraggingASplitCommitsEveryMove)
{
    // The press is 2 px beside the line, within the 9 px reach.
    view->mouseDown (mouse ({ x (500.0) + 2.0f, 200.0f }));
    ASSERT_EQ (view->getDragIndex(), 1);

    // 25 Hz lies beyond the neighbour at 120 Hz, so the split is held at 156 and snapped to 155.
    view->mouseDrag (mouse ({ x (25.0), 200.0f }));
    EXPECT_EQ (model.view.crossovers, (std::vector<double> { 120.0, 155.0, 4000.0 }));
    view->mouseDrag (mouse ({ x (1234.0), 210.0f }));
    EXPECT_EQ (model.view.crossovers[1], 1250.0);
    EXPECT_EQ (view->getViewState().crossovers[1], 1250.0);
    EXPECT_EQ (model.viewsStored, 2);

    // With Shift the split moves a fifth of the mouse from where the drag began.
    const float start = x (500.0) + 2.0f;
    view->mouseDrag (mouse ({ start + 50.0f, 200.0f }, juce::ModifierKeys::shiftModifier));
    // The move counts from the split's place at the press, not from the 1250 Hz it has reached: 50
    // px / 5 = 10 px, or a sixth of an octave above 500 Hz. That is 561.2 Hz, stored as 560.
    const double expected = 20.0 * std::pow (2.0, 10.0 * (x (500.0) + 10.0f - 42.0f) / 600.0);
    EXPECT_EQ (model.view.crossovers[1], 5.0 * std::round (expected / 5.0));

    view->mouseUp (mouse ({ start + 50.0f, 200.0f }));
    EXPECT_EQ (view->getDragIndex(), -1);

    // A press away from every split drags nothing.
    view->mouseDown (mouse ({ x (2000.0), 200.0f }));
    view->mouseDrag (mouse ({ x (3000.0), 200.0f }));
    // Still the three moves of the first drag: the release ended it, and the new press found no
    // split.
    EXPECT_EQ (model.viewsStored, 3);
}

TEST_F (TonalViewEditingTest, DoubleClicksAddAndRemoveSplits)
{
    view->mouseDoubleClick (mouse ({ x (2000.0), 200.0f }));
    EXPECT_EQ (model.view.crossovers, (std::vector<double> { 120.0, 500.0, 2000.0, 4000.0 }));

    // Splits can be removed above the plot too, since y 60 lies between the content top at 44 and
    // the plot top at 78.
    view->mouseDoubleClick (mouse ({ x (500.0), 60.0f }));     // on the split's pill
    EXPECT_EQ (model.view.crossovers, (std::vector<double> { 120.0, 2000.0, 4000.0 }));

    // A refused edit still commits the View; outside the area nothing is committed.
    const int stored = model.viewsStored;
    // 150 / 120 = 1.25 is under the 1.3 ratio, so no split is added.
    view->mouseDoubleClick (mouse ({ x (150.0), 200.0f }));
    EXPECT_EQ (model.viewsStored, stored + 1);
    // The double-click area starts at 78 - 34 = 44, so y 20 is outside it.
    view->mouseDoubleClick (mouse ({ x (1000.0), 20.0f }));
    EXPECT_EQ (model.viewsStored, stored + 1);

    model.soloBand = 1;
    view->mouseDoubleClick (mouse ({ x (8000.0), 200.0f }));
    EXPECT_EQ (model.view.crossovers.size(), 4u);
    // The solo band is kept as an index and stays as it was when the number of bands grows.
    EXPECT_EQ (model.soloBand, 1);
}

TEST_F (TonalViewEditingTest, CursorFollowsWhatLiesUnderTheMouse)
{
    view->mouseMove (mouse ({ x (500.0) + 4.0f, 200.0f }));
    EXPECT_TRUE (view->getMouseCursor() == juce::MouseCursor::LeftRightResizeCursor);

    view->mouseMove (mouse ({ x (1000.0), 200.0f }));
    EXPECT_TRUE (view->getMouseCursor() == juce::MouseCursor::CrosshairCursor);

    view->mouseMove (mouse (chipSolo (0)));
    EXPECT_TRUE (view->getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE (view->isSoloHovered());

    // This point is on the second chip but off its solo button, so both the hand cursor and the
    // hover state have to go.
    view->mouseMove (mouse ({ 300.0f, 470.0f }));
    EXPECT_TRUE (view->getMouseCursor() == juce::MouseCursor::NormalCursor);
    EXPECT_FALSE (view->isSoloHovered());
}

TEST_F (TonalViewEditingTest, LayersRenderOnlyWhenTheirInputsChange)
{
    useReference();
    snapshot();
    // The second paint finds unchanged inputs and reuses both layers, so each count stays at one.
    snapshot();
    EXPECT_EQ (view->getBackgroundLayer().renders, 1);
    EXPECT_EQ (view->getOverlayLayer().renders, 1);
    EXPECT_EQ (view->getBackgroundLayer().image.getWidth(), 652);

    model.view.showReferenceMedian = ! model.view.showReferenceMedian;
    view->resized();
    snapshot();
    snapshot();
    EXPECT_EQ (view->getBackgroundLayer().renders, 2);

    // A drag re-renders the overlay on every position, with the dragged split in the key.
    view->mouseDown (mouse ({ x (500.0), 200.0f }));
    snapshot();
    // The median switch already cost the overlay its second render, so the press accounts for the
    // third.
    EXPECT_EQ (view->getOverlayLayer().renders, 3);
    EXPECT_EQ (view->getOverlayLayer().key.dragIndex, 1);
    view->mouseDrag (mouse ({ x (700.0), 200.0f }));
    snapshot();
    EXPECT_EQ (view->getOverlayLayer().renders, 4);

    // A higher pixel density renders again, at that density.
    const auto image = view->createComponentSnapshot (view->getLocalBounds(), true, 2.0f);
    EXPECT_EQ (view->getOverlayLayer().renders, 5);
    // Twice the density doubles the layer's 652 px width to 1304.
    EXPECT_EQ (view->getOverlayLayer().image.getWidth(), 1304);
}

TEST_F (TonalViewEditingTest, ChipStripesShowTheVerdict)
{
    useReference();
    // Mix bands equal to the reference's (all its percentiles alike): in range.
    view->setSpectrumFrame (test::makeFlatFrame (-30.0f, -40.0f, -20.0f));
    auto image = snapshot();
    const auto chip = BandChips { view->getLayout().chipRow.toFloat(), 4 }.chip (1);
    // The stripe runs along the chip's left edge, so it is sampled 4 px in, at half height.
    const auto stripe = chip.getPosition().translated (4.0f, chip.getHeight() / 2.0f).toInt();
    EXPECT_EQ (image.getPixelAt (stripe.x, stripe.y), Theme::green);

    // Mix and reference sum the same bins, so 1.5 dB more in every bin is 1.5 dB more in the band:
    // yellow. The 2.5 dB further down give red.
    view->setSpectrumFrame (test::makeFlatFrame (-28.5f, -40.0f, -20.0f));
    image = snapshot();
    EXPECT_EQ (image.getPixelAt (stripe.x, stripe.y), Theme::yellow);

    view->setSpectrumFrame (test::makeFlatFrame (-27.5f, -40.0f, -20.0f));
    image = snapshot();
    EXPECT_EQ (image.getPixelAt (stripe.x, stripe.y), Theme::red);

    // Without a frame the stripe goes.
    view->setSpectrumFrame (test::makeFlatFrame (-27.5f, -40.0f, -20.0f, 0));
    // A frame count of zero marks the frame as empty even though its curves still hold levels.
    image = snapshot();
    EXPECT_NE (image.getPixelAt (stripe.x, stripe.y), Theme::red);
}

TEST_F (TonalViewEditingTest, CaptionPillNeedsAReference)
{
    // The pill starts 10 px right of and 24 px below the plot's corner at (42, 78); the last 4 and
    // 10 px lead inside it.
    const juce::Point<int> inPill (42 + 10 + 4, 78 + 24 + 10);
    const auto without = snapshot().getPixelAt (inPill.x, inPill.y);

    view->setCaption ("Reference: Chorus");
    EXPECT_EQ (snapshot().getPixelAt (inPill.x, inPill.y), without);

    useReference();
    // The reference may change this pixel by itself, so the caption is compared with a picture
    // that has the reference but no caption. The lambda is called on the spot.
    const auto plain = [this, inPill]
    {
        view->setCaption ({});
        return snapshot().getPixelAt (inPill.x, inPill.y);
    }();
    view->setCaption ("Reference: Chorus");
    EXPECT_NE (snapshot().getPixelAt (inPill.x, inPill.y), plain);
}

TEST_F (TonalViewEditingTest, PaintsEveryStateWithoutTrouble)
{
    // An opaque view covers every pixel it owns, in every state and at any size.
    const auto coversItsArea = [this]
    {
        const auto image = test::paintOnClear (*view);
        const auto w = image.getWidth() - 1, h = image.getHeight() - 1;

        // The four corners and the middle stand for the whole area; w and h are the last valid
        // coordinates, hence the + 1 in the message.
        for (const auto& p : { juce::Point<int> (0, 0), { w, 0 }, { 0, h }, { w, h }, { w / 2, h / 2 } })
            if (image.getPixelAt (p.x, p.y).getAlpha() != 255)
                return testing::AssertionFailure() << "a hole at " << p.toString() << " of " << w + 1 << " x " << h + 1;

        return testing::AssertionSuccess();
    };

    // Spectrum and Bands mode, with and without reference, frame, frozen curve and readout.
    for (int bands = 0; bands < 2; ++bands)
    {
        model.view.bandsView = bands == 1;
        model.view.frozen = true;
        model.view.showMixRange = true;
        model.view.showReferenceMedian = true;
        view->resized();
        const auto without = snapshot();
        EXPECT_TRUE (coversItsArea()) << bands;

        useReference();
        auto frame = test::makeFlatFrame (-30.0f, -40.0f, -20.0f);
        frame.silent = 1;
        view->setSpectrumFrame (frame);
        view->mouseMove (mouse ({ 600.0f, 200.0f }));
        view->tick();
        EXPECT_TRUE (coversItsArea()) << bands;
        EXPECT_FALSE (test::samePixels (without, snapshot())) << "the reference and the frame are drawn, " << bands;

        // Smaller than the room the controls and chips need at full size, so the layout has next
        // to nothing left for the plot.
        view->setSize (60, 40);
        EXPECT_TRUE (coversItsArea()) << bands;
        view->setSize (652, 500);
        // Dropped so that the Bands mode pass begins without a reference again.
        view->setReference (nullptr);
    }
}
