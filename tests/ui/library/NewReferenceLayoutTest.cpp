/*
 * Checks the arithmetic that places the parts of the new-reference card. newReferenceLayout takes
 * the window's size and three state flags and returns rectangles, so no component has to be
 * created. The card's height is tested for six combinations of the flags, then the exact rows of
 * the plain state, then windows too low for the card, and last the division of the file box and
 * the error box into their parts. Positions are mostly given relative to the card's corner,
 * because the card is centred in the window.
 */
#include <ui/library/NewReferenceLayout.h>
#include <ui/base/SlateAuroraLookAndFeel.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

// One combination of flags and the card height it leads to in a window with room. In the braces
// below, the flags stand in the order messageLine, fileError, newFolderMode.
struct CardCase
{
    NewReferenceLayoutState state;
    int cardHeight;
};

class NewReferenceCardTest : public testing::TestWithParam<CardCase> {};

// With room, every variant keeps a 28 px footer and puts the buttons 36 px below its top, at the
// bottom of the card's content.
TEST_P (NewReferenceCardTest, CardHeightFooterAndButtons)
{
    const auto [state, cardHeight] = GetParam();
    const auto l = newReferenceLayout (1200, 800, state);

    // The card is centred both ways: the plain one, 486 px high, has its corner at x = 380 and y =
    // 157.
    EXPECT_EQ (l.card, juce::Rectangle<int> ((1200 - 440) / 2, (800 - cardHeight) / 2, 440, cardHeight));
    EXPECT_EQ (l.footerArea.getHeight(), 28);
    EXPECT_EQ (l.addButton.getY(), l.footerArea.getY() + 36);
    EXPECT_EQ (l.cancelButton.getY(), l.addButton.getY());
    EXPECT_EQ (l.addButton.getBottom(), l.card.getBottom() - 16);
    // The button ends at 232 + 190 = 422, which leaves the 18 px side margin of the 440 px card.
    EXPECT_EQ (l.addButton, juce::Rectangle<int> (l.card.getX() + 232, l.addButton.getY(), 190, 34));
    EXPECT_EQ (l.cancelButton.getX(), l.card.getX() + 134);

    // The curve box and the error box take each other's place, so one of them has no height.
    EXPECT_EQ (l.curveBox.getHeight(), state.fileError ? 0 : 118);
    EXPECT_EQ (l.errorBox.getHeight(), state.fileError ? 70 : 0);
    // Without a message the area still keeps 10 px, the gap between the name row and the folder
    // row.
    EXPECT_EQ (l.messageArea.getHeight(), state.messageLine ? 40 : 10);
    EXPECT_EQ (l.newFolderRow.getHeight(), state.newFolderMode ? 32 : 0);
}

// The heights follow from the rows. Starting from 486, an error takes away 48 (a 70 px box for one
// of 118), a message adds 30 (40 px for 10) and a new folder adds 42 (its 32 px row and a 10 px
// gap). Message and error together give 486 + 30 - 48 = 468.
INSTANTIATE_TEST_SUITE_P (Variants, NewReferenceCardTest, testing::Values (
    CardCase { { false, false, false }, 486 },
    CardCase { { false, true, false }, 438 },
    CardCase { { true, false, false }, 516 },
    CardCase { { false, false, true }, 528 },
    CardCase { { true, false, true }, 558 },
    CardCase { { true, true, false }, 468 }),
    [] (const testing::TestParamInfo<CardCase>& p)
    {
        const auto& s = p.param.state;
        // GoogleTest needs unique names of letters, digits and underscores. The plain case becomes
        // Card486, the last one MessageErrorCard468.
        return std::string (s.messageLine ? "Message" : "") + (s.fileError ? "Error" : "")
             + (s.newFolderMode ? "NewFolder" : "") + "Card" + std::to_string (p.param.cardHeight);
    });

TEST (NewReferenceLayout, PlainCaseRows)
{
    const auto l = newReferenceLayout (1000, 700, {});
    const auto cx = l.card.getX(), cy = l.card.getY();

    EXPECT_EQ (l.closeButton, juce::Rectangle<int> (cx + 398, cy + 16, 24, 24));
    EXPECT_EQ (l.fileBox, juce::Rectangle<int> (cx + 18, cy + 52, 404, 54));
    // Sits in the middle of the 54 px file box: (54 - 28) / 2 = 13 px below its top at 52.
    EXPECT_EQ (l.changeButton, juce::Rectangle<int> (cx + 342, cy + 65, 74, 28));
    EXPECT_EQ (l.curveBox, juce::Rectangle<int> (cx + 18, cy + 118, 404, 118));
    EXPECT_EQ (l.plotBounds, juce::Rectangle<int> (cx + 28, cy + 126, 384, 74));
    EXPECT_TRUE (l.errorBox.isEmpty());
    EXPECT_EQ (l.nameEditor, juce::Rectangle<int> (cx + 90, cy + 248, 332, 32));
    // The link gets a place even when there is no message, and that place overlaps the folder box
    // below. It therefore has to be hidden in this state.
    EXPECT_EQ (l.replaceButton, juce::Rectangle<int> (cx + 86, cy + 300, 170, 18));
    EXPECT_EQ (l.replaceButton.getX() + SlateAuroraLookAndFeel::linkTextInset, l.messageArea.getX())
        << "the link's text starts where the message it completes does";
    EXPECT_EQ (l.folderBox, juce::Rectangle<int> (cx + 90, cy + 290, 332, 32));
    EXPECT_EQ (l.colourRow, juce::Rectangle<int> (cx + 18, cy + 332, 404, 26));

    // Squares of 20 px at steps of 31, centred in the 26 px colour row.
    for (int i = 0; i < newReferenceSwatchCount; ++i)
        EXPECT_EQ (l.swatches[(size_t) i], juce::Rectangle<int> (cx + 90 + 31 * i, cy + 335, 20, 20));

    EXPECT_EQ (l.toggle, juce::Rectangle<int> (cx + 18, cy + 368, 404, 22));
    EXPECT_EQ (l.footerArea, juce::Rectangle<int> (cx + 18, cy + 400, 404, 28));
}

