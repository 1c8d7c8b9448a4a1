/*
 * Drives a whole MetersView through its public entry points and checks what it stores in the
 * model, reads back and paints. Control changes go to the model's View and return through
 * syncFromSettings or tick; meter values come in through applySnapshot or a poll and end in a
 * cached static layer and a live layer above it. The painting tests compare pixels or count
 * renders, and the later ones use a screen image that repaints just the dirty areas, so a missing
 * repaint shows up as a stale pixel. Time comes from a clock the tests move by hand.
 */
#include "library/LibraryService.h"
#include "tests/support/CurveFixtures.h"
#include "tests/support/RecordingEditorModel.h"
#include "tests/support/SameAddressRecords.h"
#include "tests/support/TempHome.h"
#include "tests/support/UiTestSupport.h"
#include "ui/base/Fonts.h"
#include "ui/base/IconButton.h"
#include "ui/base/SegmentedControl.h"
#include "ui/base/SlateAuroraLookAndFeel.h"
#include "ui/base/Theme.h"
#include "ui/views/meters/LevelMeters.h"
#include "ui/views/meters/MetersView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

using namespace quenlis;

namespace
{

/** A meters view over a fake model and a library service whose home is a temporary folder. */
class MetersViewTest : public quenlis::test::TempHome
{
protected:
    // The model keeps a plain pointer to this service and the view a reference to the model, so
    // the service has to outlive the view.
    std::unique_ptr<LibraryService> service;
    test::RecordingEditorModel model;
    std::unique_ptr<MetersView> view;
    // The time the view's clock returns. It stands still unless a test moves it, so whether held
    // readouts refresh does not depend on how fast the test runs.
    double now = 100.0;

    // The temporary home must exist before the service is created. The model gets the service
    // before build(), because the view reaches the settings through the model.
    void SetUp() override
    {
        TempHome::SetUp();

        service = std::make_unique<LibraryService>();
        {
            // This is a copy: edits reach the service only once setSettings stores it. The two
            // targets follow the four fixed scales, as indexes 4 and 5.
            auto settings = service->getSettings();
            settings.streamingTargets = { { "Spotify", -14.0, -1.0 }, { "Apple Music", -16.0, -1.0 } };
            service->setSettings (settings);
        }
        model.libraryService = service.get();
        build();
    }

    // Goes in the reverse order of SetUp: first the view that uses the model and service, then the
    // service, and last the folder it works in.
    void TearDown() override
    {
        view.reset();
        service.reset();
        TempHome::TearDown();
    }

    // Tests call this again to get a view constructed from a changed model. The old view is
    // destroyed then, so references to its children must be fetched anew. The size matches the
    // layout tests, which makes their coordinates valid here too.
    void build()
    {
        view = std::make_unique<MetersView> (model);
        view->clock = [this] { return now; };
        view->setSize (320, 700);
    }

    // Finds a control by its position among the view's children, so the accessors below depend on
    // the order in which the view adds them. The cast also checks that the expected type sits at
    // that position.
    template <typename T>
    T& child (int index)
    {
        auto* c = dynamic_cast<T*> (view->getChildComponent (index));
        EXPECT_NE (c, nullptr) << index;
        return *c;
    }

    MetersView::RegionTag& regionTag()      { return child<MetersView::RegionTag> (0); }
    juce::ToggleButton& referenceToggle()   { return child<juce::ToggleButton> (1); }
    SegmentedControl& modeSelector()        { return child<SegmentedControl> (2); }
    SegmentedControl& sourceSelector()      { return child<SegmentedControl> (3); }
    juce::TextButton& scaleButton()         { return child<juce::TextButton> (4); }
    IconButton& optionsButton()             { return child<IconButton> (5); }
    IconButton& stereoToggle()              { return child<IconButton> (6); }
    MonoButton& monoButton()                { return child<MonoButton> (7); }

    // triggerClick posts a message instead of calling the handler at once, so the queue has to be
    // emptied before a test can see the effect.
    void click (juce::Button& button)
    {
        button.triggerClick();
        test::deliverPendingMessages();
    }
};

} // namespace

