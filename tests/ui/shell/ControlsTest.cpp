/*
 * Drives the small toolbar and panel controls by calling their mouse handlers directly with
 * made-up positions, without a window. Callbacks are collected in vectors, so the tests can check
 * both the values reported and the releases that must report nothing. Expected widths are computed
 * from the same font the controls use, since text measures differ between systems.
 */
#include "support/UiTestSupport.h"

#include <ui/shell/ABSwitch.h>
#include <ui/shell/Fonts.h>
#include <ui/shell/IconButton.h>
#include <ui/shell/IconToggle.h>
#include <ui/shell/SegmentedControl.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{
using test::mouseAt;

TEST (ABSwitch, ReleaseChoosesAHalf)
{
    ABSwitch ab (false);
    // The odd width pins down the rounding: 101 / 2 is 50 in whole pixels, so x = 50 already
    // belongs to B, whereas a split at 50.5 would give it to A.
    ab.setSize (101, 24);
    std::vector<bool> calls;
    ab.onChange = [&] (bool b) { calls.push_back (b); };

    ab.mouseUp (mouseAt (ab, { 70.0f, 10.0f }));     // B not available: nothing
    EXPECT_TRUE (calls.empty());

    ab.bAvailable = true;
    ab.mouseUp (mouseAt (ab, { 50.0f, 10.0f }));     // x = w / 2 is B
    ab.mouseUp (mouseAt (ab, { 49.0f, 10.0f }));
    ab.mouseUp (mouseAt (ab, { 49.0f, 10.0f }));     // already selected: called again
    ab.mouseUp (mouseAt (ab, { 120.0f, 10.0f }));    // released outside: nothing
    // The height is 24, so y = 24 is the first row below the control.
    ab.mouseUp (mouseAt (ab, { 10.0f, 24.0f }));
    EXPECT_EQ (calls, (std::vector<bool> { true, false, false }));

    ab.mouseMove (mouseAt (ab, { 60.0f, 5.0f }));
    EXPECT_EQ (ab.getHoverHalf(), 1);
    ab.mouseExit (mouseAt (ab, { 60.0f, 5.0f }));
    EXPECT_EQ (ab.getHoverHalf(), -1);
}

TEST (SegmentedControl, SegmentsShareTheWidthByText)
{
    SegmentedControl control ({ "Bars", "VU" });
    control.setSize (120, 24);
    const auto bounds = control.segmentBounds();
    ASSERT_EQ (bounds.size(), 2u);

    const auto font = Fonts::font (500, 12.0f);
    // A segment's natural width is its text rounded up plus 18. These widths are then scaled by
    // 120 / total so that together they fill the control.
    const auto bars = std::ceil (textWidth (font, "Bars")) + 18.0f, vu = std::ceil (textWidth (font, "VU")) + 18.0f;
    const auto total = std::floor (bars) + std::floor (vu);
    EXPECT_FLOAT_EQ (bounds[0].getWidth(), bars * 120.0f / total);
    EXPECT_FLOAT_EQ (bounds[1].getX(), bounds[0].getRight());
    EXPECT_GT (bounds[0].getWidth(), bounds[1].getWidth());
    EXPECT_EQ (bounds[1].getHeight(), 24.0f);

    // Without labels the total is zero, so there must be no segments instead of a division by it.
    SegmentedControl empty ({});
    empty.setSize (100, 20);
    EXPECT_TRUE (empty.segmentBounds().empty());
}

TEST (SegmentedControl, ReleaseSelectsAnotherSegment)
{
    SegmentedControl control ({ "Spectrum", "Bands" });
    control.setSize (160, 24);
    std::vector<int> calls;
    control.onChange = [&] (int i) { calls.push_back (i); };

    // Asked from the control because the position depends on the font's text widths.
    const auto second = control.segmentBounds()[1].getCentre();
    control.mouseUp (mouseAt (control, { 5.0f, 5.0f }));   // the selected one: nothing
    control.mouseUp (mouseAt (control, second));
    // This segment is selected by now, so the release reports nothing. ABSwitch differs: it
    // reports a repeated choice.
    control.mouseUp (mouseAt (control, second));
    control.mouseUp (mouseAt (control, { 5.0f, 30.0f }));  // outside: nothing
    EXPECT_EQ (calls, std::vector<int> { 1 });
    EXPECT_EQ (control.selected, 1);

    control.mouseMove (mouseAt (control, { 5.0f, 5.0f }));
    EXPECT_EQ (control.getHovered(), 0);
}

TEST (IconControls, WidthsToggleAndTooltip)
{
    IconToggle withText ("Meters", {}, true, true);
    EXPECT_EQ (withText.preferredWidth(), 46 + (int) std::ceil (textWidth (Fonts::font (500, 12.0f), "Meters")));
    withText.showText = false;
    EXPECT_EQ (withText.preferredWidth(), 36);

    EXPECT_FALSE (withText.getToggleState());
    withText.triggerClick();
    // triggerClick only posts a message, so the state changes once the queue is delivered.
    test::deliverPendingMessages();
    EXPECT_TRUE (withText.getToggleState());   // every click flips it

    IconButton settings ("Settings", {}, 24.0f, 1.8f);
    EXPECT_EQ (settings.getTooltip(), "Settings");
    EXPECT_EQ (settings.getName(), "Settings");
}

} // namespace
} // namespace quenlis
