#include "ListenTestSupport.h"
#include "tests/support/CurveFixtures.h"
#include "support/UiTestSupport.h"
#include "ui/listen/ListenBar.h"
#include "ui/listen/ListenTexts.h"
#include "ui/listen/RegionMenus.h"
#include "ui/listen/RegionPopover.h"
#include "ui/base/Fonts.h"
#include "ui/base/SymbolText.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

using quenlis::test::utf8;

/** A 100 s reference with the fixture's two regions: "Intro" 0 - 12.5 s (id 1) and the start
    point "Drop" at 30 s (id 2). */
std::shared_ptr<const ReferenceCurve> makeReference (const juce::String& id = "7")
{
    auto c = fixtures::makeAnalysedCurve (100.0);
    c.id = id;
    return std::make_shared<const ReferenceCurve> (c);
}

/** A listen bar 1200 x 142 at the bottom of a window-sized parent, over a fake model. Its
    waveform area is (228, 48, 640, 54): 6.4 px per second from x 228. */
class ListenBarTest : public testing::Test
{
protected:
    std::shared_ptr<Fonts> fonts = Fonts::get();
    test::ListenBarHarness harness;
    test::ListenModel& model = harness.model;
    juce::Component& window = harness.window;
    std::unique_ptr<ListenBar>& bar = harness.bar;
    int changes = 0;

    static constexpr float waveY = 80.0f;

    static float xAt (double seconds)       { return 228.0f + 6.4f * (float) seconds; }

    void SetUp() override
    {
        harness.build (400, makeReference());
        bar->onChange = [this] { ++changes; };
    }

    void TearDown() override
    {
        bar.reset();
        test::deliverPendingMessages();
    }

    void setReady (double position = 40.0, bool bSelected = true)
    {
        model.listen.state = ListenStatus::ready;
        model.listen.position = position;
        model.listen.bSelected = bSelected;
        model.listen.hostPlaying = true;
        bar->refresh();
    }

    void press (float x, float y = waveY, juce::ModifierKeys mods = {})  { bar->mouseDown (test::mouseAt (*bar, { x, y }, mods)); }
    void dragTo (float x, float y = waveY)                                { bar->mouseDrag (test::mouseAt (*bar, { x, y })); }
    void release (float x, float y = waveY, juce::ModifierKeys mods = {}) { bar->mouseUp (test::mouseAt (*bar, { x, y }, mods)); }
    void click (float x, float y = waveY)                                 { press (x, y); release (x, y); }
    void move (float x, float y = waveY)                                  { bar->mouseMove (test::mouseAt (*bar, { x, y })); }

    void drag (float from, float to)
    {
        press (from);
        dragTo (to);
        release (to);
    }

    juce::String regionNames() const
    {
        juce::StringArray names;

        for (const auto& r : bar->getRegions())
            names.add (r.id + ":" + r.name);

        return names.joinIntoString (",");
    }

    RegionPopover& popover()
    {
        auto* p = bar->getPopover();
        EXPECT_NE (p, nullptr);
        return *p;
    }

    void popoverClick (float x, float y)
    {
        auto& p = popover();
        p.mouseUp (test::mouseAt (p, { x, y }));
    }

    void type (const juce::String& text)
    {
        popover().getNameEditor().setText (text, true);
        test::deliverPendingMessages();
    }
};

} // namespace

TEST_F (ListenBarTest, BuildsItsControlsAndFollowsTheListeningState)
{
    ASSERT_EQ (bar->getNumChildComponents(), 2);
    EXPECT_TRUE (bar->getABSwitch().large);
    EXPECT_EQ (bar->getCompareControl().items.joinIntoString ("|"), "Whole track|Region");
    EXPECT_TRUE (bar->getCompareControl().isVisible());
    EXPECT_EQ (bar->getLayout().waveformArea, juce::Rectangle<int> (228, 48, 640, 54));

    bar->refresh();
    EXPECT_FALSE (bar->getABSwitch().bAvailable);
    EXPECT_FALSE (bar->getCompareControl().isEnabled());        // no region selected
    EXPECT_NEAR (bar->getCompareControl().getAlpha(), 0.5f, 0.01f);

    setReady (65.0);
    EXPECT_TRUE (bar->getABSwitch().bAvailable);
    EXPECT_TRUE (bar->getABSwitch().bSelected);
    EXPECT_EQ (bar->getStatusText(), utf8 ("\xe2\x96\xb6 B playing \xc2\xb7 1:05"));

    model.view.listenRegion = "1";
    model.view.compareRegion = true;
    bar->refresh();
    EXPECT_TRUE (bar->getCompareControl().isEnabled());
    EXPECT_EQ (bar->getCompareControl().selected, 1);
    EXPECT_EQ (bar->getStatusText(), utf8 ("\xe2\x96\xb6 B playing \xc2\xb7 1:05 \xc2\xb7 Intro"));

    // The file moved: the button widens for "Locate file…" and B is no longer available.
    model.listen.state = ListenStatus::fileMissing;
    bar->refresh();
    EXPECT_EQ (bar->getLayout().actionButton.getWidth(), 112.0f);
    EXPECT_FALSE (bar->getABSwitch().bAvailable);
    EXPECT_FALSE (bar->getABSwitch().bSelected);

    // The switch asks for B and polls again.
    bar->getABSwitch().onChange (false);
    EXPECT_EQ (model.listenRequests, std::vector<bool> { false });
}

