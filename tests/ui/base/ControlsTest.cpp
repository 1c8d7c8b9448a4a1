/*
 * Drives mouse-operated controls by calling their handlers directly with events built by mouseAt,
 * so no window or real pointer is needed. Results are read from callbacks collected in vectors,
 * from the controls' own state and, in one test, from a snapshot of the painted control. Controls
 * that receive mouse events are given a size first, because positions are judged against their
 * bounds. The segment tests take their geometry from segmentBounds, which holds layout, hit
 * testing and painting to the same rectangles.
 */
#include "support/UiTestSupport.h"

#include <ui/base/ABSwitch.h>
#include <ui/base/Fonts.h>
#include <ui/base/IconButton.h>
#include <ui/base/IconToggle.h>
#include <ui/base/SegmentedControl.h>
#include <ui/base/Theme.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{
using test::mouseAt;

TEST (ABSwitch, ReleaseChoosesAHalf)
{
    ABSwitch ab (false);
    // The odd width pins down integer halving: 101 / 2 is 50, so x = 50 belongs to B and x = 49 to
    // A. Halving to 50.5 would give x = 50 to A and fail the expected calls.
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
    // With a height of 24 the last row inside is 23, so y = 24 is already outside although x lies
    // in A's half.
    ab.mouseUp (mouseAt (ab, { 10.0f, 24.0f }));
    EXPECT_EQ (calls, (std::vector<bool> { true, false, false }));

    ab.mouseMove (mouseAt (ab, { 60.0f, 5.0f }));
    EXPECT_EQ (ab.getHoverHalf(), 1);
    // The exit event still carries a position inside B, so the hover must be cleared by the exit
    // itself and not by testing the position.
    ab.mouseExit (mouseAt (ab, { 60.0f, 5.0f }));
    EXPECT_EQ (ab.getHoverHalf(), -1);
}

TEST (SegmentedControl, SegmentsTileTheControlInProportionToTheirTexts)
{
    const juce::StringArray rows[] { { "Bars", "VU" }, { "Spectrum", "Bands" }, { "Fast", "Medium", "Slow", "Playthrough" } };
    // Must stay equal to the font the control draws with, or the room check below measures the
    // wrong widths.
    const auto drawnFont = Fonts::font (500, 12.0f, 0.02f);

    for (const auto& items : rows)
    {
        SegmentedControl control (items);
        const auto natural = SegmentedControl::naturalWidth (items);
        control.setSize (natural, 24);
        const auto atNatural = control.segmentBounds();

        // The fixed 120 may be narrower than a row's natural width, which is why the check for
        // text room applies only from the natural width up.
        for (const int width : { natural, 120, 2 * natural + 1 })
        {
            control.setSize (width, 24);
            const auto bounds = control.segmentBounds();
            const auto where = items.joinIntoString ("|") + " at " + juce::String (width);
            // Stops here on a wrong count, since front() and the indexing below need one rectangle
            // for each item.
            ASSERT_EQ ((int) bounds.size(), items.size()) << where;

            // Side by side with no gap or overlap, from edge to edge, the whole height.
            EXPECT_EQ (bounds.front().getX(), 0.0f) << where;
            EXPECT_NEAR (bounds.back().getRight(), (float) width, 1.0e-3f) << where;

            for (size_t i = 0; i < bounds.size(); ++i)
            {
                const auto& r = bounds[i];
                EXPECT_EQ (r.getY(), 0.0f) << where;
                EXPECT_EQ (r.getHeight(), 24.0f) << where;

                if (i > 0)
                {
                    EXPECT_FLOAT_EQ (r.getX(), bounds[i - 1].getRight()) << where;
                }

                // Each keeps its share as the control grows, and fits its text with room beside it.
                EXPECT_NEAR (r.getWidth() / (float) width, atNatural[i].getWidth() / (float) natural, 1.0e-5f) << where;

                if (width >= natural)
                {
                    EXPECT_GE (r.getWidth(), textWidth (drawnFont, items[(int) i]) + 12.0f) << items[(int) i] << " at " << width;
                }

                // A clearly longer text gets the wider segment.
                for (size_t j = 0; j < i; ++j)
                {
                    // Each pair is compared once, in either direction. Texts within 2 px of each
                    // other are skipped, as their order says too little about the segments.
                    const auto longer = textWidth (drawnFont, items[(int) i]) - textWidth (drawnFont, items[(int) j]);

                    if (std::abs (longer) > 2.0f)
                    {
                        EXPECT_EQ (longer > 0.0f, r.getWidth() > bounds[j].getWidth()) << items[(int) i] << " and " << items[(int) j];
                    }
                }
            }
        }
    }

    SegmentedControl empty ({});
    empty.setSize (100, 20);
    EXPECT_TRUE (empty.segmentBounds().empty());
}

