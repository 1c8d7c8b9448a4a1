/*
 * Runs the tonal display as a component: it keeps a copy of the editor's display state, takes in
 * spectrum frames and a reference, and leaves the drawing to its painter. Control changes and
 * mouse edits start from the model's current state and end in commitState, which writes the result
 * back and refreshes the controls. A new frame repaints only what it changed, while tick measures
 * levels and eases the vertical range. The band figures depend on the splits, the channel, the
 * reference and the frame, and have to be refreshed when one of these changes.
 */
#include "TonalView.h"

#include "ui/views/MeterOptionsIcon.h"
#include "TonalOptions.h"
#include "TonalSplits.h"
#include "ui/base/Theme.h"

namespace quenlis
{

namespace
{
    constexpr int optionsMenuMinimumWidth = 190;
    constexpr int tiltLabelRight = 36;          // from the tilt control's left edge to the label box
    constexpr int tiltLabelBoxWidth = 30;

    const char* const responseTooltip =
        "Fast, Medium, Slow: the last 1, 3 or 10 seconds. Playthrough: everything since you pressed play, "
        "measured exactly like the reference; restarts and holds like Integrated loudness.";

    /** The content area joined with the chip row (each only when not empty), clipped to bounds. */
    juce::Rectangle<int> frameArea (const TonalLayout& layout, juce::Rectangle<int> bounds)
    {
        juce::Rectangle<int> area;

        for (const auto& part : { layout.contentArea, layout.chipRow })
            if (! part.isEmpty())
                area = area.isEmpty() ? part : area.getUnion (part);

        return area.getIntersection (bounds);
    }
}

TonalView::TonalView (EditorModel& editorModel)
    : model (editorModel),
      view (editorModel.getView()),
      optionsButton ("Smoothing, mix range, reference median", makeMeterOptionsIcon(), meterOptionsViewBox, meterOptionsStroke)
{
    // Item ids start at 1 because a combo box uses 0 for no selection, hence the offset of one
    // between ids and the state's channel and response.
    channelBox.addItemList ({ "Stereo", "Mid", "Side" }, 1);
    responseBox.addItemList ({ "Fast", "Medium", "Slow", "Playthrough" }, 1);
    responseBox.setTooltip (responseTooltip);

    freezeButton.setClickingTogglesState (true);
    freezeButton.setColour (juce::TextButton::buttonOnColourId, Theme::surface);
    freezeButton.setColour (juce::TextButton::textColourOnId, Theme::amber);

    // Edits a fresh copy of the model's state rather than the view's own copy, so a change made
    // elsewhere since the last sync is not overwritten.
    const auto change = [this] (auto&& edit)
    {
        auto next = model.getView();
        edit (next);
        commitState (next);
    };

    modeControl.onChange = [change] (int index) { change ([index] (EditorModel::View& v) { v.bandsView = index == 1; }); };
    tiltControl.onChange = [change] (int index) { change ([index] (EditorModel::View& v) { v.tilt = tiltForSegment (index); }); };
    channelBox.onChange = [this, change]
    {
        change ([id = channelBox.getSelectedId()] (EditorModel::View& v) { v.channel = id - 1; });
    };
    responseBox.onChange = [this, change]
    {
        change ([id = responseBox.getSelectedId()] (EditorModel::View& v) { v.response = id - 1; });
    };
    optionsButton.onClick = [this] { showOptions(); };
    freezeButton.onClick = [this] { freezeClicked(); };

    for (auto* child : std::initializer_list<juce::Component*> { &modeControl, &tiltControl, &channelBox, &responseBox,
                                                                 &optionsButton, &freezeButton })
        addAndMakeVisible (child);

    // Every frame repaints the content area: drawing the window's backdrop here, cached with the
    // Spectrum background, spares the main view painting its gradient underneath each time.
    setOpaque (true);

    // The bin map has to exist before the first frame arrives, since the frame's band levels are
    // aggregated through it.
    syncControls();
    rebuildBinMap();
}

TonalView::~TonalView() = default;

// Reloads the view's copy from the model and shows it in the controls. The combo boxes are set
// without notification, because their onChange would commit a state again in the middle of the
// sync.
void TonalView::syncControls()
{
    view = model.getView();

    const auto select = [] (SegmentedControl& control, int segment)
    {
        // The selection is written straight into the control, so the repaint is requested here,
        // and only when the segment differs.
        if (control.selected != segment)
        {
            control.selected = segment;
            control.repaint();
        }
    };

    select (modeControl, view.bandsView ? 1 : 0);
    select (tiltControl, segmentForTilt (view.tilt));
    channelBox.setSelectedId (view.channel + 1, juce::dontSendNotification);
    responseBox.setSelectedId (view.response + 1, juce::dontSendNotification);

    freezeButton.setToggleState (view.frozen, juce::dontSendNotification);
    freezeButton.setButtonText (freezeButtonText (view.frozen));
    freezeButton.setTooltip (freezeButtonTooltip (view.frozen));
}

void TonalView::commitState (const EditorModel::View& next)
{
    // Kept because the lines below overwrite view, and the old splits and channel are needed to
    // tell whether the band figures are stale.
    const auto previous = view;
    model.setView (next);
    view = next;
    // Reads the state back from the model, so view ends up with what the model holds after the
    // write.
    syncControls();

    // Tilt, smoothing and the other options have no part in the bin map or the band figures, so
    // changing them skips this work.
    if (crossoversDiffer (previous.crossovers, view.crossovers) || previous.channel != view.channel)
        rebuildBinMap();

    repaint();
}

// Takes over a state that is already in the model. Nothing is written back, and the band figures
// are rebuilt without checking which part of the state changed.
void TonalView::viewChanged()
{
    syncControls();
    rebuildBinMap();
    repaint();
}

// Refreshes the map from spectrum bins to bands, then the two sets of figures computed through it.
// The map must come first, or the figures would be grouped by the old splits.
void TonalView::rebuildBinMap()
{
    const int bands = bandCountFor (view.crossovers);
    const int row = channelRow (view.channel);
    binToBand = bandMapForCrossovers (view.crossovers);

    // Holds three values per band, p10, p50 and p90, so band j starts at index 3 * j. Without a
    // reference the list is empty.
    referenceBandStatistics = reference != nullptr
                                ? quenlis::referenceBandStatistics (*reference, row, binToBand, bands)
                                : std::vector<float>();
    mixBandLevels = aggregateBands (frame.curves[SpectrumFrame::currentBlock][row], binToBand.data(), bands);
}

void TonalView::showOptions()
{
    // The menu is asynchronous and may still be open when the view is deleted. The safe pointer is
    // null by then, and the choice is dropped.
    auto menu = makePopupMenu (tonalOptionsMenu (view), [safe = juce::Component::SafePointer<TonalView> (this)] (int action)
    {
        if (safe != nullptr)
            safe->chooseOption ((TonalOption) action);
    });

    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton)
                                                  .withMinimumWidth (optionsMenuMinimumWidth));
}

