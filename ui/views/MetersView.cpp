/*
 * Shows an audio mix's loudness, levels, stereo image and correlation in one panel, and repaints
 * as little of it as it can. On each display frame it pulls a snapshot from the model into the
 * readings, lists what would now be drawn as marks, and repaints the marks that differ from the
 * last list. Painting puts a cached image of the fixed parts down first and the live values over
 * it, by running the same paint methods twice with a flag that tells them which half to draw. The
 * repaint and the drawing take their boxes from shared helpers, so a changed position or size has
 * to go through those or stale pixels stay behind. Settings live in the model: a change is written
 * there first, then read back, laid out and repainted.
 */
#include "MetersView.h"

#include "MeterOptionsIcon.h"
#include "LevelMeters.h"
#include "MeterFormat.h"
#include "MetersOptions.h"
#include "library/LibraryService.h"
#include "ui/shell/Fonts.h"
#include "ui/shell/Theme.h"

#include <cstring>
#include <iterator>

namespace quenlis
{

namespace
{
    constexpr float optionsViewBox = 24.0f, stereoToggleViewBox = 16.0f;   // icon units
    constexpr float iconStroke = 2.0f;                                      // icon units
    constexpr int menuMinimumWidth = 220;                                   // px
    // The readouts' labels start 106 px into the area (see StereoRows), so a repaint of this width
    // leaves them alone.
    constexpr int scopeRepaintWidth = 100;                                  // px at the stereo area's left

    const char* const monoTooltip =
        "Sum the output to mono so you can listen for phase problems. Meters still measure the stereo mix.";

    // The default time source, in seconds: the counter gives milliseconds, so 2500 becomes 2.5. It
    // is unrelated to the time of day, so only differences between two readings mean anything.
    double monotonicSeconds()
    {
        return juce::Time::getMillisecondCounterHiRes() * 0.001;
    }

    // Built from its code point, so the text does not depend on the encoding the compiler assumes
    // for the source.
    const juce::String middleDot = juce::String::charToString ((juce::juce_wchar) 0x00b7);

    // The final false turns off the ellipsis, so a text too wide for its box is cut without dots.
    // The colour and font stay set on g afterwards.
    void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                   juce::Rectangle<float> box, juce::Justification justification)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, box, justification, false);
    }

    void drawLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour, float width)
    {
        g.setColour (colour);
        g.drawLine ({ from, to }, width);
    }

    // The parameter's type selects Colour's 0 to 255 alpha. An int literal handed straight to
    // withAlpha would be ambiguous with the 0 to 1 float overload, which is why other calls cast
    // to uint8. Here 0x14 is 20 of 255, about 8 percent.
    juce::Colour white (juce::uint8 alpha)
    {
        return juce::Colours::white.withAlpha (alpha);
    }

    /** A value limited to lo .. hi, or the middle of the two when the range is empty. */
    float limitedTo (float lo, float hi, float value) noexcept
    {
        // jlimit expects lo <= hi. A narrow area can turn the two around: with lo 30 and hi 10 the
        // result is 20, whatever the value.
        return lo <= hi ? juce::jlimit (lo, hi, value) : (lo + hi) / 2.0f;
    }

    // Where the parts drawn over the cached layer at each frame sit: shared by their drawing and
    // by the repaint of the ones that changed.
    constexpr float textMargin = 2.0f;      // px around a text's box that its glyphs' edges may reach
    constexpr float shapeMargin = 1.0f;     // px around a shape for its antialiased edge
    // The peak hold marker is 2 px tall and the RMS one 1.5 px, both centred on their level, so 1
    // px either side covers them. A thicker marker needs a larger reach here, or a moving one
    // leaves traces.
    constexpr float barEdgeReach = 1.0f;    // px above and below a bar's edge its drawing reaches: the hold markers' half height

    // Grows the box and then rounds outwards, so a partly covered pixel is included. A 44 px box
    // at x 28.5 with a margin of 2 spans 26.5 to 74.5 and becomes 26 to 75. The paint methods test
    // the clip against the same areas that are repainted.
    juce::Rectangle<int> areaAround (juce::Rectangle<float> box, float margin)
    {
        return box.expanded (margin).getSmallestIntegerContainer();
    }

    float channelCentre (const LevelBarGeometry& geometry, bool right) noexcept
    {
        return geometry.mid + (right ? LevelBarGeometry::channelOffset : -LevelBarGeometry::channelOffset);
    }

    // The whole height of a bar, filled or not. A slot's x counts from the geometry's middle line,
    // so it needs mid added.
    juce::Rectangle<float> barTrack (const LevelBarGeometry& geometry, const LevelBarSlot& slot) noexcept
    {
        return { geometry.mid + slot.x, geometry.top, slot.width, geometry.span };
    }

    // The text box ends 10 px above the bars' top and the lamp box below it covers 7 to 3 px
    // above. With their margins of 2 and 1 px both end at 8 px, so repainting one does not reach
    // into the other.
    juce::Rectangle<float> peakTextBox (float cx, float top) noexcept       { return { cx - 22.0f, top - 22.0f, 44.0f, 12.0f }; }
    juce::Rectangle<float> clipLampBox (float cx, float top) noexcept       { return { cx - 12.0f, top - 7.0f, 24.0f, 4.0f }; }

    // Sizes the tables in both collectMarks and paintLevels, which have to list the same rows in
    // the same order.
    constexpr int maximaRows = 3;
    constexpr float maximaPitch = 50.0f;    // px between the rows

    // Rows start 4, 54 and 104 px below the top. Within a row the label begins at 0, the value at
    // 12 and the reference at 30 px and ends at 42, which leaves 8 px before the next row.
    float maximaRowY (const LevelBarGeometry& geometry, int row) noexcept    { return geometry.top + 4.0f + maximaPitch * (float) row; }
    juce::Rectangle<float> maximaValueBox (float x, float rowY) noexcept    { return { x, rowY + 12.0f, 80.0f, 16.0f }; }

    juce::Rectangle<float> cardValueBox (juce::Rectangle<float> card, float valueY) noexcept
    {
        return { card.getX(), valueY, card.getWidth(), 24.0f };
    }

    // Covers both parts of the marker that paintCorrelationBar draws: the translucent 6 by 20 px
    // halo, which is this box, and the solid 3 by 18 px core inside it.
    juce::Rectangle<float> correlationMarkerBox (float position, float barY) noexcept
    {
        return { position - 3.0f, barY - 6.0f, 6.0f, 20.0f };
    }

    /** The stereo readouts' columns beside the scope. */
    struct StereoRows
    {
        static constexpr float pitch = 17.0f;   // px

        // rx and rw are the left edge and width of the row labels' space, top is where the
        // headings start, and refX and mixX are the left edges of the two 40 px heading columns.
        float rx, rw, top, refX, mixX;

        // Lays the columns out from the right edge. An area at 0, 0 of 300 by 100 px gives rx 106,
        // rw 194 and refX 260. With a reference the mix column moves 56 px left to 204; without
        // one it takes the reference's place at 260.
        static StereoRows in (juce::Rectangle<float> area, bool hasRef) noexcept
        {
            const auto rx = area.getX() + 106.0f, rw = std::max (0.0f, area.getWidth() - 106.0f);
            const auto refX = rx + rw - 40.0f;
            // The block is 65 px tall, 14 for the headings and three rows of 17, and is centred in
            // the height: a 100 px area puts top at 17.5. A fourth row would need a larger number
            // here.
            return { rx, rw, area.getY() + (area.getHeight() - 65.0f) / 2.0f, refX, refX - (hasRef ? 56.0f : 0.0f) };
        }

        float rowY (int row) const noexcept                             { return top + 14.0f + pitch * (float) row; }
        // Starts 10 px left of the heading and is 10 px wider, so both end at mixX + 40 and their
        // right-aligned texts line up.
        juce::Rectangle<float> mixBox (int row) const noexcept         { return { mixX - 10.0f, rowY (row), 50.0f, pitch }; }
    };

    /** Where the collapsed stereo header writes the correlation. */
    juce::Rectangle<float> collapsedCorrelationBox (juce::Rectangle<float> header) noexcept
    {
        // The value starts after the title's share and stops short of the room kept free at the
        // right. A 260 px header at x 0 leaves 236 px after the 24 px inset, so the box starts at
        // 88 and is 236 - 64 - 84 = 88 px wide. In a narrow header the width goes down to 0, not
        // below. paintStereo uses the same 24 px inset for the title.
        constexpr float titleShare = 64.0f, monoRoom = 84.0f;     // px
        const auto titleX = header.getX() + 24.0f, titleWidth = std::max (0.0f, header.getWidth() - 24.0f);
        const auto t = std::min (titleShare, titleWidth);
        return { titleX + t, header.getY(), std::max (0.0f, titleWidth - t - monoRoom), header.getHeight() };
    }

    // Packs a text into a mark's fixed array so that marks can be built at each update without a
    // heap string. length counts UTF-8 bytes, not characters, and no terminator is added; a longer
    // text is cut at the array's size.
    MeterText textOf (const juce::String& text) noexcept
    {
        MeterText t;
        const auto* utf8 = text.toRawUTF8();
        t.length = (int) std::min (std::strlen (utf8), t.chars.size());
        std::memcpy (t.chars.data(), utf8, (size_t) t.length);
        return t;
    }

    // Writes the selection directly instead of going through onChange. The onChange handlers call
    // updateView, which comes back here by way of resized and syncFromSettings, so a notification
    // would loop.
    void selectSegment (SegmentedControl& control, int segment)
    {
        if (control.selected != segment)
        {
            control.selected = segment;
            control.repaint();
        }
    }
}

