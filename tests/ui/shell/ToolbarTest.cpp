/*
 * Tests the toolbar at three levels: free functions that compute texts, colours and rectangles,
 * the protection pill as a lone component, and a whole Toolbar driven by a recording model.
 * Expected pixel positions are written out by hand, so a changed margin or gap shows up as a
 * changed number. The component tests change the model, call update(), then read the layout and
 * the child components back. The last part sweeps combinations of panels, solo text, protection
 * and MONO over many widths, and checks general rules there: nothing overlaps, nothing leaves the
 * toolbar, and no item shrinks when the toolbar grows.
 */
#include "tests/support/RecordingEditorModel.h"
#include "support/UiTestSupport.h"

#include <ui/base/Fonts.h>
#include <ui/base/Theme.h>
#include <ui/base/IconToggle.h>
#include <ui/shell/MainViewLayout.h>
#include <ui/shell/MainViewRefresh.h>
#include <ui/shell/Toolbar.h>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <tuple>

namespace quenlis
{
namespace
{
using test::mouseAt;
using test::RecordingEditorModel;

// Sets just the fields the trip text is made from; the others keep their defaults. The tests that
// compare whole texts pass a local time from localTimeMs().
ProtectionStatus trippedAt (float peak, std::int64_t timeMs)
{
    ProtectionStatus s;
    s.state = ProtectionStatus::tripped;
    s.peak = peak;
    s.tripTimeMs = timeMs;
    return s;
}

// Builds a time of day on a fixed date, so the expected texts can name the clock time directly.
std::int64_t localTimeMs (int hours, int minutes, int seconds)
{
    // juce::Time counts months from 0, so 11 is December. The last argument asks for local time:
    // the pill prints local time too, which keeps "14:03:27" right in any time zone the tests run
    // in.
    return juce::Time (2026, 11, 16, hours, minutes, seconds, 0, true).toMilliseconds();
}

// Covers both sides of full scale, silence and the non-finite peaks. The level is 20 * log10
// (peak): 1.047 gives 0.399, shown as +0.4, and 0.5 gives -6.02, shown as 6.0 behind a minus sign.
TEST (ProtectionTripText, LevelAndLocalTime)
{
    const auto at = localTimeMs (14, 3, 27);
    const auto inf = std::numeric_limits<float>::infinity();
    // The texts are UTF-8 bytes: a middle dot, and the true minus sign U+2212 instead of a hyphen.
    // The minus is a separate literal because a hex escape takes in each hex digit that follows,
    // so "\x92" joined to "6.0" would swallow the 6.
    const struct { float peak; const char* expected; } cases[] {
        { 1.047f, "+0.4 dB \xc2\xb7 14:03:27" },
        { 1.0f, "+0.0 dB \xc2\xb7 14:03:27" },          // at the limit of full scale: signed
        { 0.99999f, "+0.0 dB \xc2\xb7 14:03:27" },      // reads full scale: no minus
        { 0.5f, "\xe2\x88\x92" "6.0 dB \xc2\xb7 14:03:27" },
        { 0.0f, "\xe2\x88\x92" "inf dB \xc2\xb7 14:03:27" },
        { std::numeric_limits<float>::quiet_NaN(), "NaN/Inf \xc2\xb7 14:03:27" },
        { inf, "NaN/Inf \xc2\xb7 14:03:27" },
        { -inf, "NaN/Inf \xc2\xb7 14:03:27" },
    };

    // The bytes go through CharPointer_UTF8 because a juce::String made from a plain char pointer
    // expects ASCII. The peak is streamed to tell the cases apart when one fails.
    for (const auto& c : cases)
        EXPECT_EQ (protectionTripText (trippedAt (c.peak, at)), juce::String (juce::CharPointer_UTF8 (c.expected))) << c.peak;
}

// Off and armed share a width in both forms, so arming the pill does not move its neighbours. A
// trip widens it: 66 becomes 110 in the compact form, and the full form grows with its text.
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
        // Writes the fields directly, which is enough here because preferredWidth() works them out
        // afresh at each call.
        pill.status.state = c.state;
        pill.compact = c.compact;
        EXPECT_EQ (pill.preferredWidth(), c.width) << c.state << " " << c.compact;
    }

    pill.status = trippedAt (1.047f, localTimeMs (9, 0, 0));
    pill.compact = false;
    // A full tripped pill is 190 pixels of fixed parts plus the trip text in its own font, cut to
    // whole pixels. A change of font or size in the pill has to be made here too.
    EXPECT_EQ (pill.preferredWidth(), 190 + (int) textWidth (Fonts::font (500, 11.0f), pill.statusText()));
    // The free function must agree with the component, since a layout can be worked out from a
    // status without a pill at hand.
    EXPECT_EQ (protectionPillWidth (pill.status, false), pill.preferredWidth());

    // The tightest toolbar's tripped pill is its reset area alone; a pill that is not tripped
    // keeps its form.
    pill.resetOnly = true;
    // 62 is the width of the reset area, the same number the geometry and click tests use.
    EXPECT_EQ (pill.preferredWidth(), 62);
    // resetOnly stays set from above on purpose: in the armed state it has to be ignored, giving
    // the ordinary compact width.
    pill.status.state = ProtectionStatus::armed;
    pill.compact = true;
    EXPECT_EQ (pill.preferredWidth(), 66);
}