void TonalView::chooseOption (TonalOption option)
{
    // The state is read when the item is chosen, not when the menu opened, so changes made in
    // between are kept.
    auto next = model.getView();
    applyTonalOption (next, option);
    commitState (next);
}

void TonalView::freezeClicked()
{
    // The button has already flipped its own state.
    auto next = model.getView();
    // Hands over the latest frame received, whose current curve is what freezing stores.
    applyFreeze (next, freezeButton.getToggleState(), frame);
    commitState (next);
}

// Repaints all that a frame can alter, without comparing it to the previous one. Bands mode and a
// hovering pointer take the whole content area with the chips, otherwise the plot and the chip row
// are enough.
void TonalView::repaintFrameAreas()
{
    // The Spectrum drawing's frame-driven parts stay inside the plot, unless the readout box shows.
    if (view.bandsView || mouseInside)
    {
        if (const auto area = frameArea (layout, getLocalBounds()); ! area.isEmpty())
            repaint (area);

        return;
    }

    for (const auto& part : { layout.plotArea.getSmallestIntegerContainer(), layout.chipRow })
        if (const auto area = part.getIntersection (getLocalBounds()); ! area.isEmpty())
            repaint (area);
}

void TonalView::setSpectrumFrame (const SpectrumFrame& newFrame)
{
    // Has to be asked before the next line replaces the old frame.
    const bool samePicture = drawsTheSame (frame, newFrame);
    frame = newFrame;
    hasFrame = frame.frameCount != 0;
    // Refreshed even when the picture stays the same, so the figures belong to the frame now held.
    mixBandLevels = aggregateBands (frame.curves[SpectrumFrame::currentBlock][channelRow (view.channel)],
                                    binToBand.data(), bandCountFor (view.crossovers));

    if (! samePicture)
    {
        // The version is one of the inputs tick compares, so raising it makes the next tick
        // measure the levels again.
        ++frameVersion;
        repaintFrameChanges();
    }
}