// The vblank callback hands displayRefresh a time read from clock, so frame times and the other
// clock readings in this class share one time base. The handlers set up here change settings
// through updateView, not by writing to view.
MetersView::MetersView (EditorModel& editorModel)
    : clock (monotonicSeconds),
      model (editorModel),
      view (editorModel.getView()),
      optionsButton ("Meter options", makeMeterOptionsIcon(), optionsViewBox, iconStroke),
      stereoToggle ("Collapse Stereo", stereoToggleIcon (false), stereoToggleViewBox, iconStroke),
      vblank (this, [this] { displayRefresh (clock()); })
{
    staticLayer.sparse = true;   // only the scales and labels: the rest of the view is the meters drawn each pass
    // The composed image starts with a gradient that fills it completely, so it has no transparent
    // pixels to keep.
    composedLayer.opaque = true;
    monoButton.setComponentID ("MetersMono");

    showReferenceToggle.onClick = [this]
    {
        updateView ([on = showReferenceToggle.getToggleState()] (EditorModel::View& v) { v.showReference = on; });
        // Whether the tag is visible depends on view.showReference, which updateView has just
        // changed. Passing the tag its own tooltip and text works that out again without altering
        // either.
        setRegionInfo (regionTag.getTooltip(), regionTag.text);
    };
    modeSelector.onChange = [this] (int index)
    {
        // Segment 0 is the level bars and segment 1 the VU faces, the same mapping
        // syncFromSettings uses in the other direction.
        updateView ([index] (EditorModel::View& v) { v.vuView = index == 1; });
    };
    vuSourceSelector.onChange = [this] (int index)
    {
        updateView ([index] (EditorModel::View& v) { v.vuPeakMode = index == 1; });
    };
    scaleButton.onClick = [this] { showScaleMenu(); };
    optionsButton.onClick = [this] { showOptions(); };
    stereoToggle.onClick = [this]
    {
        // Flips the value in the copy updateView takes from the model, so the result follows the
        // model's state even if this view's copy is behind.
        updateView ([] (EditorModel::View& v) { v.stereoCollapsed = ! v.stereoCollapsed; });
    };

    monoButton.setTooltip (monoTooltip);
    // The model owns the mono state. Here, in syncFromSettings and in tick it is copied to the
    // button without a notification, so onClick does not write it back.
    monoButton.setToggleState (model.isMono(), juce::dontSendNotification);
    monoButton.onClick = [this] { model.setMono (monoButton.getToggleState()); };

    // Added hidden, unlike the controls below: setRegionInfo decides when the tag shows.
    addChildComponent (regionTag);

    for (auto* child : std::initializer_list<juce::Component*> { &showReferenceToggle, &modeSelector, &vuSourceSelector,
                                                                 &scaleButton, &optionsButton, &stereoToggle, &monoButton })
        addAndMakeVisible (child);

    syncFromSettings();
}

MetersView::~MetersView() = default;

const Settings& MetersView::settings() const
{
    return model.getLibraryService().settings;
}

// Returns a copy, while cachedScaleOptions gives a reference to the list itself, whose contents
// change when the streaming targets do.
std::vector<ScaleOption> MetersView::scaleOptions() const
{
    return cachedScaleOptions();
}

// Rebuilds the list when the streaming targets differ from those it was built from, and otherwise
// returns it as it stands. The comparison runs at each call, so the settings need not announce a
// change.
const std::vector<ScaleOption>& MetersView::cachedScaleOptions() const
{
    const auto& targets = settings().streamingTargets;
    // Lists the fields that make two targets equal for the cache. If the options come to depend on
    // another field, it has to be compared here too, or an edit to it would keep the old list.
    const auto same = [] (const StreamingTarget& a, const StreamingTarget& b)
    {
        return a.name == b.name && a.loudness == b.loudness && a.truePeak == b.truePeak;
    };

    // The four-iterator form of equal also compares the lengths, so an added or removed target
    // counts as a change. The empty check covers the first call with no targets at all: both
    // target lists are then empty and equal, yet nothing has been built.
    if (scaleList.empty() || ! std::equal (targets.begin(), targets.end(), scaleListTargets.begin(), scaleListTargets.end(), same))
    {
        scaleList = quenlis::scaleOptions (targets);
        scaleListTargets = targets;
    }

    return scaleList;
}

// During a paint this returns the scale that paint stored, so all parts of one pass agree and the
// target list is compared once. At other times it is worked out from view.meterScale.
ScaleOption MetersView::currentScale() const
{
    if (paintedScale.has_value())
        return *paintedScale;

    return quenlis::currentScale (cachedScaleOptions(), view.meterScale);
}

// Brings this view's copy of the settings and its controls in line with the model. It raises no
// change notifications, so it can run from handlers of the same controls; resized calls it each
// time before laying out.
void MetersView::syncFromSettings()
{
    // Comes first because the lines below, and currentScale within them, read view.
    view = model.getView();

    showReferenceToggle.setToggleState (view.showReference, juce::dontSendNotification);
    showReferenceToggle.setColour (juce::ToggleButton::textColourId, view.showReference ? Theme::lilac : Theme::textSecondary);

    selectSegment (modeSelector, view.vuView ? 1 : 0);
    selectSegment (vuSourceSelector, view.vuPeakMode ? 1 : 0);
    // The source selector and the scale button belong to different modes, so one of the two is
    // visible at a time.
    vuSourceSelector.setVisible (view.vuView);
    scaleButton.setVisible (! view.vuView);

    if (const auto text = scaleButtonText (currentScale()); text != scaleButton.getButtonText())
        scaleButton.setButtonText (text);

    stereoToggle.setTooltip (stereoToggleTooltip (view.stereoCollapsed));
    stereoToggle.icon = stereoToggleIcon (view.stereoCollapsed);
    stereoToggle.repaint();

    if (monoButton.getToggleState() != model.isMono())
        monoButton.setToggleState (model.isMono(), juce::dontSendNotification);
}

// The route by which this view changes its settings. It works on a fresh copy from the model, so a
// setting changed elsewhere in the meantime is kept, then lays out again because a change such as
// collapsing the stereo part moves things, and repaints the whole view.
void MetersView::updateView (const std::function<void (EditorModel::View&)>& change)
{
    auto next = model.getView();
    change (next);
    // Has to precede resized, which reads the view back from the model: a change held only in this
    // object would be lost there.
    model.setView (next);
    view = next;
    resized();
    repaint();
}

// Also called directly by updateView and tick when the settings change without a new size.
void MetersView::resized()
{
    // The layout depends on view.stereoCollapsed, so the settings are brought up to date before it
    // is computed.
    syncFromSettings();

    const MetersControlWidths widths {
        SegmentedControl::naturalWidth (modeSelector.items),
        SegmentedControl::naturalWidth (vuSourceSelector.items),
        juce::roundToInt (textWidth (MonoButton::textFont(), monoButton.getButtonText()) + (float) MetersLayout::monoButtonPadding)
    };

    // Painting, marks and partial repaints all take their areas from this one result. Changing it
    // without a repaint would leave the screen showing the old places.
    layout = layoutMeters (getWidth(), getHeight(), view.stereoCollapsed, widths);

    showReferenceToggle.setBounds (layout.showReferenceToggle);
    regionTag.setBounds (layout.regionTag);
    modeSelector.setBounds (layout.modeSelector);
    vuSourceSelector.setBounds (layout.vuSourceSelector);
    scaleButton.setBounds (layout.scaleButton);
    optionsButton.setBounds (layout.optionsButton);
    stereoToggle.setBounds (layout.stereoToggle);
    monoButton.setBounds (layout.monoButton);
}

void MetersView::mouseUp (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();

    // A click on the integrated loudness card restarts the measurement. paintReadouts stores the
    // card's box, so the area that reacts is the one last painted.
    if (integratedBox.contains (position))
        model.resetMeters();
}

// Marks carry margins and can reach past the view's edge, so the area is cut to the bounds first
// and dropped when nothing remains.
void MetersView::repaintClipped (juce::Rectangle<int> area)
{
    if (const auto clipped = area.getIntersection (getLocalBounds()); ! clipped.isEmpty())
        repaint (clipped);
}

// Takes a snapshot into the readings and repaints what it changed. The readings keep two sets:
// latest drives the bars, the lamps and the correlation marker, shown drives the written values.
// An update that touches neither ends here without a repaint.
void MetersView::applySnapshot (const MeterSnapshot& snapshot)
{
    const auto update = readings.apply (snapshot, clock());

    if (! update.latestChanged && ! update.readoutsChanged)
        return;

    // The VU faces: the needles move over the whole face.
    if (view.vuView)
        repaintClipped (layout.levelsArea);

    // Runs with the VU faces too, since the cards, the summary and the stereo part are on screen
    // in both modes.
    repaintChangedParts();
}

