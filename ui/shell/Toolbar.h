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

/** Widths of the toolbar's right-aligned items as they are at the toolbar's width (pixels). */
struct ToolbarItemWidths
{
    int tonalToggle = 0, metersToggle = 0, listenBarToggle = 0;
    int pill = 0;
    int compactPill = 0;        // the pill's compact form, for a toolbar that takes it to make room
    int banner = 0;             // 0: no band-solo banner
    int shortBanner = 0;        // the banner without the band's name
    bool mono = false;          // the mono badge is shown
    bool abSwitch = false;      // the A/B switch is shown, and keeps its minimum width
};

/** Where every part of the toolbar goes, in toolbar pixels. One computation serves the
    children's bounds, the painting and the clicks. */
struct ToolbarLayout
{
    static constexpr int height = 44;                   // what the main view gives the toolbar
    static constexpr int compactBelowWidth = 760;       // narrower: icon-only toggles, compact pill
    static constexpr int narrowBelowWidth = 420;        // narrower: no product name, short logo area

    bool compact = false;
    bool narrow = false;
    bool bannerShortened = false;                       // the banner leaves out the band's name
    juce::Rectangle<int> logo;                          // the drawn logo square
    juce::Rectangle<int> logoClickArea;
    juce::Rectangle<int> productName;                   // empty when narrow
    juce::Rectangle<int> settingsButton, listenBarToggle, metersToggle, tonalToggle;
    juce::Rectangle<int> showLabel;                     // empty when compact
    juce::Rectangle<int> pill;
    juce::Rectangle<int> monoBadge;                     // empty without mono
    juce::Rectangle<int> banner;                        // empty without a solo banner
    juce::Rectangle<int> abSwitch;
};

/** True when a toolbar of that width takes its compact form. */
constexpr bool isCompactToolbar (int width) noexcept     { return width < ToolbarLayout::compactBelowWidth; }

/** Lays the toolbar out: the logo on the left, the A/B switch after it, the rest taken from
    the right end of the work area. Items keep their size when space runs out and overhang.
    A shown A/B switch keeps ABSwitch::smallMinimumWidth: to give it that, the band-solo banner
    leaves out the band's name, then the toolbar takes its compact form and then its narrow one,
    each first with the whole banner again. The banner itself never goes while a band is soloed:
    a toolbar too narrow even for its short form gives the switch what is left. */
ToolbarLayout layoutToolbar (int width, int height, const ToolbarItemWidths& widths);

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
