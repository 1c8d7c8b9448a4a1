#pragma once

#include "ui/base/ABSwitch.h"
#include "ui/base/EditorModel.h"
#include "ui/base/IconButton.h"
#include "ui/base/IconToggle.h"
#include "ProtectionPill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quenlis
{

/** What the toolbar shows besides its fixed items: the states its forms follow from. */
struct ToolbarState
{
    bool listenBar = true;                  // the A/B switch lives in the listen bar, not here
    bool showTonal = true, showMeters = true;
    ProtectionStatus protection;
    bool mono = false;
    juce::String soloText;                  // "SOLO " and a band name; empty: no band soloed
};

/** A view toggle of the toolbar. */
enum class PanelToggle { none, tonal, meters };

/** The widths of the toolbar's items in each of their forms (pixels), measured from a state. */
struct ToolbarItems
{
    int tonalToggle = 0, metersToggle = 0, listenBarToggle = 0;     // with their names
    int pill = 0, compactPill = 0;          // the pill in its full and compact forms
    bool tripped = false;                   // the pill can give way to its reset area alone
    int banner = 0;                         // 0: no band-solo banner
    int shortBanner = 0;                    // the banner without the band's name
    bool mono = false;                      // the mono badge is shown
    bool abSwitch = false;                  // the A/B switch is here, and keeps its minimum width
    PanelToggle spareToggle = PanelToggle::none;    // the only panel's toggle, which cannot be clicked
};

/** The items' widths for a state, measured in the toolbar's fonts. Message thread. */
ToolbarItems toolbarItemsFor (const ToolbarState& state);

/** Where every part of the toolbar goes, in toolbar pixels. One computation serves the
    children's bounds, the painting and the clicks. A part that is not shown has an empty
    rectangle. */
struct ToolbarLayout
{
    static constexpr int height = 44;                   // what the main view gives the toolbar
    static constexpr int compactBelowWidth = 760;       // narrower: icon-only toggles, compact pill
    static constexpr int narrowBelowWidth = 420;        // narrower: no product name, short logo area

    // The forms taken, in the order they give way as the toolbar narrows.
    bool compact = false;                               // icon-only toggles, compact pill, no "SHOW"
    bool narrow = false;                                // no product name
    bool bannerShortened = false;                       // the banner leaves out the band's name
    bool tight = false;                                 // closer spacing
    bool pillResetOnly = false;                         // a tripped pill shows its reset area alone
    bool fits = false;                                  // false: the toolbar is too narrow even so

    juce::Rectangle<int> logo;                          // the drawn logo square
    juce::Rectangle<int> logoClickArea;
    juce::Rectangle<int> productName;                   // as wide as its text
    juce::Rectangle<int> settingsButton, listenBarToggle, metersToggle, tonalToggle;
    juce::Rectangle<int> showLabel;
    juce::Rectangle<int> pill;
    juce::Rectangle<int> monoBadge;
    juce::Rectangle<int> banner;
    juce::Rectangle<int> abSwitch;                      // empty while it lives in the listen bar
};

/** True when a toolbar of that width takes its compact form. */
constexpr bool isCompactToolbar (int width) noexcept     { return width < ToolbarLayout::compactBelowWidth; }

/** Lays the toolbar out: the logo, the product name and the A/B switch on the left, the rest
    taken from the right end of the work area. The toolbar takes the fullest form in which
    nothing overlaps and a shown A/B switch keeps ABSwitch::smallMinimumWidth. The forms give
    way one at a time, each keeping what the ones before gave up, so a wider toolbar never
    shows less: the compact form (also taken below compactBelowWidth), the product name (also
    below narrowBelowWidth), the band's name in the solo banner, the spacing, the view toggle
    that cannot be clicked, the MONO badge (the meters' Mono button shows it too), and a
    tripped pill's shield. The solo banner, the reset of a tripped pill and the A/B switch
    never give way; on a toolbar too narrow even for the last form, items keep their size and
    overhang. */
ToolbarLayout layoutToolbar (int width, int height, const ToolbarItems& items);
ToolbarLayout layoutToolbar (int width, int height, const ToolbarState& state);

/** What the band-solo banner shows for a solo text: the text and a closing cross. */
juce::String soloBannerText (const juce::String& soloText);

/** The solo text without the band's name ("SOLO"), for a banner that gives way. */
juce::String shortSoloText (const juce::String& soloText);

/** The banner's width for a solo text (pixels); 0 for an empty text. */
int soloBannerWidth (const juce::String& soloText);

/** The strip along the top of the main view: logo and name, the small A/B switch while the
    listen bar is hidden, the band-solo banner, the mono badge, the protection pill, the view
    toggles and the settings button. It reaches the processor only through its model; the
    owner fills the callbacks and pushes fresh data in on every tick. Message thread. */
class Toolbar : public juce::Component,
                public juce::SettableTooltipClient
{
public:
    explicit Toolbar (EditorModel& model);

    std::function<void()> onPanelsChanged;      // a view toggle changed a panel flag of the View
    std::function<void()> onSettingsClicked;
    std::function<void()> onLogoClicked;

    ProtectionPill pill;
    IconToggle tonalToggle;
    IconToggle metersToggle;
    IconToggle listenBarToggle;
    ABSwitch abSwitch;                          // A/B while the listen bar is hidden
    IconButton settingsButton;

    bool mono = false;                          // the mono state shown
    juce::String soloText;                      // "SOLO " and a band name; empty: no banner

    /** Pulls the View, the protection status and the mono flag into the controls, then lays
        the toolbar out. */
    void update();

    /** The states the toolbar shows, as its controls hold them. */
    ToolbarState getState() const;

    /** The layout of the last resized(). */
    const ToolbarLayout& getLayout() const noexcept     { return layout; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    EditorModel& model;
    ToolbarLayout layout;

    void panelToggled();
    void listenBarToggled();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toolbar)
};

} // namespace quenlis
