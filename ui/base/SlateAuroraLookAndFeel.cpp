/*
 * Gives the framework's stock widgets the application's colours, fonts and shapes. The constructor
 * fills the colour table and makes the instance the default look-and-feel; the draw methods then
 * read those colours back through findColour(), so a single component can override them, or take
 * them straight from Theme. Measuring and drawing come in pairs that must agree: menu item sizes
 * with drawPopupMenuItem(), tooltip bounds with drawTooltip(), and the opacity of a menu window
 * with its background. A registry shared by all instances decides which look-and-feel is the
 * default when one is destroyed.
 */
#include "SlateAuroraLookAndFeel.h"

#include "Theme.h"

#include <algorithm>
#include <vector>

namespace quenlis
{

namespace
{

    constexpr float tooltipMaxWidth = 280.0f;
    // drawPopupMenuItem() leaves one pixel free above and below, so the rows it fills are 28 and
    // 42 px high.
    constexpr int menuItemHeight = 30, menuItemHeightWithSubtitle = 44;

    // The rectangle whose 1 px outline stays inside a w by h area: 100 by 30 gives 99 by 29 at
    // (0.5, 0.5), so the stroke covers the outermost pixels instead of being cut in half by the
    // edge.
    juce::Rectangle<float> insetRect (float w, float h)
    {
        return { 0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) };
    }

    // A property that was never set reads as a void var, which converts to false.
    bool propertyIsTrue (const juce::Component& c, const char* name)
    {
        return (bool) c.getProperties() [juce::Identifier (name)];
    }

    // Used both to measure and to draw a tooltip, so font and line breaking cannot drift apart
    // between the two.
    juce::TextLayout layoutTooltip (const juce::String& text, float maxWidth)
    {
        juce::AttributedString s;
        s.append (text, Fonts::font (500, 12.0f), Theme::textPrimary);
        juce::TextLayout layout;
        layout.createLayout (s, maxWidth);
        return layout;
    }

    // Instances alive now, oldest first, and the default look-and-feel before the first.
    struct DefaultRegistry
    {
        std::vector<juce::LookAndFeel*> live;
        // Weak, because this object is owned elsewhere and may be deleted first; get() then
        // returns null.
        juce::WeakReference<juce::LookAndFeel> previous;
    };

    DefaultRegistry& registry()
    {
        static DefaultRegistry r;
        return r;
    }
}

// Only the first line break splits: "A\nB\nC" gives "A" and "B\nC". Text without one is all title,
// and an empty second part is what the menu code takes as "no subtitle".
std::pair<juce::String, juce::String> splitMenuItemText (const juce::String& text)
{
    const auto lineBreak = text.indexOfChar ('\n');

    if (lineBreak < 0)
        return { text, {} };

    return { text.substring (0, lineBreak), text.substring (lineBreak + 1) };
}

bool isDeleteTitle (const juce::String& title)
{
    // The trailing space is part of the test, so "Delete preset" matches while "Deleted items" and
    // a bare "Delete" do not. The case must match too.
    return title.startsWith ("Delete ");
}

