/*
 * Tests the tonal view as a whole: its controls write into the model's View, while references and
 * spectrum frames are handed to it directly. From these it derives band statistics and levels,
 * tooltips, a level range that eases on each tick, and cached picture layers. Several tests
 * therefore depend on order: ticks settle the range before pictures are compared, and a paint must
 * fill a layer before its reuse can be checked. The last ones compare partial or cached painting
 * pixel by pixel with a complete fresh paint.
 */
#include "TonalTestSupport.h"
#include "tests/support/SameAddressRecords.h"
#include "support/UiTestSupport.h"
#include "ui/base/IconButton.h"
#include "ui/base/SegmentedControl.h"
#include "ui/views/tonal/TonalView.h"
#include "engine/Decibels.h"
#include "engine/LiveSpectrumState.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

class TonalViewTest : public test::TonalViewFixture
{
protected:
    // Finds a control by its position among the view's children, so reordering the children in the
    // view breaks these tests. The index is printed when the type does not match.
    template <typename T>
    T& child (int index)
    {
        auto* c = dynamic_cast<T*> (view->getChildComponent (index));
        EXPECT_NE (c, nullptr) << index;
        return *c;
    }

    SegmentedControl& modeControl()     { return child<SegmentedControl> (0); }
    SegmentedControl& tiltControl()     { return child<SegmentedControl> (1); }
    juce::ComboBox& channelBox()        { return child<juce::ComboBox> (2); }
    juce::ComboBox& responseBox()       { return child<juce::ComboBox> (3); }
    juce::TextButton& freezeButton()    { return child<juce::TextButton> (5); }

    // triggerClick only posts a message, so the button's handler has not run until the pending
    // messages are delivered.
    void clickFreeze()
    {
        freezeButton().triggerClick();
        test::deliverPendingMessages();
    }
};

} // namespace

TEST_F (TonalViewTest, BuildsItsControlsInOrderFromTheView)
{
    ASSERT_EQ (view->getNumChildComponents(), 6);
    EXPECT_EQ (modeControl().items.joinIntoString (","), "Spectrum,Bands");
    EXPECT_EQ (tiltControl().items.joinIntoString (","), "0,3,4.5");
    EXPECT_EQ (tiltControl().selected, 2);      // the default tilt is 4.5

    EXPECT_EQ (channelBox().getNumItems(), 3);
    EXPECT_EQ (channelBox().getItemText (2), "Side");
    // Combo box ids start at 1, because 0 means that nothing is selected: id 1 stands for channel
    // 0, and id 4 for response 3.
    EXPECT_EQ (channelBox().getSelectedId(), 1);
    EXPECT_EQ (responseBox().getItemText (3), "Playthrough");
    EXPECT_EQ (responseBox().getSelectedId(), 2);
    EXPECT_TRUE (responseBox().getTooltip().startsWith ("Fast, Medium, Slow: the last 1, 3 or 10 seconds."));

    EXPECT_EQ (child<IconButton> (4).getTooltip(), "Smoothing, mix range, reference median");
    EXPECT_EQ (freezeButton().getButtonText(), "Freeze");
    EXPECT_EQ (freezeButton().getBounds().getRight(), 652 - 46);
    // Filling the controls from the View must not count as an edit.
    EXPECT_EQ (model.viewsStored, 0);
}

TEST_F (TonalViewTest, ControlsStoreTheirFieldAndFollowOutsideChanges)
{
    auto& mode = modeControl();
    mode.selected = 1;
    // The callback is called directly in place of a click, so the test sets the selection itself
    // first.
    mode.onChange (1);
    EXPECT_TRUE (model.view.bandsView);
    EXPECT_EQ (model.viewsStored, 1);

    tiltControl().onChange (0);
    EXPECT_EQ (model.view.tilt, 0.0);
    // Storing the tilt keeps the mode chosen before: a control changes its own field in the
    // current View and leaves the others alone.
    EXPECT_TRUE (model.view.bandsView);

    responseBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (model.view.response, 3);
    EXPECT_EQ (model.viewsStored, 3);

    // Edits made elsewhere reach the controls at the next layout, without storing anything.
    model.view.bandsView = false;
    // A tilt of 2 is not on offer, so the nearest choice, 3 at index 1, is selected. The 0.5
    // further down is nearest to 0.
    model.view.tilt = 2.0;
    model.view.channel = 2;
    view->resized();
    EXPECT_EQ (mode.selected, 0);
    EXPECT_EQ (tiltControl().selected, 1);
    EXPECT_EQ (channelBox().getSelectedId(), 3);
    EXPECT_EQ (model.viewsStored, 3);

    model.view.tilt = 0.5;
    view->resized();
    EXPECT_EQ (tiltControl().selected, 0);
}

