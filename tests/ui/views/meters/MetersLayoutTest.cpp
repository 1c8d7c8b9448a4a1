/*
 * Pins the pixel geometry that layoutMeters computes from a view size, the stereo collapsed flag
 * and the control widths. Sections above the levels are measured from the top edge and those below
 * from the bottom edge, so the levels area takes the height left between them. Tiny sizes are
 * tested for bounds, not exact positions.
 */
#include "ui/views/meters/MetersLayout.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

using R = juce::Rectangle<int>;
const MetersControlWidths widths { 80, 90, 72 };

} // namespace

TEST (MetersLayoutTest, NaturalWidthStacksTheSectionsFromTopAndBottom)
{
    const int h = 700;
    const auto l = layoutMeters (320, h, false, widths);

    EXPECT_EQ (l.headerArea, R (12, 8, 296, 21));
    EXPECT_EQ (l.loudnessArea, R (12, 38, 296, 78));
    EXPECT_EQ (l.summaryArea, R (12, 123, 296, 15));
    EXPECT_EQ (l.controlsArea, R (12, 145, 296, 26));
    // With h = 700 the correlation area spans 656 to 690, the scope 555 to 651, and the levels 178
    // to 513, 7 px above the divider at 520.
    EXPECT_EQ (l.correlationArea, R (12, h - 44, 296, 34));
    EXPECT_EQ (l.stereoArea, R (12, h - 145, 296, 96));
    EXPECT_EQ (l.stereoHeaderArea, R (12, h - 172, 296, 22));
    EXPECT_EQ (l.stereoDividerY, h - 180);
    EXPECT_EQ (l.levelsArea, R (12, 178, 296, h - 187 - 178));

    EXPECT_EQ (l.showReferenceToggle, R (176, 6, 132, 19));
    EXPECT_EQ (l.regionTag, R (114, 7, 52, 16));
    EXPECT_EQ (l.modeSelector, R (12, 145, 80, 26));
    EXPECT_EQ (l.vuSourceSelector, R (98, 145, 90, 26));
    EXPECT_EQ (l.scaleButton, R (98, 145, 136, 26));
    EXPECT_EQ (l.optionsButton, R (282, 145, 26, 26));
    EXPECT_EQ (l.stereoToggle, R (12, h - 172 + 2, 18, 18));
    EXPECT_EQ (l.monoButton, R (308 - 72, h - 172, 72, 22));
}

TEST (MetersLayoutTest, CollapsedStereoHasNoScopeArea)
{
    const int h = 700;
    const auto l = layoutMeters (320, h, true, widths);

    EXPECT_TRUE (l.stereoArea.isEmpty());
    // Without the scope, header, divider and levels bottom all move down by 101 px: the scope's 96
    // px and the 5 px gap below it.
    EXPECT_EQ (l.stereoHeaderArea.getY(), h - 71);
    EXPECT_EQ (l.stereoDividerY, h - 79);
    EXPECT_EQ (l.levelsArea.getBottom(), h - 86);
}

TEST (MetersLayoutTest, ATinyViewShrinksAreasInsteadOfInvertingThem)
{
    for (const auto& size : { juce::Point<int> (0, 0), { 20, 60 }, { 60, 200 }, { 320, 240 } })
    {
        const auto l = layoutMeters (size.x, size.y, false, widths);

        for (const auto& area : { l.headerArea, l.loudnessArea, l.summaryArea, l.controlsArea, l.levelsArea,
                                  l.stereoHeaderArea, l.stereoArea, l.correlationArea, l.modeSelector,
                                  l.vuSourceSelector, l.optionsButton })
        {
            EXPECT_GE (area.getWidth(), 0) << size.toString();
            EXPECT_GE (area.getHeight(), 0) << size.toString();
            // At height 0 a bottom edge may still reach 10, because areas shrink to nothing but
            // keep an offset.
            EXPECT_LE (area.getBottom(), juce::jmax (10, size.y - 10)) << size.toString();
        }

        EXPECT_LE (l.modeSelector.getWidth() + l.vuSourceSelector.getWidth() + l.optionsButton.getWidth(),
                   juce::jmax (0, size.x - 24)) << size.toString();
    }
}