TEST_F (ListenBarTest, TheRegionComparisonNeedsASelectedRegion)
{
    bar->setUseRegionForCurve (true);
    EXPECT_FALSE (model.view.compareRegion);
    EXPECT_EQ (bar->getCompareControl().selected, 0);
    EXPECT_EQ (changes, 1);

    bar->selectRegion ("1");
    bar->getCompareControl().onChange (1);
    EXPECT_TRUE (model.view.compareRegion);
    EXPECT_EQ (bar->getCompareControl().selected, 1);

    // Back to the whole track: the comparison goes with the selection.
    bar->selectRegion ({});
    EXPECT_TRUE (model.view.listenRegion.isEmpty());
    EXPECT_FALSE (model.view.compareRegion);
    EXPECT_EQ (changes, 4);

    // Playing from outside a selected range clears it, and the comparison with it.
    bar->selectRegion ("1");
    bar->setUseRegionForCurve (true);
    bar->playFrom (50.0);
    EXPECT_FALSE (model.view.compareRegion);
    EXPECT_EQ (model.seeks, std::vector<double> { 50.0 });
}

TEST_F (ListenBarTest, AComparisonWithoutARegionOfThisReferenceShowsTheWholeTrack)
{
    // A View still comparing: nothing selected (a restored session), a region the reference
    // lacks (one of the reference used before), and a reference without regions.
    struct Case { const char* listenRegion; bool withRegions; };
    const Case cases[] = { { "", true }, { "5", true }, { "1", false } };

    for (const auto& c : cases)
    {
        auto curve = fixtures::makeAnalysedCurve (100.0);
        curve.id = c.withRegions ? "7" : "8";

        if (! c.withRegions)
            curve.regions.clear();

        bar->setReference (std::make_shared<const ReferenceCurve> (curve));
        model.view.listenRegion = c.listenRegion;
        model.view.compareRegion = true;
        bar->refresh();
        EXPECT_EQ (bar->getCompareControl().selected, 0) << c.listenRegion;
        EXPECT_FALSE (bar->getCompareControl().isEnabled()) << c.listenRegion;

        // Choosing "Region" there stores the whole track.
        bar->setUseRegionForCurve (true);
        EXPECT_FALSE (model.view.compareRegion) << c.listenRegion;
    }

}

TEST_F (ListenBarTest, AnotherReferenceShowsTheWholeTrackAtOnce)
{
    model.view.listenRegion = "1";
    model.view.compareRegion = true;
    bar->refresh();
    ASSERT_EQ (bar->getCompareControl().selected, 1);

    auto other = fixtures::makeAnalysedCurve (100.0, 2);
    other.id = "8";
    other.regions.clear();
    bar->setReference (std::make_shared<const ReferenceCurve> (other));
    EXPECT_EQ (bar->getCompareControl().selected, 0);
    EXPECT_FALSE (bar->getCompareControl().isEnabled());
}