TEST_F (TonalViewTest, FreezeKeepsTheRawCurveInTheView)
{
    auto frame = test::makeFlatFrame (-21.0f, -30.0f, -12.0f);
    // One bin of the second channel row differs. The frozen curve holds the rows one after
    // another, 240 bins each, so this bin is found at 240 + 5 and the last bin of the third row at
    // 719.
    frame.curves[SpectrumFrame::currentBlock][1][5] = -60.0f;
    view->setSpectrumFrame (frame);

    clickFreeze();
    EXPECT_TRUE (model.view.frozen);
    EXPECT_EQ (model.view.frozenCurve[240 + 5], -60.0f);
    EXPECT_EQ (model.view.frozenCurve[719], -21.0f);
    EXPECT_EQ (freezeButton().getButtonText(), "Frozen");
    EXPECT_TRUE (freezeButton().getToggleState());
    EXPECT_EQ (freezeButton().getTooltip(), "Click again to clear the frozen curve");

    view->setSpectrumFrame (test::makeFlatFrame (-3.0f, -3.0f, -3.0f));
    // The second click clears the flag but captures nothing: the stored curve still holds -21
    // although the latest frame is at -3.
    clickFreeze();
    EXPECT_FALSE (model.view.frozen);
    EXPECT_EQ (model.view.frozenCurve[719], -21.0f);
    EXPECT_EQ (freezeButton().getButtonText(), "Freeze");
}

TEST_F (TonalViewTest, BandsFollowSplitsChannelAndReference)
{
    const auto& map = view->getBinToBand();
    EXPECT_EQ (map[0], 0);
    // With 24 bins per octave from 20 Hz, bin 61 is centred at about 118 Hz and bin 62 at about
    // 122 Hz, on either side of the 120 Hz split.
    EXPECT_EQ (map[61], 0);
    EXPECT_EQ (map[62], 1);
    EXPECT_EQ (map[239], 3);
    EXPECT_TRUE (view->getReferenceBandStatistics().empty());

    view->setReference (std::make_shared<ReferenceCurve> (test::makeFlatWindowReference ({ -14.0f }, { -30.0f })));
    // Three values per band (p10, p50, p90) for four bands make 12, so index 1 is the first band's
    // median.
    ASSERT_EQ (view->getReferenceBandStatistics().size(), 12u);
    const auto stereoMedian = view->getReferenceBandStatistics()[1];

    // Another channel row gives the Side row's statistics (10 dB per row in the fixture).
    channelBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (model.view.channel, 2);
    EXPECT_NEAR (view->getReferenceBandStatistics()[1], stereoMedian + 20.0f, 1.0e-3f);

    // A frame sums its current curve of that row per band.
    auto frame = test::makeFlatFrame (-40.0f, -50.0f, -30.0f);
    // Only the Side row gets the loud bin, so the level below also shows that the sum reads the
    // selected row.
    frame.curves[SpectrumFrame::currentBlock][2][0] = 0.0f;
    view->setSpectrumFrame (frame);
    ASSERT_EQ (view->getMixBandLevels().size(), 4u);
    // Powers are added, not decibels: 1 + 61 * 0.0001 = 1.0061, about 0.026 dB.
    EXPECT_NEAR (view->getMixBandLevels()[0], 10.0 * std::log10 (1.0 + 61.0e-4), 1.0e-4);   // 0 dB + 61 bins at -40 dB
    EXPECT_TRUE (view->hasSpectrumFrame());

    view->setSpectrumFrame (test::makeFlatFrame (-40.0f, -50.0f, -30.0f, 0));
    EXPECT_FALSE (view->hasSpectrumFrame());

    // Splits changed elsewhere are picked up at the next layout.
    model.view.crossovers = { 1000.0 };
    view->resized();
    // One split leaves two bands: 2 * 3 statistics and two mix levels, without a new reference or
    // frame being set.
    EXPECT_EQ (view->getReferenceBandStatistics().size(), 6u);
    EXPECT_EQ (view->getMixBandLevels().size(), 2u);
}