TEST_F (MetersViewTest, BuildsItsControlsInOrderFromTheView)
{
    ASSERT_EQ (view->getNumChildComponents(), 8);
    EXPECT_FALSE (regionTag().isVisible());
    EXPECT_EQ (regionTag().text, "Region");
    EXPECT_EQ (referenceToggle().getButtonText(), "Show reference");
    EXPECT_TRUE (referenceToggle().getToggleState());
    EXPECT_EQ (referenceToggle().findColour (juce::ToggleButton::textColourId), Theme::lilac);
    EXPECT_EQ (modeSelector().items.joinIntoString (","), "Bars,VU");
    EXPECT_EQ (sourceSelector().items.joinIntoString (","), "RMS,Peak");
    EXPECT_FALSE (sourceSelector().isVisible());
    EXPECT_TRUE (scaleButton().isVisible());
    EXPECT_EQ (scaleButton().getButtonText(), "Scale: dBFS");
    EXPECT_EQ (optionsButton().getTooltip(), "Meter options");
    EXPECT_EQ (stereoToggle().getTooltip(), "Collapse Stereo");
    EXPECT_EQ (monoButton().getButtonText(), "Mono");
    EXPECT_EQ (monoButton().getComponentID(), "MetersMono");
    EXPECT_TRUE (monoButton().getTooltip().startsWith ("Sum the output to mono"));

    // The right edge is the width of 320 less the 12 px margin.
    EXPECT_EQ (monoButton().getBounds().getRight(), 308);
    EXPECT_EQ (monoButton().getHeight(), 22);
    EXPECT_EQ (view->getLayout().loudnessArea.getY(), 38);
    EXPECT_EQ (view->getScope().gain, 4.0f);
    EXPECT_EQ (view->getReadings().peakIndicatorLeft, -150.0f);
    // NaN stands for a needle without a reading, as no snapshot has arrived yet.
    EXPECT_TRUE (std::isnan (view->getNeedles().left));
}

TEST_F (MetersViewTest, ControlsChangeTheViewThroughTheModel)
{
    // Calls the handler directly, as the control would after a click on its second segment. The
    // selected index checked further down therefore shows that the view has synced the control
    // from the stored View.
    modeSelector().onChange (1);
    EXPECT_TRUE (model.view.vuView);
    EXPECT_EQ (model.viewsStored, 1);
    EXPECT_TRUE (sourceSelector().isVisible());
    EXPECT_FALSE (scaleButton().isVisible());
    EXPECT_EQ (modeSelector().selected, 1);

    sourceSelector().onChange (1);
    EXPECT_TRUE (model.view.vuPeakMode);
    EXPECT_TRUE (model.view.vuView);            // each change starts from the model's current View

    click (stereoToggle());
    EXPECT_TRUE (model.view.stereoCollapsed);
    EXPECT_EQ (stereoToggle().getTooltip(), "Expand Stereo");
    EXPECT_TRUE (view->getLayout().stereoArea.isEmpty());
    EXPECT_EQ (view->getLayout().stereoHeaderArea.getY(), 700 - 71);

    click (referenceToggle());
    EXPECT_FALSE (model.view.showReference);
    EXPECT_EQ (referenceToggle().findColour (juce::ToggleButton::textColourId), Theme::textSecondary);
    // One store for each of the four changes: mode, source, collapse and reference.
    EXPECT_EQ (model.viewsStored, 4);
}

TEST_F (MetersViewTest, AScaleBeyondTheListLabelsTheButtonWithTheLastEntry)
{
    // Index 7 is past the six options, and the stored value is left as it is. Once the targets are
    // cleared, the same 7 falls back to the last of four options, K-12.
    model.view.meterScale = 7;
    view->syncFromSettings();
    EXPECT_EQ (scaleButton().getButtonText(), "Scale: Apple Music");
    EXPECT_EQ (view->scaleOptions().size(), 6u);

    {

        auto settings = service->getSettings();

        settings.streamingTargets.clear();

        service->setSettings (settings);

    }
    // The options are rebuilt from the settings here; storing the settings alone does not promise
    // a new label.
    view->syncFromSettings();
    EXPECT_EQ (scaleButton().getButtonText(), "Scale: K-12");
}

TEST_F (MetersViewTest, MonoFollowsTheProcessorAndClicksReachIt)
{
    // Set before build() to check that the constructor takes over the state. The second half
    // changes it behind the view's back, which tick() has to pick up.
    model.mono = true;
    build();
    EXPECT_TRUE (monoButton().getToggleState());

    click (monoButton());
    EXPECT_FALSE (model.mono);

    model.mono = true;
    view->tick();
    EXPECT_TRUE (monoButton().getToggleState());
}