// Describes what the frame-driven part of the drawing looks like: the display key, the flags that
// switch parts on, and the mix curves after smoothing and tilt. Comparing two of these tells which
// strips of the plot to repaint.
FrameFootprint TonalView::frameFootprint() const
{
    const int c = channelRow (view.channel);
    const bool mixRange = hasFrame && view.showMixRange && frame.hasRange != 0;
    const FrameFootprint::Key key { currentKey(), layout.plotArea, hasFrame, frame.silent != 0, mixRange,
                                    reference != nullptr && hasFrame && view.showDeltaArea,
                                    hasFrame ? audibleSpan (frame.curves[SpectrumFrame::currentBlock][c]) : BinSpan {} };

    BandCurve mix {}, low {}, high {};

    if (hasFrame)
        applyDisplayTransform (frame.curves[SpectrumFrame::currentBlock][c], mix.data(), view.smoothingOctaves, view.tilt);

    if (mixRange)
    {
        applyDisplayTransform (frame.curves[SpectrumFrame::lowBlock][c], low.data(), view.smoothingOctaves, view.tilt);
        applyDisplayTransform (frame.curves[SpectrumFrame::highBlock][c], high.data(), view.smoothingOctaves, view.tilt);
    }

    // A curve that is not drawn is passed as null, because its buffer of zeros would read as a
    // real curve at 0 dB.
    return FrameFootprint::of (key, plotMapping(), hasFrame ? mix.data() : nullptr, mixRange ? low.data() : nullptr,
                               mixRange ? high.data() : nullptr);
}

// Builds a text that stands for what a chip shows, used for comparison only. The difference is
// rounded to one decimal, so a move from 1.52 to 1.54 dB gives "+1.5" both times and needs no
// repaint. A band without a mix level or a finite median gives an empty text.
juce::String TonalView::chipState (int j) const
{
    if (! mixHasLevelFor (j))
        return {};

    // For band 2 the figures are at 6, 7 and 8, with the median at 7.
    const float p50 = referenceBandStatistics[(size_t) j * 3 + 1];

    if (! std::isfinite (p50))
        return {};

    const float v = mixBandLevels[(size_t) j];
    const auto verdict = BandVerdict::of (v, referenceBandStatistics[(size_t) j * 3], p50, referenceBandStatistics[(size_t) j * 3 + 2]);
    return signedDbText (v - p50) + "|" + verdict.text + "|" + juce::String ((int) verdict.grade);
}