TEST_F (TonalViewTest, TickFitsTheRangeToTheReference)
{
    auto reference = test::makeFlatWindowReference ({ -14.0f }, { -30.0f });
    // The first and third curves are the reference's low and high ends, which the range is
    // measured from.
    reference.curves[0].fill (-45.2f);
    reference.curves[2].fill (-21.7f);
    model.view.tilt = 3.0;
    view->resized();
    view->setReference (std::make_shared<ReferenceCurve> (reference));

    // A single tick both sets the targets and takes the first easing step, from -60 to -59.28.
    view->tick();
    EXPECT_EQ (view->getRange().targetLow, -54.0f);
    EXPECT_EQ (view->getRange().targetHigh, -12.0f);
    EXPECT_FLOAT_EQ (view->getRange().shownLow, -60.0f + 0.12f * 6.0f);
}

TEST_F (TonalViewTest, ARecordAtAFreedRecordsAddressIsANewReference)
{
    // Two regions' records, the second at the address of the first after it was freed.
    const auto region = [] (float low, float high)
    {
        auto reference = test::makeFlatWindowReference ({ -14.0f }, { -30.0f });
        reference.curves[0].fill (low);
        reference.curves[1].fill ((low + high) / 2.0f);
        reference.curves[2].fill (high);
        return reference;
    };

    test::SameAddressRecords records;
    const auto paint = [this]
    {
        juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
        juce::Graphics g (image);
        view->paintEntireComponent (g, true);
    };

    view->setReference (records.make (region (-45.2f, -21.7f)));
    // Enough ticks for a narrower range to pass its hold of 60 and for the easing to settle.
    for (int i = 0; i < 200; ++i)
        view->tick();
    paint();
    const auto renders = view->getBackgroundLayer().renders;
    const auto firstLow = view->getRange().targetLow;

    view->setVisible (false);
    // Letting go of the first record frees its address for the next one. Nothing is painted in
    // between, so the cached layer still belongs to the first record when the second arrives.
    view->setReference (nullptr);
    // The low end rises from -45.2 to -27, which asks for a narrower range. If the record passed
    // for the old one, that would be held for 60 ticks.
    view->setReference (records.make (region (-27.0f, -21.7f)));
    view->setVisible (true);

    paint();
    EXPECT_EQ (view->getBackgroundLayer().renders, renders + 1) << "the cached layer is drawn again";
    view->tick();

    // A view that never saw the first record fits the same range in one tick.
    TonalView fresh (model);
    fresh.setSize (view->getWidth(), view->getHeight());
    // This record has an address of its own, so the comparison view cannot confuse it with
    // another.
    fresh.setReference (std::make_shared<const ReferenceCurve> (region (-27.0f, -21.7f)));
    fresh.tick();
    EXPECT_EQ (view->getRange().targetLow, fresh.getRange().targetLow) << "the range is fitted to the new record at once";
    EXPECT_EQ (view->getRange().targetHigh, fresh.getRange().targetHigh);
    EXPECT_NE (fresh.getRange().targetLow, firstLow) << "the two regions want different ranges";

    // The fixture's view outlives this function's locals, so it lets go of the record before
    // `records` is destroyed.
    view->setReference (nullptr);
}

