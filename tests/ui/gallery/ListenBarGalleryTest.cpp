/*
 * Draws the listen bar at 1x and 2x in several states, saves each picture, and checks a few
 * pixels, texts and layout rectangles. A test sets the harness's model and view, lets the bar read
 * them with refresh(), then renders the harness's window; tests that change a model field after
 * listen() call refresh() again. Bar, model and window all belong to the harness. Positions are
 * written in unscaled window coordinates, and the test parameter supplies the scale.
 */
#include "GallerySupport.h"
#include "tests/support/CurveFixtures.h"
#include "tests/ui/listen/ListenTestSupport.h"

#include <ui/listen/ListenBar.h>
#include <ui/listen/RegionMenus.h>
#include <ui/listen/RegionPopover.h>
#include <ui/base/SlateAuroraLookAndFeel.h>
#include <ui/base/Theme.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

/** A 100 s reference with a verse, a chorus and a start point. */
std::shared_ptr<const ReferenceCurve> listenReference()
{
    auto c = fixtures::makeAnalysedCurve (100.0);
    c.name = "Night Drive (Club Mix)";
    // Region 2 runs from 40 to 62 s, so the position of 50 that several tests use lies inside it.
    // The third has -1 in place of an end: it is the start point, at 70 s.
    c.regions = { { "1", "Verse", 8.0, 32.0, true }, { "2", "Chorus with a long name", 40.0, 62.0, false },
                  { "3", "Drop", 70.0, -1.0, true } };
    return std::make_shared<const ReferenceCurve> (c);
}

struct ListenBarGallery : testing::TestWithParam<float>
{
    SlateAuroraLookAndFeel lnf;
    test::ListenBarHarness harness;
    test::ListenModel& model = harness.model;
    std::unique_ptr<ListenBar>& bar = harness.bar;

    void SetUp() override
    {
        harness.window.setLookAndFeel (&lnf);
        harness.build (360, listenReference());
    }

    void TearDown() override
    {
        // The member is a reference, so this destroys the harness's own bar, while the
        // look-and-feel is still set on the window.
        bar.reset();
        harness.window.setLookAndFeel (nullptr);
    }

    // Puts the bar into one state with the host playing and a gain of -3.04 dB. Both fields are
    // overwritten on every call, so a test that wants the host stopped or another gain sets them
    // afterwards and refreshes again.
    void listen (ListenStatus state, double position, bool bSelected)
    {
        model.listen.state = state;
        model.listen.position = position;
        model.listen.bSelected = bSelected;
        model.listen.hostPlaying = true;
        model.listen.gainDb = -3.04f;
        bar->refresh();
    }

    /** The waveform's middle row at a time, in window coordinates. */
    juce::Point<float> waveformPoint (double seconds) const
    {
        // The layout is relative to the bar, so the bar's position is added to reach the window.
        // Across, 100 s fill the width: 50 s lands at its half. Down, the top 13 units are left
        // out and the rest is halved: in an area 63 high the point is 13 + 25 = 38 below its top.
        const auto area = bar->getLayout().waveformArea.toFloat() + bar->getPosition().toFloat();
        return { area.getX() + area.getWidth() * (float) (seconds / 100.0), area.getY() + 13.0f + (area.getHeight() - 13.0f) / 2.0f };
    }

    juce::Image render()                                            { return renderScaled (harness.window, GetParam()); }
    void save (const juce::Image& image, const juce::String& name)  { saveGalleryImage (image, name, GetParam()); }
    juce::Colour at (const juce::Image& image, juce::Point<float> p) const   { return scaledPixel (image, p, GetParam()); }
};

TEST_P (ListenBarGallery, PlayingARegionAndEditingIt)
{
    model.view.listenRegion = "2";
    model.view.compareRegion = true;
    listen (ListenStatus::ready, 50.0, true);
    auto image = render();
    save (image, "listen-bar-playing");

    EXPECT_EQ (at (image, waveformPoint (50.0)), juce::Colours::white) << "the playhead of B";

    bar->runRegionMenuAction ((int) RegionMenuAction::rename, { "2", 50.0, "2", true });
    ASSERT_NE (bar->getPopover(), nullptr);
    image = render();
    save (image, "listen-bar-region-card");

    const auto card = bar->getPopover()->getBounds().toFloat();
    EXPECT_EQ (at (image, { card.getRight() - 20.0f, card.getBottom() - 26.0f }), Theme::accent) << "the Done button";
}