TEST_F (MetersViewTest, RegionTagShowsOnlyWithATooltipAReferenceAndTheReferenceShown)
{
    view->setRegionInfo ("Reference values come from Chorus only (0:30 to 1:00)", "Region");
    EXPECT_FALSE (regionTag().isVisible());             // no reference curve

    // An empty curve is enough, since the tag asks whether there is a reference and not what it
    // holds. setRegionInfo is called again because that call decides whether the tag is shown.
    view->reference = std::make_shared<const ReferenceCurve>();
    view->setRegionInfo ("Reference values come from Chorus only (0:30 to 1:00)", "Region");
    EXPECT_TRUE (regionTag().isVisible());
    EXPECT_EQ (regionTag().getTooltip(), "Reference values come from Chorus only (0:30 to 1:00)");

    click (referenceToggle());
    EXPECT_FALSE (regionTag().isVisible());
    click (referenceToggle());
    EXPECT_TRUE (regionTag().isVisible());

    view->setRegionInfo ("", "Region");
    EXPECT_FALSE (regionTag().isVisible());
    view->setRegionInfo ("An example reference and mix, shown during the tour", "Example");
    EXPECT_EQ (regionTag().text, "Example");

    // The main view sets the tag at every tick: the same text again repaints nothing.
    view->setVisible (true);
    // The first update() paints everything and leaves nothing dirty, so whatever is dirty
    // afterwards comes from the setRegionInfo calls.
    auto& screen = test::ScreenImage::attachTo (*view);
    screen.update();
    view->setRegionInfo ("An example reference and mix, shown during the tour", "Example");
    EXPECT_TRUE (screen.dirty.isEmpty());
    // The tooltip is the same and only the tag's text differs, so the check for unchanged input
    // has to compare both strings.
    view->setRegionInfo ("An example reference and mix, shown during the tour", "Region");
    EXPECT_TRUE (screen.dirty.intersectsRectangle (regionTag().getBounds()));
}

TEST_F (MetersViewTest, OnlyAClickInTheIntegratedReadoutResetsTheMeters)
{
    view->mouseUp (test::mouseAt (*view, { 50.0f, 60.0f }));
    EXPECT_EQ (model.meterResets, 0);                   // nothing painted yet

    // Normally painting sets this box. It covers x 40 to 139 and y 50 to 79: the left and top
    // edges belong to it, while x = 140 and y = 80 are already outside.
    view->integratedBox = { 40, 50, 100, 30 };
    view->mouseUp (test::mouseAt (*view, { 140.0f, 60.0f }));
    view->mouseUp (test::mouseAt (*view, { 50.0f, 80.0f }));
    EXPECT_EQ (model.meterResets, 0);
    view->mouseUp (test::mouseAt (*view, { 40.0f, 50.0f }));
    EXPECT_EQ (model.meterResets, 1);
}

TEST_F (MetersViewTest, WithoutDisplayFramesTheMainViewTickReadsTheMeters)
{
    model.meters.momentary = -12.0f;
    model.meters.left.peak = -3.0f;
    model.metersReadable = true;

    // The first poll fills both the latest and the shown values at once, and the peak indicator
    // jumps straight up to the new peak instead of moving there gradually.
    view->pollIfStale();
    EXPECT_EQ (model.meterReads, 1);
    EXPECT_EQ (view->getReadings().latest.momentary, -12.0f);
    EXPECT_EQ (view->getReadings().shown.momentary, -12.0f);
    EXPECT_EQ (view->getReadings().peakIndicatorLeft, -3.0f);

    model.metersReadable = false;                       // a failed read leaves everything as it was
    view->pollIfStale();
    // The attempt is counted although it failed, so the unchanged momentary value comes from the
    // view keeping its old snapshot and not from a skipped read.
    EXPECT_EQ (model.meterReads, 2);
    EXPECT_EQ (view->getReadings().latest.momentary, -12.0f);

    view->tick();
    EXPECT_NEAR (view->getReadings().peakIndicatorLeft, -3.0f, 1e-6f);   // held up by the peak itself
}