TEST_F (TonalViewTest, TooltipOverTheFirstChipWithoutData)
{
    const auto chip = view->getLayout().chipRow.toFloat();
    EXPECT_EQ (view->tooltipAt ({ chip.getX() + 20.0f, chip.getCentreY() }),
               "Low: your mix against the reference in this band, once both are there.");
    // Over the plot there is no tooltip while there are no curves to read.
    EXPECT_EQ (view->tooltipAt ({ 300.0f, 200.0f }), "");

    model.soloBand = 0;
    // Four chips with 6 px between them share 600 px, so each is (600 - 18) / 4 = 145.5 px wide.
    // The point lies 20 px before the first chip's right edge, on its solo button.
    const auto solo = juce::Point<float> (chip.getX() + (chip.getWidth() - 18.0f) / 4.0f - 20.0f, chip.getY() + 10.0f);
    EXPECT_TRUE (view->tooltipAt (solo).startsWith ("Solo on:"));
}

// Reopened while stopped: the host ran the plug-in on silence only, so the live analysis has
// counted frames but measured no curve. The band readouts show no value, as the other readouts
// do, until a signal has been measured.
TEST_F (TonalViewTest, BandReadoutsShowNoValueUntilASignalIsMeasured)
{
    LiveSpectrumState live;
    live.prepare (48000.0, spectrum::hop);
    const auto frame = std::make_unique<SpectrumFrame>();
    const auto publish = [&]
    {
        live.buildFrame (*frame, 0);
        view->setSpectrumFrame (*frame);
    };

    // Silent frames still raise the frame count, so the view will accept the frame although no
    // level was measured.
    for (int i = 0; i < 40; ++i)
        live.addFrame (BandPowers {}, 0.0);

    view->setReference (std::make_shared<ReferenceCurve> (test::makeFlatWindowReference ({ -14.0f }, { -30.0f })));
    publish();
    // Without this the tooltips could lack a value merely because the view had no frame.
    ASSERT_TRUE (view->hasSpectrumFrame());

    const auto chips = view->getLayout().chipRow.toFloat();
    // A point left of and below each chip's middle, which keeps it off the solo button in the
    // upper right corner.
    const auto onChip = [&] (int j) { return juce::Point<float> (chips.getX() + chips.getWidth() * ((float) j + 0.5f) / 4.0f - 10.0f,
                                                                 chips.getCentreY() + 10.0f); };

    for (int j = 0; j < 4; ++j)
        EXPECT_TRUE (view->tooltipAt (onChip (j)).endsWith ("once both are there.")) << view->tooltipAt (onChip (j));

    // A power of 0.0001 is -40 dB in every bin, well above the floor.
    BandPowers sound;
    for (auto& row : sound)
        row.fill (1.0e-4f);

    for (int i = 0; i < 40; ++i)
        live.addFrame (sound, 1.0e-3);

    publish();

    for (int j = 0; j < 4; ++j)
        EXPECT_TRUE (view->tooltipAt (onChip (j)).contains ("your mix is ")) << view->tooltipAt (onChip (j));
}

