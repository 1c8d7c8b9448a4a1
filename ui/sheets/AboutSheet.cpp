/*
 * Shows one overlay in two states, a small card and a larger scrolling page, with noticesShown as
 * the flag that layout, painting, mouse and keys consult. Bounds and input decisions come from the
 * functions in AboutLayout; the code here applies them to the child components and draws the rest
 * by hand. resized() stores card and linkBounds, which painting and the mouse handlers then read,
 * so showCard() and showNotices() set the flag before they call it. open() starts on the card
 * through showCard(), and close() hides the sheet before it notifies the owner.
 */
#include "AboutSheet.h"
#include "ui/base/SheetCard.h"

#include <ui/base/Fonts.h>
#include <ui/base/Logo.h>
#include <ui/base/Theme.h>

#include <BinaryData.h>

namespace quenlis
{

namespace
{
    constexpr juce::uint8 linkRestingAlpha = 217;   // 0.85

    constexpr float noticesFontSize = 11.0f, noticesLineSpacing = 2.0f;

    juce::Font nameFont()      { return Fonts::font (700, 26.0f, 0.01f); }
    juce::Font versionFont()   { return Fonts::font (500, 12.5f); }
    juce::Font blurbFont()     { return Fonts::font (500, 12.0f); }
    juce::Font trademarkFont() { return Fonts::font (500, 10.5f); }
    juce::Font linkFont()      { return Fonts::font (600, 12.0f); }
    juce::Font aboutTitleFont()     { return Fonts::font (700, 15.0f); }
}

AboutSheet::Notices::Notices()
    : Notices (noticesText (BinaryData::ThirdPartyLicenses_txt, BinaryData::ThirdPartyLicenses_txtSize))
{
}

// The text is wrapped at the fixed noticesWidth first, because only then is its height known for
// setSize(). Nothing lays it out again later, so the component has to keep this width for the line
// breaks to match its bounds.
AboutSheet::Notices::Notices (const juce::String& text)
{
    juce::AttributedString s;
    // The text goes in before the font and colour, which apply to the characters already present.
    s.setText (text);
    s.setFont (Fonts::font (500, noticesFontSize));
    s.setColour (Theme::textSecondary);
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (noticesLineSpacing);
    layout.createLayout (s, (float) noticesWidth);
    setSize (noticesWidth, noticesHeight (layout.getHeight()));
}

void AboutSheet::Notices::paint (juce::Graphics& g)
{
    layout.draw (g, getLocalBounds().toFloat());
}

AboutSheet::AboutSheet()
    : closeButton ("Close", sheetCrossIcon(), sheetIconViewBox, sheetIconStroke)
{
    setWantsKeyboardFocus (true);

    addAndMakeVisible (closeButton);
    closeButton.onClick = [this] { close(); };

    backButton.setColour (juce::TextButton::textColourOffId, Theme::textSecondary);
    // Added without being made visible: showCard() and showNotices() decide when this button, the
    // update button and the viewport appear.
    addChildComponent (backButton);
    backButton.onClick = [this] { showCard(); };

    addChildComponent (updatesButton);
    updatesButton.onClick = [this]
    {
        // Looked up at the time of the click, so the owner may set the callback after
        // construction. Calling an empty std::function would throw.
        if (onCheckForUpdates)
            onCheckForUpdates();
    };

    // Keys stay with the sheet: Return closes it even after a button was clicked.
    for (auto* b : { static_cast<juce::Button*> (&closeButton), static_cast<juce::Button*> (&backButton),
                     static_cast<juce::Button*> (&updatesButton) })
    {
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }

    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (aboutScrollBarThickness);
    addChildComponent (viewport);
}

AboutSheet::~AboutSheet()
{
    // The viewport does not own the notices, which are destroyed after it otherwise.
    viewport.setViewedComponent (nullptr, false);
}

void AboutSheet::open (const juce::String& shownVersion)
{
    version = shownVersion;
    // Also resets a sheet that was last closed on the page. Its own call to resized() matters when
    // the parent's size is unchanged, since setBounds() then doesn't trigger one.
    showCard();

    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    setVisible (true);
    toFront (false);

    // A component can take the keyboard focus only while it and its parents are on screen.
    if (isShowing())
        grabKeyboardFocus();
}

void AboutSheet::close()
{
    setVisible (false);

    if (onClose)
        onClose();
}

void AboutSheet::showNotices()
{
    // Built on the first visit and kept, so the long text is laid out once and reused on later
    // visits.
    if (notices == nullptr)
        notices = std::make_unique<Notices>();

    // The false leaves ownership with the unique_ptr; with true the viewport would delete the same
    // object as well.
    if (viewport.getViewedComponent() != notices.get())
        viewport.setViewedComponent (notices.get(), false);

    noticesShown = true;
    // The link is gone from the page, so its hover state and hand cursor are cleared here instead
    // of waiting for the next mouse move.
    linkHover = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    viewport.setVisible (true);
    backButton.setVisible (true);
    updatesButton.setVisible (false);
    resized();
    // Follows resized(), so the viewport already has its page bounds. Without this a second visit
    // would start where the last one was scrolled to.
    viewport.setViewPosition (0, 0);
    repaint();
}

void AboutSheet::showCard()
{
    noticesShown = false;
    viewport.setVisible (false);
    backButton.setVisible (false);
    // A callback assigned while the card is showing makes the button visible only at the next
    // showCard() or open(), because resized() sets bounds and not visibility.
    updatesButton.setVisible (onCheckForUpdates != nullptr);
    resized();
    repaint();
}

// Measures the texts with the fonts that paintCard() draws them in, so the link's hit area and its
// drawing agree.
AboutCardItems AboutSheet::cardItems() const
{
    return aboutCardItems (card, onCheckForUpdates != nullptr, textWidth (nameFont(), aboutProductName),
                           textWidth (linkFont(), aboutLinkText));
}

void AboutSheet::resized()
{
    const auto hasUpdates = onCheckForUpdates != nullptr;
    const auto l = aboutLayout (getWidth(), getHeight(), noticesShown, hasUpdates);
    card = l.card;
    closeButton.setBounds (l.closeButton);

    // Only the current state's children are placed. The others are hidden and keep old bounds
    // until the state changes and this runs again.
    if (noticesShown)
    {
        viewport.setBounds (l.viewport);
        backButton.setBounds (l.backButton);
    }
    else
    {
        // Known here as well as when painted, so a click before the first paint finds the link.
        linkBounds = cardItems().linkBounds;

        if (hasUpdates)
            updatesButton.setBounds (l.updatesButton);
    }
}

void AboutSheet::mouseMove (const juce::MouseEvent& e)
{
    // On the page linkBounds still holds the card's value, so the flag has to rule it out.
    const auto hover = ! noticesShown && linkBounds.contains (e.getPosition());

    if (hover == linkHover)
        return;

    linkHover = hover;
    setMouseCursor (hover ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // The hit area covers all that changes colour: it starts 2 px above the text box and is 20 px
    // high, so it reaches 18 px below the box's top, past the underline at 15 to 16.
    repaint (linkBounds.getIntersection (getLocalBounds()));
}

void AboutSheet::mouseUp (const juce::MouseEvent& e)
{
    // Only the place of the release counts, not where the press began. Clicks on the buttons go to
    // those children and don't arrive here.
    switch (aboutClickAction (e.getPosition(), noticesShown, card, linkBounds))
    {
        case AboutClick::showNotices: showNotices(); break;
        case AboutClick::close:       close(); break;
        case AboutClick::nothing:     break;
    }
}

bool AboutSheet::keyPressed (const juce::KeyPress& key)
{
    switch (aboutKeyAction (key, noticesShown))
    {
        case AboutKey::close:      close(); return true;
        case AboutKey::backToCard: showCard(); return true;
        case AboutKey::ignored:    break;
    }

    // An unconsumed key travels on to the parent component.
    return false;
}

void AboutSheet::paint (juce::Graphics& g)
{
    paintSheetCard (g, card);

    if (noticesShown)
        paintPage (g);
    else
        paintCard (g);
}

void AboutSheet::paintPage (juce::Graphics& g)
{
    // Clamped so that a very narrow card gives an empty width, not a negative one. A 520 px card
    // leaves 464.
    const auto x = card.getX() + aboutMargin, w = std::max (card.getWidth() - 2 * aboutMargin, 0);

    g.setColour (Theme::textPrimary);
    g.setFont (aboutTitleFont());
    g.drawText (aboutPageTitle, x, card.getY() + aboutPageTitleTop, w, aboutPageTitleHeight,
                juce::Justification::centredLeft, false);

    g.setColour (Theme::hairline);
    g.fillRect (x, card.getY() + aboutPageTopRule, w, 1);
    // On a 460 px card the two rules lie 46 and 404 px below its top.
    g.fillRect (x, card.getBottom() - aboutPageBottomRuleInset, w, 1);
}

void AboutSheet::paintCard (juce::Graphics& g)
{
    const auto items = cardItems();
    // Taken again from what is being drawn: a callback set or cleared since the last resized() can
    // move the items, and clicks must follow them.
    linkBounds = items.linkBounds;

    drawLogo (g, items.logo);
    g.setColour (Theme::textPrimary);
    g.setFont (nameFont());
    g.drawText (aboutProductName, items.name, juce::Justification::centredLeft, false);

    g.setColour (Theme::textMuted);
    g.setFont (versionFont());
    g.drawText (aboutVersionText (version), items.version, juce::Justification::centred, false);

    g.setColour (Theme::divider);
    g.fillRect (items.divider);

    g.setColour (Theme::textSecondary);
    g.setFont (blurbFont());
    g.drawText (aboutBlurb, items.blurb, juce::Justification::centred, false);

    g.setColour (Theme::textMuted);
    g.setFont (trademarkFont());
    g.drawText (aboutTrademark, items.trademark, juce::Justification::centred, false);

    const auto box = items.linkBox;
    g.setColour (linkHover ? Theme::lilac : Theme::lilac.withAlpha (linkRestingAlpha));
    g.setFont (linkFont());
    g.drawText (aboutLinkText, box, juce::Justification::centred, false);
    g.fillRect (box.getX(), box.getY() + aboutLinkUnderlineOffset, box.getWidth(), 1.0f);
}

} // namespace quenlis
