/*
 * Checks the about sheet in two layers. The AboutLayout, AboutTexts and AboutNotices tests call
 * the geometry, click, key and text functions with fixed numbers, without opening a sheet. The
 * fixture tests then drive a real AboutSheet inside a parent component: open shows the card, the
 * link or showNotices switches to the notices page, and Escape or the back button returns to the
 * card. Button clicks are posted as messages, so those tests deliver the pending messages before
 * they look at the result.
 */
#include "support/UiTestSupport.h"

#include <ui/sheets/AboutSheet.h>
#include <ui/base/Fonts.h>
#include <ui/base/SlateAuroraLookAndFeel.h>
#include <ui/base/Theme.h>

#include <BinaryData.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{
using test::mouseAt;

TEST (AboutLayout, CardHeightFollowsTheUpdateButton)
{
    // Width and height are halved separately before subtracting: 700 / 2 - 223 / 2 = 350 - 111 =
    // 239. Halving the difference, (700 - 223) / 2, would give 238 and move the card up a pixel.
    const auto plain = aboutLayout (1000, 700, false, false);
    EXPECT_EQ (plain.card, juce::Rectangle<int> (310, 239, 380, 223));
    EXPECT_TRUE (plain.updatesButton.isEmpty());
    // The button sits 12 px inside the card's top right corner: 310 + 380 - 12 - 24 = 654 and 239
    // + 12 = 251.
    EXPECT_EQ (plain.closeButton, juce::Rectangle<int> (654, 251, 24, 24));

    // The button makes the card 42 px taller, 265 instead of 223, and centring then moves its top
    // up to 350 - 132 = 218.
    const auto withUpdates = aboutLayout (1000, 700, false, true);
    EXPECT_EQ (withUpdates.card, juce::Rectangle<int> (310, 218, 380, 265));
    EXPECT_EQ (withUpdates.updatesButton, juce::Rectangle<int> (425, 332, 150, 28));
    EXPECT_TRUE (withUpdates.viewport.isEmpty());

    // Odd sizes: each half an integer division.
    EXPECT_EQ (aboutLayout (1001, 701, false, false).card.getPosition(), juce::Point<int> (310, 239));
}

TEST (AboutLayout, PageHasViewportAndBackButton)
{
    const auto page = aboutLayout (1000, 700, true, true);
    EXPECT_EQ (page.card, juce::Rectangle<int> (240, 120, 520, 460));
    // The viewport leaves 28 px at each side of the card, so 520 - 56 = 464, and starts 52 px
    // below the card's top.
    EXPECT_EQ (page.viewport, juce::Rectangle<int> (268, 172, 464, 348));
    EXPECT_EQ (page.backButton, juce::Rectangle<int> (268, 534, 84, 30));
    EXPECT_TRUE (page.updatesButton.isEmpty());

    // The text and a scroll bar fit the viewport side by side: no horizontal scrolling.
    EXPECT_LE (noticesWidth + aboutScrollBarThickness, page.viewport.getWidth());

    // A sheet smaller than the page keeps the page's size, off the sheet's edges.
    const auto small = aboutLayout (100, 80, true, false);
    // The position may go negative, since centring is not clamped: 50 - 260 = -210 and 40 - 230 =
    // -190.
    EXPECT_EQ (small.card, juce::Rectangle<int> (-210, -190, 520, 460));
    EXPECT_EQ (small.viewport.getHeight(), 348);
}

