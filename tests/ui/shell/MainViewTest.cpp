/*
 * Runs the whole main view against a fake model and checks how changes travel between the model,
 * the panels, the sheets and the tour. A test sets up the model, builds the view, changes the
 * model or calls a panel's callback as the panel would, and often calls timerCallback to stand for
 * one tick. Panel flags that should shape the first layout must be set before build(). The drawing
 * tests attach an image to a component and check that each change repaints the right area.
 */
#include "tests/support/CurveFixtures.h"
#include "tests/ui/shell/MainViewTestSupport.h"
#include "support/UiTestSupport.h"

#include <ui/sheets/TourExample.h>
#include <ui/sheets/TourMarker.h>
#include <ui/shell/OverloadBanner.h>

#include <gtest/gtest.h>

#include <memory>

namespace quenlis
{
namespace
{

// Adds a curve helper to the shared fixture of the same name, which supplies the model, the
// service and build().
class MainViewFixture : public test::MainViewFixture
{
protected:
    static std::shared_ptr<const ReferenceCurve> curve (double seconds = 180.0)
    {
        // Each call makes a new record, so the tests can tell records apart by comparing pointers.
        return std::make_shared<const ReferenceCurve> (fixtures::makeAnalysedCurve (seconds));
    }
};

TEST_F (MainViewFixture, BuildsAtItsNaturalSizeWithThePanelsTheViewShows)
{
    auto& v = build();
    EXPECT_EQ (v.getBounds(), juce::Rectangle<int> (0, 0, 1220, 822));
    EXPECT_TRUE (v.toolbar.isVisible() && v.referencesPanel.isVisible());
    EXPECT_TRUE (v.tonalView.isVisible() && v.metersView.isVisible() && v.listenBarView.isVisible());
    EXPECT_FALSE (v.settingsSheet.isVisible() || v.aboutSheet.isVisible() || v.newReferenceSheet.isVisible()
                  || v.tourOverlay.isVisible());
    EXPECT_EQ (v.metersView.getBounds(), juce::Rectangle<int> (900, 44, 320, 636));
    EXPECT_EQ (v.listenBarView.getBounds(), juce::Rectangle<int> (0, 680, 1220, 142));
    // The timer is live, but the tests call timerCallback themselves so that they need not wait
    // for it.
    EXPECT_TRUE (v.isTimerRunning());

    // Back to front: the panels, then the sheets, the tour on top.
    EXPECT_LT (v.getIndexOfChildComponent (&v.listenBarView), v.getIndexOfChildComponent (&v.settingsSheet));
    // JUCE draws children in index order, so a higher index lies further to the front.
    EXPECT_LT (v.getIndexOfChildComponent (&v.newReferenceSheet), v.getIndexOfChildComponent (&v.tourOverlay));

    // Destroys the first view, so v must not be used from here on. The flags changed next take
    // effect in the view built after them.
    view.reset();
    model.view.showTonal = false;
    model.view.listenBar = false;
    model.view.referencesCollapsed = true;
    auto& small = build();
    // The collapsed column and the meters give 52 + 320 = 372, and without the listen bar the
    // height is 822 - 142 = 680.
    EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (0, 0, 372, 680));
    EXPECT_FALSE (small.tonalView.isVisible() || small.listenBarView.isVisible());
    EXPECT_EQ (small.metersView.getX(), 52);
}

TEST_F (MainViewFixture, TourIsPendingUntilItsMarkerExists)
{
    EXPECT_TRUE (build().tourPending);
    view.reset();

    // The second view is built only after the marker is written, so it finds the tour already
    // done.
    ASSERT_TRUE (writeTourMarker (service->getSharedFolder(), pluginTourKey));
    EXPECT_FALSE (build().tourPending);
}

TEST_F (MainViewFixture, CollapsingTheColumnShrinksTheViewAndTellsTheEditor)
{
    auto& v = build();
    int told = 0;
    v.onPreferredSizeChanged = [&] { ++told; };

    model.view.referencesCollapsed = true;
    // Changing the flag in the model moves nothing by itself. The panel's callback makes the view
    // lay itself out again.
    v.referencesPanel.onCollapsedChanged();

    // The open column's 248 pixels become 52, so 1220 shrinks by 196.
    EXPECT_EQ (v.getWidth(), 1024);
    EXPECT_EQ (v.referencesPanel.getWidth(), 52);
    EXPECT_EQ (v.tonalView.getX(), 52);
    EXPECT_EQ (told, 1);
}

TEST_F (MainViewFixture, ComparedRegionFollowsTheView)
{
    auto& v = build();
    const auto active = curve();

    // Set before the curve arrives, so that the region's record is already made when the curve is
    // handed over.
    model.view.compareRegion = true;
    model.view.listenRegion = "2";
    v.referencesPanel.onActiveCurve (active);

    ASSERT_NE (v.metersView.reference, nullptr);
    // The record for a region is a separate object derived from the active curve, which itself
    // stays untouched.
    EXPECT_NE (v.metersView.reference, active);
    EXPECT_EQ (v.shownCurve, v.metersView.reference);
    const auto regionRecord = v.metersView.reference;

    // Nothing changed: the same record stays.
    v.timerCallback();
    // A tick that built the record again would give a new pointer here, even with equal contents.
    EXPECT_EQ (v.metersView.reference, regionRecord);

    // Comparison off: the whole track at the next tick.
    model.view.compareRegion = false;
    v.timerCallback();
    EXPECT_EQ (v.metersView.reference, active);

    // A reloaded record of the same reference replaces it.
    const auto reloaded = std::make_shared<const ReferenceCurve> (*active);
    v.referencesPanel.onActiveCurve (reloaded);
    // The copy has the same id and contents as the old record, so the change can only be noticed
    // by comparing pointers.
    EXPECT_EQ (v.metersView.reference, reloaded);

    v.referencesPanel.onActiveCurve (nullptr);
    EXPECT_EQ (v.metersView.reference, nullptr);
}

TEST_F (MainViewFixture, TourExampleHoldsUntilTheTourEnds)
{
    auto& v = build();
    const auto active = curve();

    v.startTour (true);
    EXPECT_TRUE (v.tourModel.isDemo());
    EXPECT_TRUE (v.tourOverlay.isRunning());
    EXPECT_EQ (v.metersView.reference, tourExampleReference());

    // A reference chosen meanwhile is remembered, not shown.
    v.referencesPanel.onActiveCurve (active);
    v.timerCallback();
    // activeCurve follows the choice at once, while the meters keep the example until finish()
    // hands the remembered curve over.
    EXPECT_EQ (v.activeCurve, active);
    EXPECT_EQ (v.metersView.reference, tourExampleReference());

    v.tourOverlay.finish();
    EXPECT_FALSE (v.tourModel.isDemo());
    EXPECT_EQ (v.metersView.reference, active);
    EXPECT_TRUE (v.referencesPanel.glow);       // the library is still empty
}

TEST_F (MainViewFixture, ARestoreDuringTheExampleTourShowsItsViewAndItsReferenceAfterward)
{
    // The record has to be in the library before the restore names its id, or there would be
    // nothing to load.
    test::writeCurve (libraryRoot().getChildFile ("Kick Drum.qncurve"), "ref-1", "Kick Drum");
    service->rescanLibrary();
    test::pumpMessages (0);

    auto& v = build();
    v.startTour (true);
    const auto stepsBefore = v.tourOverlay.getSteps().size();

    // The host restores a state with another tilt, panels and reference.
    model.view.tilt = 3.0;
    model.view.showMeters = false;
    model.referenceId = "ref-1";
    // Raised last, when the other restored values are in place, so the next tick picks up a
    // complete state.
    ++model.restoreCount;
    v.timerCallback();

    // The restored view settings apply right away, even during the example tour. Only the
    // reference is held back.
    EXPECT_EQ (v.tonalView.getViewState().tilt, 3.0);
    EXPECT_FALSE (v.metersView.isVisible());
    EXPECT_TRUE (v.tourModel.isDemo());
    EXPECT_EQ (v.metersView.reference, tourExampleReference());
    EXPECT_EQ (v.tourOverlay.getSteps().size(), stepsBefore - 1);     // none for the hidden meters
    ASSERT_NE (v.activeCurve, nullptr);
    EXPECT_EQ (v.activeCurve->id, "ref-1");

    v.tourOverlay.finish();
    EXPECT_EQ (v.metersView.reference, v.activeCurve);
}

TEST_F (MainViewFixture, TourOverLiveDataNeitherShowsTheExampleNorGlows)
{
    auto& v = build();
    v.startTour (false);
    EXPECT_FALSE (v.tourModel.isDemo());
    EXPECT_NE (v.metersView.reference, tourExampleReference());

    // The library is as empty here as in the example tour's test, so the missing glow comes from
    // the argument of startTour.
    v.tourOverlay.finish();
    EXPECT_FALSE (v.referencesPanel.glow);
}

TEST_F (MainViewFixture, TourStepsFollowTheShownPanels)
{
    model.view.referencesCollapsed = true;
    model.view.showMeters = false;
    model.view.listenBar = false;
    auto& v = build();
    v.startTour (true);

    // The four left are the welcome, tonal balance, overload protection and first reference steps.
    EXPECT_EQ (v.tourOverlay.getSteps().size(), 4u);
    EXPECT_EQ (v.tourOverlay.getSteps().back().title, "Add Your First Reference");
}

TEST_F (MainViewFixture, ConfirmedAnalysisJoinsThePendingList)
{
    auto& v = build();
    v.referencesPanel.status = "Earlier error";
    // The first argument is the job's id. The second asks for its result to become the active
    // reference, which is why the id must also appear in jobsToMakeActive.
    v.newReferenceSheet.onAdded (7, true);

    ASSERT_EQ (v.referencesPanel.pendingJobIds.size(), 1u);
    EXPECT_EQ (v.referencesPanel.pendingJobIds[0], 7);
    EXPECT_EQ (v.referencesPanel.jobsToMakeActive.count (7), 1u);
    EXPECT_TRUE (v.referencesPanel.status.isEmpty());

    // An unknown job leaves the list when the panel next takes the ended jobs (at a job notice).
    v.referencesPanel.takeEndedJobs();
    EXPECT_TRUE (v.referencesPanel.pendingJobIds.empty());
    EXPECT_TRUE (v.referencesPanel.jobsToMakeActive.empty());
}

TEST_F (MainViewFixture, SheetsOpenOverTheWholeView)
{
    auto& v = build();
    int scaleChanges = 0;
    v.onScaleSettingChanged = [&] { ++scaleChanges; };

    v.toolbar.onSettingsClicked();
    EXPECT_TRUE (v.settingsSheet.isVisible());
    EXPECT_EQ (v.settingsSheet.getBounds(), v.getLocalBounds());
    // The sheet does not resize anything itself: the view passes the change on through its own
    // callback.
    v.settingsSheet.onScaleChanged();
    EXPECT_EQ (scaleChanges, 1);
    v.settingsSheet.onClose();
    EXPECT_FALSE (v.settingsSheet.isVisible());

    // Every opening shows the settings as they are now.
    {
        auto settings = service->getSettings();
        // Changed through the service while the sheet is closed, so the sheet can only know about
        // it by reading the settings again when it opens.
        settings.uiScale = 1.5f;
        service->setSettings (settings);
    }
    v.toolbar.onSettingsClicked();
    // The box uses the percentage as its id, so a scale of 1.5 is 150.
    EXPECT_EQ (v.settingsSheet.content->windowSizeBox.getSelectedId(), 150);
    v.settingsSheet.onClose();

    v.toolbar.onLogoClicked();
    EXPECT_TRUE (v.aboutSheet.isVisible());
    EXPECT_EQ (v.aboutSheet.getBounds(), v.getLocalBounds());
    EXPECT_EQ (v.aboutSheet.version, "1.0.2");
    EXPECT_FALSE (v.aboutSheet.noticesShown);
    EXPECT_TRUE (v.aboutSheet.onCheckForUpdates != nullptr);
}

TEST_F (MainViewFixture, TickCarriesProtectionSoloAndMonoToTheToolbar)
{
    auto& v = build();
    model.protection.state = 2;
    model.protection.peak = 1.2f;
    model.protection.tripTimeMs = 1700000000000;
    model.soloBand = 3;
    // Four crossovers make five bands, which gives index 3 the name expected below.
    model.view.crossovers = { 60.0, 250.0, 2000.0, 6000.0 };
    model.mono = true;

    v.timerCallback();
    EXPECT_EQ (v.protection.state, 2);
    EXPECT_EQ (v.toolbar.pill.status.state, 2);
    // A single tick in the tripped state is enough to move the pulse on from 0.
    EXPECT_GT (v.toolbar.pill.pulsePhase, 0.0f);
    EXPECT_EQ (v.toolbar.soloText, "SOLO HIGH-MID");
    EXPECT_TRUE (v.toolbar.mono);

    model.soloBand = -1;
    model.protection.state = 1;
    v.timerCallback();
    EXPECT_TRUE (v.toolbar.soloText.isEmpty());
    EXPECT_EQ (v.protection.state, 1);
}

TEST_F (MainViewFixture, BannerIsRepaintedWithEveryTripChangeThePillShows)
{
    auto& v = build();
    v.setVisible (true);
    auto& screen = test::ScreenImage::attachTo (v);
    model.protection.state = 2;
    model.protection.peak = 1.82f;
    model.protection.tripTimeMs = 1700000000000;
    v.timerCallback();
    // Draws everything outstanding, so that dirty afterward holds only what later ticks ask to
    // repaint.
    screen.update();

    // Worked out again at each call, because the area is computed from the view's current
    // protection status.
    const auto bannerArea = [&v] { return OverloadBanner::paintedArea (v.protection, v.getWidth(), v.getHeight()); };
    ASSERT_FALSE (bannerArea().isEmpty());

    // The level rises after the trip, then it trips again.
    const std::pair<float, std::int64_t> changes[] { { 2.4f, 1700000000000 }, { 2.4f, 1700000005000 } };

    // The first change raises only the peak, and the second moves only the trip time, by 5000 ms.
    // Each must therefore cause a repaint without help from the other.
    for (const auto& [peak, time] : changes)
    {
        model.protection.peak = peak;
        model.protection.tripTimeMs = time;
        v.timerCallback();
        EXPECT_EQ (v.toolbar.pill.status.peak, peak);
        EXPECT_EQ (v.protection.peak, peak);
        EXPECT_TRUE (screen.dirty.containsRectangle (bannerArea())) << peak << " " << time;
        screen.update();
    }

    v.timerCallback();
    // Only the banner's area is tested, since the pulsing pill may still ask for a repaint on a
    // tick without changes.
    EXPECT_FALSE (screen.dirty.intersectsRectangle (bannerArea())) << "no change, no banner repaint";
}

// The toolbar is buffered to an image: a part the layout moves must leave no copy at its old
// place and be drawn at its new one, whichever tick step moved it. The view is not on screen
// here, as in a minimised window, where a child that moves repaints nothing by itself.
TEST_F (MainViewFixture, ToolbarBufferHoldsWhatTheToolbarDrawsAfterEachLayoutChange)
{
    auto& v = build();
    v.setVisible (true);
    auto& buffer = test::ScreenImage::attachTo (v.toolbar);    // in place of its buffered image

    // Each trip gets a time 5000 ms later than the last, so the second one counts as new and not
    // as the first still standing.
    const auto trip = [this]
    {
        model.protection.state = ProtectionStatus::tripped;
        model.protection.peak = 1.4f;
        model.protection.tripTimeMs += 5000;
    };

    const auto panels = [this, &v] (bool tonal, bool listenBar)
    {
        model.view.showTonal = tonal;
        model.view.listenBar = listenBar;
        v.toolbar.update();     // as a view toggle does
    };

    // The steps build on one another, so their order matters: "band soloed" happens while the
    // protection is still tripped, and "reset" while the solo is still on. Items thus appear and
    // disappear next to different neighbours.
    const struct { const char* change; std::function<void()> apply; } steps[] {
        { "mono on", [this] { model.mono = true; } },
        { "tripped", trip },
        { "mono off", [this] { model.mono = false; } },
        { "band soloed", [this] { model.soloBand = 1; } },
        { "reset", [this] { model.protection.state = ProtectionStatus::armed; } },
        { "mono on again", [this] { model.mono = true; } },
        { "tripped again", trip },
        { "A/B switch in the toolbar", [&panels] { panels (true, false); } },
        { "meters alone", [&panels] { panels (false, false); } },
        { "reset again", [this] { model.protection.state = ProtectionStatus::armed; } },
        { "solo ended", [this] { model.soloBand = -1; } },
        { "mono off again", [this] { model.mono = false; } },
        { "both panels and the listen bar", [&panels] { panels (true, true); } },
    };

    // The full form, and a width at which the forms give way one by one as the items grow.
    for (const auto width : { 1220, 560 })
    {
        // Only the protection status has to be put back for the second width. The last steps have
        // already ended the solo, switched mono off and shown both panels and the listen bar.
        model.protection = {};
        model.protection.tripTimeMs = 1700000000000;
        v.toolbar.setSize (width, ToolbarLayout::height);
        v.timerCallback();
        // Brings the buffer up to date with the new width, so a later difference comes from the
        // steps alone.
        buffer.update();

        for (const auto& step : steps)
        {
            step.apply();
            v.timerCallback();
            // The buffer redraws only what was marked dirty, while paintOnClear draws the whole
            // toolbar afresh. A repaint that was missed leaves old pixels in the first image and
            // makes the two differ.
            EXPECT_TRUE (test::samePixels (buffer.update(), test::paintOnClear (v.toolbar))) << width << " wide, after " << step.change;
        }
    }
}

TEST_F (MainViewFixture, SmallABSwitchFollowsTheListenStateWhileTheBarIsHidden)
{
    model.view.listenBar = false;
    auto& v = build();
    model.listen.state = ListenStatus::ready;
    model.listen.bSelected = true;

    v.timerCallback();
    EXPECT_TRUE (v.toolbar.abSwitch.bAvailable);
    EXPECT_TRUE (v.toolbar.abSwitch.bSelected);

    model.listen.state = ListenStatus::loading;
    v.timerCallback();
    EXPECT_FALSE (v.toolbar.abSwitch.bAvailable);
    // The model still says that B is selected. The switch shows it as unselected because the
    // source is not ready.
    EXPECT_FALSE (v.toolbar.abSwitch.bSelected);
}

TEST_F (MainViewFixture, HiddenMetersStillTakeSnapshots)
{
    model.view.showMeters = false;
    auto& v = build();
    model.metersReadable = true;
    // Taken after build(), so reads made while building do not count toward the two ticks.
    const auto before = model.meterReads;

    v.timerCallback();
    v.timerCallback();
    EXPECT_GE (model.meterReads, before + 2);
}

} // namespace
} // namespace quenlis