// Compares a new list of marks with the one from the previous call and repaints the differences.
// The key is built with the pixel scale the static layer was last drawn at, because no Graphics
// exists here to ask for the current one.
void MetersView::repaintChangedParts()
{
    // A change of the cached layer's inputs (settings, reference, scale) shows everywhere.
    if (const auto s = staticLayer.scale; ! staticLayer.isCurrent (currentLayerKey (s), s))
        repaint();

    // The two lists are members that swap roles, so clearing one keeps its memory and a steady
    // display does not allocate for them again.
    nextMarks.clear();
    collectMarks (nextMarks);

    for (const auto& area : changedMarkAreas (marks, nextMarks))
        repaintClipped (area);

    // Done after the comparison: the list just built becomes the one the next call compares with.
    std::swap (marks, nextMarks);
}

// Describes each live part the paint methods draw outside the VU faces: its area and the values,
// text or colour it depends on. Boxes, sources and rounding have to match the paint methods. A
// part drawn there but left out here would keep its old pixels until something else repainted it.
void MetersView::collectMarks (std::vector<MeterMark>& out) const
{
    const auto pass = passValues();
    const auto& shownReadings = readings.shown;
    const auto shown = readoutSnapshot (shownReadings);
    const auto& latest = readings.latest;

    const auto add = [&out] (juce::Rectangle<float> box, float margin, std::array<float, 4> values, const MeterText& text,
                             juce::Colour colour)
    {
        // For a plain mark the flag is false and the last area empty. The bars' edges below set
        // the flag and give their track as that area.
        out.push_back ({ areaAround (box, margin), values, text, colour.getARGB(), false, {} });
    };

    // The loudness cards' values, as paintReadouts draws them.
    const struct { float value; bool plus; juce::Colour colour; } cards[] {
        { shownReadings.integrated, false, integratedColour (shownReadings.integrated, pass.integratedComparison) },
        { shownReadings.shortTerm, false, Theme::textPrimary },
        { shownReadings.momentary, false, Theme::textPrimary },
        { shownReadings.truePeakMax, true, truePeakColour (shownReadings.truePeakMax, pass.ceiling) }
    };
    // The boxes are matched to the cards by index, so cards keeps the order paintReadouts uses:
    // integrated, short-term, momentary, true peak.
    const auto boxes = LoudnessCards::in (layout.loudnessArea.toFloat());

    for (size_t i = 0; i < boxes.size(); ++i)
        add (cardValueBox (boxes[i], LoudnessCards::valueY (boxes[i], pass.hasRef)), textMargin, {},
             meterValueText (cards[i].value, 1, cards[i].plus), cards[i].colour);

    // The summary line: its texts follow the loudness range and the integrated loudness.
    add (layout.summaryArea.toFloat(), 0.0f, { shown.loudnessRange, shownReadings.integrated }, {}, {});

    if (! view.vuView && ! layout.levelsArea.isEmpty())
    {
        const auto geometry = LevelBarGeometry::in (layout.levelsArea.toFloat());
        // With the hold setting on, the running maxima replace the timed hold values in the
        // markers, the peak texts and the lamps alike.
        const auto hold = view.peakHoldForever;

        // Each edge of a bar: the tops of its fills and its hold markers. A fill's pixels at a
        // height do not depend on where its top is, so a moving edge changes only the rows it
        // passes, between its old and new place.
        for (const auto& slot : levelBarSlots (view.combinedBars))
        {
            const auto& levels = slot.right ? latest.right : latest.left;
            const auto track = barTrack (geometry, slot);
            // In order: the top of the RMS fill, the top of the peak fill, the peak hold marker
            // and the RMS hold marker. The offset is added to RMS values and not to peaks. A level
            // runs through levelToY first, so the comparison is made on screen positions.
            const float edges[] { geometry.levelToY (levels.rms + pass.rmsOffset),
                                  geometry.levelToY (slot.right ? readings.peakIndicatorRight : readings.peakIndicatorLeft),
                                  geometry.levelToY (hold ? levels.peakMax : levels.peakHold),
                                  geometry.levelToY ((hold ? levels.rmsMax : levels.rmsHold) + pass.rmsOffset) };

            for (const auto y : edges)
            {
                // An edge at y 250 in a track from 100 to 400 gives a band from 249 to 251, and
                // the 1 px margin makes it 248 to 252. An edge outside the track leaves no band,
                // and the whole track stands in for it.
                const auto band = track.withY (y - barEdgeReach).withHeight (2.0f * barEdgeReach).getIntersection (track);
                out.push_back ({ areaAround (band.isEmpty() ? track : band, shapeMargin), { y }, {}, 0, true,
                                 areaAround (track, shapeMargin) });
            }
        }

        for (const auto right : { false, true })
        {
            const auto cx = channelCentre (geometry, right);
            const auto& shownLevels = right ? shown.right : shown.left;
            const auto& latestLevels = right ? latest.right : latest.left;
            const auto value = hold ? shownLevels.peakMax : shownLevels.peakHold;
            add (peakTextBox (cx, geometry.top), textMargin, {}, meterValueText (value, 1, true),
                 value > LevelBarGeometry::hotPeakDb ? Theme::red : Theme::textPrimary);
            // The lamp is reduced to 1 or 0, because its look depends only on whether the peak is
            // above 0 dB. A peak going from 0.3 to 0.6 dB leaves the mark equal, so the lamp is
            // not repainted.
            add (clipLampBox (cx, geometry.top), shapeMargin,
                 { (hold ? latestLevels.peakMax : latestLevels.peakHold) > 0.0f ? 1.0f : 0.0f }, {}, {});
        }

        // The same three rows paintLevels draws. Their colour is fixed, so the marks leave it
        // empty.
        const MeterText maxima[maximaRows] {
            meterValueText (std::max (shown.left.peakMax, shown.right.peakMax), 1, true),
            meterValueText (std::max (shown.left.rmsMax, shown.right.rmsMax) + pass.rmsOffset, 1, true),
            textOf (crestText (shown))
        };

        for (int i = 0; i < maximaRows; ++i)
            add (maximaValueBox (layout.levelsArea.toFloat().getX() + 2.0f, maximaRowY (geometry, i)), textMargin, {}, maxima[i], {});
    }

    // The reference shown after this value needs no mark: a new or hidden reference changes the
    // layer key, and repaintChangedParts then repaints everything.
    if (view.stereoCollapsed)
        add (collapsedCorrelationBox (layout.stereoHeaderArea.toFloat()), textMargin, {},
             meterValueText (shown.correlation, 2, true), {});

    if (const auto area = layout.stereoArea.toFloat(); area.getWidth() > 0.0f && area.getHeight() > 0.0f)
    {
        const auto columns = StereoRows::in (area, pass.hasRef);
        const MeterText rows[] {
            meterValueText (shown.correlation, 2, true),
            textOf (widthPercentText (shown.width)),
            meterValueText (shown.balance, 2, true)
        };

        // Marks the mix column alone. The row labels and reference values are in the static layer.
        for (int i = 0; i < (int) std::size (rows); ++i)
            add (columns.mixBox (i), textMargin, {}, rows[i], {});
    }

    if (const auto area = layout.correlationArea.toFloat(); area.getWidth() > 0.0f && area.getHeight() > 0.0f)
    {
        const auto bar = CorrelationBar::in (area);
        // Taken from latest rather than shown, as in paintCorrelationBar, so the marker moves with
        // each snapshot while the written correlation follows the readouts.
        const auto marker = bar.markerOf (readoutSnapshot (latest).correlation);
        // Without a marker the mark stays in the list with an empty box and the value 0, so the
        // marker's first appearance and its disappearance both count as changes.
        add (marker ? correlationMarkerBox (*marker, bar.y) : juce::Rectangle<float>(), shapeMargin,
             { marker ? 1.0f : 0.0f }, {}, {});
    }
}

// Sets the tag's text and tooltip and works out whether it shows. Visibility is computed at each
// call, even with an unchanged text, because the reference and the showReference setting can
// change in between.
void MetersView::setRegionInfo (const juce::String& tooltip, const juce::String& text)
{
    // The main view sets these at every tick: only a new text repaints the tag.
    if (text != regionTag.text)
    {
        regionTag.text = text;
        regionTag.repaint();
    }

    regionTag.setTooltip (tooltip);
    regionTag.setVisible (regionTagVisible (tooltip, view.showReference, reference != nullptr));
}

// The menu is asynchronous, so this returns before anything is chosen and the view can be deleted
// while the menu is open. The SafePointer becomes null in that case and the choice is dropped. The
// chosen index is stored as meterScale.
void MetersView::showScaleMenu()
{
    auto menu = makePopupMenu (scaleMenu (scaleOptions(), view.meterScale),
                               [safe = juce::Component::SafePointer<MetersView> (this)] (int index)
    {
        if (safe != nullptr)
            safe->updateView ([index] (EditorModel::View& v) { v.meterScale = index; });
    });

    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&scaleButton).withMinimumWidth (menuMinimumWidth));
}

// Works like showScaleMenu, with the same guard against the view going away, but passes the choice
// to chooseOption because not all of these entries are settings.
void MetersView::showOptions()
{
    auto menu = makePopupMenu (metersOptionsMenu (view, settings().vuCalibrationDb),
                               [safe = juce::Component::SafePointer<MetersView> (this)] (int action)
    {
        if (safe != nullptr)
            safe->chooseOption (action);
    });

    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton).withMinimumWidth (menuMinimumWidth));
}

void MetersView::chooseOption (int action)
{
    // Resetting is a command to the model and alters no setting, so it is handled before the
    // options that edit a view.
    if (action == actionOf (MetersOption::resetIntegratedLoudness))
    {
        model.resetMeters();
        return;
    }

    auto next = model.getView();

    // applyMetersOption edits the local copy. If it returns false, nothing is written to the model
    // and neither layout nor repaint happens.
    if (applyMetersOption (next, action))
        updateView ([&next] (EditorModel::View& v) { v = next; });
}