// Works on pillGeometry() alone, with a made-up caption width of 60, so the expected numbers do
// not depend on a font.
TEST (ProtectionPill, GeometryOfEachForm)
{
    const auto caption = 60.0f;

    // Tripped, compact: the reset area is the right 62 pixels; no caption and no trip text.
    auto p = pillGeometry (110, 30, ProtectionStatus::tripped, true, caption);
    // The reset area is cut from the right end at full height: 110 - 62 = 48.
    EXPECT_EQ (p.resetArea, juce::Rectangle<int> (48, 0, 62, 30));
    EXPECT_TRUE (p.shield);
    EXPECT_TRUE (p.captionBox.isEmpty());
    EXPECT_TRUE (p.textBox.isEmpty());
    EXPECT_TRUE (p.track.isEmpty());

    // Tripped, full: caption then the trip text up to the reset area.
    p = pillGeometry (250, 30, ProtectionStatus::tripped, false, caption);
    // Left to right: a 10.5 inset, 15 for the shield and a gap of 7, so the caption starts at
    // 32.5.
    EXPECT_FLOAT_EQ (p.captionBox.getX(), 10.5f + 15.0f + 7.0f);
    EXPECT_FLOAT_EQ (p.captionBox.getWidth(), caption + 1.0f);
    // The caption box is 61 wide and ends at 93.5, so the trip text starts at 100.5.
    EXPECT_FLOAT_EQ (p.textBox.getX(), p.captionBox.getRight() + 7.0f);
    // This comes to 177.5, while the reset area starts at 250 - 62 = 188. The text therefore stops
    // 10.5 pixels short of it.
    EXPECT_FLOAT_EQ (p.textBox.getRight(), 10.5f + (249.0f - 20.0f - 62.0f));
    EXPECT_LE (p.textBox.getRight(), (float) p.resetArea.getX());

    // Not tripped: no reset area; the knob sits 2 pixels inside the track's left end when off
    // and against its right end when armed.
    const auto off = pillGeometry (132, 30, ProtectionStatus::off, false, caption);
    const auto armed = pillGeometry (132, 30, ProtectionStatus::armed, false, caption);
    EXPECT_TRUE (off.resetArea.isEmpty());
    // The track stays put between off and armed; the state shows in the knob's place on it.
    EXPECT_EQ (off.track, armed.track);
    EXPECT_EQ (off.track.getWidth(), 24.0f);
    EXPECT_FLOAT_EQ (off.track.getCentreY(), 15.0f);
    EXPECT_FLOAT_EQ (off.knob.getX(), off.track.getX() + 2.0f);
    EXPECT_FLOAT_EQ (armed.knob.getRight(), armed.track.getRight() - 2.0f);

    // The reset area alone: no room for the shield, which is then not drawn over it.
    p = pillGeometry (62, 30, ProtectionStatus::tripped, true, caption);
    // At 62 pixels the reset area takes the whole pill, from x = 0.
    EXPECT_EQ (p.resetArea, juce::Rectangle<int> (0, 0, 62, 30));
    EXPECT_FALSE (p.shield);

    // Smaller than its parts: nothing negative.
    p = pillGeometry (5, 3, ProtectionStatus::tripped, false, caption);
    // The reset area shrinks to the pill's own 5 by 3 pixels instead of starting left of it at 5 -
    // 62 = -57.
    EXPECT_EQ (p.resetArea, juce::Rectangle<int> (0, 0, 5, 3));
    EXPECT_GE (p.textBox.getWidth(), 0.0f);
}

// The second argument is the phase of the pulse. It fades the icon of a tripped pill between full
// strength at 0 and 35 percent at 0.5.
TEST (ProtectionPill, ColoursFollowStateAndPulse)
{
    EXPECT_EQ (pillColours (ProtectionStatus::tripped, 0.0f).icon, Theme::red);
    EXPECT_EQ (pillColours (ProtectionStatus::tripped, 0.5f).icon, Theme::red.withAlpha ((juce::uint8) 89));   // 255 * 0.35
    // A quarter of the way through, the alpha is midway between the two ends: (255 + 89.25) / 2 =
    // 172.1, cut to 172.
    EXPECT_EQ (pillColours (ProtectionStatus::tripped, 0.25f).icon.getAlpha(), 172);
    EXPECT_EQ (pillColours (ProtectionStatus::tripped, 0.0f).caption, juce::Colours::white);
    // An armed icon keeps its full colour at the phase where a tripped one is faintest.
    EXPECT_EQ (pillColours (ProtectionStatus::armed, 0.5f).icon, Theme::green);
    EXPECT_EQ (pillColours (ProtectionStatus::armed, 0.0f).outline, Theme::green.withAlpha ((juce::uint8) 0x73));
    EXPECT_EQ (pillColours (ProtectionStatus::off, 0.0f).icon, Theme::textMuted);
    EXPECT_EQ (pillColours (ProtectionStatus::off, 0.0f).outline, faintOutline());
}

// The pill reports what was asked for through its callbacks and does not change its own state, so
// the test sets each state by hand between the clicks.
TEST (ProtectionPill, ClicksAskForArmingOrReset)
{
    ProtectionPill pill;
    // The width decides where the reset area begins: 190 - 62 = 128. The click positions below lie
    // on either side of that edge.
    pill.setSize (190, 30);
    std::vector<bool> armed;
    int resets = 0;
    // Records the requested value, not just the call, so the final comparison checks both the
    // order and the direction of the requests.
    pill.onArmedToggled = [&] (bool a) { armed.push_back (a); };
    pill.onResetClicked = [&] { ++resets; };

    pill.status.state = ProtectionStatus::off;
    pill.mouseUp (mouseAt (pill, { 20.0f, 10.0f }));
    pill.mouseUp (mouseAt (pill, { 200.0f, 10.0f }));      // released outside: nothing
    pill.status.state = ProtectionStatus::armed;
    pill.mouseUp (mouseAt (pill, { 180.0f, 10.0f }));
    // A click on an off pill asks for true and one on an armed pill for false. The release at x =
    // 200, beyond the 190 pixels, left no entry between them.
    EXPECT_EQ (armed, (std::vector<bool> { true, false }));

    pill.status.state = ProtectionStatus::tripped;
    pill.mouseUp (mouseAt (pill, { 20.0f, 10.0f }));       // the left part of a tripped pill: nothing
    pill.mouseUp (mouseAt (pill, { 127.0f, 10.0f }));      // just left of the reset area
    EXPECT_EQ (resets, 0);
    pill.mouseUp (mouseAt (pill, { 128.0f, 10.0f }));      // the right 62 pixels
    pill.mouseUp (mouseAt (pill, { 189.0f, 29.0f }));
    EXPECT_EQ (resets, 2);
    // Still the two requests from before the trip: no click on the tripped pill asked for arming
    // or disarming.
    EXPECT_EQ (armed.size(), 2u);
}

// setStatus() returns whether anything on screen changes. A wrong true costs needless repaints,
// and a wrong false leaves an old text standing.
TEST (ProtectionPill, RepaintsOnlyForAVisibleChange)
{
    ProtectionPill pill;
    auto s = trippedAt (1.2f, 1000);
    EXPECT_TRUE (pill.setStatus (s));
    EXPECT_FALSE (pill.setStatus (s));

    s.limitDb = -1.0f;                  // not shown
    s.lookaheadSamples = 64;
    EXPECT_FALSE (pill.setStatus (s));

    // Moves the trip from second 1 to second 2, which the text shows because it prints seconds.
    s.tripTimeMs = 2000;
    EXPECT_TRUE (pill.setStatus (s));

    // NaN compares unequal to itself, so a plain comparison of the peaks would report a change at
    // every call. The second call below must see the two as the same.
    s.peak = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (pill.setStatus (s));
    EXPECT_FALSE (pill.setStatus (s));  // a NaN peak is not new on every tick
}