TEST (SegmentedControl, ThePointerFindsTheSegmentDrawnUnderIt)
{
    SegmentedControl control ({ "Fast", "Medium", "Slow" });
    // The 7 extra pixels stretch the segments past their natural widths, so hit testing has to
    // follow the stretched layout.
    control.setSize (SegmentedControl::naturalWidth (control.items) + 7, 24);
    const auto bounds = control.segmentBounds();

    for (int x = 0; x < control.getWidth(); ++x)
    {
        const juce::Point<float> p ((float) x + 0.5f, 12.0f);
        control.mouseMove (mouseAt (control, p));
        const auto hovered = control.getHovered();
        // Must stop the test on -1, which as a size_t would index far outside bounds.
        ASSERT_GE (hovered, 0) << "a gap at x = " << x;
        EXPECT_TRUE (bounds[(size_t) hovered].contains (p)) << x;
    }

    // A click selects the segment that is then painted in the accent, and only that one.
    for (const int chosen : { 2, 1 })
    {
        control.mouseUp (mouseAt (control, { bounds[(size_t) chosen].getCentreX(), 12.0f }));
        // Clears the hover left by the moves above, so that the pixels depend on the selection
        // alone.
        control.mouseExit (mouseAt (control, { -5.0f, 12.0f }));
        ASSERT_EQ (control.selected, chosen);
        const auto image = control.createComponentSnapshot (control.getLocalBounds());

        for (size_t i = 0; i < bounds.size(); ++i)
        {
            const auto pixel = image.getPixelAt ((int) bounds[i].getCentreX(), 2);   // above the text

            if ((int) i == chosen)
                EXPECT_EQ (pixel.getARGB(), Theme::accent.getARGB()) << i;
            else
                EXPECT_EQ (pixel.getAlpha(), 0) << i;
        }
    }
}

TEST (SegmentedControl, ReleaseSelectsAnotherSegment)
{
    SegmentedControl control ({ "Spectrum", "Bands" });
    control.setSize (160, 24);
    std::vector<int> calls;
    control.onChange = [&] (int i) { calls.push_back (i); };

    const auto second = control.segmentBounds()[1].getCentre();
    control.mouseUp (mouseAt (control, { 5.0f, 5.0f }));   // the selected one: nothing
    control.mouseUp (mouseAt (control, second));
    control.mouseUp (mouseAt (control, second));
    control.mouseUp (mouseAt (control, { 5.0f, 30.0f }));  // outside: nothing
    // Of the four releases only the first on the second segment reports. Unlike ABSwitch, this
    // control stays silent when the selected half or segment is chosen again.
    EXPECT_EQ (calls, std::vector<int> { 1 });
    EXPECT_EQ (control.selected, 1);

    // Hover is tracked apart from the selection, which is still 1 here.
    control.mouseMove (mouseAt (control, { 5.0f, 5.0f }));
    EXPECT_EQ (control.getHovered(), 0);
}

TEST (IconControls, WidthsToggleAndTooltip)
{
    IconToggle withText ("Meters", {}, true, true);
    EXPECT_EQ (withText.preferredWidth(), 46 + (int) std::ceil (textWidth (Fonts::font (500, 12.0f), "Meters")));
    // The width follows showText at each call, so a layout has to ask again after changing it.
    withText.showText = false;
    EXPECT_EQ (withText.preferredWidth(), 36);

    EXPECT_FALSE (withText.getToggleState());
    withText.triggerClick();
    // triggerClick only posts the click, so the state would still be off without running the
    // queue.
    test::deliverPendingMessages();
    EXPECT_TRUE (withText.getToggleState());   // every click flips it

    IconButton settings ("Settings", {}, 24.0f, 1.8f);
    EXPECT_EQ (settings.getTooltip(), "Settings");
    EXPECT_EQ (settings.getName(), "Settings");
}

} // namespace
} // namespace quenlis