TEST_F (ListenBarTest, ClickingTheWaveformPlaysOnlyWhenReady)
{
    click (xAt (50.0));
    EXPECT_TRUE (model.seeks.empty());
    EXPECT_TRUE (model.selections.empty());

    setReady();
    click (xAt (50.0));
    ASSERT_EQ (model.seeks.size(), 1u);
    EXPECT_NEAR (model.seeks[0], 50.0, 1e-4);
    EXPECT_EQ (changes, 1);

    // A secondary click on empty waveform starts nothing and opens no menu.
    press (xAt (60.0), waveY, juce::ModifierKeys::rightButtonModifier);
    release (xAt (60.0), waveY, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (model.seeks.size(), 1u);
}

TEST_F (ListenBarTest, ClickingARegionSelectsItOrSeeksWithinIt)
{
    click (xAt (6.0));                      // inside "Intro", not ready: selects it
    EXPECT_EQ (model.selections, std::vector<juce::String> { "1" });
    EXPECT_EQ (model.view.listenRegion, "1");

    click (xAt (6.0));                      // still not ready: selects it again
    EXPECT_EQ (model.selections.size(), 2u);
    EXPECT_TRUE (model.seeks.empty());

    setReady();
    click (xAt (6.0));                      // the selected range while ready: seeks within it
    ASSERT_EQ (model.seeks.size(), 1u);
    EXPECT_NEAR (model.seeks[0], 6.0, 1e-4);
    EXPECT_EQ (model.view.listenRegion, "1");

    click (xAt (30.0));                     // a start point is always selected
    EXPECT_EQ (model.selections.back(), "2");
    EXPECT_EQ (model.seeks.size(), 1u);
}

TEST_F (ListenBarTest, DraggingEmptyWaveformAddsARangeAndOpensItsCard)
{
    drag (xAt (40.0), xAt (40.5));          // shorter than a second: nothing
    EXPECT_TRUE (model.savedRegions.empty());
    EXPECT_EQ (bar->getPopover(), nullptr);

    drag (xAt (60.0), xAt (45.0));          // right to left works too
    ASSERT_EQ (model.savedRegions.size(), 1u);
    EXPECT_EQ (regionNames(), "1:Intro,2:Drop,3:Region 3");
    EXPECT_NEAR (bar->getRegions()[2].start, 45.0, 1e-4);
    EXPECT_NEAR (bar->getRegions()[2].end, 60.0, 1e-4);
    EXPECT_TRUE (bar->getRegions()[2].loop);
    EXPECT_EQ (model.view.listenRegion, "3");

    auto& card = popover();
    EXPECT_EQ (card.getParentComponent(), &window);
    EXPECT_EQ (card.getBounds(), juce::Rectangle<int> ((int) xAt (45.0) - 24, 258 - 178 + 8, 250, 178));
    EXPECT_EQ (card.getNameEditor().getText(), "Region 3");
    EXPECT_EQ (card.getRegionId(), "3");
}

TEST_F (ListenBarTest, AThreePixelPressIsAClickAndEdgesKeepASecond)
{
    press (xAt (0.0));                      // the start edge of "Intro"
    dragTo (xAt (0.0) + 3.0f);
    release (xAt (0.0) + 3.0f);
    EXPECT_TRUE (model.savedRegions.empty());
    EXPECT_EQ (model.selections, std::vector<juce::String> { "1" });

    press (xAt (0.0));
    dragTo (xAt (20.0));                    // past the end: stops a second before it
    EXPECT_EQ (bar->getDragMode(), ListenBar::edgeDrag);
    EXPECT_EQ (bar->getHoverHint(), utf8 ("Drag to move the start \xc2\xb7 0:20"));
    const int renders = bar->getWaveformRenders();
    dragTo (xAt (0.0) + 2.0f);              // back near the press: still a drag
    EXPECT_GT (bar->getWaveformRenders(), renders);
    dragTo (xAt (20.0));
    release (xAt (20.0));

    ASSERT_EQ (model.savedRegions.size(), 1u);
    EXPECT_DOUBLE_EQ (model.regions[0].start, 11.5);
    EXPECT_EQ (bar->getDragMode(), ListenBar::noDrag);
    EXPECT_TRUE (bar->getHoverHint().isEmpty());

    // The selected region is handed to playback again with its new bounds.
    EXPECT_EQ (model.selections.back(), "1");
    EXPECT_EQ (model.selections.size(), 2u);
}

TEST_F (ListenBarTest, MovingARangeKeepsItsLengthInsideTheTrack)
{
    press (xAt (6.0));
    dragTo (xAt (99.0));
    EXPECT_EQ (bar->getDragMode(), ListenBar::moveDrag);
    EXPECT_EQ (bar->getHoverHint(), utf8 ("1:27\xe2\x80\x93" "1:40"));
    release (xAt (99.0));

    ASSERT_EQ (model.savedRegions.size(), 1u);
    EXPECT_EQ (regionNames(), "2:Drop,1:Intro");            // sorted by start after the commit
    EXPECT_DOUBLE_EQ (model.regions[1].start, 87.5);
    EXPECT_DOUBLE_EQ (model.regions[1].end, 100.0);
    EXPECT_EQ (model.selections.size(), 0u);                // it was not the selected one
}

TEST_F (ListenBarTest, ARangeStartedAtThePlayheadEndsWithTheNextClickOrEscape)
{
    bar->runAddMenuAction ((int) AddMenuAction::regionFromPlayhead, 40.0);
    EXPECT_EQ (bar->getPendingStart(), 40.0);

    move (xAt (50.0));
    EXPECT_EQ (bar->getHoverHint(), utf8 ("Click to end the region \xc2\xb7 0:50"));

    EXPECT_FALSE (bar->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (bar->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (bar->getPendingStart(), -1.0);
    EXPECT_FALSE (bar->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    bar->runAddMenuAction ((int) AddMenuAction::regionFromPlayhead, 40.0);
    click (xAt (50.0));
    EXPECT_EQ (bar->getPendingStart(), -1.0);
    EXPECT_EQ (regionNames(), "1:Intro,2:Drop,3:Region 3");
    EXPECT_NEAR (model.regions[2].end, 50.0, 1e-4);
    EXPECT_NE (bar->getPopover(), nullptr);

    // A click less than a second away cancels without adding.
    bar->runAddMenuAction ((int) AddMenuAction::regionFromPlayhead, 70.0);
    click (xAt (70.5));
    EXPECT_EQ (bar->getRegions().size(), 3u);
    EXPECT_EQ (bar->getPendingStart(), -1.0);
}

TEST_F (ListenBarTest, StartPointsFromTheAddMenuAreNamedByTime)
{
    bar->runAddMenuAction ((int) AddMenuAction::startPointAtPlayhead, 65.0);
    EXPECT_EQ (regionNames(), "1:Intro,2:Drop,3:Start 1:05");
    EXPECT_EQ (popover().getHeight(), RegionPopover::startPointHeight);
    EXPECT_EQ (model.view.listenRegion, "3");
}

TEST_F (ListenBarTest, ChipsSelectAndScrollOnlyWhenTheyOverflow)
{
    const auto chips = bar->getLayout().chipStrip;      // (884, 23, 300, 58): quarters of 70.5 px
    click ((float) chips.getX() + 76.5f + 10.0f, (float) chips.getY() + 20.0f);
    EXPECT_EQ (model.view.listenRegion, "2");

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -2.0f;
    bar->mouseWheelMove (test::mouseAt (*bar, chips.getCentre().toFloat()), wheel);
    EXPECT_EQ (bar->getChipScroll(), 0.0f);

    for (double t : { 50.0, 60.0, 70.0 })
        bar->runAddMenuAction ((int) AddMenuAction::startPointAtPlayhead, t);

    bar->mouseWheelMove (test::mouseAt (*bar, chips.getCentre().toFloat()), wheel);
    EXPECT_EQ (bar->getChipScroll(), 6 * 72.0f - 6.0f - 300.0f);      // clamped to the last chip
    wheel.deltaY = 0.5f;
    bar->mouseWheelMove (test::mouseAt (*bar, chips.getCentre().toFloat()), wheel);
    EXPECT_EQ (bar->getChipScroll(), 6 * 72.0f - 6.0f - 300.0f - 60.0f);

    // Outside the strip the wheel does nothing.
    bar->mouseWheelMove (test::mouseAt (*bar, { xAt (10.0), waveY }), wheel);
    EXPECT_EQ (bar->getChipScroll(), 6 * 72.0f - 6.0f - 300.0f - 60.0f);
}

TEST_F (ListenBarTest, PillAndButtonDriveTheModel)
{
    const auto pill = bar->getLayout().matchPill.getCentre();
    click (pill.x, pill.y);
    EXPECT_FALSE (model.view.matchLevel);
    EXPECT_EQ (changes, 0);

    const auto button = bar->getLayout().actionButton.getCentre();
    click (button.x, button.y);
    EXPECT_EQ (model.restarts, 1);

    // A captured reference without audio has no button.
    model.listen.state = ListenStatus::capture;
    bar->refresh();
    click (button.x, button.y);
    EXPECT_EQ (model.restarts, 1);

    // Hover tooltips.
    move (pill.x, pill.y);
    EXPECT_EQ (bar->getHoverPart(), ListenBar::hoverPill);
    EXPECT_EQ (bar->juce::SettableTooltipClient::getTooltip(), listenTooltips::matchLevel);
    model.listen.state = ListenStatus::unreadable;
    bar->refresh();
    move (button.x, button.y);
    EXPECT_EQ (bar->juce::SettableTooltipClient::getTooltip(), listenTooltips::locate);
    const auto chips = bar->getLayout().chipStrip;
    move ((float) chips.getX() + 5.0f, (float) chips.getY() + 5.0f);
    EXPECT_EQ (bar->getHoverIndex(), 0);
    EXPECT_EQ (bar->juce::SettableTooltipClient::getTooltip(), listenTooltips::chip);
    move ((float) chips.getX() + 2 * 76.5f + 5.0f, (float) chips.getY() + 5.0f);
    EXPECT_EQ (bar->getHoverIndex(), 2);
    EXPECT_TRUE (bar->juce::SettableTooltipClient::getTooltip().isEmpty());

    bar->mouseExit (test::mouseAt (*bar, {}));
    EXPECT_EQ (bar->getHoverPart(), ListenBar::hoverNothing);
}

// A gain that drifts slowly must not stay stale on screen: each tick compares it with the gain
// shown, so the readout never lags it by more than the threshold.
TEST_F (ListenBarTest, TheGainReadoutFollowsASlowDrift)
{
    model.view.matchLevel = true;
    model.listen.gainDb = -4.0f;
    setReady();
    ASSERT_FLOAT_EQ (bar->getShownGainDb(), -4.0f);

    int updates = 0;
    float shown = bar->getShownGainDb();

    for (int tick = 1; tick <= 150; ++tick)             // 5 s of the 30 Hz tick
    {
        model.listen.gainDb = (float) (-4.0 + 0.02 * tick);
        bar->refresh();
        EXPECT_LE (std::abs (bar->getShownGainDb() - model.listen.gainDb), gainRepaintThresholdDb + 1.0e-4f) << "tick " << tick;

        if (bar->getShownGainDb() != shown)
        {
            shown = bar->getShownGainDb();
            ++updates;
        }
    }

    // Steps smaller than the threshold still repaint only now and then.
    EXPECT_GT (updates, 40);
    EXPECT_LT (updates, 80);
}

TEST_F (ListenBarTest, RegionMenuActionsFindTheirRegionAgain)
{
    model.view.listenRegion = "1";
    model.view.compareRegion = true;
    bar->refresh();

    const ListenBar::RegionMenuContext intro { "1", 8.0, "1", true };
    bar->runRegionMenuAction ((int) RegionMenuAction::toggleLoop, intro);
    EXPECT_TRUE (model.regions[0].loop);

    bar->runRegionMenuAction ((int) RegionMenuAction::endToPlayhead, intro);
    EXPECT_DOUBLE_EQ (model.regions[0].end, 8.0);

    bar->runRegionMenuAction ((int) RegionMenuAction::toggleCompare, intro);     // ticked: turns it off
    EXPECT_FALSE (model.view.compareRegion);

    const ListenBar::RegionMenuContext drop { "2", 45.0, "1", false };
    bar->runRegionMenuAction ((int) RegionMenuAction::startToPlayhead, drop);
    EXPECT_DOUBLE_EQ (model.regions[1].start, 45.0);
    EXPECT_EQ (model.view.listenRegion, "2");
    bar->runRegionMenuAction ((int) RegionMenuAction::toggleCompare, drop);
    EXPECT_TRUE (model.view.compareRegion);

    // Deleting the selected region selects the whole track; a region gone meanwhile is left alone.
    const auto saves = model.savedRegions.size();
    bar->runRegionMenuAction ((int) RegionMenuAction::remove, { "2", 45.0, "2", true });
    EXPECT_EQ (regionNames(), "1:Intro");
    EXPECT_TRUE (model.view.listenRegion.isEmpty());
    EXPECT_FALSE (model.view.compareRegion);
    EXPECT_EQ (model.savedRegions.size(), saves + 1);

    bar->runRegionMenuAction ((int) RegionMenuAction::remove, { "2", 45.0, "2", true });
    EXPECT_EQ (model.savedRegions.size(), saves + 1);

    bar->runRegionMenuAction ((int) RegionMenuAction::rename, intro);
    EXPECT_EQ (popover().getRegionId(), "1");
}

TEST_F (ListenBarTest, TheSameReferenceKeepsTheCardAndAnotherDiscardsIt)
{
    bar->runRegionMenuAction ((int) RegionMenuAction::rename, { "1", -1.0, "", false });
    type ("Intro take 2");
    auto* card = bar->getPopover();

    // The library hands the same reference over again (for example after a save elsewhere).
    bar->setReference (makeReference());
    EXPECT_EQ (bar->getPopover(), card);
    EXPECT_EQ (bar->getRegions()[0].name, "Intro take 2");

    // Another reference: the card goes without saving and its regions replace the working copy.
    bar->runAddMenuAction ((int) AddMenuAction::regionFromPlayhead, 20.0);
    const auto saves = model.savedRegions.size();
    auto other = fixtures::makeAnalysedCurve (50.0);
    other.id = "8";
    other.regions = { { "5", "Hook", 10.0, 20.0, true } };
    bar->setReference (std::make_shared<const ReferenceCurve> (other));
    EXPECT_EQ (bar->getPopover(), nullptr);
    EXPECT_EQ (bar->getPendingStart(), -1.0);
    EXPECT_EQ (regionNames(), "5:Hook");
    EXPECT_EQ (model.savedRegions.size(), saves);
}

TEST_F (ListenBarTest, AReferenceChangeInTheMiddleOfADragSavesNothingIntoTheNewOne)
{
    press (xAt (6.0));
    dragTo (xAt (50.0));

    auto other = fixtures::makeAnalysedCurve (50.0);
    other.id = "8";
    other.regions.clear();
    bar->setReference (std::make_shared<const ReferenceCurve> (other));
    release (xAt (50.0));

    EXPECT_TRUE (model.savedRegions.empty());
    EXPECT_TRUE (bar->getRegions().empty());
}

TEST_F (ListenBarTest, TheCardRenamesLiveAndSavesOnClose)
{
    bar->runRegionMenuAction ((int) RegionMenuAction::rename, { "1", -1.0, "", false });
    EXPECT_EQ (popover().getHeight(), RegionPopover::rangeHeight);
    EXPECT_EQ (popover().getNameEditor().getText(), "Intro");

    type ("Cold open");
    EXPECT_EQ (bar->getRegions()[0].name, "Cold open");
    EXPECT_TRUE (model.savedRegions.empty());

    // Escape closes like Return and keeps the typed name.
    popover().getNameEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    test::deliverPendingMessages();
    EXPECT_EQ (bar->getPopover(), nullptr);
    ASSERT_EQ (model.savedRegions.size(), 1u);
    EXPECT_EQ (model.regions[0].name, "Cold open");

    // A blank name becomes the default one.
    bar->runRegionMenuAction ((int) RegionMenuAction::rename, { "2", -1.0, "", false });
    type ("   ");
    popover().close();
    popover().close();                      // runs once
    EXPECT_FALSE (popover().isVisible());
    EXPECT_EQ (model.regions[1].name, "Start 2");
    EXPECT_EQ (model.savedRegions.size(), 2u);
    test::deliverPendingMessages();
    EXPECT_EQ (bar->getPopover(), nullptr);
}

TEST_F (ListenBarTest, ThePressOnTheBarClosesTheCard)
{
    bar->runRegionMenuAction ((int) RegionMenuAction::rename, { "1", -1.0, "", false });
    press (10.0f, 10.0f);
    release (10.0f, 10.0f);
    EXPECT_TRUE (popover().isClosing());
    EXPECT_EQ (model.savedRegions.size(), 1u);
    test::deliverPendingMessages();
    EXPECT_EQ (bar->getPopover(), nullptr);
}

TEST_F (ListenBarTest, TheCardTogglesLoopAndComparisonAndDeletes)
{
    bar->runRegionMenuAction ((int) RegionMenuAction::rename, { "1", -1.0, "", false });
    const int h = popover().getHeight();

    popoverClick (20.0f, 80.0f);            // "Loop at the end"
    EXPECT_TRUE (model.regions[0].loop);

    popoverClick (200.0f, 110.0f);          // "Use for the curve": selects and compares
    EXPECT_EQ (model.view.listenRegion, "1");
    EXPECT_TRUE (model.view.compareRegion);
    popoverClick (200.0f, 110.0f);
    EXPECT_FALSE (model.view.compareRegion);
    EXPECT_EQ (model.view.listenRegion, "1");

    // Delete: the selected region goes, the whole track is selected, saved twice, card closed.
    const auto saves = model.savedRegions.size();
    popoverClick (30.0f, (float) h - 20.0f);
    EXPECT_EQ (regionNames(), "2:Drop");
    EXPECT_TRUE (model.view.listenRegion.isEmpty());
    EXPECT_EQ (model.savedRegions.size(), saves + 2);
    EXPECT_TRUE (popover().isClosing());

    // The region has gone: further clicks do nothing.
    popoverClick (20.0f, 80.0f);
    EXPECT_EQ (model.savedRegions.size(), saves + 2);
    test::deliverPendingMessages();
    EXPECT_EQ (bar->getPopover(), nullptr);
}

TEST_F (ListenBarTest, TheCardsNameSitsOnTheLineOfItsLabel)
{
    bar->openRegionPopover (0, false);
    auto& editor = popover().getNameEditor();
    const auto caret = editor.getCaretRectangle().toFloat();

    // "NAME" is centred in (12, 38, 44, 26), the field's own row.
    EXPECT_EQ (editor.getY(), 38);
    EXPECT_EQ (editor.getHeight(), 26);
    EXPECT_NEAR (caret.getCentreY(), 13.0f, 1.0f);
}

TEST_F (ListenBarTest, AStartPointCardHasNoToggleRowsAndAnotherCardReplacesIt)
{
    bar->runRegionMenuAction ((int) RegionMenuAction::rename, { "2", -1.0, "", false });
    EXPECT_EQ (popover().getHeight(), RegionPopover::startPointHeight);
    type ("");

    popoverClick (20.0f, 80.0f);
    popoverClick (20.0f, 110.0f);
    EXPECT_TRUE (model.savedRegions.empty());
    EXPECT_FALSE (model.view.compareRegion);

    // Opening another card discards this one without its default name.
    bar->runRegionMenuAction ((int) RegionMenuAction::rename, { "1", -1.0, "", false });
    EXPECT_EQ (popover().getRegionId(), "1");
    EXPECT_EQ (bar->getRegions()[1].name, "");
    EXPECT_TRUE (model.savedRegions.empty());

    popoverClick (250.0f - 40.0f, (float) popover().getHeight() - 20.0f);     // "Done"
    test::deliverPendingMessages();
    EXPECT_EQ (bar->getPopover(), nullptr);
    EXPECT_EQ (model.savedRegions.size(), 1u);
}

TEST_F (ListenBarTest, PaintsEveryStateWithoutFault)
{
    const auto render = [this]
    {
        juce::Image image (juce::Image::ARGB, bar->getWidth(), bar->getHeight(), true);
        juce::Graphics g (image);
        bar->paintEntireComponent (g, true);
        return image;
    };

    render();
    setReady (50.0, false);
    move (xAt (6.0));
    render();
    move (xAt (0.0));
    render();
    press (xAt (40.0));
    dragTo (xAt (70.0));
    render();
    release (xAt (70.0));

    model.listen.state = ListenStatus::fileMissing;
    model.listen.sourcePath = "relative/name.wav";
    bar->refresh();
    render();

    bar->setReference (nullptr);
    EXPECT_TRUE (bar->getRegions().empty());
    render();

    bar->setSize (20, 10);                  // no room: the image is released
    EXPECT_FALSE (bar->getWaveformImage().isValid());
    render();
}

TEST_F (ListenBarTest, ANarrowBarKeepsThePositionWhole)
{
    // The title row as painted, at two positions that differ only in their last digit: a
    // position cut short to "0:2…" draws the same pixels for both.
    const auto titleRowAt = [this] (double position)
    {
        setReady (position);
        const auto row = bar->getLayout().titleRow;
        return test::paintOnClear (*bar).getClippedImage (row.withWidth (row.getWidth() - ListenLayout::buttonWidth));
    };

    // The narrowest listen bar in the gallery, and the window's narrowest (the references
    // collapsed, only the meters shown), with level match on and a long name.
    auto named = fixtures::makeAnalysedCurve (100.0);
    named.name = "Night Drive (Club Mix)";
    bar->setReference (std::make_shared<const ReferenceCurve> (named));
    model.view.matchLevel = true;
    model.listen.gainDb = -4.5f;

    for (const auto width : { 480, 372 })
    {
        bar->setSize (width, 142);
        EXPECT_FALSE (test::samePixels (titleRowAt (20.0), titleRowAt (29.0))) << width << ": the position is cut short";
    }

    // At 372 px the left column gave up the gain's room: the pill keeps its label, and the gain
    // is told by the tooltip.
    EXPECT_EQ (bar->getLayout().leftColumn.getWidth(), ListenLayout::narrowestLeftWidth);

    // While the DAW exports, the 480 px bar keeps it too.
    model.listen.renderingOffline = true;
    bar->setSize (480, 142);
    EXPECT_FALSE (test::samePixels (titleRowAt (20.0), titleRowAt (29.0))) << "the position is cut short while exporting";
}

TEST (ListenTitleRow, TheKeptStatusFitsItsRoom)
{
    const auto fonts = Fonts::get();
    const auto font = Fonts::font (600, 11.0f);

    // The longest position, with B tracking, waiting on the host and while it exports: the
    // shortest kept form fits the room a bar keeps for it.
    ListenState listen;
    listen.state = ListenStatus::ready;
    listen.hostPlaying = true;
    listen.position = 59.0 * 60.0 + 59.0;
    EXPECT_EQ (listenStatusKeptForms (listen, true), juce::StringArray (utf8 ("\xe2\x96\xb6 B tracking \xc2\xb7 59:59")));

    for (const auto& [hostPlaying, rendering, why] : { std::tuple { true, false, "tracking" }, { true, true, "exports" },
                                                       { false, false, "stopped" } })
    {
        listen.hostPlaying = hostPlaying;
        listen.renderingOffline = rendering;
        const auto kept = listenStatusKeptForms (listen, true).strings.getLast();
        EXPECT_TRUE (kept.contains (why)) << kept;
        EXPECT_LE (symbolTextWidth (font, kept), (float) ListenLayout::keptStatusRoom) << kept;
    }

    // No position, nothing kept.
    listen.renderingOffline = false;
    listen.ended = true;
    EXPECT_TRUE (listenStatusKeptForms (listen, true).isEmpty());
    listen.ended = false;
    EXPECT_TRUE (listenStatusKeptForms (listen, false).isEmpty());
    listen.state = ListenStatus::fileMissing;
    EXPECT_TRUE (listenStatusKeptForms (listen, true).isEmpty());
}

// From the narrowest bar up, the title row shows a whole form of the status that still says why
// B is not heard, the fullest that fits beside the name.
TEST_F (ListenBarTest, ANarrowBarShowsAWholeStatusThatSaysWhy)
{
    auto named = fixtures::makeAnalysedCurve (100.0);
    named.name = "Night Drive (Club Mix)";
    bar->setReference (std::make_shared<const ReferenceCurve> (named));
    const auto font = Fonts::font (600, 11.0f);

    for (const auto& [hostPlaying, rendering, why] : { std::tuple { true, true, "exports" }, { false, false, "DAW" } })
    {
        setReady (65.0);
        model.listen.hostPlaying = hostPlaying;
        model.listen.renderingOffline = rendering;
        bar->refresh();
        const auto forms = listenStatusForms (model.listen, true, {}, {});

        for (const auto width : { 372, 480, 560, 900, 1200 })
        {
            bar->setSize (width, 142);
            const auto shown = bar->getShownStatusText();
            const auto room = (float) (bar->getLayout().titleRow.getWidth() - ListenLayout::buttonWidth - ListenLayout::buttonGap);
            EXPECT_TRUE (forms.contains (shown)) << width << ": " << shown;
            EXPECT_TRUE (shown.contains (why)) << width << ": " << shown;
            EXPECT_LE (symbolTextWidth (font, shown), room) << width << ": " << shown;
        }
    }

    // The status the window's narrowest listen bar but one read cut short, "‖ B - not heard
    // while the DAW e…", and in a bar with the right column.
    model.listen.hostPlaying = model.listen.renderingOffline = true;
    bar->refresh();

    for (const auto& [width, text] : { std::pair { 480, "\xe2\x80\x96 B - DAW exports \xc2\xb7 1:05" },
                                       { 900, "\xe2\x80\x96 B - not heard while the DAW exports \xc2\xb7 1:05" } })
    {
        bar->setSize (width, 142);
        EXPECT_EQ (bar->getShownStatusText(), utf8 (text)) << width;
    }
}

TEST (ListenBarLocateTest, TheChooserStartsInTheFileFolderWhenItStillExists)
{
    const auto folder = juce::File::createTempFile ("listen-locate");
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_EQ (locateStartFolder (folder.getChildFile ("gone.wav").getFullPathName()), folder);

    // Else the Music folder, or the nearest folder above it while it does not exist yet.
    const auto music = existingFolderFor (juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    EXPECT_TRUE (music.isDirectory());
    EXPECT_EQ (locateStartFolder (folder.getChildFile ("gone/deeper.wav").getFullPathName()), music);
    EXPECT_EQ (locateStartFolder ("relative/name.wav"), music);
    EXPECT_EQ (locateStartFolder ({}), music);

    folder.deleteRecursively();
}

TEST (RegionPopoverTest, PressesHitTheRowsOfRangesAndTheTwoButtons)
{
    using Hit = RegionPopover::Hit;
    struct Case { float x, y; bool range; Hit expected; };
    const Case cases[] {
        { 5.0f, 70.0f, true, Hit::loopRow },     { 240.0f, 97.9f, true, Hit::loopRow },
        { 5.0f, 98.0f, true, Hit::compareRow },  { 5.0f, 125.9f, true, Hit::compareRow },
        { 5.0f, 80.0f, false, Hit::none },       { 5.0f, 110.0f, false, Hit::none },
        { 12.0f, 146.0f, true, Hit::deleteButton }, { 77.9f, 169.9f, true, Hit::deleteButton },
        { 78.0f, 150.0f, true, Hit::none },      { 30.0f, 170.0f, true, Hit::none },
        { 176.0f, 150.0f, true, Hit::doneButton }, { 238.0f, 150.0f, true, Hit::none },
        { 30.0f, 90.0f, false, Hit::deleteButton },
    };

    for (const auto& c : cases)
    {
        const int h = c.range ? RegionPopover::rangeHeight : RegionPopover::startPointHeight;
        EXPECT_EQ (RegionPopover::hitAt ({ c.x, c.y }, RegionPopover::width, h, c.range), c.expected) << c.x << "," << c.y;
    }
}