TEST (AboutLayout, CardItemsAndLinkHitArea)
{
    const juce::Rectangle<int> card (310, 218, 380, 265);
    // The last two arguments are the measured widths of the name and of the link text. Passing
    // round numbers keeps the expected positions independent of the installed fonts.
    const auto items = aboutCardItems (card, true, 100.0f, 101.4f);

    EXPECT_EQ (items.content, juce::Rectangle<float> (338, 248, 324, 235));
    // Logo, gap and name are centred as one group: 40 + 12 + 100 = 152, and (324 - 152) / 2 = 86.
    // The name's box is 10 px wider than its text, but that slack does not count in the centring.
    EXPECT_EQ (items.logo, juce::Rectangle<float> (338 + 86, 250, 40, 40));
    EXPECT_EQ (items.name, juce::Rectangle<float> (338 + 86 + 52, 248, 110, 44));
    EXPECT_EQ (items.version, juce::Rectangle<float> (338, 300, 324, 18));
    EXPECT_FLOAT_EQ (items.updatesBand.getY() + 14.0f, (float) card.getY() + aboutUpdatesTop);
    EXPECT_EQ (items.divider, juce::Rectangle<float> (338, 378, 324, 1));
    EXPECT_FLOAT_EQ (items.blurb.getY(), 395.0f);
    EXPECT_FLOAT_EQ (items.trademark.getY(), 415.0f);
    EXPECT_FLOAT_EQ (items.linkBox.getY() - (float) card.getY(), 225.0f);
    EXPECT_FLOAT_EQ (items.linkBox.getCentreX(), 500.0f);
    // The text box runs from 500 - 50.7 = 449.3 and is 101.4 wide. Both are cut to whole pixels,
    // 449 and 101, before the hit area grows by 4 px at the left and right and starts 2 px higher.
    EXPECT_EQ (items.linkBounds, juce::Rectangle<int> (449 - 4, 443 - 2, 101 + 8, 20));

    const auto plain = aboutCardItems ({ 310, 239, 380, 223 }, false, 100.0f, 100.0f);
    EXPECT_TRUE (plain.updatesBand.isEmpty());
    // Without the updates button the link moves up by the same 42 px that the card loses: 225 - 42
    // = 183.
    EXPECT_FLOAT_EQ (plain.linkBox.getY() - 239.0f, 183.0f);

    // A card too small for its items: each takes only what is left.
    const auto tiny = aboutCardItems ({ 0, 0, 40, 60 }, true, 100.0f, 100.0f);
    EXPECT_FLOAT_EQ (tiny.content.getWidth(), 0.0f);
    EXPECT_FLOAT_EQ (tiny.header.getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (tiny.version.getHeight(), 0.0f);
    EXPECT_LE (tiny.linkBox.getY(), 60.0f);
}

TEST (AboutLayout, ClickActions)
{
    const juce::Rectangle<int> card (310, 218, 380, 265), link (445, 441, 109, 20);
    // Right and bottom edges are exclusive. The link covers x 445 to 553 and y 441 to 460, and the
    // card ends at y 482, so a click at 483 is already outside and closes.
    const struct { int x, y; bool page; AboutClick action; } cases[] {
        { 445, 441, false, AboutClick::showNotices },     // the hit area's corner, outside the text
        { 553, 460, false, AboutClick::showNotices },
        { 444, 450, false, AboutClick::nothing },         // beside the link, on the card
        { 500, 300, false, AboutClick::nothing },
        { 500, 450, true,  AboutClick::nothing },         // where the link was, on the page's card
        { 309, 300, false, AboutClick::close },
        { 500, 483, false, AboutClick::close },
        { 10, 10, true, AboutClick::close },
    };

    for (const auto& c : cases)
        EXPECT_EQ (aboutClickAction ({ c.x, c.y }, c.page, card, link), c.action) << c.x << "," << c.y << " " << c.page;
}

TEST (AboutLayout, KeyActions)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    // A key counts only without modifiers. Return closes the card but is ignored on the page,
    // while Escape goes back one step at a time.
    const struct { KeyPress key; bool page; AboutKey action; } cases[] {
        { KeyPress (KeyPress::returnKey), false, AboutKey::close },
        { KeyPress (KeyPress::returnKey), true, AboutKey::ignored },
        { KeyPress (KeyPress::escapeKey), false, AboutKey::close },
        { KeyPress (KeyPress::escapeKey), true, AboutKey::backToCard },
        { KeyPress (KeyPress::returnKey, ModifierKeys::shiftModifier, 0), false, AboutKey::ignored },
        { KeyPress (KeyPress::escapeKey, ModifierKeys::altModifier, 0), true, AboutKey::ignored },
        { KeyPress (KeyPress::escapeKey, ModifierKeys::commandModifier, 0), false, AboutKey::ignored },
        { KeyPress ('a'), false, AboutKey::ignored },
        { KeyPress (KeyPress::spaceKey), false, AboutKey::ignored },
    };

    for (const auto& c : cases)
        EXPECT_EQ (aboutKeyAction (c.key, c.page), c.action) << c.key.getTextDescription() << " " << c.page;
}