void TonalView::repaintFrameChanges()
{
    // A new frame moves the mix's curves: only the strips of the plot they crossed, the hover
    // readout and the chips whose texts changed are painted again. In Bands mode everything the
    // frame drives is.
    auto footprint = frameFootprint();
    const auto chips = bandChips();
    std::vector<juce::String> chipStates;

    for (int j = 0; j < chips.count; ++j)
        chipStates.push_back (chipState (j));

    if (view.bandsView)
    {
        repaintFrameAreas();
    }
    else
    {
        juce::Rectangle<int> rows;     // the rows anything is painted again in
        // Areas are cut to the view before they are added, so rows covers only what is really
        // repainted.
        const auto repaintClipped = [this, &rows] (juce::Rectangle<int> area)
        {
            if (area = area.getIntersection (getLocalBounds()); ! area.isEmpty())
            {
                repaint (area);
                rows = rows.isEmpty() ? area : rows.getUnion (area);
            }
        };

        for (const auto& strip : changedFrameStrips (shownFootprint, footprint, getWidth()))
            repaintClipped (strip);

        // The same conditions under which the painter draws the readout: a reference, the pointer
        // inside and no drag under way.
        if (reference != nullptr && mouseInside && dragIndex < 0)
        {
            // Only the line and the box are needed here, so no curves are passed.
            if (const auto readout = TonalReadout::at (plotMapping(), mousePosition, nullptr, nullptr))
            {
                const auto& plot = layout.plotArea;
                repaintClipped (juce::Rectangle<float> (readout->lineX, plot.getY(), 1.0f, plot.getHeight()).getSmallestIntegerContainer());
                repaintClipped (readout->box.withWidth (TonalReadout::boxWidth + TonalReadout::boxOffset).expanded (2.0f)
                                    .getSmallestIntegerContainer());
            }
        }

        // A changed number of bands moves the chips, so all are repainted. Testing the sizes first
        // also keeps the index inside the old list.
        for (int j = 0; j < chips.count; ++j)
            if (chipStates.size() != shownChips.size() || chipStates[(size_t) j] != shownChips[(size_t) j])
                repaintClipped (chips.chip (j).expanded (1.0f).getSmallestIntegerContainer());

        // Shapes are cut at the right edge of what is painted, leaving a trace in its last column:
        // the view's last column, painted along in the same rows, keeps that edge where a whole
        // repaint has it. (More rows would cost more: shapes are prepared for the painted area's
        // bounds.)
        if (! rows.isEmpty())
            repaint (getLocalBounds().removeFromRight (1).withY (rows.getY()).withBottom (rows.getBottom()));
    }

    // Stored in both modes, so the first frame after a return from Bands mode is compared with the
    // frame before it.
    shownFootprint = std::move (footprint);
    shownChips = std::move (chipStates);
}

// Compares the inputs of a level measurement; when all are equal, tick reuses the last result. An
// input added to the measurement belongs here too, or a stale span would be kept.
bool TonalView::MeasuredFor::operator== (const MeasuredFor& other) const noexcept
{
    return frameVersion == other.frameVersion && reference == other.reference && row == other.row
        && tilt == other.tilt && smoothingOctaves == other.smoothingOctaves
        && showMixRange == other.showMixRange && hasFrame == other.hasFrame;
}

// Shares ownership of the curve; null removes the reference. The levels are not measured here: the
// next tick notices the new identity and does it.
void TonalView::setReference (std::shared_ptr<const ReferenceCurve> curve)
{
    reference = std::move (curve);
    rebuildBinMap();
    repaint();
}

void TonalView::setCaption (const juce::String& text)
{
    if (text != caption)
    {
        caption = text;
        repaint();
    }
}

void TonalView::tick()
{
    // The solo band lives in the model and is polled here, so a change made outside this view is
    // also shown.
    if (const int solo = model.getSoloBand(); solo != cachedSoloBand)
    {
        cachedSoloBand = solo;
        repaint();
    }

    // Everything measured passes through the display transform, in stack buffers.
    const int row = channelRow (view.channel);
    const MeasuredFor inputs { frameVersion, RecordIdentity (reference), row, view.tilt, view.smoothingOctaves, view.showMixRange, hasFrame };

    // The measured span is reused, yet retarget still runs: narrowing takes 60 calls in a row, and
    // returning early without it would hold a wide range forever. The optional is empty until the
    // first measurement.
    if (measured.has_value() && inputs == measuredFor)
    {
        range.retarget (*measured, { RecordIdentity (reference), row, view.tilt, hasFrame });

        if (range.ease())
            repaintContent();

        return;
    }

    // Returns a pointer into the caller's buffer, which has to outlive the measurement below.
    const auto transform = [this] (const float* curve, BandCurve& out)
    {
        applyDisplayTransform (curve, out.data(), view.smoothingOctaves, view.tilt);
        return out.data();
    };

    // The buffers are read only through the pointers below. A pointer stays null until its buffer
    // is filled, which tells the measurement to leave that curve out.
    BandCurve referenceLow, referenceHigh, mix, mixLow, mixHigh;
    const float* shownReferenceLow = nullptr;
    const float* shownReferenceHigh = nullptr;
    const float* shownMix = nullptr;
    const float* shownMixLow = nullptr;
    const float* shownMixHigh = nullptr;

    if (reference != nullptr)
    {
        // Each channel row has three curves in the order low, median, high. Row 1 therefore reads
        // 3 and 5 and passes over the median at 4.
        shownReferenceLow = transform (reference->curves[(size_t) (row * 3)].data(), referenceLow);
        shownReferenceHigh = transform (reference->curves[(size_t) (row * 3 + 2)].data(), referenceHigh);
    }

    if (hasFrame)
    {
        shownMix = transform (frame.curves[SpectrumFrame::currentBlock][row], mix);

        if (view.showMixRange && frame.hasRange != 0)
        {
            shownMixLow = transform (frame.curves[SpectrumFrame::lowBlock][row], mixLow);
            shownMixHigh = transform (frame.curves[SpectrumFrame::highBlock][row], mixHigh);
        }
    }

    measured = measureTonalRange (shownReferenceLow, shownReferenceHigh, shownMix, shownMixLow, shownMixHigh);
    // Stored along with the result, since the next tick trusts the span only if these inputs still
    // match.
    measuredFor = inputs;
    range.retarget (*measured, { RecordIdentity (reference), row, view.tilt, hasFrame });

    if (range.ease())
        repaintContent();
}