// Decides whether a frame is worth any work. The result can lag behind the window being minimised
// or restored by up to minimisedCheckSeconds, which is the price of not asking at each frame.
bool MetersView::isShowingOnFrame (double now)
{
    // isShowing() asks the X server whether the window is minimised, a round trip on every
    // frame: the visibility chain is checked each frame, the window's state a few times a second.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    // Without a peer the component is in no window on the desktop, so there is nothing to draw on
    // and nothing to ask about minimising.
    auto* peer = getPeer();

    if (peer == nullptr)
        return false;

    // Asks again if it has never asked, if the last answer is old enough, or if now lies before
    // the last check. After a check at 10.0 s, a now of 9.0 asks at once instead of waiting for
    // the clock to catch up. The negated form also asks when now is not a number.
    if (! minimisedChecked || ! (now >= minimisedCheckedAt && now - minimisedCheckedAt < minimisedCheckSeconds))
    {
        minimised = peer->isMinimised();
        minimisedCheckedAt = now;
        minimisedChecked = true;
    }

    return ! minimised;
}

// The display's frame callback, with frameTime in seconds. It takes in a new snapshot when there
// is one and then, for the VU faces, moves the needles by the time passed.
void MetersView::displayRefresh (double frameTime)
{
    if (! isShowingOnFrame (clock()))
    {
        // Tells the pacing that frames are not being drawn, so the hidden time is not handled as
        // one ordinary frame.
        refresh.hidden();
        return;
    }

    // No value means this frame is to be skipped. Otherwise dt is the time step the needles move
    // by.
    const auto dt = refresh.frame (frameTime, view.vuView, clock());

    if (! dt.has_value())
        return;

    // A failed read keeps the previous readings. The needles below still advance, since they may
    // be on their way to a target that has not changed.
    if (MeterSnapshot snapshot; model.getMeterSnapshot (snapshot))
        applySnapshot (snapshot);

    if (! view.vuView)
        return;

    const auto& global = settings();
    const auto calibration = effectiveVuCalibration (view.vuCalibrationDb, global.vuCalibrationDb);
    // Turns one channel's levels into the value its needle heads for. paintVuFaces computes the
    // same thing when a needle has no position yet, so the two have to stay alike.
    const auto target = [&] (const ChannelLevels& levels)
    {
        return vuNeedleTarget (vuNeedleSource (levels, view.vuPeakMode, global.rmsAes17), calibration);
    };

    // step moves both needles and reports whether there is something to redraw, so needles at rest
    // cost no repaint.
    if (needles.step (target (readings.latest.left), target (readings.latest.right), view.vuPeakMode, *dt))
        repaintClipped (layout.levelsArea);
}

// Keeps the readings current when display frames have stopped arriving. While frames do arrive,
// isStale is false and displayRefresh does this work, so a snapshot is not fetched twice.
void MetersView::pollIfStale()
{
    if (! refresh.isStale (clock()))
        return;

    if (MeterSnapshot snapshot; model.getMeterSnapshot (snapshot))
        applySnapshot (snapshot);

    // No frame time exists here to move the needles by, so their motion is dropped rather than
    // left at an old position.
    needles.reset();
}

juce::Rectangle<int> MetersView::scopeRepaintArea() const
{
    return layout.stereoArea.withWidth (scopeRepaintWidth);
}

// The periodic update for things that do not follow the display's frames: the scope's image, the
// falling peak indicators, and settings changed outside this view.
void MetersView::tick()
{
    const auto* scopeFrame = model.getNewScopeFrame();
    bool scopeDrawn = scopeFrame != nullptr && scope.addFrame (*scopeFrame);

    // Taken before the indicators fall, so the positions on screen before and after can be
    // compared below.
    const auto shownLeft = LevelBarGeometry::shownLevel (readings.peakIndicatorLeft);
    const auto shownRight = LevelBarGeometry::shownLevel (readings.peakIndicatorRight);

    // An indicator falling below the scale's bottom changes nothing on screen.
    if (readings.fallPeakIndicators() && ! view.vuView
        && (shownLeft != LevelBarGeometry::shownLevel (readings.peakIndicatorLeft)
            || shownRight != LevelBarGeometry::shownLevel (readings.peakIndicatorRight)))
        repaintChangedParts();

    if (monoButton.getToggleState() != model.isMono())
        monoButton.setToggleState (model.isMono(), juce::dontSendNotification);

    // Picks up changes made to the model by other parts of the program. resized copies the model's
    // view over this one before it lays out, so the difference is gone at the next tick.
    if (const auto current = model.getView();
        current.showReference != view.showReference || current.stereoCollapsed != view.stereoCollapsed)
        resized();

    // fade stands on the left of the || so that it runs at each tick. The other way round, a newly
    // drawn frame would short-circuit it and the trace would stop fading while frames arrive.
    scopeDrawn = scope.fade (! layout.stereoArea.isEmpty()) || scopeDrawn;

    // Silence draws the same dot into an image that has stopped changing.
    if (scopeDrawn && scope.takeImageChange())
        repaintClipped (scopeRepaintArea());
}

} // namespace quenlis

