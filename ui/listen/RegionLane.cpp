/*
 * Turns pointer input over the waveform into region edits and requests, and draws the lane from
 * the same state. press chooses the gesture, drag follows it and release ends it. The lane itself
 * changes region bounds only during a drag; adding, selecting, playing and opening the menu go to
 * the caller as a LaneAction. Hit testing and painting both go through mapping(), so edges are hit
 * where they are drawn. The layout, duration and regions must be up to date before renderWaveform,
 * which draws them into an image that paint reuses.
 */
#include "RegionLane.h"

#include "ListenTexts.h"
#include "WaveformImage.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    constexpr float labelHeight = 12.0f;            // px of a region label's text box
    constexpr float bubbleHeight = 20.0f;           // px of a time bubble
    constexpr float bubbleRise = 9.0f;              // px a bubble reaches above the lane


    juce::Path segmentPath (float x0, float y0, float x1, float y1)
    {
        juce::Path p;
        p.startNewSubPath (x0, y0);
        p.lineTo (x1, y1);
        return p;
    }
}

// The dashed stroke comes back as a closed shape with the line width already in it, so it is
// filled and not stroked again.
void strokeDashed (juce::Graphics& g, const juce::Path& path, float width, float on, float off)
{
    juce::Path dashed;
    const float dashes[] { on, off };
    juce::PathStrokeType (width).createDashedStroke (dashed, path, dashes, 2);
    g.fillPath (dashed);
}

//==============================================================================
void RegionLane::setLayout (const ListenLayout& layout)
{
    // Times map across the width of area, the picture and the marks take their height from
    // waveform, and the bubbles are kept within the middle column.
    area = layout.waveformArea;
    labelStrip = layout.labelStrip;
    waveform = layout.waveform;
    bubbleBounds = layout.middleColumn;
}

// Built anew on each call from the current area and duration, so there is no stored copy to
// refresh when either changes.
WaveformMapping RegionLane::mapping() const noexcept
{
    return { (float) area.getX(), (float) area.getWidth(), duration };
}

RegionHit RegionLane::hitAt (float x) const
{
    return regionHitAt (regions, mapping(), x);
}

// The image is a snapshot: a change of regions, selection, duration, size or scale shows only
// after another call. The picture points at the levels and regions members, so levels is filled
// before it is handed over.
void RegionLane::renderWaveform (const ReferenceCurve* curve, int selectedIndex)
{
    levels = waveformLevels (curve);

    WaveformPicture picture;
    picture.width = (float) waveform.getWidth();
    picture.height = (float) waveform.getHeight();
    picture.duration = duration;
    picture.levels = &levels;
    picture.regions = &regions;
    picture.selected = selectedIndex;

    waveformImage = renderWaveformImage (picture, scale);
    ++waveformRenders;
}

// Drops a gesture in progress as well as a range start that waits for its second click. Regions
// already moved by a drag keep their new bounds.
void RegionLane::cancelGestures()
{
    pendingStart = -1.0;
    dragMode = noDrag;
    dragIndex = -1;
    dragging = false;
}

// A negative x means that there is no pointer position; the hover marks and the hint bubble are
// then not drawn.
void RegionLane::setHover (float x, const juce::String& hint)
{
    hoverX = x;
    hoverHint = hint;
}

//==============================================================================
LaneAction RegionLane::press (juce::Point<float> p, bool secondary)
{
    // Reset before the early return, so that a secondary press or one outside the lane leaves no
    // gesture behind. release relies on this to recognise a click that may open the menu.
    dragging = false;
    pressX = p.x;
    dragMode = noDrag;

    if (! contains (p) || ! present() || secondary)
        return {};

    const double s = mapping().timeAt (p.x);

    if (pendingStart >= 0.0)
    {
        // The click that ends a range waiting for its end.
        const double lo = std::min (s, pendingStart), hi = std::max (s, pendingStart);
        // Cleared whether or not a range results, so a second click too close to the first gives
        // the range up. With a start waiting at 30 s, a click at 28.5 adds 28.5 to 30, while one
        // at 30.4 only redraws. The drag mode stays noDrag, so the release of this click does
        // nothing more.
        pendingStart = -1.0;

        LaneAction action;
        action.redraw = true;

        if (hi - lo >= minimumRegionSeconds)
        {
            action.kind = LaneAction::addRegion;
            action.region = { {}, {}, lo, hi, true };
        }

        return action;
    }

    const auto hit = hitAt (p.x);
    pressTime = s;
    dragIndex = hit.index;

    if (hit.index < 0)
        dragMode = newRangeDrag;
    else if (hit.edge != 0)
    {
        dragMode = edgeDrag;
        dragEdge = hit.edge;
    }
    else
        dragMode = moveDrag;

    // Kept because drag overwrites the region in the list, while dragRegion needs the bounds it
    // had at the press.
    if (dragIndex >= 0 && dragIndex < (int) regions.size())
    {
        dragOrigStart = regions[(size_t) dragIndex].start;
        dragOrigEnd = regions[(size_t) dragIndex].end;
    }

    dragAnchor = dragCurrent = s;
    return {};
}