// Places the items from the right edge inwards and takes the switch last, from whatever is left.
// Heights are centred in the 44 pixels: 26-pixel buttons start at y = 9, the 30-pixel pill at 7
// and the 20-pixel badges at 12.
TEST (ToolbarLayout, ItemsFromTheRightEnd)
{
    ToolbarItems items;
    items.tonalToggle = 80;
    items.metersToggle = 90;
    items.listenBarToggle = 70;
    items.pill = 132;
    items.banner = 100;
    items.mono = true;
    items.abSwitch = true;
    const auto l = layoutToolbar (1000, 44, items);

    EXPECT_FALSE (l.compact);
    EXPECT_TRUE (l.fits);
    // The end margin is 14, so the button starts at 1000 - 14 - 26 = 960.
    EXPECT_EQ (l.settingsButton, juce::Rectangle<int> (960, 9, 26, 26));
    // A gap of 14 sets the toggles off from the settings button: 960 - 14 - 70 = 876. Between the
    // toggles the gap is 6, as in 876 - 6 - 90 = 780 for the next one.
    EXPECT_EQ (l.listenBarToggle, juce::Rectangle<int> (876, 9, 70, 26));
    EXPECT_EQ (l.metersToggle, juce::Rectangle<int> (780, 9, 90, 26));
    EXPECT_EQ (l.tonalToggle, juce::Rectangle<int> (694, 9, 80, 26));
    EXPECT_EQ (l.showLabel, juce::Rectangle<int> (650, 0, 36, 44));
    // 14 pixels separate the pill from the label at 650: 650 - 14 - 132 = 504. From here leftwards
    // the gap is 10.
    EXPECT_EQ (l.pill, juce::Rectangle<int> (504, 7, 132, 30));
    EXPECT_EQ (l.monoBadge, juce::Rectangle<int> (442, 12, 52, 20));
    EXPECT_EQ (l.banner, juce::Rectangle<int> (332, 12, 100, 20));
    // The switch gets what lies between x = 174, which is 16 past the logo's click area, and 322,
    // so 148 pixels.
    EXPECT_EQ (l.abSwitch, juce::Rectangle<int> (174, 7, 148, 30));     // ends 10 before the banner
    // The text width is rounded up, because a box a fraction too narrow could cut off the last
    // letter. The box starts 8 pixels after the logo, at 14 + 24 + 8 = 46.
    EXPECT_EQ (l.productName, juce::Rectangle<int> (46, 0, (int) std::ceil (textWidth (Fonts::font (600, 14.0f, 0.02f), "Quenlis")), 44));
    EXPECT_EQ (l.logo, juce::Rectangle<int> (14, 10, 24, 24));
    EXPECT_EQ (l.logoClickArea, juce::Rectangle<int> (8, 0, 150, 44));

    // Plenty of room: the switch is never wider than 214.
    items.banner = 0;
    items.mono = false;
    EXPECT_EQ (layoutToolbar (2000, 44, items).abSwitch.getWidth(), 214);
    EXPECT_TRUE (layoutToolbar (2000, 44, items).banner.isEmpty());

    // While the switch lives in the listen bar the toolbar has none.
    items.abSwitch = false;
    EXPECT_TRUE (layoutToolbar (1000, 44, items).abSwitch.isEmpty());
}

// Checks that running out of room yields fits = false and items beyond the left edge, not negative
// or squeezed sizes.
TEST (ToolbarLayout, NarrowToolbarsOverhangInsteadOfShrinking)
{
    // Too narrow for any form: the tightest one, its items at their own sizes.
    ToolbarItems items;
    items.tonalToggle = items.metersToggle = items.listenBarToggle = 80;
    items.pill = 132;
    items.compactPill = 66;
    items.abSwitch = true;

    // At 100 pixels the fixed items alone need more than the toolbar has, so each form that can
    // give way has done so.
    const auto l = layoutToolbar (100, 44, items);
    EXPECT_FALSE (l.fits);
    EXPECT_TRUE (l.compact && l.narrow && l.tight);
    EXPECT_TRUE (l.showLabel.isEmpty());
    EXPECT_TRUE (l.productName.isEmpty());
    // The tight form has an end margin of 8 instead of 14: 100 - 8 - 26 = 66. The toggles follow
    // at gaps of 6, in their 36-pixel icon form.
    EXPECT_EQ (l.settingsButton, juce::Rectangle<int> (66, 9, 26, 26));
    EXPECT_EQ (l.listenBarToggle, juce::Rectangle<int> (24, 9, 36, 26));
    // After the listen bar toggle and its gap, 10 pixels remain from x = 8 to 18. A 36-pixel
    // toggle centred on them starts at 13 - 18 = -5.
    EXPECT_EQ (l.metersToggle, juce::Rectangle<int> (-5, 9, 36, 26));     // 10 taken, centred on them
    // With no space left it is centred on x = 8, hence 8 - 18 = -10.
    EXPECT_EQ (l.tonalToggle, juce::Rectangle<int> (-10, 9, 36, 26));     // nothing left
    EXPECT_EQ (l.pill.getWidth(), 66);
    EXPECT_EQ (l.abSwitch, juce::Rectangle<int> (38, 7, 0, 30));

    // The degenerate size of a toolbar that has not been given bounds yet: buttons keep their size
    // and the other widths stop at zero.
    const auto none = layoutToolbar (0, 0, items);
    EXPECT_EQ (none.settingsButton.getWidth(), 26);
    EXPECT_GE (none.abSwitch.getWidth(), 0);
    EXPECT_GE (none.logoClickArea.getWidth(), 0);
}