TEST_P (ListenBarGallery, BackOnAReferenceWhoseRegionWasComparedBeforeASwitch)
{
    // The View still compares, but the region went with the switch to another reference: B and
    // the values are the whole track's, and the control says so.
    model.view.listenRegion = {};
    // Comparing stays on while no region is chosen; the bar has to resolve that pair by falling
    // back to entry 0 and disabling the control.
    model.view.compareRegion = true;
    listen (ListenStatus::ready, 50.0, true);
    save (render(), "listen-bar-compare-after-switch");

    EXPECT_EQ (bar->getCompareControl().selected, 0);
    EXPECT_FALSE (bar->getCompareControl().isEnabled());
}

TEST_P (ListenBarGallery, WithoutAReferenceAndWithAMovedFile)
{
    listen (ListenStatus::fileMissing, -1.0, false);
    model.listen.sourcePath = "/Music/Old place/night drive.flac";
    bar->refresh();
    save (render(), "listen-bar-file-moved");

    EXPECT_EQ (bar->getStatusText(), "B can't play: the audio file has moved");
    EXPECT_FALSE (bar->getABSwitch().bAvailable);
    EXPECT_FALSE (bar->getLayout().actionButton.isEmpty()) << "the button that locates the file";

    bar->setReference (nullptr);
    listen (ListenStatus::idle, -1.0, false);
    save (render(), "listen-bar-no-reference");

    EXPECT_TRUE (bar->getStatusText().isEmpty());
    EXPECT_FALSE (bar->getABSwitch().bAvailable);
    EXPECT_TRUE (bar->getLevels().empty()) << "no waveform";

    bar->setSize (640, 142);
    save (render(), "listen-bar-narrow");

    const auto& layout = bar->getLayout();
    EXPECT_TRUE (bar->getLocalBounds().contains (layout.waveformArea));
    EXPECT_FALSE (layout.abSwitch.intersects (layout.waveformArea));
}

TEST_P (ListenBarGallery, NarrowestLayoutWithTheLevelMatched)
{
    bar->setSize (480, 142);
    model.view.matchLevel = true;
    listen (ListenStatus::ready, 20.0, true);
    // Replaces the gain that listen() has just set. -4.5 is exact as a float, so the shown gain
    // can be compared without a tolerance.
    model.listen.gainDb = -4.5f;
    bar->refresh();
    save (render(), "listen-bar-narrowest-gain");

    // The level-match pill with its gain still fits beside the switch, inside the bar.
    const auto& layout = bar->getLayout();
    EXPECT_EQ (bar->getShownGainDb(), -4.5f);
    EXPECT_FALSE (layout.matchPill.isEmpty());
    EXPECT_TRUE (bar->getLocalBounds().toFloat().contains (layout.matchPill));
    EXPECT_FALSE (layout.matchPill.intersects (layout.abSwitch.toFloat()));
    EXPECT_FALSE (layout.matchPill.intersects (layout.waveformArea.toFloat()));
}

TEST_P (ListenBarGallery, NarrowestWhileTheHostExports)
{
    bar->setSize (480, 142);
    listen (ListenStatus::ready, 20.0, true);
    model.listen.renderingOffline = true;
    bar->refresh();
    save (render(), "listen-bar-narrowest-exporting");

    // The short form, whole, still saying why B is not heard.
    EXPECT_TRUE (bar->getShownStatusText().contains ("DAW exports")) << bar->getShownStatusText();
}

TEST_P (ListenBarGallery, WaitingForTheHostToPlay)
{
    listen (ListenStatus::ready, 50.0, true);
    model.listen.hostPlaying = false;
    bar->refresh();
    save (render(), "listen-bar-host-stopped");

    // B stays chosen and says it waits for the host.
    EXPECT_TRUE (bar->getABSwitch().bSelected);
    EXPECT_TRUE (bar->getStatusText().contains ("B - waiting on DAW playback")) << bar->getStatusText();
}

INSTANTIATE_TEST_SUITE_P (Scales, ListenBarGallery, testing::Values (1.0f, 2.0f), [] (const auto& param)
{
    // GoogleTest takes only letters, digits and underscores in a parameter's name, so the scale is
    // spelled 1x and not 1.0.
    return param.param == 1.0f ? std::string ("1x") : std::string ("2x");
});

} // namespace
} // namespace quenlis