// Uses the range as shown at this moment, not its target, so hit tests and the readout agree with
// the drawing while the range eases.
PlotMapping TonalView::plotMapping() const noexcept
{
    return { layout.plotArea, range.shownLow, range.shownHigh };
}

BandChips TonalView::bandChips() const noexcept
{
    return { layout.chipRow.toFloat(), bandCountFor (view.crossovers) };
}

// Collects what the painter's kept images and reference curves depend on. Display state that
// alters them has to be part of this key, or an outdated image would be drawn.
TonalDisplayKey TonalView::currentKey() const
{
    return { layout.contentArea, range.shownLow, range.shownHigh, channelRow (view.channel), view.tilt,
             view.smoothingOctaves, view.crossovers, view.showReferenceMedian, view.frozen, RecordIdentity (reference),
             dragIndex };
}

// Tests against the button areas recorded by the last paint. The painter clears that list in
// Spectrum mode, where there are none.
int TonalView::soloBandAt (juce::Point<float> position) const noexcept
{
    return soloButtonAt (bandChips(), painter.getBandSoloAreas(), position);
}

bool TonalView::mixHasLevelFor (int band) const noexcept
{
    return bandHasMixLevel (hasFrame, mixBandLevels, referenceBandStatistics, band);
}

// The backdrop gradient spans the parent, so the view's part of it lines up with its surroundings.
// Without a parent the view's own height is used.
int TonalView::windowHeight() const
{
    return getParentComponent() != nullptr ? getParentHeight() : getHeight();
}

void TonalView::paint (juce::Graphics& g)
{
    // An id without a loaded curve makes the painter say that the file is missing instead of
    // asking for a first choice.
    const juce::String referenceId = model.getReferenceId();
    const TonalPicture picture { layout, view, frame, hasFrame, reference.get(), referenceId.isNotEmpty(),
                                 referenceBandStatistics, mixBandLevels, plotMapping(), currentKey(), model.getSoloBand(),
                                 mouseInside, mousePosition, dragIndex, caption, getLocalBounds(),
                                 { tiltControl.getX() - tiltLabelRight, layout.headerRow.getY(), tiltLabelBoxWidth,
                                   layout.headerRow.getHeight() },
                                 getY(), windowHeight() };
    painter.paint (g, picture);
}

void TonalView::mouseMove (const juce::MouseEvent& e)
{
    mouseInside = true;
    mousePosition = e.position;

    // The button areas are repainted only when the pointer enters or leaves them, not on each
    // move.
    if (const bool hover = soloBandAt (e.position) >= 0; hover != soloHover)
    {
        soloHover = hover;
        repaintFrameAreas();
    }

    const auto mapping = plotMapping();
    auto shape = juce::MouseCursor::NormalCursor;

    // The order sets the priority: a solo button first, then a split within reach, and the
    // crosshair only where neither answers.
    if (soloHover)
        shape = juce::MouseCursor::PointingHandCursor;
    else if (! view.bandsView && splitAt (layout, mapping, view.bandsView, view.crossovers, e.position) >= 0)
        shape = juce::MouseCursor::LeftRightResizeCursor;
    else if (! view.bandsView && layout.plotArea.contains (e.position))
        shape = juce::MouseCursor::CrosshairCursor;

    setMouseCursor (shape);
    // The readout follows the pointer, so each move draws the content again.
    repaintContent();
}