// Shrinks one crowded toolbar step by step and checks which item gives way next. The order is part
// of the behaviour: a later form may be used just where the earlier ones together are not enough.
TEST (ToolbarLayout, FormsGiveWayOneAtATime)
{
    // The toolbar of a window with the listen bar hidden, a tripped pill, MONO and a solo banner.
    ToolbarItems items;
    items.tonalToggle = 78;
    items.metersToggle = 86;
    items.listenBarToggle = 71;
    items.pill = 278;
    items.compactPill = 110;
    items.tripped = true;
    items.banner = 113;
    items.shortBanner = 60;
    items.mono = true;
    items.abSwitch = true;
    items.spareToggle = PanelToggle::meters;

    // At 1220 everything fits exactly. The full items reach from the right edge down to the banner
    // at x = 398, the switch ends 10 before it at 388, and 388 - 174 = 214 is its largest width.
    const struct { int width; bool compact, narrow, shortened, tight, meters, mono, resetOnly; int switchWidth; } cases[] {
        { 1220, false, false, false, false, true, true, false, 214 },   // room for everything
        { 1024, true, false, false, false, true, true, false, 214 },    // compact, with the band's name
        { 900, true, false, false, false, true, true, false, 214 },
        { 704, true, true, false, false, true, true, false, 161 },      // the product name gives way first
        { 568, true, true, true, false, true, true, false, 78 },        // then the band's name
        { 520, true, true, true, true, true, true, false, 76 },         // then the spacing
        { 480, true, true, true, true, false, true, false, 78 },        // then the toggle that cannot be clicked
        { 420, true, true, true, true, false, false, false, 76 },       // then MONO
        { 372, true, true, true, true, false, false, true, 76 },        // then the pill's shield
    };

    for (const auto& c : cases)
    {
        const auto l = layoutToolbar (c.width, 44, items);
        EXPECT_TRUE (l.fits) << c.width;
        EXPECT_EQ (l.compact, c.compact) << c.width;
        EXPECT_EQ (l.narrow, c.narrow) << c.width;
        EXPECT_EQ (l.productName.isEmpty(), c.narrow) << c.width;
        EXPECT_EQ (l.bannerShortened, c.shortened) << c.width;
        // The banner has two widths here, 60 and 113, and nothing in between: it is swapped for
        // the short text, not squeezed.
        EXPECT_EQ (l.banner.getWidth(), c.shortened ? 60 : 113) << c.width;
        EXPECT_EQ (l.tight, c.tight) << c.width;
        EXPECT_EQ (! l.metersToggle.isEmpty(), c.meters) << c.width;
        // The tonal toggle stays at each of these widths because spareToggle names the meters.
        EXPECT_FALSE (l.tonalToggle.isEmpty()) << c.width;
        EXPECT_EQ (! l.monoBadge.isEmpty(), c.mono) << c.width;
        EXPECT_EQ (l.pillResetOnly, c.resetOnly) << c.width;
        EXPECT_EQ (l.pill.getWidth(), c.resetOnly ? 62 : c.compact ? 110 : 278) << c.width;
        // The switch takes up the slack until the next form gives way. From 520 to 480 the toolbar
        // loses 40 pixels, but dropping a 36-pixel toggle and its gap of 6 returns 42, so 76
        // becomes 78. At 420, MONO returns 52 + 6 for the 60 lost, and at 372 the pill returns 110
        // - 62 = 48 for the 48 lost.
        EXPECT_EQ (l.abSwitch.getWidth(), c.switchWidth) << c.width;
        EXPECT_GE (l.abSwitch.getWidth(), ABSwitch::smallMinimumWidth) << c.width;
        // The gap before the banner follows the spacing, 6 when tight and 10 otherwise, so the
        // bound has to change with the form.
        EXPECT_LE (l.abSwitch.getRight() + (c.tight ? 6 : 10), l.banner.getX()) << c.width;
    }

    // A panel toggle that can be clicked never gives way, and a toolbar that would need it to
    // overhangs instead.
    items.spareToggle = PanelToggle::none;
    // Keeping this toggle takes back its 42 pixels, which would leave the switch 76 - 42 = 34,
    // below its minimum. The layout then reports that it does not fit.
    EXPECT_FALSE (layoutToolbar (372, 44, items).metersToggle.isEmpty());
    EXPECT_FALSE (layoutToolbar (372, 44, items).fits);

    // A switch in the listen bar takes nothing from the others.
    items.abSwitch = false;
    const auto hidden = layoutToolbar (1000, 44, items);
    // Without the switch the full forms fit in 1000 pixels: the banner starts at 178, still clear
    // of the logo's click area, which ends at 158.
    EXPECT_EQ (hidden.banner.getWidth(), 113);
    EXPECT_FALSE (hidden.compact);
}

// Owns a recording model and a toolbar connected to it, and counts the toolbar's callbacks. Each
// test gets a fresh set.
struct ToolbarFixture : testing::Test
{
    // Declared ahead of the toolbar, so it exists before the first layout and is released after
    // the toolbar is gone.
    const std::shared_ptr<Fonts> fonts = Fonts::get();      // kept loaded for every layout

    ToolbarFixture()
    {
        toolbar.setSize (1000, ToolbarLayout::height);
        toolbar.onPanelsChanged = [this] { ++panelsChanged; };
        toolbar.onLogoClicked = [this] { ++logoClicks; };
        toolbar.onSettingsClicked = [this] { ++settingsClicks; };
    }

    // Goes through the button's real click path, so a disabled button ignores it. triggerClick()
    // posts a message instead of calling the handler, and the effect is there once the pending
    // messages have been delivered.
    void click (juce::Button& b)
    {
        b.triggerClick();
        test::deliverPendingMessages();
    }

    // Has to stay ahead of the toolbar, which is built from it: members are created in this order
    // and destroyed in reverse.
    RecordingEditorModel model;
    Toolbar toolbar { model };
    int panelsChanged = 0, logoClicks = 0, settingsClicks = 0;
};

// Checks both directions: update() brings the model's values into the controls, and the controls'
// callbacks reach the model as requests.
TEST_F (ToolbarFixture, ControlsFollowTheModel)
{
    EXPECT_EQ (toolbar.tonalToggle.getName(), "Tonal");
    EXPECT_EQ (toolbar.listenBarToggle.getName(), "A | B");
    EXPECT_EQ (toolbar.metersToggle.getTooltip(), "Show or hide Meters");
    EXPECT_EQ (toolbar.listenBarToggle.getTooltip(), "Show or hide the A | B listen bar");
    EXPECT_EQ (toolbar.settingsButton.getTooltip(), "Settings");
    // No update() has run in this test yet, so these values come from building the toolbar on the
    // default view.
    EXPECT_TRUE (toolbar.tonalToggle.getToggleState());
    EXPECT_TRUE (toolbar.tonalToggle.isEnabled());
    EXPECT_FALSE (toolbar.abSwitch.isVisible());
    EXPECT_TRUE (toolbar.getLayout().monoBadge.isEmpty());

    model.view.listenBar = false;
    model.mono = true;
    model.protection = trippedAt (1.5f, 1000);
    // The changes to the model above show after this call; the toolbar is read again from here on.
    toolbar.update();
    EXPECT_TRUE (toolbar.abSwitch.isVisible());
    EXPECT_TRUE (toolbar.mono);
    EXPECT_FALSE (toolbar.getLayout().monoBadge.isEmpty());
    EXPECT_EQ (toolbar.pill.status.state, ProtectionStatus::tripped);
    EXPECT_EQ (toolbar.pill.getWidth(), toolbar.pill.preferredWidth());
    // The label sits at the same distance of 14 pixels as in the pure layout test, now with a pill
    // whose width follows its trip text.
    EXPECT_EQ (toolbar.getLayout().pill.getRight(), toolbar.getLayout().showLabel.getX() - 14);

    // Calls the callbacks directly, since the mouse handling is covered on its own. The point here
    // is that the toolbar has connected each one to the matching request.
    toolbar.abSwitch.onChange (true);
    toolbar.pill.onArmedToggled (false);
    toolbar.pill.onResetClicked();
    EXPECT_EQ (model.listenRequests, std::vector<bool> { true });
    EXPECT_EQ (model.armedRequests, std::vector<bool> { false });
    EXPECT_EQ (model.resetRequests, 1);
}

