#include "tests/support/RecordingEditorModel.h"
#include "support/UiTestSupport.h"

#include <ui/base/Fonts.h>
#include <ui/base/Theme.h>
#include <ui/base/IconToggle.h>
#include <ui/shell/Toolbar.h>

#include <gtest/gtest.h>

#include <limits>

namespace quenlis
{
namespace
{
using test::mouseAt;
using test::RecordingEditorModel;

ProtectionStatus trippedAt (float peak, std::int64_t timeMs)
{
    ProtectionStatus s;
    s.state = ProtectionStatus::tripped;
    s.peak = peak;
    s.tripTimeMs = timeMs;
    return s;
}

std::int64_t localTimeMs (int hours, int minutes, int seconds)
{
    return juce::Time (2026, 11, 16, hours, minutes, seconds, 0, true).toMilliseconds();
}

TEST (ProtectionTripText, LevelAndLocalTime)
{
    const auto at = localTimeMs (14, 3, 27);
    const auto inf = std::numeric_limits<float>::infinity();
    const struct { float peak; const char* expected; } cases[] {
        { 1.047f, "+0.4 dB \xc2\xb7 14:03:27" },
        { 1.0f, "+0.0 dB \xc2\xb7 14:03:27" },          // at the limit of full scale: signed
        { 0.5f, "-6.0 dB \xc2\xb7 14:03:27" },
        { 0.0f, "-inf dB \xc2\xb7 14:03:27" },
        { std::numeric_limits<float>::quiet_NaN(), "NaN/Inf \xc2\xb7 14:03:27" },
        { inf, "NaN/Inf \xc2\xb7 14:03:27" },
        { -inf, "NaN/Inf \xc2\xb7 14:03:27" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (protectionTripText (trippedAt (c.peak, at)), juce::String (juce::CharPointer_UTF8 (c.expected))) << c.peak;
}

TEST (ProtectionPill, PreferredWidthByStateAndForm)
{
    ProtectionPill pill;
    const struct { int state; bool compact; int width; } cases[] {
        { ProtectionStatus::off, false, 132 }, { ProtectionStatus::armed, false, 132 },
        { ProtectionStatus::off, true, 66 },   { ProtectionStatus::armed, true, 66 },
        { ProtectionStatus::tripped, true, 110 },
    };

    for (const auto& c : cases)
    {
        pill.status.state = c.state;
        pill.compact = c.compact;
        EXPECT_EQ (pill.preferredWidth(), c.width) << c.state << " " << c.compact;
    }

    pill.status = trippedAt (1.047f, localTimeMs (9, 0, 0));
    pill.compact = false;
    EXPECT_EQ (pill.preferredWidth(), 190 + (int) textWidth (Fonts::font (500, 11.0f), pill.statusText()));
}

TEST (ProtectionPill, GeometryOfEachForm)
{
    const auto caption = 60.0f;

    // Tripped, compact: the reset area is the right 62 pixels; no caption and no trip text.
    auto p = pillGeometry (110, 30, ProtectionStatus::tripped, true, caption);
    EXPECT_EQ (p.resetArea, juce::Rectangle<int> (48, 0, 62, 30));
    EXPECT_TRUE (p.captionBox.isEmpty());
    EXPECT_TRUE (p.textBox.isEmpty());
    EXPECT_TRUE (p.track.isEmpty());

    // Tripped, full: caption then the trip text up to the reset area.
    p = pillGeometry (250, 30, ProtectionStatus::tripped, false, caption);
    EXPECT_FLOAT_EQ (p.captionBox.getX(), 10.5f + 15.0f + 7.0f);
    EXPECT_FLOAT_EQ (p.captionBox.getWidth(), caption + 1.0f);
    EXPECT_FLOAT_EQ (p.textBox.getX(), p.captionBox.getRight() + 7.0f);
    EXPECT_FLOAT_EQ (p.textBox.getRight(), 10.5f + (249.0f - 20.0f - 62.0f));
    EXPECT_LE (p.textBox.getRight(), (float) p.resetArea.getX());

    // Not tripped: no reset area; the knob sits 2 pixels inside the track's left end when off
    // and against its right end when armed.
    const auto off = pillGeometry (132, 30, ProtectionStatus::off, false, caption);
    const auto armed = pillGeometry (132, 30, ProtectionStatus::armed, false, caption);
    EXPECT_TRUE (off.resetArea.isEmpty());
    EXPECT_EQ (off.track, armed.track);
    EXPECT_EQ (off.track.getWidth(), 24.0f);
    EXPECT_FLOAT_EQ (off.track.getCentreY(), 15.0f);
    EXPECT_FLOAT_EQ (off.knob.getX(), off.track.getX() + 2.0f);
    EXPECT_FLOAT_EQ (armed.knob.getRight(), armed.track.getRight() - 2.0f);

    // Smaller than its parts: nothing negative.
    p = pillGeometry (5, 3, ProtectionStatus::tripped, false, caption);
    EXPECT_EQ (p.resetArea, juce::Rectangle<int> (0, 0, 5, 3));
    EXPECT_GE (p.textBox.getWidth(), 0.0f);
}

TEST (ProtectionPill, ColoursFollowStateAndPulse)
{
    EXPECT_EQ (pillColours (ProtectionStatus::tripped, 0.0f).icon, Theme::red);
    EXPECT_EQ (pillColours (ProtectionStatus::tripped, 0.5f).icon, Theme::red.withAlpha ((juce::uint8) 89));   // 255 * 0.35
    EXPECT_EQ (pillColours (ProtectionStatus::tripped, 0.25f).icon.getAlpha(), 172);
    EXPECT_EQ (pillColours (ProtectionStatus::tripped, 0.0f).caption, juce::Colours::white);
    EXPECT_EQ (pillColours (ProtectionStatus::armed, 0.5f).icon, Theme::green);
    EXPECT_EQ (pillColours (ProtectionStatus::armed, 0.0f).outline, Theme::green.withAlpha ((juce::uint8) 0x73));
    EXPECT_EQ (pillColours (ProtectionStatus::off, 0.0f).icon, Theme::textMuted);
    EXPECT_EQ (pillColours (ProtectionStatus::off, 0.0f).outline, faintOutline());
}

TEST (ProtectionPill, ClicksAskForArmingOrReset)
{
    ProtectionPill pill;
    pill.setSize (190, 30);
    std::vector<bool> armed;
    int resets = 0;
    pill.onArmedToggled = [&] (bool a) { armed.push_back (a); };
    pill.onResetClicked = [&] { ++resets; };

    pill.status.state = ProtectionStatus::off;
    pill.mouseUp (mouseAt (pill, { 20.0f, 10.0f }));
    pill.mouseUp (mouseAt (pill, { 200.0f, 10.0f }));      // released outside: nothing
    pill.status.state = ProtectionStatus::armed;
    pill.mouseUp (mouseAt (pill, { 180.0f, 10.0f }));
    EXPECT_EQ (armed, (std::vector<bool> { true, false }));

    pill.status.state = ProtectionStatus::tripped;
    pill.mouseUp (mouseAt (pill, { 20.0f, 10.0f }));       // the left part of a tripped pill: nothing
    pill.mouseUp (mouseAt (pill, { 127.0f, 10.0f }));      // just left of the reset area
    EXPECT_EQ (resets, 0);
    pill.mouseUp (mouseAt (pill, { 128.0f, 10.0f }));      // the right 62 pixels
    pill.mouseUp (mouseAt (pill, { 189.0f, 29.0f }));
    EXPECT_EQ (resets, 2);
    EXPECT_EQ (armed.size(), 2u);
}

TEST (ProtectionPill, RepaintsOnlyForAVisibleChange)
{
    ProtectionPill pill;
    auto s = trippedAt (1.2f, 1000);
    EXPECT_TRUE (pill.setStatus (s));
    EXPECT_FALSE (pill.setStatus (s));

    s.limitDb = -1.0f;                  // not shown
    s.lookaheadSamples = 64;
    EXPECT_FALSE (pill.setStatus (s));

    s.tripTimeMs = 2000;
    EXPECT_TRUE (pill.setStatus (s));

    s.peak = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (pill.setStatus (s));
    EXPECT_FALSE (pill.setStatus (s));  // a NaN peak is not new on every tick
}

TEST (ToolbarLayout, ItemsFromTheRightEnd)
{
    ToolbarItemWidths widths;
    widths.tonalToggle = 80;
    widths.metersToggle = 90;
    widths.listenBarToggle = 70;
    widths.pill = 132;
    widths.banner = 100;
    widths.mono = true;
    const auto l = layoutToolbar (1000, 44, widths);

    EXPECT_FALSE (l.compact);
    EXPECT_EQ (l.settingsButton, juce::Rectangle<int> (960, 9, 26, 26));
    EXPECT_EQ (l.listenBarToggle, juce::Rectangle<int> (876, 9, 70, 26));
    EXPECT_EQ (l.metersToggle, juce::Rectangle<int> (780, 9, 90, 26));
    EXPECT_EQ (l.tonalToggle, juce::Rectangle<int> (694, 9, 80, 26));
    EXPECT_EQ (l.showLabel, juce::Rectangle<int> (650, 0, 36, 44));
    EXPECT_EQ (l.pill, juce::Rectangle<int> (504, 7, 132, 30));
    EXPECT_EQ (l.monoBadge, juce::Rectangle<int> (442, 12, 52, 20));
    EXPECT_EQ (l.banner, juce::Rectangle<int> (332, 12, 100, 20));
    EXPECT_EQ (l.abSwitch, juce::Rectangle<int> (174, 7, 148, 30));     // ends 10 before the banner
    EXPECT_EQ (l.productName, juce::Rectangle<int> (46, 0, 120, 44));
    EXPECT_EQ (l.logo, juce::Rectangle<int> (14, 10, 24, 24));

    // Plenty of room: the switch is never wider than 214.
    widths.banner = 0;
    widths.mono = false;
    EXPECT_EQ (layoutToolbar (2000, 44, widths).abSwitch.getWidth(), 214);
    EXPECT_TRUE (layoutToolbar (2000, 44, widths).banner.isEmpty());
}

TEST (ToolbarLayout, NarrowToolbarsOverhangInsteadOfShrinking)
{
    ToolbarItemWidths widths;
    widths.tonalToggle = widths.metersToggle = widths.listenBarToggle = 36;
    widths.pill = 66;

    const auto l = layoutToolbar (100, 44, widths);
    EXPECT_TRUE (l.compact);
    EXPECT_TRUE (l.narrow);
    EXPECT_TRUE (l.showLabel.isEmpty());
    EXPECT_TRUE (l.productName.isEmpty());
    EXPECT_EQ (l.settingsButton, juce::Rectangle<int> (60, 9, 26, 26));
    EXPECT_EQ (l.listenBarToggle, juce::Rectangle<int> (12, 9, 36, 26));   // 32 taken, centred on them
    EXPECT_EQ (l.metersToggle, juce::Rectangle<int> (-4, 9, 36, 26));      // nothing left
    EXPECT_EQ (l.pill.getWidth(), 66);
    EXPECT_EQ (l.abSwitch, juce::Rectangle<int> (50, 7, 0, 30));

    const auto none = layoutToolbar (0, 0, widths);
    EXPECT_EQ (none.settingsButton.getWidth(), 26);
    EXPECT_GE (none.abSwitch.getWidth(), 0);
}

TEST (ToolbarLayout, TheABSwitchKeepsItsMinimumAndTheSoloBannerStays)
{
    // The toolbar of a window with the listen bar hidden, a tripped pill, MONO and a solo banner.
    ToolbarItemWidths widths;
    widths.tonalToggle = 78;
    widths.metersToggle = 86;
    widths.listenBarToggle = 71;
    widths.pill = 278;
    widths.compactPill = 110;
    widths.banner = 113;
    widths.shortBanner = 60;
    widths.mono = true;
    widths.abSwitch = true;

    const struct { int width; int banner; bool shortened, compact, narrow; int switchWidth; } cases[] {
        { 1220, 113, false, false, false, 214 },    // room for everything
        { 1024, 60, true, false, false, 71 },       // the banner without the band's name
        { 1000, 113, false, true, false, 214 },     // the compact form, with room for the name again
        { 900, 113, false, true, false, 214 },
        { 704, 60, true, true, false, 90 },         // compact by its width
        { 568, 60, true, true, true, 78 },          // the narrow form, still with the banner
    };

    for (const auto& c : cases)
    {
        auto w = widths;

        if (isCompactToolbar (c.width))
        {
            w.tonalToggle = w.metersToggle = w.listenBarToggle = IconToggle::iconOnlyWidth;
            w.pill = w.compactPill;
        }

        const auto l = layoutToolbar (c.width, 44, w);
        EXPECT_EQ (l.abSwitch.getWidth(), c.switchWidth) << c.width;
        EXPECT_GE (l.abSwitch.getWidth(), ABSwitch::smallMinimumWidth) << c.width;
        EXPECT_EQ (l.banner.getWidth(), c.banner) << c.width;
        EXPECT_EQ (l.bannerShortened, c.shortened) << c.width;
        EXPECT_EQ (l.compact, c.compact) << c.width;
        EXPECT_EQ (l.narrow, c.narrow) << c.width;
        EXPECT_LE (l.abSwitch.getRight() + 10, l.banner.getX()) << c.width;

        if (c.compact)
        {
            EXPECT_EQ (l.pill.getWidth(), 110) << c.width;
        }
    }

    // Too narrow even for the narrow form with the short banner: the banner stays, the switch
    // gets what is left.
    auto narrowest = widths;
    narrowest.tonalToggle = narrowest.metersToggle = narrowest.listenBarToggle = IconToggle::iconOnlyWidth;
    narrowest.pill = narrowest.compactPill;
    const auto squeezed = layoutToolbar (480, 44, narrowest);
    EXPECT_EQ (squeezed.banner.getWidth(), 60);
    EXPECT_TRUE (squeezed.narrow);
    EXPECT_LT (squeezed.abSwitch.getWidth(), ABSwitch::smallMinimumWidth);

    // A hidden switch takes nothing from the others.
    widths.abSwitch = false;
    const auto hidden = layoutToolbar (1000, 44, widths);
    EXPECT_EQ (hidden.banner.getWidth(), 113);
    EXPECT_FALSE (hidden.compact);
}

struct ToolbarFixture : testing::Test
{
    ToolbarFixture()
    {
        toolbar.setSize (1000, ToolbarLayout::height);
        toolbar.onPanelsChanged = [this] { ++panelsChanged; };
        toolbar.onLogoClicked = [this] { ++logoClicks; };
        toolbar.onSettingsClicked = [this] { ++settingsClicks; };
    }

    void click (juce::Button& b)
    {
        b.triggerClick();
        test::deliverPendingMessages();
    }

    RecordingEditorModel model;
    Toolbar toolbar { model };
    int panelsChanged = 0, logoClicks = 0, settingsClicks = 0;
};

TEST_F (ToolbarFixture, ControlsFollowTheModel)
{
    EXPECT_EQ (toolbar.tonalToggle.getName(), "Tonal");
    EXPECT_EQ (toolbar.listenBarToggle.getName(), "A | B");
    EXPECT_EQ (toolbar.metersToggle.getTooltip(), "Show or hide Meters");
    EXPECT_EQ (toolbar.listenBarToggle.getTooltip(), "Show or hide the A | B listen bar");
    EXPECT_EQ (toolbar.settingsButton.getTooltip(), "Settings");
    EXPECT_TRUE (toolbar.tonalToggle.getToggleState());
    EXPECT_TRUE (toolbar.tonalToggle.isEnabled());
    EXPECT_FALSE (toolbar.abSwitch.isVisible());
    EXPECT_TRUE (toolbar.getLayout().monoBadge.isEmpty());

    model.view.listenBar = false;
    model.mono = true;
    model.protection = trippedAt (1.5f, 1000);
    toolbar.update();
    EXPECT_TRUE (toolbar.abSwitch.isVisible());
    EXPECT_TRUE (toolbar.mono);
    EXPECT_FALSE (toolbar.getLayout().monoBadge.isEmpty());
    EXPECT_EQ (toolbar.pill.status.state, ProtectionStatus::tripped);
    EXPECT_EQ (toolbar.pill.getWidth(), toolbar.pill.preferredWidth());
    EXPECT_EQ (toolbar.getLayout().pill.getRight(), toolbar.getLayout().showLabel.getX() - 14);

    toolbar.abSwitch.onChange (true);
    toolbar.pill.onArmedToggled (false);
    toolbar.pill.onResetClicked();
    EXPECT_EQ (model.listenRequests, std::vector<bool> { true });
    EXPECT_EQ (model.armedRequests, std::vector<bool> { false });
    EXPECT_EQ (model.resetRequests, 1);
}

TEST_F (ToolbarFixture, TheLastPanelCannotBeHidden)
{
    click (toolbar.tonalToggle);
    EXPECT_FALSE (model.view.showTonal);
    EXPECT_TRUE (model.view.showMeters);
    EXPECT_EQ (panelsChanged, 1);
    EXPECT_FALSE (toolbar.metersToggle.isEnabled());
    EXPECT_TRUE (toolbar.tonalToggle.isEnabled());

    click (toolbar.metersToggle);           // disabled: nothing
    EXPECT_TRUE (model.view.showMeters);
    EXPECT_EQ (panelsChanged, 1);

    // A click that reaches the handler anyway keeps the panel.
    toolbar.metersToggle.setToggleState (false, juce::dontSendNotification);
    toolbar.metersToggle.onClick();
    EXPECT_TRUE (model.view.showMeters);
    EXPECT_TRUE (toolbar.metersToggle.getToggleState());
    EXPECT_EQ (panelsChanged, 1);

    click (toolbar.tonalToggle);
    EXPECT_TRUE (model.view.showTonal);
    EXPECT_TRUE (toolbar.metersToggle.isEnabled());

    click (toolbar.listenBarToggle);
    EXPECT_FALSE (model.view.listenBar);
    EXPECT_TRUE (toolbar.abSwitch.isVisible());
    EXPECT_EQ (panelsChanged, 3);

    click (toolbar.settingsButton);
    EXPECT_EQ (settingsClicks, 1);
}

TEST_F (ToolbarFixture, CompactAndNarrowForms)
{
    model.protection = trippedAt (1.0f, 0);
    toolbar.setSize (700, ToolbarLayout::height);
    toolbar.update();

    EXPECT_TRUE (toolbar.getLayout().compact);
    EXPECT_TRUE (toolbar.getLayout().showLabel.isEmpty());
    EXPECT_EQ (toolbar.tonalToggle.getWidth(), 36);
    EXPECT_EQ (toolbar.listenBarToggle.getWidth(), 36);
    EXPECT_EQ (toolbar.pill.getWidth(), 110);
    const auto p = toolbar.pill.geometry();
    EXPECT_TRUE (p.captionBox.isEmpty());
    EXPECT_TRUE (p.textBox.isEmpty());
    EXPECT_EQ (p.resetArea.getWidth(), 62);

    model.protection.state = ProtectionStatus::armed;
    toolbar.update();
    EXPECT_EQ (toolbar.pill.getWidth(), 66);

    toolbar.setSize (760, ToolbarLayout::height);
    EXPECT_FALSE (toolbar.getLayout().compact);
    EXPECT_TRUE (toolbar.tonalToggle.showText);
    EXPECT_EQ (toolbar.pill.getWidth(), 132);

    toolbar.setSize (400, ToolbarLayout::height);
    EXPECT_TRUE (toolbar.getLayout().productName.isEmpty());
    EXPECT_EQ (toolbar.getLayout().logoClickArea.getRight(), 48);
    EXPECT_EQ (toolbar.abSwitch.getX(), 50);
}

TEST_F (ToolbarFixture, LogoAreaClicks)
{
    const struct { int width; float x; bool counts; } cases[] {
        { 1000, 8.0f, true }, { 1000, 7.0f, false }, { 1000, 157.0f, true }, { 1000, 158.0f, false },
        { 400, 47.0f, true }, { 400, 48.0f, false },
    };

    for (const auto& c : cases)
    {
        toolbar.setSize (c.width, ToolbarLayout::height);
        const auto before = logoClicks;
        toolbar.mouseUp (mouseAt (toolbar, { c.x, 20.0f }));
        EXPECT_EQ (logoClicks - before, c.counts ? 1 : 0) << c.width << " " << c.x;
    }

    toolbar.mouseUp (mouseAt (toolbar, { 20.0f, 44.0f }));   // below the toolbar
    EXPECT_EQ (logoClicks, 3);
}

TEST_F (ToolbarFixture, ClickingTheSoloBannerEndsTheSolo)
{
    model.soloBand = 3;
    toolbar.soloText = "SOLO HIGH-MID";
    toolbar.resized();

    const auto banner = toolbar.getLayout().banner;
    EXPECT_EQ (banner.getWidth(), (int) textWidth (Fonts::font (700, 11.0f), soloBannerText ("SOLO HIGH-MID")) + 20);
    EXPECT_EQ (banner.getRight(), toolbar.getLayout().pill.getX() - 10);
    EXPECT_EQ (soloBannerText ("SOLO LOW"), juce::String (juce::CharPointer_UTF8 ("SOLO LOW  \xc3\x97")));

    toolbar.mouseMove (mouseAt (toolbar, banner.getCentre().toFloat()));
    EXPECT_EQ (toolbar.getTooltip(), "You hear one band only (Band Solo). Click to hear everything.");
    toolbar.mouseMove (mouseAt (toolbar, { 600.0f, 2.0f }));
    EXPECT_TRUE (toolbar.getTooltip().isEmpty());

    toolbar.mouseUp (mouseAt (toolbar, banner.getCentre().toFloat()));
    EXPECT_EQ (model.soloBand, -1);
    EXPECT_TRUE (toolbar.soloText.isEmpty());
    EXPECT_TRUE (toolbar.getLayout().banner.isEmpty());

    toolbar.mouseMove (mouseAt (toolbar, banner.getCentre().toFloat()));
    EXPECT_TRUE (toolbar.getTooltip().isEmpty());
}

TEST_F (ToolbarFixture, TheSmallABSwitchStaysUsableBesideEverythingElse)
{
    // The window at 1024 px with the references collapsed: the listen bar hidden, a tripped
    // pill, MONO and a solo banner.
    model.view.listenBar = false;
    model.mono = true;
    model.protection = trippedAt (1.047f, localTimeMs (14, 3, 27));
    toolbar.soloText = "SOLO HIGH-MID";

    for (const auto width : { 1024, 1000, 900, 560 })
    {
        toolbar.setSize (width, ToolbarLayout::height);
        toolbar.update();
        const auto& l = toolbar.getLayout();

        ASSERT_TRUE (toolbar.abSwitch.isVisible());
        EXPECT_GE (toolbar.abSwitch.getWidth(), ABSwitch::smallMinimumWidth) << width;
        EXPECT_EQ (toolbar.pill.getWidth(), toolbar.pill.preferredWidth()) << width;
        EXPECT_EQ (toolbar.pill.compact, l.compact) << width;
        EXPECT_EQ (toolbar.tonalToggle.showText, ! l.compact) << width;

        // A band heard alone always shows, whole or as "SOLO ×".
        ASSERT_FALSE (l.banner.isEmpty()) << width;
        EXPECT_EQ (l.banner.getWidth(), soloBannerWidth (l.bannerShortened ? shortSoloText (toolbar.soloText) : toolbar.soloText))
            << width;
        EXPECT_LE (toolbar.abSwitch.getRight() + 10, l.banner.getX()) << width;
    }

    EXPECT_EQ (shortSoloText ("SOLO HIGH-MID"), "SOLO");
}

} // namespace
} // namespace quenlis

