#pragma once

#include "Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis
{

/** The window's look-and-feel: the Theme colours, Manrope through Fonts, pill buttons and
    combo boxes, switch toggles, rounded menus, cards and tooltips. The editor owns one and
    installs it on itself; message thread only.

    The framework asks only the default look-and-feel for the typeface of a default font, so
    while any instance lives the newest one is also the process's default look-and-feel; the
    previous default comes back when the last one goes. */
class SlateAuroraLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** px from a link button's edges to its text: a link placed this far left of a text lines up with it. */
    static constexpr int linkTextInset = 4;

    SlateAuroraLookAndFeel();
    ~SlateAuroraLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName,
                                                const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                               int standardMenuItemHeight, int& idealWidth,
                                               int& idealHeight, const juce::PopupMenu::Options&) override;
    void preparePopupMenuWindow (juce::Component&) override;

    /** Whether a menu is drawn opaque, square to its window's edges: a menu in a window of its
        own where the desktop can't show transparent windows (no compositor), whose corners
        would otherwise show black. A menu inside a component keeps its rounded corners. */
    static bool drawsMenuOpaque (bool inWindowOfItsOwn, bool desktopShowsTransparency);
    /** As above, for a menu of these options on this desktop. */
    static bool drawsMenuOpaque (const juce::PopupMenu::Options&);
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX,
                       int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    std::shared_ptr<Fonts> fonts;

    JUCE_DECLARE_NON_COPYABLE (SlateAuroraLookAndFeel)
};

/** Splits a menu item's text at its first line break into title and subtitle. */
std::pair<juce::String, juce::String> splitMenuItemText (const juce::String& text);

/** True when a menu item's title marks a destructive command ("Delete " at its start). */
bool isDeleteTitle (const juce::String& title);

/** Tooltip bounds for laid-out text of the given size: below the mouse, above it near the
    bottom of the parent area, pushed inside the area. */
juce::Rectangle<int> placeTooltip (float layoutWidth, float layoutHeight, juce::Point<int> screenPos,
                                   juce::Rectangle<int> parentArea);

} // namespace quenlis