// A window lower than the card plus 20 px shrinks the card; the slices are cut from the bottom,
// the buttons and the footer first, and nothing gets a negative size.
TEST (NewReferenceLayout, ShortWindowCutsFromTheBottom)
{
    const auto l = newReferenceLayout (600, 440, {});
    EXPECT_EQ (l.card.getHeight(), 420);
    EXPECT_EQ (l.card.getY(), 10);
    EXPECT_EQ (l.footerArea.getHeight(), 0);
    // The content of a 420 px card ends at 404. The toggle ends at 390 and its gap at 400, so 4 px
    // remain; the button gets them and the footer none.
    EXPECT_EQ (l.addButton.getHeight(), 4);
    EXPECT_EQ (l.toggle.getHeight(), 22);
    EXPECT_EQ (l.addButton.getBottom(), l.card.getBottom() - 16);

    const auto lower = newReferenceLayout (600, 400, {});
    EXPECT_EQ (lower.colourRow.getHeight(), 26);
    // Here the content ends at 364. The colour row ends at 358 and stays whole, while the toggle
    // would start at 368 and disappears.
    EXPECT_EQ (lower.toggle.getHeight(), 0);
    EXPECT_EQ (lower.addButton.getHeight(), 0);

    // The first heights are at or below the 20 px kept free around the card, where a plain
    // subtraction would give a negative or zero height.
    for (int height : { 0, 5, 20, 60, 150, 260 })
    {
        const auto s = newReferenceLayout (300, height, { true, false, true });
        EXPECT_GE (s.card.getHeight(), 0) << height;
        // In a very low card the bottom padding would reach above the top one, so the limit never
        // lies higher than 16 px below the card's top.
        const auto limit = std::max (s.card.getBottom() - 16, s.card.getY() + 16);

        for (const auto& r : { s.closeButton, s.fileBox, s.changeButton, s.curveBox, s.nameEditor, s.messageArea,
                               s.folderBox, s.newFolderEditor, s.colourRow, s.toggle, s.addButton, s.footerArea })
            EXPECT_GE (r.getHeight(), 0) << height;

        for (const auto& r : { s.fileBox, s.curveBox, s.nameEditor, s.folderBox, s.newFolderEditor, s.colourRow,
                               s.toggle, s.addButton, s.footerArea })
            EXPECT_LE (r.getBottom(), limit) << height;
    }
}

TEST (NewReferenceLayout, FileBoxAndErrorBoxParts)
{
    // With 10 px of padding and a 34 px tile, the text starts at 28 + 34 + 10 = 72. Its two 17 px
    // lines are together as high as the tile.
    const auto file = newReferenceFileBoxParts ({ 18, 52, 404, 54 });
    EXPECT_EQ (file.tile, juce::Rectangle<float> (28.0f, 62.0f, 34.0f, 34.0f));
    EXPECT_EQ (file.nameLine, juce::Rectangle<float> (72.0f, 62.0f, 404.0f - 20.0f - 34.0f - 10.0f - 86.0f, 17.0f));
    EXPECT_EQ (file.infoLine, juce::Rectangle<float> (72.0f, 79.0f, file.nameLine.getWidth(), 17.0f));

    const auto error = newReferenceErrorBoxParts ({ 18, 118, 404, 70 });
    EXPECT_EQ (error.icon, juce::Rectangle<float> (30.0f, 128.0f, 16.0f, 16.0f));
    EXPECT_EQ (error.text, juce::Rectangle<int> (56, 128, 404 - 24 - 16 - 10, 50));

    // The box is narrower than its own padding, and the widths stop at zero instead of going
    // negative.
    const auto tiny = newReferenceErrorBoxParts ({ 0, 0, 10, 10 });
    EXPECT_EQ (tiny.icon.getWidth(), 0.0f);
    EXPECT_EQ (tiny.text.getWidth(), 0);
}

} // namespace
} // namespace quenlis