TEST_F (MetersViewTest, TickDrawsScopeFramesAndFollowsLayoutChangesMadeElsewhere)
{
    ScopeFrame frame;
    frame.count = 4;
    frame.mid[0] = 0.2f;
    // The model hands a frame out once. The second tick finds none, so the fade counts on down
    // instead of starting again, and the frame has to be set once more for the last part.
    model.scopeFrame = &frame;

    view->tick();
    EXPECT_EQ (view->getScope().fadeTicksLeft, StereoScope::fadeTicks - 1);   // drawn, then faded once

    view->tick();
    EXPECT_EQ (view->getScope().fadeTicksLeft, StereoScope::fadeTicks - 2);

    // Written straight into the model, without a callback or syncFromSettings, as another part of
    // the editor might do; tick() has to notice the difference and lay the view out again.
    model.view.stereoCollapsed = true;
    model.view.showReference = false;
    view->tick();
    EXPECT_TRUE (view->getViewState().stereoCollapsed);
    EXPECT_FALSE (referenceToggle().getToggleState());
    EXPECT_TRUE (view->getLayout().stereoArea.isEmpty());

    // Collapsed: frames still arm the fade, but nothing fades off screen.
    model.scopeFrame = &frame;
    view->tick();
    // A full count shows that the frame armed the fade and that the tick did not use up a step of
    // it.
    EXPECT_EQ (view->getScope().fadeTicksLeft, StereoScope::fadeTicks);
}

namespace
{

/** Paints the view alone into an image of its size. */
juce::Image paintView (MetersView& view)
{
    // Images need at least one pixel each way, and the view is also painted at size 0 by 0.
    // Calling paint() directly leaves out the child controls, so pixels found here are the view's
    // own drawing.
    juce::Image image (juce::Image::ARGB, std::max (1, view.getWidth()), std::max (1, view.getHeight()), true);
    juce::Graphics g (image);
    view.paint (g);
    return image;
}

// A plausible measured snapshot that tests adjust. Setting measuring is what separates it from the
// all-zero record, which counts as no reading at all; fields not set here stay zero.
MeterSnapshot quietSnapshot()
{
    MeterSnapshot s {};
    s.integrated = -15.2f;
    s.shortTerm = -13.0f;
    s.momentary = -12.0f;
    s.truePeakMax = -0.9f;
    s.correlation = 0.0f;
    s.width = 0.4f;
    s.left.rms = s.right.rms = -20.0f;
    s.left.peak = s.right.peak = -6.0f;
    s.left.vu = s.right.vu = -20.0f;
    s.left.vuLongTerm = s.right.vuLongTerm = -21.0f;
    s.measuring = 1;
    return s;
}

// Makes a new curve object on each call, even for the same loudness, which the static layer tests
// rely on to tell a new object from new content.
std::shared_ptr<const ReferenceCurve> referenceAt (double integrated)
{
    auto curve = fixtures::makeAnalysedCurve (6.0);
    curve.integrated = integrated;
    return std::make_shared<const ReferenceCurve> (curve);
}

} // namespace

TEST_F (MetersViewTest, ANewViewAndTheAllZeroRecordDrawNoReadings)
{
    const auto geometry = LevelBarGeometry::in (view->getLayout().levelsArea.toFloat());
    // Probes the centre of the first RMS bar at -1 dB, just below full scale. The bar covers that
    // pixel if its level is above -1 dB; otherwise the field's background shows.
    const auto rms = levelBarSlots (false).front();
    const juce::Point<int> nearFullScale { juce::roundToInt (geometry.mid + rms.x + rms.width / 2.0f),
                                           juce::roundToInt (geometry.levelToY (-1.0f)) };
    const auto empty = [&]
    {
        const auto image = paintView (*view);
        return image.getPixelAt (nearFullScale.x, nearFullScale.y) == Theme::fieldBackground;
    };

    EXPECT_TRUE (empty()) << "before any snapshot";
    EXPECT_EQ (view->getReadings().shown.integrated, -std::numeric_limits<float>::infinity());

    // What a processor publishes before its meter has measured anything.
    view->applySnapshot (MeterSnapshot {});
    EXPECT_TRUE (empty()) << "after the all-zero record";
    EXPECT_EQ (view->getReadings().shown.truePeakMax, -std::numeric_limits<float>::infinity());
    EXPECT_EQ (view->getReadings().peakIndicatorLeft, -150.0f);

    auto loud = quietSnapshot();
    loud.left.rms = loud.right.rms = 0.0f;
    view->applySnapshot (loud);
    EXPECT_FALSE (empty()) << "a measured full-scale level fills the bar";
}