LaneAction RegionLane::drag (juce::Point<float> p)
{
    if (dragMode == noDrag)
        return {};

    // Once set, this stays set until the next press or a cancel, so a pointer that returns to
    // where it was pressed still ends a drag and not a click.
    if (std::abs (p.x - pressX) > dragThreshold)
        dragging = true;

    if (! dragging)
        return {};

    LaneAction action;
    action.redraw = true;
    hoverX = p.x;
    const double s = mapping().timeAt (p.x);

    // The new range exists only as anchor and current time until the release. Its own bubbles show
    // the times, so the hint is cleared.
    if (dragMode == newRangeDrag)
    {
        dragCurrent = s;
        hoverHint = {};
    }
    else if (dragIndex >= 0 && dragIndex < (int) regions.size())
    {
        // The list is not sorted during the drag, so dragIndex keeps naming the same region even
        // when its start passes a neighbour's.
        auto& r = regions[(size_t) dragIndex];

        if (dragMode == edgeDrag)
        {
            if (dragEdge < 0)
                dragStartEdge (r, s);
            else
                dragEndEdge (r, s);

            // The hint is made after the edge has moved, from the region's new bounds and the time
            // under the pointer, which can differ from the edge when the shortest length holds it
            // back.
            hoverHint = edgeDragHint (r, dragEdge, s);
        }
        else
        {
            dragRegion (r, s, pressTime, dragOrigStart, dragOrigEnd, duration);
            hoverHint = regionLabel (r);
        }

        // Tells the caller that the bounds no longer match those the waveform image was rendered
        // with.
        action.regionsMoved = true;
    }

    return action;
}

LaneAction RegionLane::release (juce::Point<float> p, bool secondary, const juce::String& selectedId, bool ready)
{
    LaneAction action;

    if (dragMode == noDrag)
    {
        // A secondary click on a region opens its menu.
        if (secondary && contains (p))
        {
            const auto hit = hitAt (p.x);

            if (hit.index >= 0)
            {
                action.kind = LaneAction::openRegionMenu;
                action.index = hit.index;
                action.position = p.toInt();
            }
        }

        return action;
    }

    // Copied and cleared first, so that the gesture is over on each of the returns below. The
    // dragging flag stays as it was, since it decides between a drag and a click.
    const int mode = dragMode;
    const int index = dragIndex;
    dragMode = noDrag;
    dragIndex = -1;
    hoverHint = {};
    action.redraw = true;

    if (mode == newRangeDrag)
    {
        const double lo = std::min (dragAnchor, dragCurrent), hi = std::max (dragAnchor, dragCurrent);

        // A drag from 42 s back to 39.5 adds 39.5 to 42, as the times are ordered first. A drag to
        // 42.6 is too short and adds nothing, and it doesn't count as a click either, so playback
        // doesn't jump.
        if (dragging && hi - lo >= minimumRegionSeconds)
        {
            action.kind = LaneAction::addRegion;
            action.region = { {}, {}, lo, hi, true };
        }
        else if (! dragging && ! secondary && ready)
        {
            action.kind = LaneAction::playAt;
            action.seconds = pressTime;
        }

        return action;
    }

    if (index < 0 || index >= (int) regions.size())
        return action;

    const auto& r = regions[(size_t) index];

    if (dragging)
    {
        action.kind = LaneAction::commit;

        // The id is passed on only for the selected region, so the caller can tell whether the
        // range being listened to has changed.
        if (r.id == selectedId)
            action.regionId = r.id;
    }
    else if (r.id == selectedId && ! r.isStartPoint() && ready)
    {
        // The first click on a range selects it; a click in it once selected plays from that time.
        action.kind = LaneAction::playAt;
        action.seconds = pressTime;
    }
    else
    {
        // Also reached for the region already selected when it is a start point or the state is
        // not ready.
        action.kind = LaneAction::select;
        action.regionId = r.id;
    }

    return action;
}

