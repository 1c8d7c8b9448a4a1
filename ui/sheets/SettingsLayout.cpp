/*
 * Computes the settings sheet's rectangles from sizes alone, in two coordinate systems: the card
 * and its parts in sheet coordinates, and the form from its own top left corner. Heights on the
 * card are clamped, so a short sheet shrinks its parts to nothing and not below. On the form, the
 * controls above the target rows have fixed positions and those after them move down with the row
 * count.
 */
#include "SettingsLayout.h"

#include "ui/base/Fonts.h"

namespace quenlis
{

namespace
{
    constexpr int cardMargin = 20, cardTop = 16, cardBottom = 16;
    constexpr int closeButtonX = 474, closeButtonSize = 26;
    constexpr int titleHeight = 26, titleGap = 6;
    constexpr int noticeHeight = 32, noticeGap = 8;

    constexpr int controlX = 170, controlHeight = 28;
    constexpr int rowsTop = 370, rowPitch = 32, rowHeight = 26;
}

SettingsSheetLayout settingsSheetLayout (int width, int height, bool withNotice)
{
    SettingsSheetLayout l;

    // A sheet 1000 px high uses 640, which gives a 600 px card starting at y 200.
    const auto space = std::min (height, settingsMaxCardSpace);
    const auto cardHeight = std::max (space - 2 * cardMargin, 0);
    l.card = { (width - settingsCardWidth) / 2, (height - cardHeight) / 2, settingsCardWidth, cardHeight };

    // The height is shared out in order: title, gap, then the viewport with the rest. A 600 px
    // card has 568 inside, split into 26, 6 and 536; a 50 px card has 18, which all goes to the
    // title.
    const auto inner = std::max (cardHeight - cardTop - cardBottom, 0);
    const auto top = std::min (inner, titleHeight);
    const auto gap = std::min (inner - top, titleGap);
    const auto x = l.card.getX(), y = l.card.getY() + cardTop;

    l.title = { x + cardMargin, y, settingsCardWidth - 2 * cardMargin, top };
    l.closeButton = { x + closeButtonX, y, closeButtonSize, top };
    l.viewport = { x + cardMargin, y + top + gap, settingsCardWidth - 2 * cardMargin, inner - top - gap };

    if (withNotice)
    {
        // Takes 40 px at most: an 8 px gap and the 32 px notice. A viewport of 536 drops to 496.
        auto below = l.viewport.removeFromBottom (std::min (l.viewport.getHeight(), noticeHeight + noticeGap));
        l.notice = below.withTrimmedTop (std::min (below.getHeight(), noticeGap));
    }

    return l;
}

SettingsFormLayout settingsFormLayout (int width, int rowCount)
{
    SettingsFormLayout l;
    const auto controlWidth = width - controlX;

    l.limitBox = { controlX, 34, controlWidth, controlHeight };
    l.modeBox = { controlX, 70, controlWidth, controlHeight };
    l.armedToggle = { 0, 106, width, 24 };
    l.protectionNote = { 0, 138, width, 34 };

    l.libraryPath = { 0, 214, width, 20 };
    l.changeButton = { 0, 240, 110, controlHeight };
    l.showButton = { 118, 240, 130, controlHeight };
    l.rescanButton = { 256, 240, 90, controlHeight };
    l.libraryNote = { 0, 276, width, 34 };

    l.targetsTop = 352;

    for (int i = 0; i < rowCount; ++i)
    {
        const auto y = rowsTop + rowPitch * i;
        // The remove button is a square as high as the row; at a width of 470 it spans 442 to 468.
        l.rows.push_back ({ { 0, y, 220, rowHeight }, { 228, y, 90, rowHeight }, { 326, y, 90, rowHeight },
                            { width - 28, y, rowHeight, rowHeight } });
    }

    // The y just below the last row: three rows give 466, none gives 370. A negative count is
    // treated as none.
    const auto r = rowsTop + rowPitch * std::max (rowCount, 0);
    l.addTargetButton = { 0, r, 110, controlHeight };
    l.resetTargetsButton = { 118, r, 150, controlHeight };
    l.rmsToggle = { 0, r + 74, width, 24 };
    l.vuCalibrationBox = { controlX, r + 106, controlWidth, controlHeight };
    l.windowSizeBox = { controlX, r + 176, controlWidth, controlHeight };
    l.about = { 0, r + 246, width, 60 };
    // The last box ends at r + 306, which leaves 40 px of space beneath it.
    l.contentHeight = r + 346;
    return l;
}

SettingsTargetRowLayout settingsColumnHeaders (int targetsTop)
{
    constexpr int headerHeight = 14;
    // The loudness header runs from 228 to 328, past the ceiling column's start at 326. Shifted to
    // 331, the ceiling header clears it by 3 px.
    constexpr int ceilingHeaderShift = 5;   // px right of the ceiling column
    return { { 0, targetsTop, 220, headerHeight }, { 228, targetsTop, 100, headerHeight },
             { 326 + ceilingHeaderShift, targetsTop, 100, headerHeight }, {} };
}

juce::Font settingsNoteFont()
{
    return Fonts::font (500, 11.0f);
}

juce::Rectangle<int> settingsHeadingBox (int width, int y)
{
    return { 0, y - 26, width, 18 };
}

juce::Rectangle<int> settingsLabelBox (int y)
{
    // Ends 10 px before the controls, which start at x 170, and shares their height so that label
    // and control line up.
    return { 0, y, 160, controlHeight };
}

} // namespace quenlis