TEST_F (MetersViewTest, PaintKeepsTheStaticLayerUntilItsInputsChange)
{
    // The box is known only after a paint, because it depends on where the integrated readout is
    // drawn.
    EXPECT_TRUE (view->integratedBox.isEmpty());
    paintView (*view);
    EXPECT_EQ (view->getStaticLayerRenders(), 1);
    EXPECT_FALSE (view->integratedBox.isEmpty());
    EXPECT_EQ (view->integratedBox.getY(), view->getLayout().loudnessArea.getY());

    view->applySnapshot (quietSnapshot());
    paintView (*view);
    EXPECT_EQ (view->getStaticLayerRenders(), 1);           // values only touch the dynamic layer

    // Applies one edit, syncs, paints and returns the total number of static renders so far. The
    // expected numbers therefore build on each other, and inserting a step shifts those after it.
    const auto change = [this] (const std::function<void (EditorModel::View&)>& edit)
    {
        edit (model.view);
        view->syncFromSettings();
        paintView (*view);
        return view->getStaticLayerRenders();
    };

    // The hold mode affects just the live marks, so the count stays at 1.
    EXPECT_EQ (change ([] (EditorModel::View& v) { v.peakHoldForever = true; }), 1);
    EXPECT_EQ (change ([] (EditorModel::View& v) { v.meterScale = 4; }), 2);
    EXPECT_EQ (change ([] (EditorModel::View& v) { v.combinedBars = true; }), 3);
    EXPECT_EQ (change ([] (EditorModel::View& v) { v.vuView = true; }), 4);

    {
        auto settings = service->getSettings();
        // Inverts the current value so that the step is a real change whatever the default. There
        // is no syncFromSettings here: paint itself has to see that the settings differ.
        settings.rmsAes17 = ! service->getSettings().rmsAes17;
        service->setSettings (settings);
    }
    paintView (*view);
    EXPECT_EQ (view->getStaticLayerRenders(), 5);

    view->reference = referenceAt (-14.0);
    paintView (*view);
    EXPECT_EQ (view->getStaticLayerRenders(), 6);
    // The content equals the previous curve's, yet the layer is drawn again, because the cache
    // goes by the curve object and not by its values.
    view->reference = referenceAt (-14.0);                  // another curve object
    paintView (*view);
    EXPECT_EQ (view->getStaticLayerRenders(), 7);
    EXPECT_EQ (change ([] (EditorModel::View& v) { v.showReference = false; }), 8);

    view->setSize (300, 700);
    paintView (*view);
    EXPECT_EQ (view->getStaticLayerRenders(), 9);
}

TEST_F (MetersViewTest, ARecordAtAFreedRecordsAddressRedrawsTheStaticLayer)
{
    test::SameAddressRecords records;
    view->reference = records.make (*referenceAt (-14.0));
    paintView (*view);
    const auto renders = view->getStaticLayerRenders();

    // The view was hidden while its record was freed and the next one landed at its address.
    view->reference = nullptr;
    // The old record has to be released first so that its address is free again. A cache that
    // remembered the bare address would take this curve for the one at -14 and keep the old
    // drawing.
    view->reference = records.make (*referenceAt (-20.0));
    paintView (*view);
    EXPECT_EQ (view->getStaticLayerRenders(), renders + 1);

    // The view lives on until TearDown, while records goes at the end of this test, so the view
    // has to let go of the curve here.
    view->reference = nullptr;
}

TEST_F (MetersViewTest, PaintsEveryModeWithAndWithoutValuesAndAtAnySize)
{
    // Runs through both displays with either source. Combined bars change along with the source
    // flag, so four passes cover both bar styles as well. There are no pixel checks: the point is
    // that painting copes with each state.
    const auto paintModes = [this]
    {
        for (const auto vu : { false, true })
        {
            for (const auto peakMode : { false, true })
            {
                model.view.vuView = vu;
                model.view.vuPeakMode = peakMode;
                model.view.combinedBars = peakMode;
                view->syncFromSettings();
                // Called by hand because the size is unchanged, and setSize would then not lay out
                // the view again.
                view->resized();
                paintView (*view);
            }
        }
    };

    paintModes();                                           // no values yet
    view->reference = referenceAt (-14.0);
    view->applySnapshot (quietSnapshot());
    paintModes();

    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (40, 30), juce::Point<int> (320, 260) })
    {
        view->setSize (size.x, size.y);
        paintModes();
    }

    model.view.stereoCollapsed = true;
    view->setSize (320, 700);
    paintModes();
    EXPECT_TRUE (view->getLayout().stereoArea.isEmpty());
}