namespace quenlis
{

// The drawing: a static layer cached as an image and redrawn only when its inputs change, and
// the live values over it at every paint. paintMeters draws the layer paintingStaticLayer selects.

MetersLayerKey MetersView::currentLayerKey (float pixelScale) const
{
    // Gathers what the static halves of the paint methods depend on. When one of them starts to
    // use another setting, it has to be added here, or the cached image would go on showing the
    // old state.
    const auto& global = settings();
    MetersLayerKey key;
    key.bounds = getLocalBounds();
    key.vuView = view.vuView;
    key.combinedBars = view.combinedBars;
    key.vuPeakMode = view.vuPeakMode;
    key.vuLongTerm = view.vuLongTerm;
    key.stereoCollapsed = view.stereoCollapsed;
    key.meterScale = view.meterScale;
    key.viewCalibration = view.vuCalibrationDb;
    key.settingsCalibration = global.vuCalibrationDb;
    key.rmsOffset = rmsOffsetDb (global.rmsAes17);
    // The same condition passValues uses for handing over the reference, so hiding the reference
    // also redraws the layer.
    key.hasReference = reference != nullptr && view.showReference;
    key.referenceCurve = RecordIdentity (reference);
    // The index in meterScale can stay the same while the list of targets behind it changes; the
    // label shows such a change.
    key.scaleLabel = currentScale().label;
    // The layer is an image in physical pixels, so moving to a display with another scale has to
    // draw it again.
    key.pixelScale = pixelScale;
    return key;
}

// Collects the values one pass needs, using the reference only when it is set to show. The paint
// methods test pass.hasRef and then dereference reference, so hasRef must be false whenever the
// pointer is null.
MetersPassValues MetersView::passValues() const
{
    const auto& global = settings();
    return MetersPassValues::of (view.showReference ? reference.get() : nullptr, currentScale(),
                                 rmsOffsetDb (global.rmsAes17),
                                 effectiveVuCalibration (view.vuCalibrationDb, global.vuCalibrationDb));
}

void MetersView::paint (juce::Graphics& g)
{
    // The scale's options are built from the settings' streaming targets: once per paint.
    paintedScale.reset();
    // Has to follow the reset, since currentScale returns a stored scale if it finds one.
    paintedScale = currentScale();
    // Clears the stored scale on each way out of paint. Otherwise later calls, such as the one
    // that labels the scale button, would go on getting this paint's scale after a change.
    const juce::ScopeGuard forgetScale { [this] { paintedScale.reset(); } };

    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto key = currentLayerKey (s);

    if (paintsBackdrop)
    {
        // The static layer blended over the backdrop once, not at every frame: the composed
        // image holds the same pixels the two drawn one over the other give.
        if (! staticLayer.isCurrent (key, s))
            composedLayer.invalidate();

        // The backdrop's gradient spans the parent's full height and this view shows its slice of
        // it, starting at getY(). Without a parent the view's own height is used.
        const int windowHeight = getParentComponent() != nullptr ? getParentHeight() : getHeight();
        // This image's key holds only the position and sizes the gradient depends on. It cannot
        // see a change in the static layer, which is why it is invalidated above when that layer
        // is out of date.
        composedLayer.draw (g, { getY(), windowHeight, getWidth(), getHeight() }, getLocalBounds(),
                            [this, &key, windowHeight] (juce::Graphics& lg)
        {
            lg.setGradientFill (windowBackdrop ((float) getY(), (float) windowHeight));
            lg.fillAll();
            drawStaticLayer (lg, key);
        });
    }
    else
    {
        // With no backdrop of its own the view draws the static layer over whatever lies behind
        // it, and its transparent parts let that through.
        drawStaticLayer (g, key);
    }

    paintMeters (g);
}

void MetersView::drawStaticLayer (juce::Graphics& g, const MetersLayerKey& key)
{
    staticLayer.draw (g, key, getLocalBounds(), [this] (juce::Graphics& layer)
    {
        // The flag is up only while the layer's image is being drawn. It makes the paint methods
        // draw their fixed halves, and has to be down again before paint calls paintMeters for the
        // live values.
        paintingStaticLayer = true;
        paintMeters (layer);
        paintingStaticLayer = false;
    });
}

void MetersView::setPaintsBackdrop (bool shouldPaint)
{
    if (shouldPaint == paintsBackdrop)
        return;

    paintsBackdrop = shouldPaint;
    composedLayer.invalidate();
    // An opaque component tells JUCE not to paint what lies behind it. That holds because the
    // composed image covers the full bounds, and it has to be withdrawn together with the
    // backdrop.
    setOpaque (shouldPaint);
    repaint();
}

// Runs once for the cached image and once at each paint for the live values. The methods it calls
// look at paintingStaticLayer themselves, so an item belongs to one half or the other and is not
// drawn twice.
void MetersView::paintMeters (juce::Graphics& g)
{
    const auto pass = passValues();

    if (paintingStaticLayer)
    {
        const auto header = layout.headerArea;
        g.setColour (Theme::hairline);
        g.fillRect (0, 0, 1, getHeight());
        drawText (g, "METERS", Fonts::font (700, 11.0f, 0.12f), Theme::textPrimary,
                  header.toFloat().withHeight (15.0f), juce::Justification::centredLeft);
        g.setColour (Theme::hairline);
        g.fillRect (header.getX(), header.getBottom() - 1, header.getWidth(), 1);
    }

    paintReadouts (g, pass);

    // The summary has no fixed half: its texts run on from one another, so its labels move with
    // the values.
    if (! paintingStaticLayer)
        paintSummary (g, pass);

    if (view.vuView)
        paintVuFaces (g, pass);
    else
        paintLevels (g, layout.levelsArea.toFloat());

    paintStereo (g, pass);
    paintCorrelationBar (g, pass);
}

// Draws the four loudness cards: frame, label, unit and reference into the static layer, and the
// value alone in the live pass. It also records where the first card lies, for mouseUp.
void MetersView::paintReadouts (juce::Graphics& g, const MetersPassValues& pass)
{
    struct Card
    {
        const char* label;
        float value;
        const char* unit;
        juce::String referenceText;
        juce::Colour colour;
        bool plus;
    };

    const auto& shown = readings.shown;
    // Gives an empty text when there is no reference, and the code below takes that as the sign to
    // leave the line out.
    const auto referenceText = [&pass] (const char* prefix, float value)
    {
        return pass.hasRef ? prefix + formatMeterValue (value, 1, false) : juce::String();
    };

    const Card cards[] {
        { "INTEGRATED", shown.integrated, "LUFS", referenceText ("ref ", (float) pass.refIntegrated),
          integratedColour (shown.integrated, pass.integratedComparison), false },
        { "SHORT-TERM", shown.shortTerm, "LUFS", referenceText ("ref max ", pass.refMaxShortTerm), Theme::textPrimary, false },
        { "MOMENTARY", shown.momentary, "LUFS", referenceText ("ref max ", pass.refMaxMomentary), Theme::textPrimary, false },
        { "TRUE PEAK", shown.truePeakMax, "dBTP max", referenceText ("ref ", pass.refTruePeak),
          truePeakColour (shown.truePeakMax, pass.ceiling), true }
    };

    const auto boxes = LoudnessCards::in (layout.loudnessArea.toFloat());
    const auto& first = boxes.front();
    integratedBox = { juce::roundToInt (first.getX()), juce::roundToInt (first.getY()),
                      juce::roundToInt (first.getWidth()), juce::roundToInt (first.getHeight()) };

    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const auto& card = cards[i];
        const auto box = boxes[i];
        const auto x = box.getX(), y = box.getY(), cw = box.getWidth(), ch = box.getHeight();
        // The value moves to make room for a reference line. The text is non-empty exactly when
        // pass.hasRef is true, the condition collectMarks passes for the same position.
        const auto valueY = LoudnessCards::valueY (box, card.referenceText.isNotEmpty());

        if (! paintingStaticLayer)
        {
            // The clip test avoids formatting and drawing text for cards outside the area being
            // repainted.
            if (const auto valueBox = cardValueBox (box, valueY); g.clipRegionIntersects (areaAround (valueBox, textMargin)))
                drawText (g, formatMeterValue (card.value, 1, card.plus), Fonts::font (500, 20.0f), card.colour,
                          valueBox, juce::Justification::centred);

            continue;
        }

        g.setColour (Theme::fieldBackground);
        g.fillRoundedRectangle (box, 10.0f);
        g.setColour (Theme::hairline);
        // A 1 px line is centred on its path, so the path is set in by half a pixel. For a box
        // from 10 to 110 it runs from 10.5 to 109.5, and the stroke fills the box's edge pixels
        // without spilling over.
        g.drawRoundedRectangle ({ x + 0.5f, y + 0.5f, std::max (0.0f, cw - 1.0f), std::max (0.0f, ch - 1.0f) }, 10.0f, 1.0f);

        g.setColour (Theme::textMuted);
        g.setFont (Fonts::font (600, 9.0f, 0.09f));
        // Stays on one line and may be squeezed to 80 percent of its width to fit a narrow card.
        g.drawFittedText (card.label, juce::roundToInt (x + 2.0f), juce::roundToInt (y + 7.0f), std::max (0, juce::roundToInt (cw - 4.0f)), 12,
                          juce::Justification::centred, 1, 0.8f);
        drawText (g, card.unit, Fonts::font (500, 9.0f), Theme::textMuted, { x, valueY + 23.0f, cw, 12.0f },
                  juce::Justification::centred);

        if (card.referenceText.isNotEmpty())
        {
            g.setColour (Theme::lilac);
            g.setFont (Fonts::font (500, 10.5f));
            g.drawFittedText (card.referenceText, juce::roundToInt (x + 2.0f), juce::roundToInt (y + 57.0f),
                              std::max (0, juce::roundToInt (cw - 4.0f)), 14, juce::Justification::centred, 1, 0.75f);
        }
    }
}

void MetersView::paintSummary (juce::Graphics& g, const MetersPassValues& pass)
{
    const auto area = layout.summaryArea.toFloat();
    const auto valueText = formatMeterValue (readoutSnapshot (readings.shown).loudnessRange, 1, false);
    const auto referenceRun = pass.hasRef ? " " + middleDot + " ref " + formatMeterValue (pass.refLra, 1, false) : juce::String();
    // Holds everything the layout depends on, the width included because it decides the line
    // breaks. The separators keep the two texts apart, so different pairs do not run together into
    // the same key.
    const auto key = valueText + "|" + referenceRun + "|" + juce::String (area.getWidth());

    // Laying out text in several fonts is the costly step, so it is repeated only when the key
    // differs. The finished layout is drawn at each paint.
    if (key != summaryLayoutKey)
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::topLeft);
        text.append ("LRA ", Fonts::font (500, 11.0f), Theme::textMuted);
        text.append (valueText, Fonts::font (600, 11.5f), Theme::textPrimary);
        text.append (" LU", Fonts::font (500, 11.0f), Theme::textMuted);

        if (referenceRun.isNotEmpty())
            text.append (referenceRun, Fonts::font (500, 11.0f), Theme::lilac);

        summaryLayout.createLayout (text, area.getWidth());
        summaryLayoutKey = key;
    }

    summaryLayout.draw (g, area);

    // Kept out of the cached layout because it depends on the integrated loudness and the scale,
    // neither of which is in the key. It shares the area with the summary, aligned to the other
    // side.
    if (const auto comparison = summaryComparison (readings.shown.integrated, pass, currentScale().label))
        drawText (g, comparison->text, Fonts::font (500, 11.5f), comparison->colour, area, juce::Justification::centredRight);
}