// At least one of Tonal and Meters has to stay shown. Hiding one disables the other's toggle, and
// the click handler refuses as well, so the rule does not hang on the button state alone.
TEST_F (ToolbarFixture, TheLastPanelCannotBeHidden)
{
    click (toolbar.tonalToggle);
    EXPECT_FALSE (model.view.showTonal);
    EXPECT_TRUE (model.view.showMeters);
    EXPECT_EQ (panelsChanged, 1);
    // The toggle of the panel that is left is the one disabled; the hidden panel's toggle has to
    // stay enabled or it could not be brought back.
    EXPECT_FALSE (toolbar.metersToggle.isEnabled());
    EXPECT_TRUE (toolbar.tonalToggle.isEnabled());

    click (toolbar.metersToggle);           // disabled: nothing
    EXPECT_TRUE (model.view.showMeters);
    EXPECT_EQ (panelsChanged, 1);

    // A click that reaches the handler anyway keeps the panel.
    toolbar.metersToggle.setToggleState (false, juce::dontSendNotification);
    // Imitates a button that has already flipped itself off before its handler runs. The handler
    // must flip it back, or it would read "off" beside a visible panel.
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
    // Three changes were counted: Tonal off, Tonal on and the listen bar. The refused clicks on
    // Meters added none.
    EXPECT_EQ (panelsChanged, 3);

    click (toolbar.settingsButton);
    EXPECT_EQ (settingsClicks, 1);
}

// Moves one toolbar between its forms by width and by state, checking that the children take on
// the new form and can go back to the old one.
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
    // Uses the width the layout gave the pill, so this ties the compact flag and the bounds
    // together: a full form squeezed into 110 pixels would fail here.
    const auto p = toolbar.pill.geometry();
    EXPECT_TRUE (p.captionBox.isEmpty());
    EXPECT_TRUE (p.textBox.isEmpty());
    EXPECT_EQ (p.resetArea.getWidth(), 62);

    // A smaller pill after the trip is cleared: the width has to follow the state back down, not
    // just up.
    model.protection.state = ProtectionStatus::armed;
    toolbar.update();
    EXPECT_EQ (toolbar.pill.getWidth(), 66);

    // Changes the size without update(), so the resize alone has to lay out again and restore the
    // full forms.
    toolbar.setSize (760, ToolbarLayout::height);
    EXPECT_FALSE (toolbar.getLayout().compact);
    EXPECT_TRUE (toolbar.tonalToggle.showText);
    EXPECT_EQ (toolbar.pill.getWidth(), 132);

    // Hiding the listen bar brings the switch into the toolbar, and its width is what pushes the
    // 400-pixel toolbar into the narrow form.
    model.view.listenBar = false;
    toolbar.update();
    toolbar.setSize (400, ToolbarLayout::height);
    EXPECT_TRUE (toolbar.getLayout().productName.isEmpty());
    EXPECT_EQ (toolbar.getLayout().logoClickArea.getRight(), 48);
    // The narrow click area ends at 48 and the switch starts 2 pixels later, so a click on the
    // switch cannot count as one on the logo.
    EXPECT_EQ (toolbar.abSwitch.getX(), 50);
}

// The click area is half open: with the name it covers x = 8 to 157, and without it 8 to 47. The
// pairs of cases sit on both sides of each edge.
TEST_F (ToolbarFixture, LogoAreaClicks)
{
    const struct { int width; float x; bool counts; } cases[] {
        { 1000, 8.0f, true }, { 1000, 7.0f, false }, { 1000, 157.0f, true }, { 1000, 158.0f, false },
        { 400, 47.0f, true }, { 400, 48.0f, false },
    };

    for (const auto& c : cases)
    {
        toolbar.setSize (c.width, ToolbarLayout::height);
        // Counts the difference per case, so one wrong case does not make the following ones fail
        // too.
        const auto before = logoClicks;
        toolbar.mouseUp (mouseAt (toolbar, { c.x, 20.0f }));
        EXPECT_EQ (logoClicks - before, c.counts ? 1 : 0) << c.width << " " << c.x;
    }

    toolbar.mouseUp (mouseAt (toolbar, { 20.0f, 44.0f }));   // below the toolbar
    // The three cases that count are the ones at 8, 157 and 47; this last click adds nothing.
    EXPECT_EQ (logoClicks, 3);
}

// Follows one banner from layout through tooltip to click. The click ends the solo in the model
// and also removes the text and the area, without an update() in between.
TEST_F (ToolbarFixture, ClickingTheSoloBannerEndsTheSolo)
{
    model.soloBand = 3;
    toolbar.soloText = "SOLO HIGH-MID";
    // soloText is a plain field, so setting it lays nothing out. Calling resized() makes room for
    // the banner.
    toolbar.resized();

    const auto banner = toolbar.getLayout().banner;
    // The measured text includes the cross at its end, and 20 pixels of padding are added after
    // cutting the width to whole pixels.
    EXPECT_EQ (banner.getWidth(), (int) textWidth (Fonts::font (700, 11.0f), soloBannerText ("SOLO HIGH-MID")) + 20);
    // MONO is off, so the banner takes the place beside the pill, at the usual gap of 10.
    EXPECT_EQ (banner.getRight(), toolbar.getLayout().pill.getX() - 10);
    EXPECT_EQ (soloBannerText ("SOLO LOW"), juce::String (juce::CharPointer_UTF8 ("SOLO LOW  \xc3\x97")));

    toolbar.mouseMove (mouseAt (toolbar, banner.getCentre().toFloat()));
    EXPECT_EQ (toolbar.getTooltip(), "You hear one band only (Band Solo). Click to hear everything.");
    // Lies above the 20-pixel banner, which starts at y = 12, so the tooltip has to go when the
    // mouse leaves the banner but stays on the toolbar.
    toolbar.mouseMove (mouseAt (toolbar, { 600.0f, 2.0f }));
    EXPECT_TRUE (toolbar.getTooltip().isEmpty());

    toolbar.mouseUp (mouseAt (toolbar, banner.getCentre().toFloat()));
    // -1 stands for no band being heard alone.
    EXPECT_EQ (model.soloBand, -1);
    EXPECT_TRUE (toolbar.soloText.isEmpty());
    EXPECT_TRUE (toolbar.getLayout().banner.isEmpty());

    // Same point as before, but the banner is gone: the tooltip must follow the present layout,
    // not a remembered area.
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
    // Set by hand because update() does not fill it in from the model; it stays through the calls
    // in the loop.
    toolbar.soloText = "SOLO HIGH-MID";

    // The widths run from roomy to tight within one toolbar, so each layout also has to overwrite
    // what the previous one left in the children.
    for (const auto width : { 1024, 1000, 900, 560 })
    {
        toolbar.setSize (width, ToolbarLayout::height);
        toolbar.update();
        const auto& l = toolbar.getLayout();

        // An ASSERT, since the width checks that follow mean nothing for a hidden switch.
        ASSERT_TRUE (toolbar.abSwitch.isVisible());
        EXPECT_GE (toolbar.abSwitch.getWidth(), ABSwitch::smallMinimumWidth) << width;
        EXPECT_EQ (toolbar.pill.getWidth(), toolbar.pill.preferredWidth()) << width;
        EXPECT_EQ (toolbar.pill.compact, l.compact) << width;
        EXPECT_EQ (toolbar.tonalToggle.showText, ! l.compact) << width;

        // A band heard alone always shows, whole or as "SOLO ×".
        ASSERT_FALSE (l.banner.isEmpty()) << width;
        // The banner has to be exactly as wide as the text it draws, so the layout's flag and its
        // width must agree on which text that is.
        EXPECT_EQ (l.banner.getWidth(), soloBannerWidth (l.bannerShortened ? shortSoloText (toolbar.soloText) : toolbar.soloText))
            << width;
        // Demands the full gap of 10 even at 560: shortening the banner has to be enough there,
        // without the tight spacing.
        EXPECT_LE (toolbar.abSwitch.getRight() + 10, l.banner.getX()) << width;
    }

    EXPECT_EQ (shortSoloText ("SOLO HIGH-MID"), "SOLO");
}


