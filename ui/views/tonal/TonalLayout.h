#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quenlis
{

/** Where the tonal view puts its header controls, plot and band chips, and where a chip's solo
    button answers: the one geometry that laying out, drawing and hit-testing share. Pure;
    any thread. */
struct TonalLayout
{
    static constexpr int sideMargin = 42;           // left edge of header, plot and chips (px)
    static constexpr int rightMargin = 10;          // beside the header's right end (px)
    static constexpr int topMargin = 10;
    static constexpr int bottomMargin = 10;
    static constexpr int headerHeight = 30;
    static constexpr int controlInset = 2;          // header controls sit this far inside the row
    static constexpr int headerGap = 4;             // header to content
    static constexpr int tiltLabelGap = 12;         // mode control to the "TILT" label
    static constexpr int tiltLabelWidth = 32;       // holds the "TILT" label
    static constexpr int channelGap = 10;
    static constexpr int channelWidth = 86;
    static constexpr int responseGap = 8;
    static constexpr int responseWidth = 112;
    static constexpr int optionsWidth = 28;
    static constexpr int optionsHeight = 26;
    static constexpr int freezeGap = 8;
    static constexpr int freezeWidth = 72;
    static constexpr int chipRowHeight = 58;
    static constexpr int chipGapAbove = 8;          // content to chip row
    static constexpr int pillsHeight = 34;          // split frequency pills above the plot
    static constexpr int labelsHeight = 24;         // frequency labels below the plot

    juce::Rectangle<int> headerRow, modeControl, tiltControl, channelBox, responseBox,
                         optionsButton, freezeButton, chipRow, contentArea;
    juce::Rectangle<float> plotArea;

    /** Lays out a view of width by height pixels whose segmented controls want the given
        widths. */
    static TonalLayout compute (int width, int height, int modeControlWidth, int tiltControlWidth);
};

/** The band chips along the chip row, 6 px apart. */
struct BandChips
{
    static constexpr float gap = 6.0f;
    static constexpr float soloButtonWidth = 17.0f, soloButtonHeight = 15.0f;
    static constexpr float soloButtonRight = 25.0f;     // from the chip's right edge to the button's left
    static constexpr float soloButtonTop = 6.0f;
    static constexpr float soloReach = 3.0f;            // the button answers this far around it
    static constexpr float stripeWidth = 10.0f;         // the verdict stripe along the chip's left edge
    static constexpr float textGap = 4.0f;              // from the stripe to the texts
    static constexpr float textInset = 10.0f;           // texts from the chip's right edge; 6 px from its top and bottom

    juce::Rectangle<float> row;
    int count = 0;

    float chipWidth() const noexcept;
    juce::Rectangle<float> chip (int index) const noexcept;
    juce::Rectangle<float> soloButton (int index) const noexcept;
    juce::Rectangle<float> soloHitArea (int index) const noexcept;
    juce::Rectangle<float> stripe (int index) const noexcept;

    /** Where the chip's texts go, clear of the stripe. */
    juce::Rectangle<float> textArea (int index) const noexcept;

    /** The band whose chip solo button answers at a point, -1 when none. */
    int soloChipAt (juce::Point<float> position) const noexcept;
};

/** The band whose solo button answers at a point: the chips' buttons first, in band order, then
    the drawn band solo areas (each grown by the button reach); -1 when none. */
int soloButtonAt (const BandChips& chips, const std::vector<juce::Rectangle<float>>& bandSoloAreas,
                  juce::Point<float> position) noexcept;

} // namespace quenlis