TEST_F (MetersViewTest, TheCorrelationMarkerFollowsTheNewestValue)
{
    auto snapshot = quietSnapshot();
    // Correlation ranges from -1 to 1, so 2 has to be clamped; without that the marker would be
    // drawn beyond the bar and the probe at its right end would miss it.
    snapshot.correlation = 2.0f;                            // beyond the bar: drawn at its right end
    view->applySnapshot (snapshot);

    const auto image = paintView (*view);
    const auto area = view->getLayout().correlationArea.toFloat();
    const auto bar = CorrelationBar::in (area);
    const auto markerAt = [&] (float x) { return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (bar.y + 4.0f)); };

    EXPECT_EQ (markerAt (bar.x0 + bar.width).getARGB(), Theme::amber.getARGB());
    // The middle must not be amber as well, or the check above could pass on a bar filled with
    // that colour.
    EXPECT_NE (markerAt (bar.x0 + bar.width / 2.0f).getARGB(), Theme::amber.getARGB());
}

TEST_F (MetersViewTest, TheCorrelationMarkerWaitsForAReading)
{
    view->setVisible (true);
    auto& screen = test::ScreenImage::attachTo (*view);
    const auto bar = CorrelationBar::in (view->getLayout().correlationArea.toFloat());
    const auto markerAtZero = [&]
    {
        // update() repaints just what the view marked dirty, so a marker that should vanish stays
        // visible here if its old place is not repainted.
        const auto& image = screen.update();
        return image.getPixelAt (juce::roundToInt (bar.positionOf (0.0f)), juce::roundToInt (bar.y + 4.0f))
            == Theme::amber;
    };

    EXPECT_FALSE (markerAtZero()) << "a new view";

    // Measured: the marker shows, also where the readout rounds to zero.
    view->applySnapshot (quietSnapshot());
    // quietSnapshot has a correlation of exactly 0, the same number as in the all-zero record, so
    // the marker cannot depend on the value alone.
    EXPECT_TRUE (markerAtZero());

    // The all-zero record and a meter without levels: the readouts read "-", and the marker goes.
    for (const auto& nothing : { MeterSnapshot {}, snapshotBeforeMeasuring() })
    {
        // Brings the marker back before each empty record, so that both have to remove it.
        view->applySnapshot (quietSnapshot());
        EXPECT_TRUE (markerAtZero());
        view->applySnapshot (nothing);
        EXPECT_FALSE (markerAtZero());
        EXPECT_TRUE (std::isnan (readoutSnapshot (view->getReadings().latest).correlation));
    }

    view->setVisible (false);
}