TEST (AboutTexts, ExactTextsAndNotices)
{
    EXPECT_EQ (aboutUpdatesButtonText(), juce::String (juce::CharPointer_UTF8 ("Check for updates\xe2\x80\xa6")));
    // The length counts characters: 17 plus one ellipsis. Reading its three UTF-8 bytes as
    // separate characters would give 20.
    EXPECT_EQ (aboutUpdatesButtonText().length(), 18);
    EXPECT_EQ (aboutVersionText ("1.0.2"), "Version 1.0.2");

    EXPECT_TRUE (noticesText (nullptr, 10).isEmpty());
    EXPECT_TRUE (noticesText ("abc", 0).isEmpty());
    // The size limits how much is read, so the text need not end at a terminator. It counts bytes,
    // which is why the three characters below need a size of 5.
    EXPECT_EQ (noticesText ("abc", 2), "ab");
    EXPECT_EQ (noticesText ("\xc3\xa9t\xc3\xa9", 5), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")));

    // The layout height is rounded up before the 8 px of bottom space are added, so 100.2 becomes
    // 101 + 8 = 109 and the last line is not clipped.
    EXPECT_EQ (noticesHeight (100.0f), 108);
    EXPECT_EQ (noticesHeight (100.2f), 109);
    EXPECT_EQ (noticesHeight (0.0f), 8);
    EXPECT_EQ (noticesScrollRange (1000, 348), 652);
    // Text shorter than the viewport gives a range of 0, not -248.
    EXPECT_EQ (noticesScrollRange (100, 348), 0);
}

TEST (AboutNotices, LaidOutAtItsWidth)
{
    // With an empty text the height must come from the layout and the bottom space alone, with no
    // minimum page height added.
    const AboutSheet::Notices empty { juce::String() };
    EXPECT_EQ (empty.getWidth(), noticesWidth);
    EXPECT_EQ (empty.getHeight(), noticesHeight (empty.getLayout().getHeight()));
    EXPECT_LE (empty.getHeight(), noticesBottomSpace + 20);

    // An assertion that stops the test, because the default notices checked below need bundled
    // text to be long enough to scroll.
    ASSERT_GT (BinaryData::ThirdPartyLicenses_txtSize, 0);
    const AboutSheet::Notices real;
    EXPECT_EQ (real.getWidth(), noticesWidth);
    EXPECT_EQ (real.getHeight(), noticesHeight (real.getLayout().getHeight()));
    EXPECT_GT (noticesScrollRange (real.getHeight(), 348), 0);

    // Every line fits the width: an unbreakable word wider than it would be cut off.
    for (const auto& line : real.getLayout())
        EXPECT_LE (line.getLineBoundsX().getEnd(), (float) noticesWidth + 0.5f);
}

// Owns a sheet in a 1000 x 700 parent and records its callbacks. Members are destroyed in reverse
// order, so the sheet goes before the parent, and the look and feel goes last because both
// components use it.
struct AboutSheetFixture : testing::Test
{
    SlateAuroraLookAndFeel lnf;
    juce::Component parent;
    AboutSheet sheet;
    int closes = 0, checks = 0;
    bool hiddenWhenClosed = false;

    AboutSheetFixture()
    {
        parent.setLookAndFeel (&lnf);
        parent.setSize (1000, 700);
        // Adds the sheet without making it visible, so a test that finds it visible has proved
        // that open showed it.
        parent.addChildComponent (sheet);
        sheet.onClose = [this]
        {
            ++closes;
            // Records whether the sheet was already hidden when the callback ran, an order that
            // could not be told apart after close has returned.
            hiddenWhenClosed = ! sheet.isVisible();
        };
    }

    ~AboutSheetFixture() override
    {
        // The parent must let go of the look and feel before that member is destroyed.
        parent.setLookAndFeel (nullptr);
    }

    void clickAt (int x, int y)
    {
        // Sends only the release, since the sheet acts on mouseUp. Coordinates are relative to the
        // sheet.
        sheet.mouseUp (mouseAt (sheet, juce::Point<int> (x, y).toFloat()));
    }

    bool press (int keyCode)
    {
        // Calls the handler directly, so no keyboard focus or window is needed. The result tells
        // whether the sheet used the key; false lets it travel on to the parent.
        return sheet.keyPressed (juce::KeyPress (keyCode));
    }

    juce::Image render()
    {
        // The image starts out transparent, so the alpha read back from it is what the sheet
        // itself painted.
        juce::Image image (juce::Image::ARGB, sheet.getWidth(), sheet.getHeight(), true);
        juce::Graphics g (image);
        sheet.paintEntireComponent (g, false);
        return image;
    }
};

TEST_F (AboutSheetFixture, OpensOnTheCard)
{
    sheet.open ("1.0.2");
    EXPECT_TRUE (sheet.isVisible());
    EXPECT_EQ (sheet.getBounds(), parent.getLocalBounds());
    EXPECT_EQ (sheet.version, "1.0.2");
    EXPECT_FALSE (sheet.noticesShown);
    EXPECT_EQ (sheet.card.getHeight(), 223);
    EXPECT_FALSE (sheet.updatesButton.isVisible());
    EXPECT_FALSE (sheet.viewport.isVisible());
    EXPECT_FALSE (sheet.backButton.isVisible());
    EXPECT_TRUE (sheet.closeButton.isVisible());
    EXPECT_EQ (sheet.closeButton.getTooltip(), "Close");
    EXPECT_EQ (sheet.backButton.findColour (juce::TextButton::textColourOffId), Theme::textSecondary);

    // The link's hit area is known before the first paint.
    EXPECT_EQ (sheet.linkBounds.getY(), sheet.card.getY() + 183 - 2);

    // Whether the updates button is there depends on this callback being set when the sheet opens,
    // hence the second open.
    sheet.onCheckForUpdates = [this] { ++checks; };
    sheet.open ("1.0.2");
    EXPECT_EQ (sheet.card.getHeight(), 265);
    EXPECT_TRUE (sheet.updatesButton.isVisible());
    EXPECT_EQ (sheet.updatesButton.getBounds(), aboutLayout (1000, 700, false, true).updatesButton);

    EXPECT_TRUE (sheet.getWantsKeyboardFocus());
    // The button must not take the focus on a click, or Return and Escape would no longer go to
    // the sheet first.
    EXPECT_FALSE (sheet.updatesButton.getWantsKeyboardFocus());
    sheet.updatesButton.triggerClick();
    // triggerClick only posts the click, so the callback has not run until the messages are
    // delivered.
    test::deliverPendingMessages();
    EXPECT_EQ (checks, 1);
    EXPECT_TRUE (sheet.isVisible());
    EXPECT_EQ (closes, 0);
}

TEST_F (AboutSheetFixture, LinkOpensThePageWhichKeepsItsText)
{
    sheet.onCheckForUpdates = [this] { ++checks; };
    sheet.open ("1.0.2");
    // Copied now, because the tests below click the same place again once the page has replaced
    // the card.
    const auto link = sheet.linkBounds;

    clickAt (sheet.card.getCentreX(), sheet.card.getY() + 60);   // empty card area
    EXPECT_FALSE (sheet.noticesShown);
    EXPECT_TRUE (sheet.isVisible());

    clickAt (link.getX(), link.getY());                         // hit area's corner
    ASSERT_TRUE (sheet.noticesShown);
    ASSERT_NE (sheet.notices, nullptr);
    EXPECT_EQ (sheet.viewport.getViewedComponent(), sheet.notices.get());
    EXPECT_TRUE (sheet.viewport.isVisible());
    EXPECT_TRUE (sheet.backButton.isVisible());
    EXPECT_FALSE (sheet.updatesButton.isVisible());
    EXPECT_EQ (sheet.card.getWidth(), 520);
    EXPECT_EQ (sheet.viewport.getBounds().getWidth(), 464);
    EXPECT_FALSE (sheet.viewport.getHorizontalScrollBar().isVisible());

    // Anywhere inside the page's card, the old link place included, does nothing.
    clickAt (link.getCentreX(), link.getCentreY());
    clickAt (sheet.card.getX() + 2, sheet.card.getBottom() - 2);
    EXPECT_TRUE (sheet.noticesShown);
    EXPECT_EQ (closes, 0);

    // Scrolls away from the top so that the later check for position 0 can fail if showing the
    // page does not reset it.
    sheet.viewport.setViewPosition (0, 200);
    EXPECT_FALSE (press (juce::KeyPress::returnKey));          // reaches the parent
    EXPECT_TRUE (sheet.noticesShown);

    // Keeps the address to prove that the notices are built once and reused, not laid out again at
    // each visit.
    auto* first = sheet.notices.get();
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (sheet.noticesShown);
    EXPECT_FALSE (sheet.viewport.isVisible());
    EXPECT_TRUE (sheet.updatesButton.isVisible());

    sheet.showNotices();
    EXPECT_EQ (sheet.notices.get(), first);
    EXPECT_EQ (sheet.viewport.getViewPositionY(), 0);

    // Leaving on the page and opening again starts on the card.
    sheet.close();
    sheet.open ("1.0.2");
    EXPECT_FALSE (sheet.noticesShown);
    EXPECT_FALSE (sheet.backButton.isVisible());
}

TEST_F (AboutSheetFixture, WaysToClose)
{
    sheet.open ("1.0.2");
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (hiddenWhenClosed);

    sheet.open ("1.0.2");
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (closes, 2);

    sheet.open ("1.0.2");
    sheet.showNotices();
    // The page's card starts at 240, 120, so this point is on the backdrop, and closing there
    // skips the return to the card.
    clickAt (5, 5);
    EXPECT_EQ (closes, 3);
    EXPECT_FALSE (sheet.isVisible());

    sheet.open ("1.0.2");
    sheet.showNotices();
    sheet.closeButton.triggerClick();
    test::deliverPendingMessages();
    EXPECT_EQ (closes, 4);

    sheet.open ("1.0.2");
    sheet.showNotices();
    sheet.backButton.triggerClick();
    test::deliverPendingMessages();
    EXPECT_FALSE (sheet.noticesShown);
    // The back button only switches views: the count stays at 4.
    EXPECT_EQ (closes, 4);

    // An empty callback must not stop the sheet from closing.
    sheet.onClose = nullptr;
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (sheet.isVisible());
}

TEST_F (AboutSheetFixture, HoverOverTheLink)
{
    sheet.open ("1.0.2");
    const auto link = sheet.linkBounds;
    const auto move = [this] (int x, int y) { sheet.mouseMove (mouseAt (sheet, juce::Point<int> (x, y).toFloat())); };

    // One pixel left of the hit area is outside, its top left corner is inside, and getRight is
    // exclusive and so outside again.
    move (link.getX() - 1, link.getCentreY());
    EXPECT_FALSE (sheet.linkHover);
    EXPECT_EQ (sheet.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    move (link.getX(), link.getY());
    EXPECT_TRUE (sheet.linkHover);
    EXPECT_EQ (sheet.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    move (link.getRight(), link.getCentreY());
    EXPECT_FALSE (sheet.linkHover);
    EXPECT_EQ (sheet.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    sheet.showNotices();
    // The pointer is where the link was, but the page has no link, so neither hover nor hand
    // cursor may remain.
    move (link.getCentreX(), link.getCentreY());
    EXPECT_FALSE (sheet.linkHover);
}

TEST_F (AboutSheetFixture, PaintsBackdropCardAndLink)
{
    sheet.onCheckForUpdates = [] {};
    sheet.open ("1.0.2");
    auto image = render();

    // Backdrop alone at a corner; the card's gradient near its top and bottom edges.
    const auto backdrop = image.getPixelAt (2, 2);
    EXPECT_EQ (backdrop.getAlpha(), 0x8c);
    // The image stores premultiplied colours, so reading a half transparent pixel back can be off
    // by one.
    EXPECT_NEAR (backdrop.getBlue(), 0x14, 1);
    EXPECT_NEAR (backdrop.getRed(), 0x0a, 1);
    // Samples 4 px from the card's left edge, inside the 28 px side padding, where no text or logo
    // covers the gradient.
    const auto top = image.getPixelAt (sheet.card.getX() + 4, sheet.card.getY() + 20);
    const auto bottom = image.getPixelAt (sheet.card.getX() + 4, sheet.card.getBottom() - 20);
    EXPECT_NEAR (top.getRed(), Theme::cardTop.getRed(), 3);
    EXPECT_NEAR (bottom.getRed(), Theme::cardBottom.getRed(), 3);
    EXPECT_GT (top.getBrightness(), bottom.getBrightness());

    // The underline, in the link colour at rest (alpha 0.85 over the card).
    const auto items = aboutCardItems (sheet.card, true, textWidth (Fonts::font (700, 26.0f, 0.01f), "Quenlis"),
                                       textWidth (Fonts::font (600, 12.0f), "Acknowledgements"));
    EXPECT_EQ (sheet.linkBounds, items.linkBounds);
    const auto ux = juce::roundToInt (items.linkBox.getCentreX()), uy = (int) items.linkBox.getY() + 15;
    const auto underline = image.getPixelAt (ux, uy);
    // A bluish link over the dark card shows blue well above red. Comparing channels avoids
    // depending on the exact blended colour.
    EXPECT_GT (underline.getBlue(), underline.getRed() + 60);

    // Something is written on the version row, nothing beside the centred name row.
    auto inked = [&image] (juce::Rectangle<float> area)
    {
        int n = 0;
        for (int y = (int) area.getY(); y < (int) area.getBottom(); ++y)
            for (int x = (int) area.getX(); x < (int) area.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.45f ? 1 : 0;
        return n;
    };
    EXPECT_GT (inked (items.version), 20);
    EXPECT_GT (inked (items.name), 100);
    EXPECT_EQ (inked (items.header.withRight (items.logo.getX() - 1.0f)), 0);

    sheet.showNotices();
    image = render();
    const auto vp = sheet.viewport.getBounds().toFloat();
    EXPECT_GT (inked (vp.withHeight (60.0f)), 200);
    // The row 46 px below the card's top lies above the viewport, which starts at 52. The rule
    // there must stay under the brightness limit.
    EXPECT_EQ (inked ({ vp.getX(), (float) sheet.card.getY() + 46, vp.getWidth(), 1.0f }), 0);  // a faint rule
}

} // namespace
} // namespace quenlis