// The toolbar at every width the window gives it. The window lays its main view out at the
// natural size of the panels shown and scales it as a whole, so whatever the scale the toolbar
// is as wide as one of these.
struct WindowShape
{
    EditorModel::View view;
    // Read from the laid-out main view instead of computed here, so it follows changes to the
    // panels' sizes.
    int width;
};

// Lists the panel choices with the toolbar width that belongs to each. Of the 16 combinations, the
// 4 with neither Tonal nor Meters are skipped, which leaves 12.
std::vector<WindowShape> windowShapes()
{
    std::vector<WindowShape> shapes;

    for (const auto collapsed : { false, true })
        for (const auto tonal : { false, true })
            for (const auto meters : { false, true })
                for (const auto listenBar : { false, true })
                {
                    if (! tonal && ! meters)
                        continue;       // the last panel cannot be hidden

                    EditorModel::View v;
                    v.referencesCollapsed = collapsed;
                    v.showTonal = tonal;
                    v.showMeters = meters;
                    v.listenBar = listenBar;
                    // Passing the view's own preferred size keeps the scale out of it, so the
                    // width is in the pixels the toolbar lays itself out in.
                    const auto main = layoutMainView (mainViewPreferredWidth (v), mainViewPreferredHeight (v), v);
                    shapes.push_back ({ v, main.toolbar.getWidth() });
                }

    return shapes;
}

/** What the toolbar shows besides its panels: a soloed band, the protection and MONO. */
struct ToolbarStates
{
    // Empty when no band is heard alone.
    juce::String solo;
    // One of the ProtectionStatus states; the peak and time of a trip are chosen by the test that
    // uses it.
    int protection;
    bool mono;
};

// Crosses each distinct solo text, the empty one included, with three protection states and MONO
// on and off, so six entries per text.
std::vector<ToolbarStates> toolbarStates()
{
    // Every band name the solo banner can carry, for every number of bands.
    juce::StringArray solos { "" };

    // One to five crossovers make two to six bands. The same name can occur for several counts, so
    // duplicates are dropped to keep the sweeps short.
    for (int crossovers = 1; crossovers <= 5; ++crossovers)
    {
        EditorModel::View v;
        // The count of the crossovers is what varies here; they share one frequency.
        v.crossovers.assign ((size_t) crossovers, 1000.0);

        // Inclusive, because there is one band more than there are crossovers.
        for (int band = 0; band <= crossovers; ++band)
            solos.addIfNotAlreadyThere (soloTextFor (band, v));
    }

    std::vector<ToolbarStates> states;

    for (const auto& solo : solos)
        for (const auto protection : { ProtectionStatus::off, ProtectionStatus::armed, ProtectionStatus::tripped })
            for (const auto mono : { false, true })
                states.push_back ({ solo, protection, mono });

    return states;
}

/** A trip whose text is as wide as a trip text gets (the largest finite peak). */
ProtectionStatus widestTrip()
{
    // The largest float is about 3.4e38, or 20 * 38.53 = 770.6 dB. That is three digits before the
    // point, where ordinary peaks have one or two.
    return trippedAt (std::numeric_limits<float>::max(), localTimeMs (20, 48, 48));
}

using NamedAreas = std::vector<std::pair<const char*, juce::Rectangle<int>>>;

// Has to use the same font, size and spacing as the toolbar's own name, like the expectation in
// ItemsFromTheRightEnd.
int productNameTextWidth()
{
    return (int) std::ceil (textWidth (Fonts::font (600, 14.0f, 0.02f), "Quenlis"));
}

/** Everything a toolbar component draws, by name, in toolbar pixels. */
NamedAreas drawnItems (const Toolbar& toolbar)
{
    // Takes the painted items from the layout and the child components from their real bounds, so
    // a child that was not moved to its place in the layout is noticed.
    const auto& l = toolbar.getLayout();
    // drawnWhole() looks for the names "logo" and "name" to exempt them from the click area check,
    // so both must stay spelled this way in the two overloads.
    NamedAreas items { { "logo", l.logo } };

    // The product name as far as its text reaches.
    if (! l.productName.isEmpty())
        items.emplace_back ("name", l.productName.withWidth (productNameTextWidth()));

    if (toolbar.abSwitch.isVisible())
        items.emplace_back ("A/B", toolbar.abSwitch.getBounds());

    // Needs both a text and an area: without a text nothing is painted, whatever the layout
    // reserved.
    if (toolbar.soloText.isNotEmpty() && ! l.banner.isEmpty())
        items.emplace_back ("banner", l.banner);

    if (toolbar.mono && ! l.monoBadge.isEmpty())
        items.emplace_back ("MONO", l.monoBadge);

    if (! l.showLabel.isEmpty())
        items.emplace_back ("SHOW", l.showLabel);

    const std::pair<const char*, const juce::Component*> children[] {
        { "pill", &toolbar.pill }, { "tonal", &toolbar.tonalToggle }, { "meters", &toolbar.metersToggle },
        { "listen bar", &toolbar.listenBarToggle }, { "settings", &toolbar.settingsButton },
    };

    // A hidden child is left out, since its bounds say nothing about what is on screen.
    for (const auto& [name, child] : children)
        if (child->isVisible())
            items.emplace_back (name, child->getBounds());

    return items;
}