namespace
{

/** The view painted whole, over black as the screen image clears each area. */
juce::Image paintWhole (MetersView& view)
{
    juce::Image image (juce::Image::ARGB, std::max (1, view.getWidth()), std::max (1, view.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    // Paints the child controls too, unlike paintView, because the screen image it is compared
    // with contains them.
    view.paintEntireComponent (g, true);
    return image;
}

/** The first pixel where two images of one size differ, if any. */
std::optional<juce::Point<int>> firstDifference (const juce::Image& a, const juce::Image& b)
{
    // Searches row by row from the top left. Both images must have the same size, since the bounds
    // come from the first.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return juce::Point<int> { x, y };

    return std::nullopt;
}

} // namespace

TEST_F (MetersViewTest, AFrameRepaintsWhatChangedAndTheScreenMatchesAWholePaint)
{
    struct Mode { bool combined, collapsed, withReference, holdForever, backdrop; };
    const Mode modes[] {
        { false, false, false, false, true },
        { true, false, true, true, true },
        { false, true, true, false, false },
    };

    for (const auto& mode : modes)
    {
        build();
        model.view.combinedBars = mode.combined;
        model.view.stereoCollapsed = mode.collapsed;
        model.view.peakHoldForever = mode.holdForever;
        view->syncFromSettings();
        view->resized();
        // Passing no reference matters as much as passing one, since the reference marks are then
        // missing from the repainted areas too.
        view->reference = mode.withReference ? referenceAt (-14.0) : nullptr;
        view->setPaintsBackdrop (mode.backdrop);
        view->setVisible (true);
        auto& screen = test::ScreenImage::attachTo (*view);
        screen.update();

        // Levels that rise and fall, a peak past full scale, loudness and stereo values that move;
        // the readouts are held, the peak indicators fall between frames.
        for (int frame = 0; frame < 24; ++frame)
        {
            auto s = quietSnapshot();
            // Climbs in steps of 2.5 from 0 to 15 and falls back to 0 every seventh frame, so the
            // bars grow step by step and then drop far at once.
            const auto swing = (float) (frame % 7) * 2.5f;
            s.left.rms = -30.0f + swing;
            s.right.rms = -26.0f + swing / 2.0f;
            s.left.peak = frame == 5 ? 0.4f : -12.0f + swing;
            s.right.peak = -9.0f + swing / 3.0f;
            // The left hold is at least -4 but follows higher peaks: 0.4 at frame 5, and 3 at
            // frame 6 where the swing is 15. The clip lamp thus has to go on and off again.
            s.left.peakHold = s.left.peakMax = std::max (s.left.peak, -4.0f);
            s.right.peakHold = s.right.peakMax = s.right.peak;
            s.left.rmsHold = s.left.rmsMax = -18.0f;
            s.right.rmsHold = s.right.rmsMax = -20.0f + (float) (frame / 8);
            s.left.crest = s.right.crest = 10.0f + (float) frame * 0.13f;
            s.momentary = -16.0f + swing / 4.0f;
            s.shortTerm = -15.0f + (float) frame * 0.01f;
            // The first three frames have no integrated value, so the readout must also change
            // from no value to a number.
            s.integrated = frame < 3 ? -std::numeric_limits<float>::infinity() : -15.4f;
            s.loudnessRange = (float) frame * 0.05f;
            s.truePeakMax = frame < 10 ? -2.0f : 0.6f;
            s.correlation = std::sin ((float) frame);
            s.width = 0.3f + (float) (frame % 3) * 0.1f;
            s.balance = (float) (frame % 4) * 0.05f - 0.1f;

            // The clock moves 0.10 at frames 0, 3, 6 and so on, and 0.03 at the others. Uneven
            // steps mix frames that refresh the readouts with frames that hold them.
            now += 0.03 + (frame % 3 == 0 ? 0.07 : 0.0);
            view->applySnapshot (s);

            if (frame % 4 == 3)
                view->tick();

            const auto& shownNow = screen.update();
            // A difference means that something changed on the view without its area being marked
            // dirty, or that a partial repaint draws differently from a whole one.
            const auto difference = firstDifference (shownNow, paintWhole (*view));
            ASSERT_FALSE (difference.has_value()) << "frame " << frame << " at " << difference->toString()
                                                  << " combined " << mode.combined << " collapsed " << mode.collapsed;
        }

        // A frame that moves only the bars leaves the scale's labels and the readouts' cards alone.
        auto s = view->getReadings().latest;
        // The last frame has a swing of 5, so the left RMS goes from -25 to -24 and nothing else
        // changes.
        s.left.rms += 1.0f;
        // No time has passed since the last readout by this clock, so the text stays and just the
        // bar moves.
        now = view->getReadings().lastReadoutTime;             // the readouts are held
        view->applySnapshot (s);
        const auto geometry = LevelBarGeometry::in (view->getLayout().levelsArea.toFloat());
        // A strip from 100 to 70 px left of the centre line, over the full height of the scale.
        const auto labels = juce::Rectangle<float> (geometry.mid - 100.0f, geometry.top, 30.0f, geometry.span).toNearestInt();
        EXPECT_FALSE (screen.dirty.isEmpty());
        EXPECT_FALSE (screen.dirty.intersectsRectangle (labels));
        EXPECT_FALSE (screen.dirty.intersectsRectangle (view->getLayout().loudnessArea));
        EXPECT_LT ((float) screen.dirty.getBounds().getHeight(), geometry.span / 4.0f) << "only the rows the bar's top passed";
        screen.update();
        view->setVisible (false);
    }
}

namespace
{

/** The opaquest pixel's colour in an area of an image: the core of a text's glyphs. */
juce::Colour inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts out transparent, so an area without any ink returns a transparent colour. The edges
    // of glyphs are blended and have a lower alpha; taking the highest finds the text's real
    // colour.
    juce::Colour ink;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > ink.getAlpha())
                ink = c;

    return ink;
}

// Allows 8 steps per channel for rounding when blended pixels are read back. Alpha is not
// compared.
bool nearColour (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 8 && std::abs (a.getGreen() - b.getGreen()) <= 8
        && std::abs (a.getBlue() - b.getBlue()) <= 8;
}

} // namespace

