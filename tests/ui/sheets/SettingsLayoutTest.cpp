/*
 * Checks the pixel geometry of the settings sheet, which comes from plain functions, so these
 * tests create no component. settingsSheetLayout places the card, title, close button and viewport
 * from the sheet's size; settingsFormLayout places the scrolled form from its width and the number
 * of target rows. The expected rectangles are written out as numbers, so a changed margin or row
 * height has to be changed here too.
 */
#include <ui/sheets/SettingsLayout.h>
#include <ui/base/Fonts.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{
using R = juce::Rectangle<int>;

TEST (SettingsLayout, CardOfFullHeight)
{
    const auto l = settingsSheetLayout (1000, 700);
    EXPECT_EQ (l.card, R (240, 50, 520, 600));
    EXPECT_EQ (l.title, R (260, 66, 480, 26));
    EXPECT_EQ (l.closeButton, R (714, 66, 26, 26));

    // The viewport starts 48 px below the card's top and ends 16 px above its bottom.
    EXPECT_EQ (l.viewport, R (260, 98, 480, 536));
    EXPECT_EQ (l.viewport.getY(), l.card.getY() + 48);
    EXPECT_EQ (l.viewport.getBottom(), l.card.getBottom() - 16);
}

TEST (SettingsLayout, SmallSheets)
{
    // Below 640 px the card takes the height less 40, centred.
    const auto l = settingsSheetLayout (601, 301);
    // The height is 301 - 40 = 261, which leaves 20 px above and below. The spare width is 601 -
    // 520 = 81 px; half of it, rounded down, gives x = 40.
    EXPECT_EQ (l.card, R (40, 20, 520, 261));
    EXPECT_EQ (l.viewport, R (60, 68, 480, 197));

    // Less than 72 px high: the close button and the viewport get no height.
    for (int h : { 71, 50, 10, 0 })
    {
        const auto tiny = settingsSheetLayout (600, h);
        EXPECT_EQ (tiny.closeButton.getHeight(), 0) << h;
        EXPECT_EQ (tiny.viewport.getHeight(), 0) << h;
        EXPECT_GE (tiny.card.getHeight(), 0) << h;
    }

    // A 72 px sheet has a 32 px card, used up by 16 px of padding at each end. At 100 px the card
    // has 60 px: the 26 px button fits, but the viewport needs more than 48 + 16 = 64. At 110 px
    // it gets 70 - 64 = 6.
    EXPECT_EQ (settingsSheetLayout (600, 72).viewport.getHeight(), 0);
    EXPECT_EQ (settingsSheetLayout (600, 100).closeButton.getHeight(), 26);
    EXPECT_EQ (settingsSheetLayout (600, 100).viewport.getHeight(), 0);
    EXPECT_EQ (settingsSheetLayout (600, 110).viewport.getHeight(), 6);
}

TEST (SettingsLayout, FormFollowsTheTargetRows)
{
    const auto none = settingsFormLayout (settingsFormWidth, 0);
    EXPECT_TRUE (none.rows.empty());
    EXPECT_EQ (none.addTargetButton, R (0, 370, 110, 28));
    EXPECT_EQ (none.contentHeight, 716);

    // Each row adds 32 px: five rows raise the content from 716 to 716 + 5 * 32 = 876 and move the
    // buttons from 370 to 530. Row 2 starts at 370 + 2 * 32 = 434.
    const auto five = settingsFormLayout (settingsFormWidth, 5);
    EXPECT_EQ (five.contentHeight, 876);
    EXPECT_EQ (five.rows[2].name, R (0, 434, 220, 26));
    EXPECT_EQ (five.rows[2].loudness, R (228, 434, 90, 26));
    EXPECT_EQ (five.rows[2].truePeak, R (326, 434, 90, 26));
    EXPECT_EQ (five.rows[2].remove, R (442, 434, 26, 26));
    EXPECT_EQ (five.resetTargetsButton, R (118, 530, 150, 28));
    EXPECT_EQ (five.rmsToggle, R (0, 604, 470, 24));
    EXPECT_EQ (five.vuCalibrationBox, R (170, 636, 300, 28));
    EXPECT_EQ (five.windowSizeBox, R (170, 706, 300, 28));
    EXPECT_EQ (five.about, R (0, 776, 470, 60));

    // Fixed part above the targets.
    EXPECT_EQ (five.limitBox, R (170, 34, 300, 28));
    EXPECT_EQ (five.libraryPath, R (0, 214, 470, 20));
    EXPECT_EQ (five.rescanButton, R (256, 240, 90, 28));
    EXPECT_EQ (five.targetsTop, 352);
    EXPECT_EQ (settingsHeadingBox (470, 352), R (0, 326, 470, 18));
}

TEST (SettingsLayout, ColumnHeadersKeepAGapBetweenThem)
{
    const auto headers = settingsColumnHeaders (352);
    const auto font = settingsNoteFont();
    const auto rows = settingsFormLayout (settingsFormWidth, 1).rows;
    const std::pair<juce::Rectangle<int>, const char*> texts[] = {
        { headers.name, "NAME" }, { headers.loudness, "LOUDNESS (LUFS)" }, { headers.truePeak, "CEILING (dBTP)" }
    };

    for (size_t i = 0; i < std::size (texts); ++i)
    {
        const auto [box, text] = texts[i];
        const auto width = textWidth (font, text);
        EXPECT_LE (width, (float) box.getWidth()) << text << " is written whole";

        // Each header starts over its column and ends well before the next header (or the remove button).
        const int next = i + 1 < std::size (texts) ? texts[i + 1].first.getX() : rows[0].remove.getX();
        // Measured from the end of the written text, not of its box. The last header has no
        // successor, so its limit is the remove button.
        EXPECT_GE ((float) next - ((float) box.getX() + width), 8.0f) << text;
    }

    EXPECT_LE (std::abs (headers.truePeak.getX() - rows[0].truePeak.getX()), 8) << "the ceiling header stays over its column";
}

} // namespace
} // namespace quenlis