// Centres the tooltip under the pointer, or puts it above when it would pass the bottom of the
// area. A 100 by 15 text makes a box of 120 by 29. With the pointer at (500, 300) it goes to (440,
// 318); with the pointer at y = 1050 in an area ending at 1080, 1050 + 18 + 29 is too far down, so
// y becomes 1050 - 15 - 24 = 1011 and the box ends 10 px above the pointer.
juce::Rectangle<int> placeTooltip (float layoutWidth, float layoutHeight, juce::Point<int> screenPos,
                                   juce::Rectangle<int> parentArea)
{
    const auto textHeight = (int) std::ceil (layoutHeight);
    // The added 20 and 14 are the margins drawTooltip() leaves around the text, 10 px at each side
    // and 7 px above and below. Change them together.
    const auto w = (int) std::ceil (layoutWidth) + 20;
    const auto h = textHeight + 14;
    const auto x = screenPos.x - w / 2;
    const auto y = screenPos.y + 18 + h <= parentArea.getBottom() ? screenPos.y + 18
                                                                   : screenPos.y - textHeight - 24;
    // Applied last, so a tooltip near a side edge is pushed back inside the area, no longer
    // centred on the pointer.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

//==============================================================================
SlateAuroraLookAndFeel::SlateAuroraLookAndFeel()
    : fonts (Fonts::get())
{
    using namespace juce;

    setColour (ResizableWindow::backgroundColourId, Theme::background);
    // Transparent means "no fill" here: drawButtonBackground() skips a fill whose alpha is 0, so a
    // button is outline only until its owner sets this colour.
    setColour (TextButton::buttonColourId, Colours::transparentBlack);
    setColour (TextButton::buttonOnColourId, Theme::accent);
    setColour (TextButton::textColourOffId, Theme::textMuted);
    setColour (TextButton::textColourOnId, Colours::white);
    setColour (ComboBox::backgroundColourId, Colours::transparentBlack);
    setColour (ComboBox::textColourId, Theme::textMuted);
    setColour (ComboBox::outlineColourId, Theme::hairline);
    setColour (ComboBox::arrowColourId, Theme::textMuted);
    setColour (PopupMenu::backgroundColourId, Theme::surface);
    setColour (PopupMenu::textColourId, Theme::textPrimary);
    setColour (PopupMenu::highlightedBackgroundColourId, Theme::accent);
    setColour (PopupMenu::highlightedTextColourId, Colours::white);
    setColour (Label::textColourId, Theme::textSecondary);
    setColour (TextEditor::backgroundColourId, Theme::fieldBackground);
    setColour (TextEditor::textColourId, Theme::textPrimary);
    setColour (TextEditor::outlineColourId, Theme::hairline);
    setColour (TextEditor::focusedOutlineColourId, Theme::lilac);
    setColour (TextEditor::highlightColourId, Theme::lilac.withAlpha ((uint8) 0x59));
    setColour (CaretComponent::caretColourId, Theme::textPrimary);
    setColour (ToggleButton::textColourId, Theme::textSecondary);
    setColour (ToggleButton::tickColourId, Theme::lilac);
    setColour (TooltipWindow::backgroundColourId, Theme::surface);
    setColour (TooltipWindow::textColourId, Theme::textPrimary);
    setColour (ScrollBar::thumbColourId, Theme::textDim);
    setColour (AlertWindow::backgroundColourId, Theme::cardBottom);
    setColour (AlertWindow::textColourId, Theme::textPrimary);
    // drawAlertBox() paints its own outline from Theme and does not read this colour.
    setColour (AlertWindow::outlineColourId, Colours::transparentBlack);

    auto& r = registry();

    // Only the first live instance records the earlier default. A second one would otherwise
    // record the first, and the real predecessor would be lost.
    if (r.live.empty())
        r.previous = &LookAndFeel::getDefaultLookAndFeel();

    r.live.push_back (this);
    LookAndFeel::setDefaultLookAndFeel (this);
    // The framework caches the typefaces it got from the previous default; clearing the cache
    // makes it ask getTypefaceForFont() of this instance.
    Typeface::clearTypefaceCache();
}

SlateAuroraLookAndFeel::~SlateAuroraLookAndFeel()
{
    auto& r = registry();
    // Removed before the default is chosen below, so live.back() can never be the object being
    // destroyed.
    r.live.erase (std::remove (r.live.begin(), r.live.end(), this), r.live.end());

    // Instances may die in any order. With A then B created, destroying B makes A the default
    // again, while destroying A first leaves B in place. If something else has been made the
    // default since, it is not touched.
    if (&getDefaultLookAndFeel() == this)
    {
        // When the recorded default has been deleted meanwhile this passes null, and the framework
        // falls back to a default of its own.
        setDefaultLookAndFeel (r.live.empty() ? r.previous.get() : r.live.back());
        juce::Typeface::clearTypefaceCache();
    }

    if (r.live.empty())
        r.previous = nullptr;

    // Let go only after the default has been handed on, so the fonts are still held while this
    // instance can be asked for a typeface.
    fonts.reset();
}

juce::Typeface::Ptr SlateAuroraLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only the framework's placeholder name for the default sans-serif is replaced; a font that
    // names its own typeface goes to the base class.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
        // Whole words only, so "Bold Italic" selects weight 700, whereas a style such as
        // "SemiBold" gets 500.
        const auto bold = font.getTypefaceStyle().containsWholeWord ("Bold");
        return Fonts::font (bold ? 700 : 500, font.getHeight()).getTypefacePtr();
    }

    return LookAndFeel_V4::getTypefaceForFont (font);
}