// Draws the stereo header and, when the area has any size, the scope with the readout rows beside
// it. The collapsed header shows the correlation on one line in place of the rows.
void MetersView::paintStereo (juce::Graphics& g, const MetersPassValues& pass)
{
    const auto shown = readoutSnapshot (readings.shown);
    const auto header = layout.stereoHeaderArea.toFloat();
    const auto titleX = header.getX() + 24.0f, titleWidth = std::max (0.0f, header.getWidth() - 24.0f);

    if (paintingStaticLayer)
    {
        g.setColour (Theme::hairline);
        g.fillRect (layout.stereoHeaderArea.getX(), layout.stereoDividerY, layout.stereoHeaderArea.getWidth(), 1);
        drawText (g, "STEREO", Fonts::font (600, 11.0f, 0.12f), Theme::textMuted,
                  { titleX, header.getY(), titleWidth, header.getHeight() }, juce::Justification::centredLeft);
    }
    else if (const auto box = collapsedCorrelationBox (header); view.stereoCollapsed && box.intersects (g.getClipBounds().toFloat()))
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::centredLeft);
        text.append ("corr ", Fonts::font (500, 11.0f), Theme::textMuted);
        text.append (formatMeterValue (shown.correlation, 2, true), Fonts::font (500, 11.5f), Theme::amber);

        if (pass.hasRef)
        {
            text.append (" " + middleDot + " ref ", Fonts::font (500, 11.0f), Theme::textMuted);
            text.append (formatMeterValue (reference->correlation.p50, 2, true), Fonts::font (500, 11.0f), Theme::lilac);
        }

        juce::TextLayout line;
        line.createLayout (text, box.getWidth());
        line.draw (g, box);
    }

    const auto area = layout.stereoArea.toFloat();

    // The part below needs room; with an area of no size only the header above is drawn.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto x = area.getX(), y = area.getY();
    const auto size = StereoScopeGeometry::size;
    const juce::Rectangle<float> square { x, y + StereoScopeGeometry::topInset, size, size };
    // The guide circle runs from y + 6 to y + 94, so its centre is at y + 50. The cross lines and
    // the reference ellipse use the same centre.
    const auto cx = square.getCentreX(), cy = y + 50.0f;

    if (paintingStaticLayer)
    {
        g.setColour (Theme::surface.withAlpha ((juce::uint8) 0x99));
        g.fillRoundedRectangle (square, 8.0f);
    }
    else if (g.clipRegionIntersects (areaAround (square, shapeMargin)))    // the scope and its guides lie inside
    {
        // Each shape is met against the clip's bounds line by line: a frame's clip spread over the
        // view would make every guide cost as much as the whole view.
        const juce::Graphics::ScopedSaveState scopeOnly (g);
        g.reduceClipRegion (areaAround (square, shapeMargin));

        const auto& image = scope.image;
        // Scaled by the image's own dimensions, so the scope's image may have any resolution and
        // still fills the square.
        g.drawImageTransformed (image, juce::AffineTransform::scale (size / (float) image.getWidth(), size / (float) image.getHeight())
                                           .translated (square.getX(), square.getY()));

        constexpr float diagonal = 30.8f;   // px: 45 degrees at 44 px from the centre
        const auto guide = white (0x14);
        g.setColour (guide);
        g.drawEllipse (x + 4.0f, y + 6.0f, 88.0f, 88.0f, 1.0f);
        drawLine (g, { cx, y + 6.0f }, { cx, y + 94.0f }, guide, 1.0f);
        drawLine (g, { cx - diagonal, cy - diagonal }, { cx + diagonal, cy + diagonal }, guide, 1.0f);
        drawLine (g, { cx - diagonal, cy + diagonal }, { cx + diagonal, cy - diagonal }, guide, 1.0f);

        // A reference can lack a measured width, and a value that is not finite would give an
        // ellipse without valid bounds.
        if (pass.hasRef && std::isfinite (reference->width.p50))
        {
            // The ellipse keeps a height of 76 px and only its width carries the value: a half
            // width of 20 draws it 40 px wide around the centre.
            const auto hw = StereoScopeGeometry::referenceHalfWidth (reference->width.p50);
            g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0x40));
            g.drawEllipse (cx - hw, cy - 38.0f, 2.0f * hw, 76.0f, 1.0f);
        }
    }

    const auto columns = StereoRows::in (area, pass.hasRef);
    const auto rx = columns.rx, rw = columns.rw, top = columns.top, refX = columns.refX, mixX = columns.mixX;

    if (paintingStaticLayer)
    {
        const auto headingFont = Fonts::font (500, 10.0f, 0.1f);
        drawText (g, "MIX", headingFont, Theme::textMuted, { mixX, top, 40.0f, 12.0f }, juce::Justification::centredRight);

        if (pass.hasRef)
            drawText (g, "REF", headingFont, Theme::textMuted, { refX, top, 40.0f, 12.0f }, juce::Justification::centredRight);
    }

    struct Row
    {
        const char* label;
        juce::String mix, ref;
    };

    // Null unless a reference is shown, so the rows below need just this one test.
    const auto* curve = pass.hasRef ? reference.get() : nullptr;
    // Each row holds its live mix value and its fixed reference value, and the two are drawn in
    // different passes. The order has to match the rows in collectMarks.
    const Row rows[] {
        { "Correlation", formatMeterValue (shown.correlation, 2, true),
          curve != nullptr ? formatMeterValue (curve->correlation.p50, 2, true) : juce::String() },
        { "Width (S/M)", widthPercentText (shown.width), curve != nullptr ? widthPercentText (curve->width.p50) : juce::String() },
        { "Balance L/R", formatMeterValue (shown.balance, 2, true),
          curve != nullptr ? formatMeterValue (curve->balance.p50, 2, true) : juce::String() }
    };

    const auto rowFont = Fonts::font (500, 11.5f);

    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        const auto& row = rows[i];
        const auto rowY = columns.rowY (i);

        if (paintingStaticLayer)
        {
            drawText (g, row.label, rowFont, Theme::textMuted, { rx, rowY, rw, StereoRows::pitch }, juce::Justification::centredLeft);

            if (curve != nullptr)
                drawText (g, row.ref, rowFont, Theme::lilac, { refX - 10.0f, rowY, 50.0f, StereoRows::pitch }, juce::Justification::centredRight);
        }
        else if (g.clipRegionIntersects (areaAround (columns.mixBox (i), textMargin)))
        {
            drawText (g, row.mix, rowFont, Theme::amber, columns.mixBox (i), juce::Justification::centredRight);
        }
    }
}

// The live pass draws the marker and returns; the rest, with the bar, the reference's range and
// the labels, goes into the static layer.
void MetersView::paintCorrelationBar (juce::Graphics& g, const MetersPassValues& pass)
{
    const auto area = layout.correlationArea.toFloat();

    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto bar = CorrelationBar::in (area);
    const auto barHeight = CorrelationBar::barHeight;

    if (! paintingStaticLayer)
    {
        // Like the readouts, no marker until something is measured.
        if (const auto p = bar.markerOf (readoutSnapshot (readings.latest).correlation))
        {
            g.setColour (Theme::amber.withAlpha ((juce::uint8) 0x59));
            g.fillRect (correlationMarkerBox (*p, bar.y));
            g.setColour (Theme::amber);
            // The solid core lies 1.5 px either side of the position, over the translucent halo
            // drawn just before.
            g.fillRect (juce::Rectangle<float> { *p - 1.5f, bar.y - 5.0f, 3.0f, 18.0f });
        }

        return;
    }

    g.setColour (Theme::fieldBackground);
    g.fillRoundedRectangle ({ bar.x0, bar.y, bar.width, barHeight }, 4.0f);
    g.setColour (Theme::red.withAlpha ((juce::uint8) 0x40));
    g.fillRect (juce::Rectangle<float> { bar.x0, bar.y, bar.width / 2.0f, barHeight });

    if (pass.hasRef && std::isfinite (reference->correlation.p10))
    {
        // The range spans the reference's 10th to 90th percentile. Its positions are not limited
        // to the bar's ends.
        const auto xa = bar.unclampedPositionOf (reference->correlation.p10);
        const auto xb = bar.unclampedPositionOf (reference->correlation.p90);
        const juce::Rectangle<float> range { xa, bar.y - 3.0f, xb - xa, 14.0f };
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0x66));
        g.fillRoundedRectangle (range, 5.0f);
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0xd9));
        g.drawRoundedRectangle (range, 5.0f, 1.0f);
    }

    const auto labels = CorrelationBar::labels();
    const auto labelFont = Fonts::font (500, 9.5f);

    for (size_t i = 0; i < labels.size(); ++i)
    {
        // Spreads the labels evenly from end to end: with five of them on a 200 px bar, the second
        // is centred 50 px in. The limit keeps the outer ones within the area. The division needs
        // at least two labels.
        const auto centre = limitedTo (area.getX() + CorrelationBar::labelInset, area.getRight() - CorrelationBar::labelInset,
                                       bar.x0 + (float) i / (float) (labels.size() - 1) * bar.width);
        drawText (g, labels[i], labelFont, Theme::textMuted, { centre - 16.0f, bar.y + 14.0f, 32.0f, 12.0f },
                  juce::Justification::centred);
    }
}

