/*
 * Computes where the parts of the about card and its notices page go and what clicks and keys on
 * them mean, without drawing or keeping state. aboutLayout() places the card and its buttons in
 * the window; aboutCardItems() then stacks the card's contents inside that rectangle. The link
 * area it yields is what aboutClickAction() expects, so a click must be tested against the layout
 * on show.
 */
#include "AboutLayout.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

juce::String aboutUpdatesButtonText()
{
    return juce::String (juce::CharPointer_UTF8 ("Check for updates\xe2\x80\xa6"));
}

juce::String aboutVersionText (const juce::String& version)
{
    return "Version " + version;
}

// hasUpdates matters only for the card, as the notices page has one fixed size. Buttons that the
// current view lacks keep their default bounds. In a window smaller than the card the position
// turns negative, so the card stays centred and is cut on both sides.
AboutLayout aboutLayout (int width, int height, bool noticesShown, bool hasUpdates)
{
    AboutLayout l;

    const auto cardW = noticesShown ? aboutPageWidth : aboutCardWidth;
    const auto cardH = noticesShown ? aboutPageHeight
                                    : aboutCardBaseHeight + (hasUpdates ? aboutCardContentHeightWithUpdates
                                                                        : aboutCardContentHeight);
    l.card = { width / 2 - cardW / 2, height / 2 - cardH / 2, cardW, cardH };
    l.closeButton = { l.card.getRight() - aboutCloseInsetRight, l.card.getY() + aboutCloseInsetTop,
                      aboutCloseSize, aboutCloseSize };

    if (noticesShown)
    {
        // Taking the larger height before subtracting keeps the viewport's height from going below
        // 0.
        l.viewport = { l.card.getX() + aboutMargin, l.card.getY() + aboutViewportTop,
                       std::max (cardW - 2 * aboutMargin, 0), std::max (cardH, aboutPageChromeHeight) - aboutPageChromeHeight };
        l.backButton = { l.card.getX() + aboutMargin, l.card.getBottom() - aboutBackBottomInset,
                         aboutBackWidth, aboutBackHeight };
    }
    else if (hasUpdates)
    {
        l.updatesButton = { l.card.getX() + (cardW - aboutUpdatesWidth) / 2, l.card.getY() + aboutUpdatesTop,
                            aboutUpdatesWidth, aboutUpdatesHeight };
    }

    return l;
}

namespace
{
    /** Hands out rows from the top of an area, never more than is left. */
    struct RowTaker
    {
        juce::Rectangle<float> rest;

        juce::Rectangle<float> take (float h)
        {
            // With 10 px left, a request for 16 returns 10 and the next returns an empty row, so a
            // card that is too short squeezes its last rows instead of overflowing.
            return rest.removeFromTop (std::min (h, rest.getHeight()));
        }
    };

    constexpr float gapAfterHeader = 8.0f, gapBeforeDivider = 18.0f, gapBeforeBlurb = 16.0f,
                    gapBeforeTrademark = 4.0f, gapBeforeLink = 14.0f;
}

// The slop is added on both sides, hence twice in the width, while the height is fixed and does
// not follow the box.
juce::Rectangle<int> aboutLinkHitArea (juce::Rectangle<float> linkBox)
{
    const auto x = juce::roundToInt (linkBox.getX()), y = juce::roundToInt (linkBox.getY()),
               w = juce::roundToInt (linkBox.getWidth());
    return { x - aboutLinkSlopX, y - aboutLinkSlopTop, w + 2 * aboutLinkSlopX, aboutLinkHitHeight };
}

AboutCardItems aboutCardItems (juce::Rectangle<int> card, bool hasUpdates, float nameWidth, float linkWidth)
{
    AboutCardItems items;
    items.content = juce::Rectangle<int> (card.getX() + aboutMargin, card.getY() + aboutContentTop,
                                          std::max (card.getWidth() - 2 * aboutMargin, 0),
                                          std::max (card.getHeight() - aboutContentTop, 0)).toFloat();
    // Rows and gaps are taken from the top down, so the order of the take() calls is the order on
    // the card.
    RowTaker rows { items.content };
    const auto left = items.content.getX(), width = items.content.getWidth();

    items.header = rows.take (aboutHeaderHeight);
    // Logo and name are centred as one group. The name's slack is left out of the sum, since it
    // only gives the text spare room and would shift the group to the left.
    const auto rowX = left + (width - (nameWidth + aboutLogoToName)) / 2.0f;
    items.logo = { rowX, items.header.getCentreY() - aboutLogoSize / 2.0f, aboutLogoSize, aboutLogoSize };
    items.name = { rowX + aboutLogoToName, items.header.getY(), nameWidth + aboutNameSlack, aboutHeaderHeight };

    rows.take (gapAfterHeader);
    items.version = rows.take (aboutVersionHeight);

    // Only reserves the space: the button is placed by aboutLayout() from aboutUpdatesTop, so
    // changing the rows above means adjusting that constant as well.
    if (hasUpdates)
        items.updatesBand = rows.take (aboutUpdatesBand);

    rows.take (gapBeforeDivider);
    items.divider = rows.take (1.0f);
    rows.take (gapBeforeBlurb);
    items.blurb = rows.take (aboutBlurbHeight);
    rows.take (gapBeforeTrademark);
    items.trademark = rows.take (aboutTrademarkHeight);
    rows.take (gapBeforeLink);
    const auto linkRow = rows.take (aboutLinkHeight);
    // The box keeps its full height even when the row was cut short.
    items.linkBox = { left + (width - linkWidth) / 2.0f, linkRow.getY(), linkWidth, aboutLinkHeight };
    items.linkBounds = aboutLinkHitArea (items.linkBox);
    return items;
}

AboutClick aboutClickAction (juce::Point<int> position, bool noticesShown, juce::Rectangle<int> card,
                             juce::Rectangle<int> linkBounds)
{
    // Tested before the card because the link lies on it, and the card would swallow the click. On
    // the notices page the link is not shown, so its bounds are ignored.
    if (! noticesShown && linkBounds.contains (position))
        return AboutClick::showNotices;

    return card.contains (position) ? AboutClick::nothing : AboutClick::close;
}

// Escape steps back one level at a time, from the notices to the card and then out. Return closes
// the card only, and a key held with any modifier is left to others.
AboutKey aboutKeyAction (const juce::KeyPress& key, bool noticesShown)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return AboutKey::ignored;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::returnKey)
        return noticesShown ? AboutKey::ignored : AboutKey::close;

    if (code == juce::KeyPress::escapeKey)
        return noticesShown ? AboutKey::backToCard : AboutKey::close;

    return AboutKey::ignored;
}

juce::String noticesText (const char* data, int size)
{
    // size counts bytes, not characters. A negative one must not get through, as fromUTF8() would
    // then read on to a terminating zero.
    if (data == nullptr || size <= 0)
        return {};

    return juce::String::fromUTF8 (data, size);
}

int noticesHeight (float layoutHeight)
{
    // Rounded up so that the last line is not clipped: 100.2 px of text takes 101 px plus the
    // bottom space.
    return (int) std::ceil (std::max (layoutHeight, 0.0f)) + noticesBottomSpace;
}

int noticesScrollRange (int noticesHeightPx, int viewportHeight)
{
    // 900 px of notices in a 400 px viewport scroll by 500; notices that fit give 0.
    return std::max (noticesHeightPx - viewportHeight, 0);
}

} // namespace quenlis