TEST_F (TonalViewTest, ANewFramePaintsOnlyWhereItsCurvesMoved)
{
    // A sloped, ragged mix with its range, against a reference band, so that the curve, its fill
    // and glow, the mix range and both delta shapes all move from one frame to the next.
    auto reference = test::makeFlatWindowReference ({ -14.0f }, { -30.0f });
    reference.curves[0].fill (-40.0f);
    reference.curves[1].fill (-32.0f);
    reference.curves[2].fill (-26.0f);
    model.view.showMixRange = true;
    model.view.showDeltaArea = true;
    view->resized();
    view->setReference (std::make_shared<ReferenceCurve> (reference));

    // The fixed seed gives the same ragged curves on every run, so a failing pixel can be
    // reproduced.
    juce::Random random (3);
    const auto ragged = [&random] (float wobbleDb)
    {
        auto f = test::makeFlatFrame (0.0f, 0.0f, 0.0f);

        for (int b = 0; b < ReferenceCurve::numBands; ++b)
        {
            // The level climbs from -50 dB at the first bin to about -26 at the last. A wobble of
            // 12 adds up to 6 dB either way.
            const float level = -50.0f + 0.1f * (float) b + wobbleDb * (random.nextFloat() - 0.5f);

            for (int row = 0; row < ReferenceCurve::numRows; ++row)
            {
                f.curves[SpectrumFrame::currentBlock][row][b] = level;
                f.curves[SpectrumFrame::lowBlock][row][b] = level - 4.0f;
                f.curves[SpectrumFrame::highBlock][row][b] = level + 3.0f;
            }
        }

        return f;
    };

    const auto paint = [this] (juce::Image& image, const std::vector<juce::Rectangle<int>>* only)
    {
        juce::Graphics g (image);

        if (only != nullptr)
        {
            juce::RectangleList<int> clip;

            for (const auto& r : *only)
                clip.add (r);

            // As in a partial repaint, the whole view is drawn but pixels outside the clip keep
            // what the image already held.
            g.reduceClipRegion (clip);
        }

        view->paintEntireComponent (g, true);
    };

    const auto blank = [this] { return juce::Image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true); };

    view->setSpectrumFrame (ragged (12.0f));
    // The range has to come to rest first, because a change of the shown limits moves the whole
    // plot and would hide what a frame alone changes.
    for (int i = 0; i < 200; ++i)
        view->tick();

    auto first = ragged (12.0f);    // after the range settled: the frames below are compared with it
    view->setSpectrumFrame (first);

    // The middle of the curve moves a little, without and with the mouse over the plot; the
    // mix alone moves inside its range; then a stretch of the mix goes far below the reference
    // band, below the floor (where its delta shading goes) and back.
    for (const int step : { 0, 1, 2, 3, 4, 5 })
    {
        SCOPED_TRACE (step);
        const bool mouseOver = step > 0;

        if (mouseOver)
            view->mouseMove (test::mouseAt (*view, { 300.0f, 200.0f }));

        view->setSpectrumFrame (first);
        // This image plays the screen: it gets the old frame in full and later only the strips, so
        // a pixel the strips miss keeps its old colour.
        auto onScreen = blank();
        paint (onScreen, nullptr);
        const auto before = view->getShownFootprint();

        auto next = first;

        if (step < 2)
        {
            // Row 0 is the channel shown. All three blocks shift together, so the mix range moves
            // along with the curve.
            for (int b = 100; b < 130; ++b)
                for (int block = 0; block < 3; ++block)
                    next.curves[block][0][b] += 1.5f;
        }
        else if (step == 2)
        {
            // A drop of 1 dB stays above the low block, which lies 4 dB under the curve, so the
            // outline of the mix range does not move.
            for (int b = 60; b < 70; ++b)
                next.curves[SpectrumFrame::currentBlock][0][b] -= 1.0f;
        }
        else
        {
            // Wider than the smoothing, so that its middle stays below the floor as shown; the
            // mix range goes along, so that only the shading reaches up to the reference band.
            const float level = step == 4 ? -150.0f : -70.0f;

            for (int b = 110; b < 220; ++b)
            {
                next.curves[SpectrumFrame::currentBlock][0][b] = level;
                next.curves[SpectrumFrame::lowBlock][0][b] = level - 4.0f;
                next.curves[SpectrumFrame::highBlock][0][b] = level + 3.0f;
            }
        }

        view->setSpectrumFrame (next);
        // The strips follow from the footprints of the two frames alone, so the first one had to
        // be taken before the new frame was set.
        const auto strips = changedFrameStrips (before, view->getShownFootprint(), view->getWidth());
        ASSERT_FALSE (strips.empty());

        juce::int64 area = 0;
        for (const auto& r : strips)
            area += (juce::int64) r.getWidth() * r.getHeight();

        const auto plot = view->getLayout().plotArea.getSmallestIntegerContainer();

        if (step < 3)
        {
            // A fifth of the plot is the limit; repainting everything would pass the pixel
            // comparison but fail here.
            EXPECT_LT (area * 5, (juce::int64) plot.getWidth() * plot.getHeight()) << "a small move repaints a small part";
        }

        if (step == 4)
        {
            const PlotMapping mapping { view->getLayout().plotArea, view->getRange().shownLow, view->getRange().shownHigh };
            // y grows downward, so a larger value is a lower level. Bin 165 is in the middle of
            // the changed stretch from 110 to 219, where smoothing from the edges does not reach.
            ASSERT_GT (view->getShownFootprint().mixY[165], mapping.yForLevel (meterFloorDb)) << "shown below the floor";
        }

        auto expected = blank();
        // The full paint of the new frame is the measure: old picture plus strips must equal it
        // exactly.
        paint (expected, nullptr);
        auto painted = strips;
        painted.push_back (view->getLayout().chipRow);    // the chips' texts change with the band levels
        paint (onScreen, &painted);

        // The strips cover only what the curves change, so the readout's areas are repainted
        // separately before comparing.
        if (mouseOver)
        {
            // The readout's box and line follow the frame too.
            const auto readout = TonalReadout::at ({ view->getLayout().plotArea, view->getRange().shownLow, view->getRange().shownHigh },
                                                   { 300.0f, 200.0f }, nullptr, nullptr);
            ASSERT_TRUE (readout.has_value());
            std::vector<juce::Rectangle<int>> readoutAreas {
                readout->box.withWidth (TonalReadout::boxWidth + TonalReadout::boxOffset).expanded (2.0f).getSmallestIntegerContainer(),
                { (int) readout->lineX, plot.getY(), 1, plot.getHeight() }, { view->getWidth() - 1, plot.getY(), 1, plot.getHeight() } };   // as the view paints them
            paint (onScreen, &readoutAreas);
        }

        int differing = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                differing += expected.getPixelAt (x, y) != onScreen.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << "the strips hold every pixel the new frame changes; mouse over: " << mouseOver;
        // Each step starts from the frame before it, so step 4 falls from -70 to -150 dB and step
        // 5 climbs back, which tests the strips in both directions.
        first = next;
    }

    // Anything else that moves the picture (here the shown range) repaints the whole plot.
    auto moved = view->getShownFootprint();
    moved.key.display.shownHigh += 1.0f;
    EXPECT_EQ (changedFrameStrips (view->getShownFootprint(), moved, view->getWidth()), (std::vector<juce::Rectangle<int>> { moved.key.plot.getSmallestIntegerContainer() }));

    view->setReference (nullptr);
}