// Draws the level bars with their scale, peak texts, lamps and maxima. area has to be the levels
// area collectMarks uses, since both derive the same geometry from it.
void MetersView::paintLevels (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto pass = passValues();
    const auto scale = currentScale();
    const auto geometry = LevelBarGeometry::in (area);
    const auto top = geometry.top, bottom = geometry.bottom, mid = geometry.mid;
    const auto hold = view.peakHoldForever;
    const auto& latest = readings.latest;
    const auto shown = readoutSnapshot (readings.shown);

    const auto levelBarGradient = [&] (float strength) { return makeLevelBarGradient (geometry, scale, strength); };

    // Draws a dashed line across the bars with its label just above, at the area's right edge. The
    // dashes are turned into an outline first, so the path is filled and not stroked.
    const auto drawScaleMark = [&] (float y, juce::Colour colour, const juce::String& label)
    {
        juce::Path line, dashed;
        line.startNewSubPath (mid - LevelBarGeometry::markHalfWidth, y);
        line.lineTo (mid + LevelBarGeometry::markHalfWidth, y);
        const float dashes[] { 4.0f, 3.0f };   // px dash, px gap
        juce::PathStrokeType (1.2f).createDashedStroke (dashed, line, dashes, 2);
        g.setColour (colour);
        g.fillPath (dashed);
        drawText (g, label, Fonts::font (600, 9.0f), colour, { area.getRight() - 50.0f, y - 12.0f, 48.0f, 10.0f },
                  juce::Justification::centredRight);
    };

    if (paintingStaticLayer)
    {
        const auto tickFont = Fonts::font (500, 9.5f);

        for (const auto& tick : levelScaleTicks (scale))
        {
            // Rounded to a whole pixel so the 1 px grid line stays sharp. The label's box runs
            // from 5.5 px above to 6.5 px below, which centres the text on the middle of that
            // line.
            const auto yl = std::round (geometry.levelToY (tick.level));
            g.setColour (white (0x12));
            g.fillRect (juce::Rectangle<float> { mid - LevelBarGeometry::gridHalfWidth, yl, 2.0f * LevelBarGeometry::gridHalfWidth, 1.0f });
            const auto colour = tick.hot ? Theme::red : Theme::textMuted;
            // The scale is written on both sides: 100 to 70 px left of the middle, aligned right,
            // and 70 to 100 px right of it, aligned left.
            drawText (g, tick.label, tickFont, colour, { mid - 100.0f, yl - 5.5f, 30.0f, 12.0f }, juce::Justification::centredRight);
            drawText (g, tick.label, tickFont, colour, { mid + 70.0f, yl - 5.5f, 30.0f, 12.0f }, juce::Justification::centredLeft);
        }

        const auto caption = levelScaleCaption (scale);
        drawText (g, caption, Fonts::font (600, 9.0f), Theme::textMuted, { mid - 100.0f, top - 21.0f, 40.0f, 12.0f },
                  juce::Justification::centred);
        drawText (g, caption, Fonts::font (600, 9.0f), Theme::textMuted, { mid + 60.0f, top - 21.0f, 40.0f, 12.0f },
                  juce::Justification::centred);
    }

    for (const auto& slot : levelBarSlots (view.combinedBars))
    {
        const auto bx = mid + slot.x, bw = slot.width;
        const auto track = barTrack (geometry, slot);

        if (paintingStaticLayer)
        {
            g.setColour (Theme::fieldBackground);
            g.fillRoundedRectangle (track, 3.0f);
            continue;
        }

        if (! g.clipRegionIntersects (areaAround (track, shapeMargin)))
            continue;

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (areaAround (track, shapeMargin));     // the path below is met within the track's bounds only
        juce::Path clip;
        clip.addRoundedRectangle (track, 3.0f);
        // The rounded clip gives the fills and hold markers the track's corner shape, so they can
        // be plain rectangles. The saved state lifts it again before the next bar.
        g.reduceClipRegion (clip);

        const auto& levels = slot.right ? latest.right : latest.left;
        const auto rmsY = geometry.levelToY (levels.rms + pass.rmsOffset);
        const auto peakY = geometry.levelToY (slot.right ? readings.peakIndicatorRight : readings.peakIndicatorLeft);
        const auto holdPeak = hold ? levels.peakMax : levels.peakHold;
        const auto holdRms = (hold ? levels.rmsMax : levels.rmsHold) + pass.rmsOffset;

        // An RMS or combined bar gets the RMS fill over its full width. A peak bar gets the peak
        // fill instead, 2 px narrower on each side.
        if (slot.kind != LevelBarKind::peak)
        {
            g.setGradientFill (levelBarGradient (1.0f));
            g.fillRect (juce::Rectangle<float> { bx, rmsY, bw, std::max (0.0f, bottom - rmsY) });
        }
        else
        {
            g.setGradientFill (levelBarGradient (0.95f));
            g.fillRect (juce::Rectangle<float> { bx + 2.0f, peakY, std::max (0.0f, bw - 4.0f), std::max (0.0f, bottom - peakY) });
        }

        // y grows downwards, so rmsY > peakY means the peak is above the RMS level. With the RMS
        // at 250, the peak at 200 and the bottom at 400, the strong fill covers 250 to 400 and
        // this faint one the 50 px above it.
        if (slot.kind == LevelBarKind::combined && rmsY > peakY)
        {
            g.setGradientFill (levelBarGradient (0.38f));
            g.fillRect (juce::Rectangle<float> { bx, peakY, bw, rmsY - peakY });
        }

        // A level that has not been measured is not finite and gets no marker. Bars for RMS alone
        // skip the peak marker, and bars for peak alone skip the RMS one below.
        if (slot.kind != LevelBarKind::rms && std::isfinite (holdPeak))
        {
            g.setColour (Theme::textPrimary);
            g.fillRect (juce::Rectangle<float> { bx, geometry.levelToY (holdPeak) - 1.0f, bw, 2.0f });
        }

        if (slot.kind != LevelBarKind::peak && std::isfinite (holdRms))
        {
            g.setColour (Theme::textPrimary.withAlpha ((juce::uint8) 0x8c));
            g.fillRect (juce::Rectangle<float> { bx, geometry.levelToY (holdRms) - 0.75f, bw, 1.5f });
        }
    }

    for (const auto right : { false, true })
    {
        const auto cx = channelCentre (geometry, right);

        if (paintingStaticLayer)
        {
            drawText (g, right ? "R" : "L", Fonts::font (600, 9.0f), Theme::textMuted, { cx - 10.0f, bottom + 1.0f, 20.0f, 11.0f },
                      juce::Justification::centred);
            continue;
        }

        const auto& shownLevels = right ? shown.right : shown.left;
        const auto& latestLevels = right ? latest.right : latest.left;
        const auto value = hold ? shownLevels.peakMax : shownLevels.peakHold;

        if (g.clipRegionIntersects (areaAround (peakTextBox (cx, top), textMargin)))
            drawText (g, formatMeterValue (value, 1, true), Fonts::font (500, 10.5f),
                      value > LevelBarGeometry::hotPeakDb ? Theme::red : Theme::textPrimary,
                      peakTextBox (cx, top), juce::Justification::centred);

        if (g.clipRegionIntersects (areaAround (clipLampBox (cx, top), shapeMargin)))
        {
            // Uses the latest levels, so the lamp does not wait for the slower texts. In hold mode
            // it follows peakMax and stays lit for as long as that is above 0 dB.
            const auto clipped = (hold ? latestLevels.peakMax : latestLevels.peakHold) > 0.0f;
            g.setColour (clipped ? Theme::red : Theme::surface);
            g.fillRoundedRectangle (clipLampBox (cx, top), 2.0f);
        }
    }

    // Scales without a loudness target carry a value that is not finite and get neither the target
    // nor the ceiling line.
    if (paintingStaticLayer && std::isfinite (scale.targetLufs))
    {
        drawScaleMark (geometry.levelToY (scale.targetLufs), Theme::green, "target");
        drawScaleMark (geometry.levelToY (scale.targetTruePeak), Theme::red, "ceiling");
    }

    struct MaximaRow
    {
        const char* label;
        juce::String value, ref;
    };

    // The reference texts are built even without a reference but drawn only with one. The offset
    // goes on RMS values alone. The reference's crest is peak minus RMS without it: a peak of -1.0
    // and an RMS of -13.5 give 12.5.
    const MaximaRow maxima[maximaRows] {
        { "PEAK MAX", formatMeterValue (std::max (shown.left.peakMax, shown.right.peakMax), 1, true),
          "ref " + formatMeterValue (pass.refSamplePeak, 1, true) },
        { "RMS MAX", formatMeterValue (std::max (shown.left.rmsMax, shown.right.rmsMax) + pass.rmsOffset, 1, true),
          "ref " + formatMeterValue (pass.refRms90 + pass.rmsOffset, 1, true) },
        { "CREST", crestText (shown),
          "ref " + oneDecimal ((double) pass.refSamplePeak - (double) pass.refRms90) }
    };

    for (int i = 0; i < maximaRows; ++i)
    {
        const auto& row = maxima[i];
        const auto x = area.getX() + 2.0f;
        const auto rowY = maximaRowY (geometry, i);

        if (paintingStaticLayer)
        {
            drawText (g, row.label, Fonts::font (700, 8.5f, 0.06f), Theme::textMuted, { x, rowY, 80.0f, 10.0f },
                      juce::Justification::centredLeft);

            if (pass.hasRef)
                drawText (g, row.ref, Fonts::font (500, 9.5f), Theme::lilac, { x, rowY + 30.0f, 80.0f, 12.0f },
                          juce::Justification::centredLeft);
        }
        else if (g.clipRegionIntersects (areaAround (maximaValueBox (x, rowY), textMargin)))
        {
            drawText (g, row.value, Fonts::font (500, 14.0f), Theme::textPrimary, maximaValueBox (x, rowY),
                      juce::Justification::centredLeft);
        }
    }

    // Marks the reference on the scale: a bracket from its 90th to its 10th percentile RMS and a
    // short tick at its sample peak.
    if (paintingStaticLayer && pass.hasRef && std::isfinite (pass.refRms10))
    {
        const auto y90 = geometry.levelToY (pass.refRms90 + pass.rmsOffset);
        const auto y10 = geometry.levelToY (pass.refRms10 + pass.rmsOffset);
        const auto yPeak = geometry.levelToY (pass.refSamplePeak);
        g.setColour (Theme::lilac);

        // Multiplying the distances by 1 and -1 draws the mark to the right of the bars and
        // mirrors it to the left.
        for (const auto side : { 1.0f, -1.0f })
        {
            juce::Path bracket;
            bracket.startNewSubPath (mid + side * 60.0f, y90);
            bracket.lineTo (mid + side * 64.0f, y90);
            bracket.lineTo (mid + side * 64.0f, y10);
            bracket.lineTo (mid + side * 60.0f, y10);
            g.strokePath (bracket, juce::PathStrokeType (2.0f));
            g.drawLine ({ { mid + side * 64.0f, yPeak }, { mid + side * 58.0f, yPeak } }, 2.0f);
        }
    }
}