//==============================================================================
void SlateAuroraLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                   const juce::Colour&, bool highlighted, bool)
{
    // A link has neither fill nor outline; drawButtonText() reads the same property and draws it
    // as left-aligned text.
    if (propertyIsTrue (button, "link"))
        return;

    const auto r = insetRect ((float) button.getWidth(), (float) button.getHeight());
    const auto radius = r.getHeight() * 0.5f;

    // Being on counts only for a button that toggles by clicking. drawButtonText() makes the same
    // test, so the accent fill and the "on" text colour appear together. The fill stands alone,
    // without an outline.
    if (button.getClickingTogglesState() && button.getToggleState())
    {
        g.setColour (button.findColour (juce::TextButton::buttonOnColourId));
        g.fillRoundedRectangle (r, radius);
        return;
    }

    const auto enabled = button.isEnabled();
    const auto fill = button.findColour (juce::TextButton::buttonColourId);

    if (fill.getAlpha() != 0)
    {
        g.setColour (enabled ? fill : scaleAlpha (fill, 0.4f));
        g.fillRoundedRectangle (r, radius);
    }

    // A button that only the keyboard can focus (a dialog's) shows where Tab has put it.
    const auto keyboardFocused = button.hasKeyboardFocus (false) && ! button.getMouseClickGrabsKeyboardFocus();

    g.setColour ((highlighted || keyboardFocused) && enabled ? Theme::lilac : faintOutline());
    g.drawRoundedRectangle (r, radius, 1.0f);
}

juce::Font SlateAuroraLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return Fonts::font (500, 12.0f, 0.02f);
}

void SlateAuroraLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                             bool highlighted, bool)
{
    const auto w = button.getWidth(), h = button.getHeight();
    const auto on = button.getClickingTogglesState() && button.getToggleState();
    auto colour = button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    const auto enabled = button.isEnabled();

    if (propertyIsTrue (button, "link"))
    {
        g.setColour (highlighted ? colour.brighter (0.2f) : colour);
        g.setFont (Fonts::font (600, 11.5f));
        g.drawFittedText (button.getButtonText(), { linkTextInset, 0, std::max (w - 2 * linkTextInset, 0), h },
                          juce::Justification::centredLeft, 1);
        return;
    }

    // Hovering brightens the text only while the button is off; on the accent fill the "on" colour
    // stays.
    if (! on && highlighted)
        colour = Theme::textPrimary;

    const auto textColour = enabled ? colour : scaleAlpha (colour, 0.5f);
    const auto textFont = getTextButtonFont (button, h);
    const auto glyph = button.getProperties() ["leadingGlyph"].toString();

    if (glyph.isNotEmpty())
    {
        const auto glyphFont = Fonts::font (500, 16.0f);
        const auto text = button.getButtonText();
        const auto gw = textWidth (glyphFont, glyph);
        const auto tw = textWidth (textFont, text);
        // Centres glyph, 8 px gap and text as one group. In a button 120 wide, a glyph of 10 and a
        // text of 50 start at (120 - 10 - 8 - 50) / 2 = 26, and the text follows at 26 + 10 + 8 =
        // 44.
        const auto x0 = ((float) w - gw - 8.0f - tw) * 0.5f;
        // The property holds the colour as hexadecimal text in alpha, red, green, blue order. It
        // needs all eight digits: with six the alpha would be 0 and the glyph invisible.
        const auto glyphColour = (juce::uint32) button.getProperties() ["leadingColour"].toString().getHexValue32();

        g.setColour (juce::Colour (glyphColour));
        g.setFont (glyphFont);
        // The box is slightly wider than the measured glyph, as the text's is below, so rounding
        // does not cut off the last pixel. Starting at -1 lifts the glyph one pixel above the
        // text's centre line.
        g.drawText (glyph, juce::Rectangle<float> (x0, -1.0f, gw + 2.0f, (float) h),
                    juce::Justification::centredLeft, false);

        g.setColour (textColour);
        g.setFont (textFont);
        g.drawText (text, juce::Rectangle<float> (x0 + gw + 8.0f, 0.0f, tw + 4.0f, (float) h),
                    juce::Justification::centredLeft, false);
        return;
    }

    g.setColour (textColour);
    g.setFont (textFont);
    g.drawFittedText (button.getButtonText(), { 8, 0, std::max (w - 16, 0), h },
                      juce::Justification::centred, 1);
}

void SlateAuroraLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                               bool highlighted, bool)
{
    constexpr float trackW = 28.0f, trackH = 15.0f, knobDiameter = 11.0f;
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto tw = std::min (w, trackW);
    // Puts the track at the right edge: 100 px wide gives x = 72. A button narrower than the track
    // centres it, so 20 px gives x = -4 and both ends are cut equally.
    const juce::Rectangle<float> track ((w - tw) + (tw - trackW) * 0.5f, (h - trackH) * 0.5f, trackW, trackH);
    const auto on = button.getToggleState();

    g.setColour (on ? Theme::lilac : Theme::textDim);
    g.fillRoundedRectangle (track, 7.5f);

    g.setColour (Theme::knob);
    // The knob keeps 2 px from either end of the track: 28 - 11 - 2 = 15 when on, 2 when off.
    g.fillEllipse (track.getX() + (on ? 15.0f : 2.0f), track.getY() + 2.0f, knobDiameter, knobDiameter);

    // An owner may colour the label to show the state (textSecondary unless it does).
    const auto label = highlighted ? Theme::textPrimary : button.findColour (juce::ToggleButton::textColourId);
    g.setColour (button.isEnabled() ? label : scaleAlpha (label, 0.45f));
    g.setFont (Fonts::font (500, 11.5f));
    // The label gets what the track leaves, less a 6 px gap: 66 px of a 100 px button.
    g.drawFittedText (button.getButtonText(),
                      { 0, 0, std::max (juce::roundToInt (w - tw) - 6, 0), juce::roundToInt (h) },
                      juce::Justification::centredLeft, 1);
}

//==============================================================================
void SlateAuroraLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window,
                                           const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    const auto w = (float) window.getWidth(), h = (float) window.getHeight();

    g.setGradientFill (juce::ColourGradient (Theme::cardTop, 0.0f, 0.0f, Theme::cardBottom, 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 14.0f);
    g.setColour (Theme::cardOutline);
    g.drawRoundedRectangle (insetRect (w, h), 14.0f, 1.0f);

    layout.draw (g, textArea.toFloat());
}

int SlateAuroraLookAndFeel::getAlertWindowButtonHeight()        { return 30; }
juce::Font SlateAuroraLookAndFeel::getAlertWindowTitleFont()    { return Fonts::font (700, 15.0f); }
juce::Font SlateAuroraLookAndFeel::getAlertWindowMessageFont()  { return Fonts::font (500, 12.0f); }
juce::Font SlateAuroraLookAndFeel::getAlertWindowFont()         { return Fonts::font (500, 12.0f); }

//==============================================================================
void SlateAuroraLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                       juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // The radius is limited to half the height, so a low editor becomes a pill;
    // drawTextEditorOutline() uses the same limit to follow this shape.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, std::min ((float) height / 2.0f, 8.0f));
}

void SlateAuroraLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                    juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    const auto r = insetRect ((float) width, (float) height);
    const auto radius = std::min (r.getHeight() / 2.0f, 8.0f);

    // A read-only editor keeps the plain outline even when it has the focus, since typing there
    // changes nothing.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        const auto focused = editor.findColour (juce::TextEditor::focusedOutlineColourId);

        // A transparent focus colour means no outline at all while focused; the return below
        // prevents falling back to the plain one.
        if (focused.getAlpha() != 0)
        {
            g.setColour (focused);
            g.drawRoundedRectangle (r, radius, 1.2f);
        }

        return;
    }

    const auto outline = editor.findColour (juce::TextEditor::outlineColourId);

    if (outline.getAlpha() == 0)
        return;

    // Keeps a faint outline visible by raising its alpha to at least 0.12. An owner who wants none
    // must set it fully transparent, which has returned above.
    g.setColour (outline.withAlpha (std::max (outline.getFloatAlpha(), 0.12f)));
    g.drawRoundedRectangle (r, radius, 1.0f);
}

//==============================================================================
bool SlateAuroraLookAndFeel::drawsMenuOpaque (bool inWindowOfItsOwn, bool desktopShowsTransparency)
{
    // Rounded corners need something to show through them. A menu inside a parent component has
    // the parent behind it; one in its own window needs a desktop that can show transparency, and
    // is otherwise drawn as a plain filled rectangle.
    return inWindowOfItsOwn && ! desktopShowsTransparency;
}

bool SlateAuroraLookAndFeel::drawsMenuOpaque (const juce::PopupMenu::Options& options)
{
    return drawsMenuOpaque (options.getParentComponent() == nullptr, juce::Desktop::canUseSemiTransparentWindows());
}

void SlateAuroraLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                                 const juce::PopupMenu::Options& options)
{
    if (drawsMenuOpaque (options))
    {
        // An opaque window must paint every pixel, so this branch has square corners and fills
        // everything.
        g.fillAll (Theme::surface);
        g.setColour (Theme::divider);
        g.drawRect (0, 0, width, height, 1);
        return;
    }

    g.setColour (Theme::surface);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 12.0f);
    g.setColour (Theme::divider);
    g.drawRoundedRectangle (insetRect ((float) width, (float) height), 12.0f, 1.0f);
}

void SlateAuroraLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                bool isSeparator, bool isActive, bool isHighlighted,
                                                bool isTicked, bool hasSubMenu, const juce::String& text,
                                                const juce::String& shortcutKeyText, const juce::Drawable*,
                                                const juce::Colour* itemColour)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (isSeparator)
    {
        g.setColour (Theme::divider);
        // In the 9 px row a separator asks for, (9 - 1) / 2 = 4 puts the line on the middle pixel.
        g.fillRect (x + 6, y + (h - 1) / 2, w - 12, 1);
        return;
    }

    const auto rowY = y + 1;
    const auto rowH = std::max (h - 2, 0);

    if (isActive && isHighlighted)
    {
        g.setColour (Theme::accent);
        g.fillRoundedRectangle ((float) x, (float) rowY, (float) std::max (w, 0), (float) rowH, 8.0f);
    }

    // From here left and avail describe the space still free. Arrow, tick and shortcut take theirs
    // from the right, the colour dot from the left, and the title gets the rest. An item 200 wide
    // at x = 0 starts with 10 and 180; an arrow leaves 168, a tick 152, and a dot with its gap
    // makes it left = 30, avail = 132. Each part is capped at avail, so it never goes below zero.
    auto left = (float) (x + 10);
    auto avail = (float) std::max (w - 20, 0);

    if (hasSubMenu)
    {
        const auto s = std::min (avail, 12.0f);
        // Centres an 8 px box for the arrow in its 12 px slot.
        const auto cx = left + avail - s + (s - 8.0f) * 0.5f;
        const auto top = (float) rowY + ((float) rowH - 8.0f) * 0.5f;
        juce::Path arrow;
        arrow.startNewSubPath (cx + 2.0f, top);
        arrow.lineTo (cx + 7.0f, top + 4.0f);
        arrow.lineTo (cx + 2.0f, top + 8.0f);
        g.setColour (isHighlighted ? juce::Colours::white : Theme::textMuted);
        g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        avail -= s;
    }

    if (isTicked)
    {
        // Manrope has no check mark (U+2713): the tick is drawn as a path of the glyph's size,
        // at the right of its slot.
        const auto s = std::min (avail, 16.0f);
        const juce::Rectangle<float> slot (left + avail - s, (float) rowY, s, (float) rowH);
        const auto tickW = std::min (8.5f, s), tickH = 6.5f;
        const auto tx = slot.getRight() - tickW - 0.5f, ty = slot.getCentreY() - tickH * 0.5f;
        juce::Path tick;
        tick.startNewSubPath (tx, ty + tickH * 0.55f);
        tick.lineTo (tx + tickW * 0.36f, ty + tickH);
        tick.lineTo (tx + tickW, ty);

        const juce::Graphics::ScopedSaveState saved (g);
        // Keeps the tick inside its slot when little width is left; the saved state lifts the clip
        // again for the parts drawn after it.
        g.reduceClipRegion (slot.getSmallestIntegerContainer());
        g.setColour (isHighlighted ? juce::Colours::white : Theme::lilac);
        g.strokePath (tick, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        avail -= s;
    }

    if (itemColour != nullptr)
    {
        const auto s = std::min (avail, 12.0f);
        g.setColour (*itemColour);
        g.fillEllipse (left + (s - 10.0f) * 0.5f, (float) rowY + ((float) rowH - 10.0f) * 0.5f, 10.0f, 10.0f);
        const auto gap = std::min (avail - s, 8.0f);
        left += s + gap;
        avail -= s + gap;
    }

    if (shortcutKeyText.isNotEmpty())
    {
        const auto font = Fonts::font (500, 11.0f);
        const auto sw = std::min (std::ceil (textWidth (font, shortcutKeyText)) + 2.0f, avail);
        g.setColour (isHighlighted ? Theme::menuHighlightedSubtext : Theme::textMuted);
        g.setFont (font);
        g.drawText (shortcutKeyText, juce::Rectangle<float> (left + avail - sw, (float) rowY, sw, (float) rowH),
                    juce::Justification::centredRight, false);
        avail -= sw;
        // The gap between title and shortcut, capped as well because the shortcut may have used up
        // the width.
        avail -= std::min (avail, 10.0f);
    }

    const auto [title, subtitle] = splitMenuItemText (text);
    auto titleColour = isActive ? Theme::textPrimary : Theme::textMuted;

    // The danger colour is dropped on a highlighted row, where the title lies on the accent fill.
    if (! isHighlighted && isDeleteTitle (title))
        titleColour = Theme::dangerText;

    g.setColour (isActive ? titleColour : scaleAlpha (titleColour, 0.7f));
    g.setFont (getPopupMenuFont());

    const auto textX = juce::roundToInt (left);
    const auto textW = juce::roundToInt (avail);

    if (subtitle.isNotEmpty())
    {
        // Title and subtitle meet just below the middle: a row 42 high has half = 21, so the title
        // fills the top 22 px, aligned to the bottom, and the subtitle the remaining 20, aligned
        // to the top.
        const auto half = rowH / 2;
        g.drawFittedText (title, { textX, rowY, textW, rowH - half + 1 }, juce::Justification::bottomLeft, 1);
        g.setColour (isHighlighted ? Theme::menuHighlightedSubtext : Theme::textMuted);
        g.setFont (Fonts::font (400, 11.0f));
        g.drawFittedText (subtitle, { textX, rowY + half + 1, textW, std::max (rowH - half - 1, 0) },
                          juce::Justification::topLeft, 1);
        return;
    }

    g.drawFittedText (title, { textX, rowY, textW, rowH }, juce::Justification::centredLeft, 1);
}