/** Everything a layout places, by name. */
NamedAreas drawnItems (const ToolbarLayout& l)
{
    // Here the product name counts with its whole box, as there is no component to ask what is
    // drawn.
    const NamedAreas all {
        { "logo", l.logo }, { "name", l.productName }, { "A/B", l.abSwitch }, { "banner", l.banner },
        { "MONO", l.monoBadge }, { "SHOW", l.showLabel }, { "pill", l.pill }, { "tonal", l.tonalToggle },
        { "meters", l.metersToggle }, { "listen bar", l.listenBarToggle }, { "settings", l.settingsButton },
    };

    NamedAreas shown;
    // An empty rectangle is how a layout says that an item gave way, so those are dropped before
    // the overlap check.
    std::copy_if (all.begin(), all.end(), std::back_inserter (shown), [] (const auto& item) { return ! item.second.isEmpty(); });
    return shown;
}

/** Nothing drawn over anything else or past the toolbar's edges; the logo's click area clear
    of everything but the logo and the name. */
testing::AssertionResult drawnWhole (const NamedAreas& items, juce::Rectangle<int> bounds, juce::Rectangle<int> logoClickArea)
{
    // Compares each pair once and stops at the first fault, naming the items and their rectangles
    // in the failure.
    for (size_t i = 0; i < items.size(); ++i)
    {
        // Touching the edge is allowed; so are two neighbours that share an edge in the check
        // below.
        if (! bounds.contains (items[i].second))
            return testing::AssertionFailure() << items[i].first << " " << items[i].second.toString() << " leaves the toolbar";

        for (size_t j = i + 1; j < items.size(); ++j)
            if (items[i].second.intersects (items[j].second))
                return testing::AssertionFailure() << items[i].first << " " << items[i].second.toString() << " and "
                                                   << items[j].first << " " << items[j].second.toString() << " overlap";

        // Turned into a juce::String so that the comparison is of the text and not of two
        // pointers.
        const auto name = juce::String (items[i].first);

        if (name != "logo" && name != "name" && logoClickArea.intersects (items[i].second))
            return testing::AssertionFailure() << "a click on " << items[i].first << " opens the about sheet";
    }

    return testing::AssertionSuccess();
}

testing::AssertionResult drawnWhole (const Toolbar& toolbar)
{
    return drawnWhole (drawnItems (toolbar), toolbar.getLocalBounds(), toolbar.getLayout().logoClickArea);
}

/** The forms the toolbar shows, as lengths: a wider toolbar shows each at least as long. */
std::vector<int> formLengths (const Toolbar& toolbar)
{
    // The A/B switch is left out on purpose. Its width follows the free space and can drop in a
    // wider toolbar: in FormsGiveWayOneAtATime it is 78 at 480 pixels but 76 at 520.
    const auto& l = toolbar.getLayout();
    const auto shown = [] (const juce::Component& c) { return c.isVisible() ? c.getWidth() : 0; };
    // The callers compare two lists place by place, so the order here must be the same for every
    // call. The name counts as shown or not, 0 or 1.
    return { l.productName.isEmpty() ? 0 : 1, l.banner.getWidth(), l.monoBadge.getWidth(), toolbar.pill.getWidth(),
             l.showLabel.getWidth(), shown (toolbar.tonalToggle), shown (toolbar.metersToggle), shown (toolbar.listenBarToggle) };
}

std::vector<int> formLengths (const ToolbarLayout& l)
{
    // The same idea for a bare layout, where an item that gave way has an empty rectangle and so a
    // length of 0. Its lists are compared with each other, not with the toolbar's.
    return { l.productName.getWidth(), l.banner.getWidth(), l.monoBadge.getWidth(), l.pill.getWidth(),
             l.showLabel.getWidth(), l.tonalToggle.getWidth(), l.metersToggle.getWidth(), l.listenBarToggle.getWidth() };
}

// Drives the real component through each window shape and state. First each result is checked on
// its own, then the forms at different widths are compared, which needs the results collected
// beforehand.
TEST_F (ToolbarFixture, ShowsWholeAtEveryWidthTheWindowTakes)
{
    // Keyed by the states alone: the forms at each width, to compare the widths with each other.
    std::map<std::tuple<juce::String, int, bool, bool>, std::map<int, std::vector<int>>> forms;
    const auto shapes = windowShapes();

    for (const auto& states : toolbarStates())
        for (const auto& shape : shapes)
        {
            model.view = shape.view;
            model.mono = states.mono;
            model.protection.state = states.protection;

            // Replaces the whole status, so a tripped pill is tested at its widest text and the
            // layout is under the greatest pressure.
            if (states.protection == ProtectionStatus::tripped)
                model.protection = widestTrip();

            toolbar.soloText = states.solo;
            toolbar.setSize (shape.width, ToolbarLayout::height);
            // Must come last. setSize() lays out just when the size differs, so for two states at
            // one width it is update() that brings in the new state.
            toolbar.update();

            const auto& l = toolbar.getLayout();
            // A lambda, because gtest evaluates the streamed part when a check fails; the text is
            // not built for the many that pass.
            const auto what = [&] {
                return testing::Message() << shape.width << " px, listen bar " << shape.view.listenBar << ", tonal "
                                          << shape.view.showTonal << ", meters " << shape.view.showMeters << ", '"
                                          << states.solo << "', protection " << states.protection << ", mono " << states.mono;
            };

            EXPECT_TRUE (drawnWhole (toolbar)) << what();

            // The only A/B control on screen stays usable; a band heard alone always shows, and
            // a tripped pill always offers its reset.
            EXPECT_EQ (toolbar.abSwitch.isVisible(), ! shape.view.listenBar) << what();

            if (toolbar.abSwitch.isVisible())
            {
                EXPECT_GE (toolbar.abSwitch.getWidth(), ABSwitch::smallMinimumWidth) << what();
            }

            // Holds both ways: a solo has a banner, and without one no space is kept for it.
            EXPECT_EQ (l.banner.isEmpty(), states.solo.isEmpty()) << what();
            EXPECT_TRUE (toolbar.pill.isVisible()) << what();

            if (states.protection == ProtectionStatus::tripped)
            {
                // Asks the pill itself, so the reset area is known to be whole in the pill's real
                // bounds and not just in the layout.
                EXPECT_EQ (toolbar.pill.geometry().resetArea.getWidth(), 62) << what();
            }

            EXPECT_TRUE (toolbar.listenBarToggle.isVisible() && toolbar.settingsButton.isVisible()) << what();

            // A panel toggle gives way only when it cannot be clicked, and the MONO badge only
            // beside the meters' own Mono button.
            EXPECT_TRUE (toolbar.tonalToggle.isVisible() || ! toolbar.tonalToggle.isEnabled()) << what();
            EXPECT_TRUE (toolbar.metersToggle.isVisible() || ! toolbar.metersToggle.isEnabled()) << what();

            // MONO may be missing if the meters are shown; with the meters hidden the badge would
            // be the one sign of it left.
            if (states.mono && l.monoBadge.isEmpty())
            {
                EXPECT_TRUE (shape.view.showMeters) << what();
            }

            // The panels shown are not part of the key, so widths that come from different sets of
            // panels are compared with each other as well.
            forms[{ states.solo, states.protection, states.mono, shape.view.listenBar }][shape.width] = formLengths (toolbar);
        }

    // A wider toolbar never shows a shorter form of anything.
    for (const auto& [states, byWidth] : forms)
        for (auto narrower = byWidth.begin(); narrower != byWidth.end(); ++narrower)
            for (auto wider = std::next (narrower); wider != byWidth.end(); ++wider)
                for (size_t i = 0; i < narrower->second.size(); ++i)
                    EXPECT_GE (wider->second[i], narrower->second[i])
                        << "form " << i << " at " << wider->first << " px against " << narrower->first << " px, '"
                        << std::get<0> (states) << "', protection " << std::get<1> (states) << ", mono " << std::get<2> (states)
                        << ", listen bar " << std::get<3> (states);
}

