#pragma once

#include "ListenLayout.h"
#include "RegionEditing.h"
#include "plugin/ListenState.h"
#include "ui/base/DialogHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace quenlis
{

/** What a gesture on the lane asks of the listen bar, which makes every model call. */
struct LaneAction
{
    enum Kind
    {
        none = 0,
        playAt,         // play from seconds
        select,         // select regionId
        addRegion,      // add region
        commit,         // save the regions; then select regionId again when it is not empty
        openRegionMenu  // open the menu of the region at index, at position
    };

    Kind kind = none;
    double seconds = 0.0;
    juce::String regionId;
    ReferenceCurve::Region region;
    int index = -1;
    juce::Point<int> position;
    bool redraw = false;            // the lane looks different: repaint
    bool regionsMoved = false;      // a region changed its bounds: draw the waveform image again
};

/** Fills a path's dashes of on and off px at a stroke width (px). */
void strokeDashed (juce::Graphics& g, const juce::Path& path, float width, float on, float off);

/** The listen bar's region lane: the waveform with its region labels, the decorations under the
    pointer, the playhead and the floating time bubbles, and the gestures that play, add, select,
    move and resize regions on it. A plain class the bar owns, like a thumbnail: it edits the
    bar's working copy of the regions while a drag goes on and asks the bar for everything else
    through the LaneAction its press, drag and release return. Message thread only. */
class RegionLane
{
public:
    /** The gesture that began with a press on the waveform. */
    enum DragMode { noDrag = 0, newRangeDrag, edgeDrag, moveDrag };

    static constexpr float dragThreshold = 3.0f;    // px a press moves before it drags

    explicit RegionLane (std::vector<ReferenceCurve::Region>& regionsToEdit) : regions (regionsToEdit) {}

    /** The lane's parts in the bar, from its layout. */
    void setLayout (const ListenLayout& layout);

    /** The reference's length (seconds); nothing is drawn or hit when it is not positive. */
    void setDuration (double seconds) noexcept  { duration = seconds; }

    bool present() const noexcept               { return duration > 0.0; }
    bool contains (juce::Point<float> p) const  { return area.toFloat().contains (p); }
    WaveformMapping mapping() const noexcept;
    RegionHit hitAt (float x) const;

    /** Draws the waveform image again from the reference's levels and the regions. */
    void renderWaveform (const ReferenceCurve* curve, int selectedIndex);

    /** Image pixels per px; the image is drawn again by the owner when this grows. */
    float getScale() const noexcept             { return scale; }
    void setScale (float newScale) noexcept     { scale = newScale; }

    // Pointer gestures, in bar coordinates. secondary: the right button, or Ctrl.
    LaneAction press (juce::Point<float> p, bool secondary);
    LaneAction drag (juce::Point<float> p);
    LaneAction release (juce::Point<float> p, bool secondary, const juce::String& selectedId, bool ready);

    /** Forgets any gesture and a range waiting for its end (another reference was shown). */
    void cancelGestures();

    /** The pointer over the lane at x (px, < 0 when not over it) and the hint shown there. */
    void setHover (float x, const juce::String& hint);
    float getHoverX() const noexcept            { return hoverX; }
    const juce::String& getHoverHint() const noexcept   { return hoverHint; }

    /** A range that waits for its end click starts at seconds (< 0: none waits). */
    void setPendingStart (double seconds) noexcept  { pendingStart = seconds; }
    double getPendingStart() const noexcept     { return pendingStart; }

    int getDragMode() const noexcept            { return dragMode; }
    const std::vector<float>& getLevels() const noexcept    { return levels; }
    const juce::Image& getWaveformImage() const noexcept    { return waveformImage; }
    int getWaveformRenders() const noexcept     { return waveformRenders; }

    /** The pointer's shape over the lane at the hover position. */
    juce::MouseCursor cursor() const;

    /** The labels, waveform, pointer decorations and playhead; hovered: the pointer is over the
        lane. Labels shortened to their number add their full texts to spots. */
    void paint (juce::Graphics& g, std::vector<TooltipSpot>& spots, const juce::String& selectedId,
                const ListenState& listen, bool hovered) const;

    /** The time bubbles over the lane, kept inside the bar's middle column; drawn last. */
    void paintBubbles (juce::Graphics& g) const;

private:
    std::vector<ReferenceCurve::Region>& regions;
    juce::Rectangle<int> area, labelStrip, waveform, bubbleBounds;
    double duration = 0.0;              // seconds
    std::vector<float> levels;
    juce::Image waveformImage;
    float scale = 2.0f;                 // image pixels per component pixel
    int waveformRenders = 0;
    int dragMode = noDrag;
    int dragIndex = -1;
    int dragEdge = -1;
    float pressX = 0.0f;
    double pressTime = 0.0;             // seconds
    double dragAnchor = 0.0, dragCurrent = 0.0;
    double dragOrigStart = 0.0, dragOrigEnd = 0.0;
    bool dragging = false;
    double pendingStart = -1.0;         // seconds; < 0 when no range waits for its end
    float hoverX = -1.0f;
    juce::String hoverHint;

    void paintRegionLabels (juce::Graphics&, std::vector<TooltipSpot>&, const juce::String& selectedId) const;
    void paintPointerDecorations (juce::Graphics&, bool hovered) const;
    void paintPlayhead (juce::Graphics&, const ListenState&) const;
};

} // namespace quenlis
