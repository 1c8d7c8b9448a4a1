#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis
{

/** The about sheet's geometry, texts and input rules as values and free functions, shared by
    its drawing, its hit-testing and its tests. Pure; message thread in practice. */

inline constexpr int aboutCardWidth = 380;
inline constexpr int aboutCardBaseHeight = 104;
inline constexpr int aboutCardContentHeight = 119;            // without the update button
inline constexpr int aboutCardContentHeightWithUpdates = 161; // with its 42 px band
inline constexpr int aboutPageWidth = 520;
inline constexpr int aboutPageHeight = 460;

inline constexpr int aboutMargin = 28;          // card edge to content, left and right
inline constexpr int aboutContentTop = 30;      // card top to the header on the card
inline constexpr int aboutCloseSize = 24;
inline constexpr int aboutCloseInsetRight = 36; // card right edge to the close button's left
inline constexpr int aboutCloseInsetTop = 12;
inline constexpr int aboutUpdatesWidth = 150;
inline constexpr int aboutUpdatesHeight = 28;
inline constexpr int aboutUpdatesTop = 114;     // card top to the update button
inline constexpr int aboutViewportTop = 52;
inline constexpr int aboutPageChromeHeight = 112; // page height not given to the viewport
inline constexpr int aboutBackWidth = 84;
inline constexpr int aboutBackHeight = 30;
inline constexpr int aboutBackBottomInset = 46;
inline constexpr int aboutPageTitleTop = 16;
inline constexpr int aboutPageTitleHeight = 24;
inline constexpr int aboutPageTopRule = 46;
inline constexpr int aboutPageBottomRuleInset = 56;

inline constexpr float aboutHeaderHeight = 44.0f;
inline constexpr float aboutLogoSize = 40.0f;
inline constexpr float aboutLogoToName = 52.0f;  // row's left edge to the name
inline constexpr float aboutNameSlack = 10.0f;   // extra width of the name's box
inline constexpr float aboutVersionHeight = 18.0f;
inline constexpr float aboutUpdatesBand = 42.0f;
inline constexpr float aboutBlurbHeight = 16.0f;
inline constexpr float aboutTrademarkHeight = 14.0f;
inline constexpr float aboutLinkHeight = 16.0f;
inline constexpr float aboutLinkUnderlineOffset = 15.0f;
inline constexpr int aboutLinkSlopX = 4;         // hit area beyond the text box, each side
inline constexpr int aboutLinkSlopTop = 2;
inline constexpr int aboutLinkHitHeight = 20;

/** Width of the acknowledgements text, and the space left under its last line (px). */
inline constexpr int noticesWidth = 452;
inline constexpr int noticesBottomSpace = 8;
inline constexpr int aboutScrollBarThickness = 8;

inline constexpr const char* aboutProductName = "Quenlis";
inline constexpr const char* aboutBlurb = "Mix against the music you trust.";
inline constexpr const char* aboutTrademark = "VST is a trademark of Steinberg Media Technologies GmbH";
inline constexpr const char* aboutLinkText = "Acknowledgements";
inline constexpr const char* aboutPageTitle = "Acknowledgements";

/** "Check for updates…", with the one-character ellipsis. */
juce::String aboutUpdatesButtonText();

/** "Version " and the version. */
juce::String aboutVersionText (const juce::String& version);

/** The card (or the page's larger card) and the children's bounds for a sheet of W x H. */
struct AboutLayout
{
    juce::Rectangle<int> card, closeButton, updatesButton, viewport, backButton;
};

AboutLayout aboutLayout (int width, int height, bool noticesShown, bool hasUpdates);

/** Where the card's items are drawn, in sheet coordinates, given the text widths of the
    product name and of the link (px). */
struct AboutCardItems
{
    juce::Rectangle<float> content, header, logo, name, version, updatesBand, divider, blurb, trademark, linkBox;
    juce::Rectangle<int> linkBounds;    // the link's hit area
};

AboutCardItems aboutCardItems (juce::Rectangle<int> card, bool hasUpdates, float nameWidth, float linkWidth);

/** The link's hit area for its drawn box: the box rounded, 4 px wider each side, 2 px higher
    above, 20 px high. */
juce::Rectangle<int> aboutLinkHitArea (juce::Rectangle<float> linkBox);

/** What a mouse release does. */
enum class AboutClick { nothing, close, showNotices };

AboutClick aboutClickAction (juce::Point<int> position, bool noticesShown, juce::Rectangle<int> card,
                             juce::Rectangle<int> linkBounds);

/** What a key does; ignored keys are not consumed. */
enum class AboutKey { ignored, close, backToCard };

AboutKey aboutKeyAction (const juce::KeyPress& key, bool noticesShown);

/** The acknowledgements text from embedded bytes: empty when there are none. */
juce::String noticesText (const char* data, int size);

/** Height of the acknowledgements component for a laid-out text height (px). */
int noticesHeight (float layoutHeight);

/** How far the acknowledgements scroll: the component's height beyond the viewport's, 0 when
    it fits. */
int noticesScrollRange (int noticesHeightPx, int viewportHeight);

} // namespace quenlis