TEST_F (TonalViewTest, EasingTheRangeKeepsThePanelAndPaintsWhatAFreshViewPaints)
{
    const auto frameAt = [] (float levelDb) { return test::makeFlatFrame (levelDb, levelDb, levelDb); };
    const auto backgroundOf = [] (TonalView& v)
    {
        juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
        juce::Graphics g (image);
        v.paintEntireComponent (g, true);
        return v.getBackgroundLayer().image;
    };

    // Settled on a quiet mix, painted; then a louder mix widens the range, which eases over ticks.
    view->setSpectrumFrame (frameAt (-60.0f));
    for (int i = 0; i < 200; ++i)
        view->tick();
    // This paint stores the background layer at the settled range, so that the next one has a
    // cached layer to work from.
    backgroundOf (*view);
    const auto renders = view->getBackgroundLayer().renders;

    view->setSpectrumFrame (frameAt (-20.0f));
    // Two ticks leave the range partway between its old and new limits. With a settled range the
    // test would not cover a layer drawn during easing.
    view->tick();
    view->tick();
    const auto easing = view->getRange();
    ASSERT_NE (easing.shownHigh, easing.targetHigh) << "the range is still easing";
    const auto eased = backgroundOf (*view);
    EXPECT_EQ (view->getBackgroundLayer().renders, renders + 1) << "the range moved the background layer";

    // A view that saw the same frames and ticks but paints only now.
    TonalView fresh (model);
    // This view gets the same frames and ticks but has never painted, so it has no cached picture
    // whose leftovers could show.
    fresh.setSize (view->getWidth(), view->getHeight());
    fresh.setSpectrumFrame (frameAt (-60.0f));
    for (int i = 0; i < 200; ++i)
        fresh.tick();
    fresh.setSpectrumFrame (frameAt (-20.0f));
    fresh.tick();
    fresh.tick();
    // Exact equality is right here: both views went through the same arithmetic, and any
    // difference in range would shift the pixels.
    ASSERT_EQ (fresh.getRange().shownHigh, easing.shownHigh);
    const auto expected = backgroundOf (fresh);

    ASSERT_EQ (expected.getBounds(), eased.getBounds());
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            ASSERT_EQ (expected.getPixelAt (x, y), eased.getPixelAt (x, y)) << x << "," << y;
}