// The label says whether the reference is shown: lilac while on, secondary while off.
TEST_F (MetersViewTest, TheShowReferenceLabelIsLilacWhileOn)
{
    SlateAuroraLookAndFeel lnf;
    // The look and feel is local to the test while the view lasts until TearDown, so it is taken
    // off again at the end, before it is destroyed.
    view->setLookAndFeel (&lnf);

    for (const auto on : { true, false })
    {
        model.view.showReference = on;
        view->syncFromSettings();
        auto& toggle = referenceToggle();
        const auto image = test::paintOnClear (toggle);
        const auto label = toggle.getLocalBounds().withTrimmedRight (34);     // left of the switch's track
        EXPECT_TRUE (nearColour (inkIn (image, label), on ? Theme::lilac : Theme::textSecondary)) << on;
    }

    view->setLookAndFeel (nullptr);
}

// A streaming target's long name keeps to the room right of the loudness range: shortened, with
// the whole comparison as the tooltip there.
TEST_F (MetersViewTest, ALongStreamingTargetIsShortenedBesideTheLoudnessRange)
{
    const juce::String name ("My very long broadcast target b 12345");
    {
        auto settings = service->getSettings();
        settings.streamingTargets.push_back ({ name, -23.0, -1.0 });
        service->setSettings (settings);
    }
    // Index 6 is the target just added: four fixed scales, the two targets from SetUp, then this
    // one.
    model.view.meterScale = 6;
    model.view.showReference = false;
    view->syncFromSettings();
    auto s = quietSnapshot();
    s.loudnessRange = 5.9f;
    view->applySnapshot (s);

    const auto image = paintView (*view);
    const auto area = view->getLayout().summaryArea;
    // Where "LRA 5.9 LU" ends, measured with the fonts and weights of its three pieces. The 5.9
    // matches the loudness range set above.
    const auto rangeEnd = area.getX() + juce::roundToInt (textWidth (Fonts::font (500, 11.0f), "LRA ")
                                                         + textWidth (Fonts::font (600, 11.5f), "5.9")
                                                         + textWidth (Fonts::font (500, 11.0f), " LU"));
    int greenLeft = 0, greenRight = 0;

    for (int y = area.getY() - 2; y < area.getBottom() + 2; ++y)
    {
        for (int x = 0; x < view->getWidth(); ++x)
        {
            // Counts mostly opaque pixels close to green, the colour of the comparison, and sorts
            // them by side. The 4 px added to the end keep the split clear of rounding in the
            // measured widths.
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 0x80 && nearColour (c.withAlpha ((juce::uint8) 0xff), Theme::green))
                ++(x < rangeEnd + 4 ? greenLeft : greenRight);
        }
    }

    EXPECT_EQ (greenLeft, 0) << "nothing of the comparison over the loudness range";
    EXPECT_GT (greenRight, 0) << "the comparison is drawn";

    // The integrated loudness of -15.2 less the target of -23.0 gives 7.8 LU.
    const auto whole = name + ": 7.8 LU over target";
    EXPECT_EQ (view->tooltipAt ({ (float) area.getRight() - 20.0f, (float) area.getCentreY() }), whole);
    EXPECT_EQ (view->tooltipAt ({ (float) area.getX() + 4.0f, (float) area.getCentreY() }), "") << "over the loudness range";

    // A name that fits is drawn whole, without a tooltip.
    model.view.meterScale = 4;
    view->syncFromSettings();
    // Painted again before asking for the tooltip, because whether the text had to be shortened is
    // a matter of fitting it with the new name.
    paintView (*view);
    EXPECT_EQ (view->tooltipAt ({ (float) area.getRight() - 20.0f, (float) area.getCentreY() }), "");
}