// An edge or move drag decides the cursor before any hit test, because a region held back by its
// limits may no longer lie under the pointer.
juce::MouseCursor RegionLane::cursor() const
{
    if (dragMode == edgeDrag)
        return juce::MouseCursor::LeftRightResizeCursor;

    if (dragMode == moveDrag)
        return juce::MouseCursor::DraggingHandCursor;

    const auto hit = hitAt (hoverX);

    if (hit.index < 0)
        return juce::MouseCursor::CrosshairCursor;

    return hit.edge != 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::DraggingHandCursor;
}

//==============================================================================
void RegionLane::paint (juce::Graphics& g, std::vector<TooltipSpot>& spots, const juce::String& selectedId,
                        const ListenState& listen, bool hovered) const
{
    // Painted from back to front: the pointer's marks lie over the image and the playhead over
    // both. The bubbles are left to paintBubbles.
    paintRegionLabels (g, spots, selectedId);

    if (waveformImage.isValid())
        g.drawImage (waveformImage, waveform.toFloat());

    paintPointerDecorations (g, hovered);
    paintPlayhead (g, listen);
}

void RegionLane::paintRegionLabels (juce::Graphics& g, std::vector<TooltipSpot>& spots, const juce::String& sel) const
{
    const auto font = Fonts::font (700, 9.0f);
    // Labels are measured with the font they are drawn in; with another one, the widths used to
    // place and shorten them would not match the text.
    const auto labels = placeRegionLabels (regions, mapping(), [&font] (const juce::String& text) { return textWidth (font, text); });

    g.setFont (font);

    for (const auto& label : labels)
    {
        const juce::Rectangle<float> box (label.x, (float) labelStrip.getY(), label.width, labelHeight);
        // The test for an empty selection keeps a region with an empty id from being highlighted
        // when nothing is selected.
        g.setColour (sel.isNotEmpty() && regions[(size_t) label.index].id == sel ? Theme::lilac : Theme::textMuted);
        g.drawText (label.text, box, juce::Justification::centredLeft, false);

        // A label that was shortened gets its full text as a tooltip, over the part of its box
        // inside the lane.
        if (label.text != label.fullText)
        {
            const auto clipped = box.getIntersection (area.toFloat());

            if (! clipped.isEmpty())
                spots.push_back ({ clipped, label.fullText });
        }
    }
}

void RegionLane::paintPointerDecorations (juce::Graphics& g, bool hovered) const
{
    const auto map = mapping();
    const float top = (float) waveform.getY();
    const float drawH = (float) waveform.getHeight();

    // While a range is drawn, its fill and outline replace the hover marks.
    if (dragMode == newRangeDrag && dragging)
    {
        const float xlo = map.xOf (std::min (dragAnchor, dragCurrent)), xhi = map.xOf (std::max (dragAnchor, dragCurrent));
        g.setColour (Theme::rangeDragFill);
        g.fillRect (juce::Rectangle<float> (xlo, top, xhi - xlo, drawH));

        juce::Path outline;
        outline.startNewSubPath (xlo + 0.5f, top + 0.5f);
        outline.lineTo (xhi - 0.5f, top + 0.5f);
        outline.lineTo (xhi - 0.5f, top + drawH - 0.5f);
        outline.lineTo (xlo + 0.5f, top + drawH - 0.5f);
        outline.closeSubPath();
        g.setColour (juce::Colours::white);
        strokeDashed (g, outline, 1.5f, 4.0f, 3.0f);
        return;
    }

    // Hover marks are left out during a gesture, also for a press that has not yet moved past the
    // drag threshold.
    if (dragMode != noDrag || ! hovered || hoverX < 0.0f)
        return;

    const auto hit = hitAt (hoverX);

    if (hit.index >= 0 && hit.edge != 0)
    {
        const auto& r = regions[(size_t) hit.index];
        // The handle sits on the edge itself, not at the pointer, which may be almost
        // edgeHitDistance away from it.
        const float ex = map.xOf (hit.edge > 0 ? r.end : r.start);
        const float mid = top + drawH / 2.0f;

        g.setColour (juce::Colours::white);
        g.fillRect (juce::Rectangle<float> (ex - 1.5f, top, 3.0f, drawH));
        g.fillRoundedRectangle (ex - 4.0f, mid - 9.0f, 8.0f, 18.0f, 3.0f);
        g.setColour (Theme::inkOnLight);
        // The two grip lines cover 1.5 to 0.5 px on either side of the edge, which keeps them
        // symmetric about it.
        g.fillRect (juce::Rectangle<float> (ex - 1.5f, mid - 5.0f, 1.0f, 10.0f));
        g.fillRect (juce::Rectangle<float> (ex + 0.5f, mid - 5.0f, 1.0f, 10.0f));
    }
    else if (hit.index < 0)
    {
        // Only free space gets the dashed line, where a press would begin a new range; the body of
        // a region gets no mark.
        g.setColour (Theme::hoverLine);
        strokeDashed (g, segmentPath (hoverX, top, hoverX, top + drawH), 1.0f, 3.0f, 3.0f);
    }
}