// Uses layoutToolbar() without a component, which makes it cheap enough to try each pixel width.
// The layout must be right between the window's present widths too, so a panel can change size
// without breaking it.
TEST (ToolbarLayout, ShowsWholeAtEveryWidthOfTheRange)
{
    // Stronger than the window's own widths: every width from the narrowest window with those
    // panels to the widest window, with every state, through the layout alone.
    const auto fonts = Fonts::get();
    const auto shapes = windowShapes();
    // The upper end is shared by the three sets of panels; the lower end is found for each set
    // below.
    const auto widest = std::max_element (shapes.begin(), shapes.end(), [] (auto& a, auto& b) { return a.width < b.width; })->width;

    // The pair with both panels hidden is missing because the last panel cannot be hidden.
    for (const auto& [tonal, meters] : { std::pair { true, false }, std::pair { false, true }, std::pair { true, true } })
    {
        // Starts at the greatest width, so the first matching shape can lower it.
        auto narrowest = widest;

        for (const auto& shape : shapes)
            if (shape.view.showTonal == tonal && shape.view.showMeters == meters)
                narrowest = std::min (narrowest, shape.width);

        for (const auto listenBar : { true, false })
            for (const auto& states : toolbarStates())
                for (const auto& protection : { trippedAt (1.047f, localTimeMs (14, 3, 27)), widestTrip() })
                {
                    ToolbarState state;
                    state.listenBar = listenBar;
                    state.showTonal = tonal;
                    state.showMeters = meters;
                    state.mono = states.mono;
                    state.soloText = states.solo;
                    state.protection.state = states.protection;

                    // The two trips make a difference just in the tripped state. For off and armed
                    // the pass with the ordinary trip is skipped, so each is tested once.
                    if (states.protection == ProtectionStatus::tripped)
                        state.protection = protection;
                    else if (protection.peak != widestTrip().peak)
                        continue;

                    // Measured once per state: the items do not depend on the width, and measuring
                    // text at each pixel would be slow.
                    const auto items = toolbarItemsFor (state);
                    // The forms one pixel narrower. Starting empty for each state switches the
                    // comparison off at the first width.
                    std::vector<int> narrower;

                    for (int width = narrowest; width <= widest; ++width)
                    {
                        const auto l = layoutToolbar (width, ToolbarLayout::height, items);
                        const auto forms = formLengths (l);
                        std::string fault;

                        // The chain keeps the first fault it finds, with overlap first because it
                        // is the plainest to see. The bounds are built by hand, as there is no
                        // component to ask.
                        if (const auto whole = drawnWhole (drawnItems (l), { 0, 0, width, ToolbarLayout::height }, l.logoClickArea); ! whole)
                            fault = whole.message();
                        else if (! l.fits)
                            fault = "does not fit";
                        else if (l.abSwitch.isEmpty() != listenBar || (! listenBar && l.abSwitch.getWidth() < ABSwitch::smallMinimumWidth))
                            fault = "A/B switch " + l.abSwitch.toString().toStdString();
                        else if (l.banner.isEmpty() != state.soloText.isEmpty())
                            fault = "solo banner";
                        else if (l.pill.getWidth() < (items.tripped ? PillGeometry::resetWidth : 66))
                            fault = "pill";
                        else if (l.listenBarToggle.isEmpty() || l.settingsButton.isEmpty() || l.logo.isEmpty())
                            fault = "a control that must stay";
                        else if ((l.tonalToggle.isEmpty() && items.spareToggle != PanelToggle::tonal)
                                 || (l.metersToggle.isEmpty() && items.spareToggle != PanelToggle::meters))
                            fault = "a toggle that can be clicked gave way";
                        else if (state.mono && l.monoBadge.isEmpty() && ! meters)
                            fault = "MONO gave way without the meters' Mono button";
                        else if (state.soloText.isNotEmpty()
                                 && textWidth (Fonts::font (700, 11.0f), soloBannerText (l.bannerShortened ? shortSoloText (state.soloText) : state.soloText)) > (float) l.banner.getWidth())
                            fault = "banner text cut off";
                        else if (! narrower.empty() && ! std::equal (forms.begin(), forms.end(), narrower.begin(), std::greater_equal<int>()))
                            fault = "a shorter form than at a narrower width";

                        if (! fault.empty())
                        {
                            ADD_FAILURE() << fault << " at " << width << " px: tonal " << tonal << ", meters " << meters
                                          << ", listen bar " << listenBar << ", '" << state.soloText << "', protection "
                                          << state.protection.state << " " << protection.peak << ", mono " << state.mono;
                            // One failure per state is enough; a bad form would otherwise be
                            // reported again at each following width.
                            break;
                        }

                        // Comparing neighbours is sufficient: if no form gets shorter from one
                        // pixel to the next, none gets shorter over the whole range.
                        narrower = forms;
                    }
                }
    }
}

} // namespace
} // namespace quenlis