void SlateAuroraLookAndFeel::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g,
                                                                    const juce::Rectangle<int>& area,
                                                                    const juce::String& sectionName,
                                                                    const juce::PopupMenu::Options&)
{
    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (700, 9.5f, 0.1f));
    // The 6 px taken off the top push the heading down, towards the items it introduces.
    g.drawText (sectionName.toUpperCase(),
                juce::Rectangle<int> (area.getX() + 10, area.getY() + 6,
                                      std::max (area.getWidth() - 20, 0), std::max (area.getHeight() - 6, 0)),
                juce::Justification::centredLeft, false);
}

juce::Font SlateAuroraLookAndFeel::getPopupMenuFont()
{
    return Fonts::font (600, 12.5f);
}

void SlateAuroraLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                                   int, int& idealWidth, int& idealHeight,
                                                                   const juce::PopupMenu::Options&)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }

    const auto [title, subtitle] = splitMenuItemText (text);
    // The two lines are stacked, so the wider one decides. The fonts must be those
    // drawPopupMenuItem() uses, or titles would be squeezed to fit.
    const auto widest = std::max (textWidth (getPopupMenuFont(), title),
                                  textWidth (Fonts::font (400, 11.0f), subtitle));
    // Of the 44 px, 20 are the side margins; the other 24 hold a tick (16) or a colour dot with
    // its gap (20). A widest line of 100.2 gives 101 + 44 = 145.
    idealWidth = (int) std::ceil (widest) + 44;
    idealHeight = subtitle.isNotEmpty() ? menuItemHeightWithSubtitle : menuItemHeight;
}

void SlateAuroraLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    // Must give the same answer as the background drawing: a window marked opaque but painted with
    // rounded corners would leave its corner pixels undefined.
    window.setOpaque (drawsMenuOpaque (window.isOnDesktop(), juce::Desktop::canUseSemiTransparentWindows()));
}

int SlateAuroraLookAndFeel::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    return 5;
}

//==============================================================================
void SlateAuroraLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                           juce::ComboBox& box)
{
    const auto r = insetRect ((float) width, (float) height);
    const auto radius = r.getHeight() * 0.5f;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (r, radius);
    g.setColour (box.isMouseOver (true) ? Theme::lilac : faintOutline());
    g.drawRoundedRectangle (r, radius, 1.0f);

    const auto w = (float) width, midY = (float) height / 2.0f;
    juce::Path chevron;
    // The chevron spans the width from w - 17 to w - 11, which positionComboBoxText() keeps free
    // of text.
    chevron.startNewSubPath (w - 17.0f, midY - 3.0f);
    chevron.lineTo (w - 14.0f, midY);
    chevron.lineTo (w - 11.0f, midY - 3.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

juce::Font SlateAuroraLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Fonts::font (500, 12.0f);
}

void SlateAuroraLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends 18 px before the right edge: in a box 120 wide it covers 8 to 102, and the
    // chevron starts at 103.
    label.setBounds (8, 0, box.getWidth() - 26, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
}

juce::Font SlateAuroraLookAndFeel::getLabelFont (juce::Label& label)
{
    // Returns the font set on the label itself, so the one positionComboBoxText() assigns is the
    // one drawn.
    return label.getFont();
}

//==============================================================================
juce::Rectangle<int> SlateAuroraLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                               juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText, tooltipMaxWidth);
    return placeTooltip (layout.getWidth(), layout.getHeight(), screenPos, parentArea);
}

void SlateAuroraLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (Theme::surface);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    g.setColour (Theme::hairline.withAlpha ((juce::uint8) 0x26));
    g.drawRoundedRectangle (insetRect (w, h), 8.0f, 1.0f);

    // The width less its margins is the measured text width rounded up, so the lines break as they
    // did in getTooltipBounds() unless the box had to shrink to fit its area.
    layoutTooltip (text, w - 20.0f).draw (g, { 10.0f, 7.0f, std::max (w - 20.0f, 0.0f), std::max (h - 14.0f, 0.0f) });
}

} // namespace quenlis