// Draws the two VU faces. The static layer gets the dials, captions and legend, the live pass the
// needles, lamps and values. These parts have no marks, so applySnapshot and displayRefresh
// repaint the whole levels area for them.
void MetersView::paintVuFaces (juce::Graphics& g, const MetersPassValues& pass)
{
    const auto area = layout.levelsArea.toFloat();
    const auto faces = VuFace::in (area);
    // The zero mark's angle is where the plain arc ends and the red zone begins.
    const auto zeroAngle = vuAngle (0.0f);
    const auto sweep = VuScale::halfSweep;

    for (size_t i = 0; i < faces.size(); ++i)
    {
        const auto& face = faces[i];
        const auto right = i == 1;
        const auto fx = face.x, fy = face.y, fw = face.width, fh = face.height;
        const auto b = face.bottom(), rgt = face.right(), r = face.radius();
        const auto pivot = face.pivot();
        // Draws along a ray from the pivot, between two distances given in pixels. Ticks, the
        // reference mark and the needles all use it, so they agree on what an angle means.
        const auto needleLine = [&face, &g] (float angle, float from, float to, juce::Colour colour, float width)
        {
            drawLine (g, face.pointAt (angle, from), face.pointAt (angle, to), colour, width);
        };

        // Both halves below narrow the clip to their own face. The saved state restores it at the
        // end of each turn, including the one that leaves by continue.
        juce::Graphics::ScopedSaveState state (g);

        if (paintingStaticLayer)
        {
            const auto rim = face.face();
            g.setColour (Theme::surface);
            g.fillRoundedRectangle (rim, 9.0f);
            g.setColour (Theme::hairline);
            g.drawRoundedRectangle (rim, 9.0f, 1.0f);

            juce::Path clip;
            clip.addRoundedRectangle (rim, 9.0f);
            g.reduceClipRegion (clip);

            juce::Path scaleArc, redZone;
            scaleArc.addCentredArc (pivot.x, pivot.y, r - 14.0f, r - 14.0f, 0.0f, -sweep, zeroAngle, true);
            g.setColour (juce::Colour (0x73e1e6f0));
            g.strokePath (scaleArc, juce::PathStrokeType (1.2f));
            // The 5 px stroke around radius r - 16 covers r - 18.5 to r - 13.5, so its outer edge
            // lines up with the thin arc drawn at r - 14.
            redZone.addCentredArc (pivot.x, pivot.y, r - 16.0f, r - 16.0f, 0.0f, zeroAngle, sweep, true);
            g.setColour (Theme::red.withAlpha ((juce::uint8) 0xe6));
            g.strokePath (redZone, juce::PathStrokeType (5.0f));

            for (const auto tick : VuScale::ticks)
            {
                const auto angle = vuAngle (tick);
                const auto labelled = VuScale::isLabelled (tick);
                // Labelled ticks are 10 px long and the others 6 px, both starting at the arc and
                // pointing towards the pivot.
                needleLine (angle, r - 14.0f, labelled ? r - 24.0f : r - 20.0f, tick > 0.0f ? Theme::red : juce::Colour (0x99e1e6f0), 1.0f);

                if (labelled)
                {
                    const auto centre = face.pointAt (angle, r - 4.0f);
                    drawText (g, VuScale::label (tick), Fonts::font (500, 9.0f), tick > 0.0f ? Theme::red : Theme::textSecondary,
                              { centre.x - 12.0f, centre.y - 6.0f, 24.0f, 12.0f }, juce::Justification::centred);
                }
            }

            const auto letterX = fx + 0.29f * fw - 30.0f, letterY = fy + 0.68f * fh;
            drawText (g, right ? "R" : "L", Fonts::font (800, 36.0f), Theme::textPrimary.withAlpha ((juce::uint8) 0x38),
                      { letterX, letterY - 22.0f, 60.0f, 38.0f }, juce::Justification::centred);
            drawText (g, view.vuPeakMode ? "VU PEAK" : "VU", Fonts::font (600, 8.5f, 0.08f), Theme::textMuted,
                      { letterX, letterY + 15.0f, 60.0f, 10.0f }, juce::Justification::centred);

            // The reference value is an RMS average, so it is left out when the faces show peaks.
            // The legend's entry for it is tied to the same mode.
            if (! view.vuPeakMode && pass.hasRef && std::isfinite (pass.refRms50))
                needleLine (vuAngle (pass.refRms50 + pass.vuOffset), r - 30.0f, r - 15.0f, Theme::lilac, 3.0f);

            drawText (g, "OL", Fonts::font (600, 8.0f), Theme::textMuted, { rgt - 40.0f, fy + 8.0f, 18.0f, 12.0f },
                      juce::Justification::centredRight);
            drawText (g, "NOW", Fonts::font (700, 8.0f), Theme::textMuted, { fx + 10.0f, b - 28.0f, 40.0f, 10.0f },
                      juce::Justification::centredLeft);
            drawText (g, "MAX", Fonts::font (700, 8.0f), Theme::textMuted, { rgt - 50.0f, b - 28.0f, 40.0f, 10.0f },
                      juce::Justification::centredRight);
            continue;
        }

        juce::Path clip;
        clip.addRoundedRectangle (juce::Rectangle<float> { fx + 1.0f, fy + 2.0f, std::max (0.0f, fw - 2.0f), std::max (0.0f, fh - 4.0f) },
                                  8.0f);
        // Slightly inside the rim, by 1 px at the sides and 2 px above and below, so the live
        // parts do not paint over the border in the static layer.
        g.reduceClipRegion (clip);

        const auto& shownLevels = right ? readings.shown.right : readings.shown.left;
        const auto& latestLevels = right ? readings.latest.right : readings.latest.left;
        const auto cal = pass.calibration;
        // Peak values are brought onto the VU scale by subtracting the calibration: a peak of -6
        // with a calibration of -18 reads +12. The averaged values use the pass's offset instead.
        const auto now = view.vuPeakMode ? shownLevels.vuPeak - cal : shownLevels.vu + pass.vuOffset;
        const auto max = view.vuPeakMode ? shownLevels.vuPeakMax - cal : shownLevels.vuMax + pass.vuOffset;
        // The same maximum as the line above, but from the latest levels, so the overload lamp
        // reacts before the written value is renewed.
        const auto lamp = view.vuPeakMode ? latestLevels.vuPeakMax - cal : latestLevels.vuMax + pass.vuOffset;

        if (view.vuLongTerm && std::isfinite (latestLevels.vuLongTerm))
            needleLine (vuAngle (latestLevels.vuLongTerm + pass.vuOffset), 45.0f, r - 18.0f, white (0x80), 1.3f);

        auto needle = right ? needles.right : needles.left;

        // A needle has no finite position until it has been stepped, so it is drawn at its target.
        // The local copy leaves the needle's own state to displayRefresh.
        if (! std::isfinite (needle))
            needle = vuNeedleTarget (vuNeedleSource (latestLevels, view.vuPeakMode, settings().rmsAes17), cal);

        // Two strokes on the same line: a wide translucent one as a glow, and the thin solid
        // needle over it.
        needleLine (vuAngle (needle), 45.0f, r - 12.0f, Theme::amber.withAlpha ((juce::uint8) 0x4c), 4.0f);
        needleLine (vuAngle (needle), 45.0f, r - 12.0f, Theme::amber, 1.8f);

        const auto hub = juce::Rectangle<float> (2.0f * VuFace::hubRadius, 2.0f * VuFace::hubRadius).withCentre (pivot);
        g.setColour (juce::Colour (0xff171c29));
        g.fillEllipse (hub);
        g.setColour (white (0x14));
        g.drawEllipse (hub, 1.0f);

        // An unlit lamp is still drawn, as a faint red, so its place beside the OL caption can be
        // seen.
        g.setColour (lamp > VuScale::overload ? Theme::red : Theme::red.withAlpha ((juce::uint8) 0x2e));
        g.fillEllipse (rgt - 18.0f, fy + 10.0f, 8.0f, 8.0f);

        drawText (g, formatMeterValue (now, 1, true), Fonts::font (500, 13.0f), Theme::textPrimary,
                  { fx + 10.0f, b - 18.0f, 60.0f, 16.0f }, juce::Justification::centredLeft);
        drawText (g, formatMeterValue (max, 1, true), Fonts::font (500, 13.0f), Theme::yellow,
                  { rgt - 70.0f, b - 18.0f, 60.0f, 16.0f }, juce::Justification::centredRight);
    }

    if (! paintingStaticLayer)
        return;

    struct LegendItem
    {
        const char* text;
        juce::Colour colour;
    };

    // The legend lists what can appear on the faces, so the entries below follow the same settings
    // as the needles and marks they name.
    std::vector<LegendItem> items { { "Now", Theme::amber } };

    if (view.vuLongTerm)
        items.push_back ({ "Long-term 3 s", white (0x8c) });

    if (pass.hasRef && ! view.vuPeakMode)
        items.push_back ({ "Ref average", Theme::lilac });

    constexpr float itemPitch = 92.0f;      // px
    // Centres the row whatever its length: three items take 276 px, so the first starts 138 px
    // left of the centre.
    auto x = area.getCentreX() - itemPitch / 2.0f * (float) items.size();

    for (const auto& item : items)
    {
        g.setColour (item.colour);
        g.fillRect (juce::Rectangle<float> { x, area.getBottom() - 8.5f, 12.0f, 3.0f });
        drawText (g, item.text, Fonts::font (500, 10.0f), Theme::textMuted, { x + 17.0f, area.getBottom() - 13.0f, 80.0f, 12.0f },
                  juce::Justification::centredLeft);
        x += itemPitch;
    }
}

} // namespace quenlis