void RegionLane::paintPlayhead (juce::Graphics& g, const ListenState& listen) const
{
    // A negative position means there is none to show, and the negated comparison also rejects a
    // duration that is not a number.
    if (listen.position < 0.0 || ! (duration > 0.0) || listen.state != ListenStatus::ready)
        return;

    const float top = (float) waveform.getY();
    const float drawH = (float) waveform.getHeight();
    const float px = mapping().xOf (listen.position);

    // The playhead is solid with a triangular head while B is selected, and dashed without a head
    // otherwise.
    if (listen.bSelected)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (juce::Rectangle<float> (px - 1.0f, top, 2.0f, drawH));
        juce::Path head;
        head.addTriangle (px - 5.0f, top, px + 5.0f, top, px, top + 6.0f);
        g.fillPath (head);
    }
    else
    {
        g.setColour (Theme::playheadLine);
        strokeDashed (g, segmentPath (px, top, px, top + drawH), 1.5f, 3.0f, 3.0f);
    }
}

// Separate from paint because the bubbles start 9 px above the lane and end 11 px inside it, so
// whatever is drawn over that space later would cover them.
void RegionLane::paintBubbles (juce::Graphics& g) const
{
    const auto& mid = bubbleBounds;
    const auto map = mapping();
    const float by = (float) area.getY() - bubbleRise;

    // Centres a bubble on an x position and shifts it to stay in the middle column. In a column
    // from 100 to 500, a 60 px bubble centred at 110 starts at 100 and not 80, and one centred at
    // 490 starts at 440 and not 460.
    const auto place = [&mid] (float centre, float bw)
    {
        float bx = centre - bw / 2.0f;

        if (bx < (float) mid.getX())
            return (float) mid.getX();

        return std::min ((float) mid.getX() + (float) std::max (mid.getWidth(), 0) - bw, bx);
    };

    if (dragMode == newRangeDrag && dragging)
    {
        const double lo = std::min (dragAnchor, dragCurrent), hi = std::max (dragAnchor, dragCurrent);
        const auto font = Fonts::font (700, 10.5f);
        g.setFont (font);

        for (const double t : { lo, hi })
        {
            const auto text = formatTime (t);
            // The added 16 px leave 8 px of space on each side of the text.
            const float bw = textWidth (font, text) + 16.0f;
            const float bx = place (map.xOf (t), bw);
            g.setColour (juce::Colours::white);
            g.fillRoundedRectangle (bx, by, bw, bubbleHeight, 6.0f);
            g.setColour (Theme::inkOnLight);
            g.drawText (text, juce::Rectangle<float> (bx, by, bw, bubbleHeight), juce::Justification::centred, false);
        }

        const float top = (float) waveform.getY();
        const float drawH = (float) waveform.getHeight();
        g.setColour (juce::Colours::white);
        // The length of the range stands in the middle of its fill, in the font set for the
        // bubbles.
        g.drawText (formatTimeSpan (lo, hi), juce::Rectangle<float> (map.xOf (lo), top, map.xOf (hi) - map.xOf (lo), drawH),
                    juce::Justification::centred, false);
        return;
    }

    // Serves plain hovering as well as edge and move drags, since drag updates both the hint and
    // hoverX.
    if (hoverHint.isEmpty() || hoverX < 0.0f)
        return;

    const auto font = Fonts::font (500, 10.5f);
    const float bw = textWidth (font, hoverHint) + 16.0f;
    const float bx = place (hoverX, bw);

    // The shadow goes first and is mostly covered by the bubble, showing 1 px at each side and 4
    // px below.
    g.setColour (Theme::shadow);
    g.fillRoundedRectangle (bx - 1.0f, by + 2.0f, std::max (bw + 2.0f, 0.0f), bubbleHeight + 2.0f, 7.0f);
    g.setColour (Theme::bubbleFill);
    g.fillRoundedRectangle (bx, by, bw, bubbleHeight, 6.0f);
    g.setColour (Theme::bubbleOutline);
    g.drawRoundedRectangle (bx + 0.5f, by + 0.5f, std::max (bw - 1.0f, 0.0f), bubbleHeight - 1.0f, 6.0f, 1.0f);
    g.setColour (Theme::textSecondary);
    g.setFont (font);
    g.drawText (hoverHint, juce::Rectangle<float> (bx, by, bw, bubbleHeight), juce::Justification::centred, false);
}

} // namespace quenlis
