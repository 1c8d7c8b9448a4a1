#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace quenlis
{

/** The new-reference sheet's geometry as values and a free function, shared by its layout,
    drawing, hit-testing and tests. Pure; message thread in practice. */

inline constexpr int newReferenceSwatchCount = 7;
inline constexpr int newReferenceCardWidth = 440;
inline constexpr int newReferenceFieldWidth = 332;              // the fields and the message under the name
inline constexpr int newReferenceCardHeight = 486;              // plain case, room permitting
inline constexpr int newReferenceCardHeightNewFolder = 528;
inline constexpr int newReferenceMessageExtra = 30;             // collision or duplicate line
inline constexpr int newReferenceMessageLineStep = 14;          // px per further line of that message
inline constexpr int newReferenceErrorShrink = 48;              // a file error: error box, no preview
inline constexpr int newReferenceWindowMargin = 20;             // window height not given to the card
inline constexpr float newReferenceBoxCorner = 10.0f;

/** What the layout depends on besides the sheet's size. */
struct NewReferenceLayoutState
{
    bool messageLine = false;       // the collision link is shown, or the file is a duplicate
    bool fileError = false;
    bool newFolderMode = false;
    int messageLines = 1;           // lines the message takes when shown
};

/** Every rectangle of the sheet, in its own coordinates. Slices that no longer fit the card are
    cut from the bottom and never get a negative height. */
struct NewReferenceLayout
{
    juce::Rectangle<int> card, closeButton, fileBox, changeButton, curveBox, plotBounds, errorBox,
                         nameRow, nameEditor, messageArea, replaceButton, folderRow, folderBox,
                         newFolderRow, newFolderEditor, colourRow, toggle, addButton, cancelButton,
                         footerArea;
    std::array<juce::Rectangle<int>, newReferenceSwatchCount> swatches;
};

NewReferenceLayout newReferenceLayout (int width, int height, NewReferenceLayoutState state);

/** The file box's parts: the icon tile, the name line and the info line. */
struct NewReferenceFileBoxParts
{
    juce::Rectangle<float> tile, nameLine, infoLine;
};

NewReferenceFileBoxParts newReferenceFileBoxParts (juce::Rectangle<int> fileBox);

/** The error box's parts: the icon box and the text area (whole pixels). */
struct NewReferenceErrorBoxParts
{
    juce::Rectangle<float> icon;
    juce::Rectangle<int> text;
};

NewReferenceErrorBoxParts newReferenceErrorBoxParts (juce::Rectangle<int> box);

/** The progress track and the status line under the plot. */
struct NewReferenceProgressParts
{
    juce::Rectangle<float> track;
    juce::Rectangle<float> status;
};

NewReferenceProgressParts newReferenceProgressParts (juce::Rectangle<int> curveBox, juce::Rectangle<int> plot);

/** The rectangle inset by half a pixel on which a 1 px outline is drawn, never negative. */
juce::Rectangle<float> outlineRect (juce::Rectangle<int> r);

} // namespace quenlis