void TonalView::mouseExit (const juce::MouseEvent&)
{
    mouseInside = false;
    repaintContent();
}

void TonalView::mouseDown (const juce::MouseEvent& e)
{
    if (const int band = soloBandAt (e.position); band >= 0)
    {
        // Clicking the band that is already soloed turns solo off, which is stored as -1.
        model.setSoloBand (band == model.getSoloBand() ? -1 : band);
        // Updated here so that the next tick does not take this change for a new one and repaint
        // again.
        cachedSoloBand = model.getSoloBand();
        repaint();
        // A drag that starts on a solo button must not move a split.
        dragIndex = -1;
        return;
    }

    dragIndex = splitAt (layout, plotMapping(), view.bandsView, view.crossovers, e.position);

    if (dragIndex >= 0)
    {
        // Fine dragging measures from these two values, which stay fixed until the next press.
        dragStartX = e.position.x;
        dragStartHz = view.crossovers[(size_t) dragIndex];
    }
}

void TonalView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;

    const auto mapping = plotMapping();
    // Shift is read on each event, so fine mode can start or end during a drag. Working from the
    // drag's start keeps the snapping of earlier events from adding up.
    const float x = dragTargetX (mapping, dragStartHz, dragStartX, e.position.x, e.mods.isShiftDown());
    auto next = model.getView();
    dragSplitTo (next.crossovers, dragIndex, mapping, x);
    commitState (next);
}

void TonalView::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0)
    {
        // The drag index is part of the display key and also hides the readout, so its end calls
        // for a repaint.
        dragIndex = -1;
        repaint();
    }
}

void TonalView::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The edit area reaches below the plot, where splitAt picks nothing. A double-click there can
    // add a split but not remove one.
    if (view.bandsView || ! splitEditArea (layout).contains (e.position))
        return;

    auto next = model.getView();
    const auto mapping = plotMapping();
    editSplitsByDoubleClick (next.crossovers, splitAt (layout, mapping, next.bandsView, next.crossovers, e.position),
                             mapping, e.position.x);
    commitState (next);
}

void TonalView::repaintContent()
{
    if (const auto area = layout.contentArea.getIntersection (getLocalBounds()); ! area.isEmpty())
        repaint (area);
}

void TonalView::resized()
{
    syncControls();
    rebuildBinMap();

    // The layout has to be computed before the controls are placed. Painting, hit tests and
    // repaint areas use the same rectangles.
    layout = TonalLayout::compute (getWidth(), getHeight(), SegmentedControl::naturalWidth (modeControl.items),
                                   SegmentedControl::naturalWidth (tiltControl.items));
    modeControl.setBounds (layout.modeControl);
    tiltControl.setBounds (layout.tiltControl);
    channelBox.setBounds (layout.channelBox);
    responseBox.setBounds (layout.responseBox);
    optionsButton.setBounds (layout.optionsButton);
    freezeButton.setBounds (layout.freezeButton);
}

// Gathers the current state for one lookup. The two pointers refer to the view's own lists, so the
// state must not be kept after the call.
juce::String TonalView::tooltipAt (juce::Point<float> position) const
{
    TonalTooltipState state;
    state.chips = { layout.chipRow.toFloat(), bandCountFor (view.crossovers) };
    state.bandSoloAreas = painter.getBandSoloAreas();
    state.soloBand = model.getSoloBand();
    state.bandsView = view.bandsView;
    state.hasFrame = hasFrame;
    state.bandStatistics = &referenceBandStatistics;
    state.mixBandLevels = &mixBandLevels;
    return tonalTooltip (state, position);
}

juce::String TonalView::getTooltip()
{
    return tooltipAt (getMouseXYRelative().toFloat());
}

} // namespace quenlis
