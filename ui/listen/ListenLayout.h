#pragma once

#include "engine/ReferenceCurve.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace quenlis
{

/** Where the listen bar puts its parts for a size: three columns, the title, waveform and hint
    rows of the middle one, the chip strip and comparison row of the right one, and the A/B
    switch, level-match pill and action button. A value type; any thread. */
struct ListenLayout
{
    static constexpr int margin = 16;                   // px left and right of the columns
    static constexpr int top = 12;                      // px above the columns
    static constexpr int wideLeftWidth = 560;           // bar width (px) from which the left column is 196 px
    static constexpr int rightColumnFrom = 900;         // bar width (px) from which the chips show
    static constexpr int compareLabelWidth = 90;        // px of the "COMPARE TO" label
    static constexpr int buttonWidth = 94;              // px of "Restart"
    static constexpr int locateButtonWidth = 112;       // px of "Locate file…"
    static constexpr int buttonGap = 8;                 // px between the title row's texts and the button
    static constexpr int labelStripHeight = 13;         // px of the region labels above the waveform
    static constexpr int keptStatusRoom = 104;          // px the title row keeps for "▶ B tracking · 59:59"
    static constexpr int narrowestLeftWidth = 118;      // px: the switch's captions and the pill's label still whole

    juce::Rectangle<int> leftColumn, middleColumn, rightColumn;
    juce::Rectangle<int> titleRow, waveformArea, hintRow, chipStrip, compareRow;
    juce::Rectangle<int> labelStrip, waveform;          // the waveform area's label strip and the rest below it
    juce::Rectangle<int> abSwitch, compareControl;
    juce::Rectangle<float> matchPill, actionButton;
    bool compareVisible = false;
};

/** The layout of a bar of that size; fileMissing widens the action button for "Locate file…".
    A bar too narrow to keep keptStatusRoom in the title row narrows its left column (down to
    narrowestLeftWidth): the level-match gain gives way before the status's position. */
ListenLayout computeListenLayout (int width, int height, bool fileMissing);

/** The title row's two texts in the room left of the action button, in px from the row's left. */
struct TitleRowFit
{
    static constexpr float nameShare = 0.45f;       // of the room, at most, for the name
    static constexpr float gap = 10.0f;             // px from the name to the status
    static constexpr float narrowestName = 24.0f;   // px: a name box narrower shows nothing of use and goes

    float nameWidth = 0.0f;
    float statusX = 0.0f, statusWidth = 0.0f;
};

/** Fits the reference's name (nameTextWidth px of text) and the status into room px. The name
    takes at most nameShare of the room and gives way to the status's kept form (keptWidth px:
    the fullest of listenStatusKeptForms that the room holds), which stays whole as long as the
    room holds it. */
TitleRowFit fitTitleRow (float room, float nameTextWidth, float keptWidth);

/** The "Match level" pill's parts: the switch, its label and, in what is left, the level-match
    gain readout. A value type; any thread. */
struct MatchPillLayout
{
    static constexpr float inset = 8.0f;            // px inside the pill, left and right
    static constexpr float switchWidth = 28.0f;     // px of the switch's track
    static constexpr float switchHeight = 15.0f;
    static constexpr float labelGap = 7.0f;         // px from the switch to the label
    static constexpr float readoutGap = 6.0f;       // px from the label to the readout

    juce::Rectangle<float> switchTrack, label, readout;
};

/** The pill's parts for a label text of that width (px). */
MatchPillLayout layoutMatchPill (juce::Rectangle<float> pill, float labelTextWidth);

/** Maps times of the reference to x positions on the waveform and back. */
struct WaveformMapping
{
    float x = 0.0f, width = 0.0f;   // px
    double duration = 0.0;          // seconds; not positive when there is no waveform

    bool present() const noexcept   { return duration > 0.0; }

    /** x of a time (the left edge when there is no waveform). */
    float xOf (double seconds) const noexcept;

    /** The time under an x position, within the track. */
    double timeAt (float px) const noexcept;
};

/** The chips of the right column: one per region and the add chip after them. Up to three
    regions share the strip in quarters; more scroll on a fixed pitch. */
struct ChipLayout
{
    static constexpr float gap = 6.0f;              // px between chips
    static constexpr float scrollWidth = 66.0f;     // px of a chip when they scroll
    static constexpr int maxFixedRegions = 3;

    juce::Rectangle<int> strip;
    int regionCount = 0;
    float scroll = 0.0f;                            // px, used only when the chips scroll

    bool scrolls() const noexcept                   { return regionCount > maxFixedRegions; }
    float chipWidth() const noexcept;
    float chipX (int index) const noexcept;

    /** The chip (0 .. regionCount, the last being the add chip) spanning x, or -1. */
    int chipAt (float px) const noexcept;

    /** The chip's rectangle, in the strip's coordinates. */
    juce::Rectangle<float> chipBounds (int index) const noexcept;

    /** The largest scroll that still shows the add chip at the strip's right edge. */
    float maxScroll() const noexcept;
};

/** The area to repaint when the playhead moves from one time to another: the travel widened by
    7 px each side, from 12 px below the waveform area's top to 1 px below its bottom. */
juce::Rectangle<int> playheadRepaintArea (const juce::Rectangle<int>& waveformArea, double duration,
                                          double oldPosition, double newPosition);

/** Top-left corner of the region popover in its parent: above the bar (overlapping it by 8 px),
    near the region's start, kept 8 px inside the bar's right edge. */
juce::Point<int> regionPopoverPosition (const juce::Rectangle<int>& barBounds, const juce::Rectangle<int>& waveformArea,
                                        double start, double duration, int popoverWidth, int popoverHeight);

/** A text's width (px) in the font it is drawn in. */
using TextWidthFn = std::function<float (const juce::String&)>;

/** One region label of the strip above the waveform. */
struct RegionLabel
{
    int index = -1;                 // region
    float x = 0.0f, width = 0.0f;   // px of the text box
    juce::String text;              // what is drawn: the full label or the number alone
    juce::String fullText;          // the number and the name
};

/** Places the region labels left to right by their regions' positions, each starting 3 px after
    the one before it at the earliest, shortened to the number when the next one leaves no room
    for the name; labels that would start within 4 px of the waveform's right edge are dropped. */
std::vector<RegionLabel> placeRegionLabels (const std::vector<ReferenceCurve::Region>& regions,
                                            const WaveformMapping& map, const TextWidthFn& widthOf);

/** The index of the first of the texts that fits a width (px) whole; -1 when none does. */
int firstFitting (const juce::StringArray& texts, float width, const TextWidthFn& widthOf);

/** The gain readout that fits a width (px): the whole text, then without the "B ", then without
    the unit; empty when not even the number fits, so a number is never shown cut. */
juce::String fitGainReadout (float gainDb, float width, const TextWidthFn& widthOf);

/** The fullest of the status line's forms (fullest first) that fits a width (px) whole; the
    shortest, to be cut, when none does. */
juce::String fitStatusText (const juce::StringArray& forms, float width, const TextWidthFn& widthOf);

/** The centre hint of the hint row as it fits a row of that width beside the duration text. */
struct HintFit
{
    juce::String hint;      // empty when it does not fit at all
    bool keyed = false;     // the key cap and keyCapText follow the hint
    float total = 0.0f;     // px of the hint and its key cap
};

/** Fits a hint (keyed when it ends in the label separator) into the room a row of that width
    leaves beside the "0:00" and duration texts: the key cap goes first, then the whole hint. */
HintFit fitHint (const juce::String& hint, float rowWidth, float durationTextWidth, const TextWidthFn& widthOf);

/** Width (px) of the key cap and its gaps before keyCapText. */
constexpr float keyCapRoom = 18.0f;

} // namespace quenlis
