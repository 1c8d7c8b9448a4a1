/*
 * Draws a mix's spectrum against a reference, as curves over frequency or as one marker per band,
 * with a row of band chips, and handles the controls and mouse gestures that change the view.
 * Settings live in the model: handlers edit a fresh copy and hand it to commitState, which
 * refreshes the controls, the band data and the picture. Frames arrive through setSpectrumFrame,
 * which asks for a repaint only if the picture differs, while tick measures the curves and eases
 * the shown level range. Spectrum painting reuses image layers looked up by key, so a new input to
 * a layer must also enter its key.
 */
#include "TonalView.h"

#include "MeterOptionsIcon.h"
#include "TonalOptions.h"
#include "TonalSplits.h"
#include "ui/shell/Fonts.h"
#include "ui/shell/Theme.h"

namespace quenlis
{

namespace
{
    constexpr float optionsViewBox = 24.0f;     // icon units
    constexpr float optionsStroke = 2.0f;       // icon units
    constexpr int optionsMenuMinimumWidth = 190;
    // With a box 30 wide starting 36 left of the control, the label ends 6 pixels before the
    // control's edge.
    constexpr int tiltLabelRight = 36;          // from the tilt control's left edge to the label box
    constexpr int tiltLabelBoxWidth = 30;

    constexpr float plotCorner = 6.0f;
    constexpr float chipCorner = 10.0f;
    constexpr float boxCorner = 5.0f;

    juce::Font captionFont()     { return Fonts::font (700, 10.5f); }

    const char* const noReferenceText = "No reference selected. Pick one on the left.";
    const char* const missingReferenceText = "Reference file missing. Pick one on the left.";

    const char* const responseTooltip =
        "Fast, Medium, Slow: the last 1, 3 or 10 seconds. Playthrough: everything since you pressed play, "
        "measured exactly like the reference; restarts and holds like Integrated loudness.";

    /** A text led by an up or down triangle, in the current colour and font. The triangle is
        drawn as a shape: the embedded typeface has no arrow glyphs. */
    void drawArrowText (juce::Graphics& g, bool up, const juce::String& text, juce::Rectangle<float> area)
    {
        // The y axis points down, so for a centre at 10 an upward arrow has its tip at 7 and its
        // base at 13, and a downward one the reverse. The text starts right at the arrow's edge;
        // the gap between them comes from the leading space in the callers' strings.
        constexpr float arrowWidth = 7.0f, arrowHeight = 6.0f;
        const float cy = area.getCentreY();
        const float tip = up ? cy - arrowHeight / 2.0f : cy + arrowHeight / 2.0f;
        const float base = up ? cy + arrowHeight / 2.0f : cy - arrowHeight / 2.0f;

        juce::Path arrow;
        arrow.addTriangle (area.getX(), base, area.getX() + arrowWidth, base, area.getX() + arrowWidth / 2.0f, tip);
        g.fillPath (arrow);
        g.drawText (text, area.withTrimmedLeft (arrowWidth), juce::Justification::centredLeft, false);
    }

    /** The content area joined with the chip row (each only when not empty), clipped to bounds. */
    juce::Rectangle<int> frameArea (const TonalLayout& layout, juce::Rectangle<int> bounds)
    {
        // Stays empty when neither part has been laid out or both lie outside the bounds, so
        // callers test the result before repainting.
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
      optionsButton ("Smoothing, mix range, reference median", makeMeterOptionsIcon(), optionsViewBox, optionsStroke)
{
    // Item ids start at 1 because a ComboBox uses id 0 for "nothing selected". The model counts
    // from 0, hence the minus one in the handlers below and the plus one in syncControls.
    channelBox.addItemList ({ "Stereo", "Mid", "Side" }, 1);
    responseBox.addItemList ({ "Fast", "Medium", "Slow", "Playthrough" }, 1);
    responseBox.setTooltip (responseTooltip);

    // With toggling on, the button has changed its state by the time onClick runs; freezeClicked
    // relies on that.
    freezeButton.setClickingTogglesState (true);
    freezeButton.setColour (juce::TextButton::buttonOnColourId, Theme::surface);
    freezeButton.setColour (juce::TextButton::textColourOnId, Theme::amber);

    // Edits start from the model's current view rather than this component's copy, so a setting
    // changed elsewhere is not overwritten by an old value. The lambda captures nothing but this,
    // so the copies held by the handlers stay valid after the constructor returns.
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
    // These three layers are filled edge to edge with the window backdrop before anything else is
    // drawn in them. The overlay and message layers hold a few labels and lines on an otherwise
    // untouched image, and are marked sparse instead.
    backgroundLayer.opaque = true;
    panelLayer.opaque = true;
    backdropLayer.opaque = true;
    overlayLayer.sparse = true;
    messageLayer.sparse = true;

    // The controls take their first state from the model, then the bin map is built so that
    // binToBand is filled before the first frame is aggregated through it.
    syncControls();
    rebuildBinMap();
}

TonalView::~TonalView() = default;

// Copies the model's view into this component and its controls, without causing edits in return.
// It runs after a commit and on every resize, so it has to be harmless when nothing changed: a
// segment is repainted only if its selection differs.
void TonalView::syncControls()
{
    view = model.getView();

    const auto select = [] (SegmentedControl& control, int segment)
    {
        if (control.selected != segment)
        {
            control.selected = segment;
            control.repaint();
        }
    };

    select (modeControl, view.bandsView ? 1 : 0);
    select (tiltControl, segmentForTilt (view.tilt));
    // Notifications are held back because onChange leads to commitState, which calls this method:
    // a notified change would commit a second time from inside the first.
    channelBox.setSelectedId (view.channel + 1, juce::dontSendNotification);
    responseBox.setSelectedId (view.response + 1, juce::dontSendNotification);

    freezeButton.setToggleState (view.frozen, juce::dontSendNotification);
    freezeButton.setButtonText (freezeButtonText (view.frozen));
    freezeButton.setTooltip (freezeButtonTooltip (view.frozen));
}

// The one path by which the controls, the options menu and split editing change the view. The old
// view is kept first, as the comparison below needs it after the member has been replaced.
// syncControls reads the view back from the model, so what the model holds is what gets drawn.
void TonalView::commitState (const EditorModel::View& next)
{
    const auto previous = view;
    model.setView (next);
    view = next;
    syncControls();

    // Crossovers and channel are the view settings that band data is computed from. Tilt and
    // smoothing are applied to curves at drawing time, so changing them leaves the statistics and
    // levels valid and needs just the repaint.
    if (crossoversDiffer (previous.crossovers, view.crossovers) || previous.channel != view.channel)
        rebuildBinMap();

    repaint();
}

// Brings the three band-related members in line with the current crossovers, channel, reference
// and frame. The map comes first because both aggregations go through it. Call this after any of
// the first three changes; a new frame refreshes the mix levels by itself in setSpectrumFrame.
void TonalView::rebuildBinMap()
{
    const int bands = bandCountFor (view.crossovers);
    const int row = channelRow (view.channel);
    binToBand = bandMapForCrossovers (view.crossovers);

    // The statistics hold three floats per band, p10, p50 and p90 in that order, so band 2 sits at
    // indices 6, 7 and 8. Without a reference the vector is empty, which the painting code takes
    // as "nothing to compare with". The namespace qualifier is required: the member of the same
    // name hides the function here.
    referenceBandStatistics = reference != nullptr
                                ? quenlis::referenceBandStatistics (*reference, row, binToBand, bands)
                                : std::vector<float>();
    // Computed even before a frame has arrived; mixHasLevelFor checks hasFrame, so levels from the
    // initial frame are not shown.
    mixBandLevels = aggregateBands (frame.curves[SpectrumFrame::currentBlock][row], binToBand.data(), bands);
}

void TonalView::showOptions()
{
    // The menu is asynchronous and the view may be destroyed while it is open, so the callback
    // holds a SafePointer, which turns null in that case, instead of a bare this.
    auto menu = makePopupMenu (tonalOptionsMenu (view), [safe = juce::Component::SafePointer<TonalView> (this)] (int action)
    {
        if (safe != nullptr)
            safe->chooseOption ((TonalOption) action);
    });

    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton)
                                                  .withMinimumWidth (optionsMenuMinimumWidth));
}

// Takes the model's view anew, since time has passed between opening the menu and choosing from
// it.
void TonalView::chooseOption (TonalOption option)
{
    auto next = model.getView();
    applyTonalOption (next, option);
    commitState (next);
}

void TonalView::freezeClicked()
{
    // The button has already flipped its own state.
    auto next = model.getView();
    // The wanted state is read from the button rather than by negating view.frozen, which still
    // holds the state before the click. The latest frame goes along as the source for the freeze.
    applyFreeze (next, freezeButton.getToggleState(), frame);
    commitState (next);
}

// Invalidates the areas that a frame or a solo button's hover can alter. Solo buttons stand on the
// chips and, in Bands mode, also in the column headings, which is why mouseMove calls this instead
// of repaintContent when the hover changes.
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

// The comparison has to come before the stored frame is overwritten. Frame and band levels are
// updated in any case, but frameVersion advances only for a different picture: tick uses it to
// tell whether the curves must be measured again, so frames that look alike cost neither a
// measurement nor a repaint.
void TonalView::setSpectrumFrame (const SpectrumFrame& newFrame)
{
    const bool samePicture = drawsTheSame (frame, newFrame);
    frame = newFrame;
    hasFrame = frame.frameCount != 0;
    mixBandLevels = aggregateBands (frame.curves[SpectrumFrame::currentBlock][channelRow (view.channel)],
                                    binToBand.data(), bandCountFor (view.crossovers));

    if (! samePicture)
    {
        ++frameVersion;
        repaintFrameChanges();
    }
}

// Describes what the stored frame contributes to the Spectrum drawing, so that two frames can be
// compared by the area they touch. The conditions for the mix range and the delta area repeat
// those in paintSpectrum and must change together with them; otherwise a part that appears or
// vanishes could be left out of the repaint.
FrameFootprint TonalView::frameFootprint() const
{
    const int c = channelRow (view.channel);
    const bool mixRange = hasFrame && view.showMixRange && frame.hasRange != 0;
    const FrameFootprint::Key key { currentKey(), layout.plotArea, hasFrame, frame.silent != 0, mixRange,
                                    reference != nullptr && hasFrame && view.showDeltaArea,
                                    hasFrame ? audibleSpan (frame.curves[SpectrumFrame::currentBlock][c]) : BinSpan {} };

    // The curves get the same smoothing and tilt as in paintSpectrum, because the strips must
    // match the pixels drawn and not the raw levels.
    BandCurve mix {}, low {}, high {};

    if (hasFrame)
        applyDisplayTransform (frame.curves[SpectrumFrame::currentBlock][c], mix.data(), view.smoothingOctaves, view.tilt);

    if (mixRange)
    {
        applyDisplayTransform (frame.curves[SpectrumFrame::lowBlock][c], low.data(), view.smoothingOctaves, view.tilt);
        applyDisplayTransform (frame.curves[SpectrumFrame::highBlock][c], high.data(), view.smoothingOctaves, view.tilt);
    }

    // A null pointer marks a curve that is not drawn, rather than one lying at zero.
    return FrameFootprint::of (key, plotMapping(), hasFrame ? mix.data() : nullptr, mixRange ? low.data() : nullptr,
                               mixRange ? high.data() : nullptr);
}

// Sums up the frame-dependent part of a chip as text, for comparison with the previous frame.
// Since it uses the displayed text and not the level, a change too small to alter the rounded
// figure or the verdict causes no repaint. Empty stands for a chip that shows its placeholder.
juce::String TonalView::chipState (int j) const
{
    if (! mixHasLevelFor (j))
        return {};

    const float p50 = referenceBandStatistics[(size_t) j * 3 + 1];

    if (! std::isfinite (p50))
        return {};

    // Both levels are absolute and the chip shows their difference: a mix at -20 against a median
    // of -23 gives 3 dB above the reference.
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
    // The chips are compared in both modes, as paint draws the row whichever view is showing.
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
        // Requests the visible part of an area and grows the span of rows by it; the span is
        // needed at the end to repaint the view's last column along the same rows.
        const auto repaintClipped = [this, &rows] (juce::Rectangle<int> area)
        {
            if (area = area.getIntersection (getLocalBounds()); ! area.isEmpty())
            {
                repaint (area);
                rows = rows.isEmpty() ? area : rows.getUnion (area);
            }
        };

        // Old and new footprints are both needed: the pixels the previous curve leaves must be
        // cleared as well as those the new one enters.
        for (const auto& strip : changedFrameStrips (shownFootprint, footprint, getWidth()))
            repaintClipped (strip);

        // Same conditions as for drawing the readout in paintSpectrum. The curves are passed as
        // null because only the position of the line and box matters here, not their text.
        if (reference != nullptr && mouseInside && dragIndex < 0)
        {
            if (const auto readout = TonalReadout::at (plotMapping(), mousePosition, nullptr, nullptr))
            {
                const auto& plot = layout.plotArea;
                repaintClipped (juce::Rectangle<float> (readout->lineX, plot.getY(), 1.0f, plot.getHeight()).getSmallestIntegerContainer());
                // The readout's texts are laid out boxWidth wide from 8 pixels inside the box, so
                // the repainted area gets a width of its own instead of the box's.
                repaintClipped (readout->box.withWidth (TonalReadout::boxWidth + TonalReadout::boxOffset).expanded (2.0f)
                                    .getSmallestIntegerContainer());
            }
        }

        // Another chip count means the stored texts belong to other bands, so every chip is
        // repainted. Testing the sizes first also keeps the index into shownChips within range.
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

    // Stored in Bands mode too, so that the next frame is compared with this one and not with an
    // older one.
    shownFootprint = std::move (footprint);
    shownChips = std::move (chipStates);
}

// Compares everything that tick's measurement depends on. A further input to the measured curves
// must be added here, or the range would keep following an outdated result. Crossovers and the
// frozen curve are absent because neither is measured. Exact float comparison is fine, as the
// values are copied from the view and not recomputed.
bool TonalView::MeasuredFor::operator== (const MeasuredFor& other) const noexcept
{
    return frameVersion == other.frameVersion && reference == other.reference && row == other.row
        && tilt == other.tilt && smoothingOctaves == other.smoothingOctaves
        && showMixRange == other.showMixRange && hasFrame == other.hasFrame;
}

// Accepts null for "no reference". The statistics are rebuilt after the pointer has changed, as
// they are computed from it. The reference curves for display need no call here: currentKey
// contains the record's identity, so the next paint transforms them again. The whole view is
// repainted because chips and caption depend on the reference as well.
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

// Meant to be called repeatedly: each call moves the shown level range on by one easing step and
// repaints the content if ease reports a change. The costly part, transforming and measuring up to
// five curves, is done only when one of its inputs has changed since the last time.
void TonalView::tick()
{
    // Solo can change outside this view, so it is polled. mouseDown updates the cached value
    // itself, which spares a second full repaint after a click here.
    if (const int solo = model.getSoloBand(); solo != cachedSoloBand)
    {
        cachedSoloBand = solo;
        repaint();
    }

    // Everything measured passes through the display transform, in stack buffers.
    const int row = channelRow (view.channel);
    // Filled by position, so the order must follow the field order of MeasuredFor.
    const MeasuredFor inputs { frameVersion, RecordIdentity (reference), row, view.tilt, view.smoothingOctaves, view.showMixRange, hasFrame };

    // The optional is empty until the first measurement, so that one runs even if the inputs
    // happen to equal a default MeasuredFor.
    if (measured.has_value() && inputs == measuredFor)
    {
        range.retarget (*measured, { RecordIdentity (reference), row, view.tilt, hasFrame });

        if (range.ease())
            repaintContent();

        return;
    }

    // Writes into the caller's buffer and returns a pointer to it, so the buffers have to live
    // until measureTonalRange has finished.
    const auto transform = [this] (const float* curve, BandCurve& out)
    {
        applyDisplayTransform (curve, out.data(), view.smoothingOctaves, view.tilt);
        return out.data();
    };

    BandCurve referenceLow, referenceHigh, mix, mixLow, mixHigh;
    // Null means that a curve takes no part in the measurement. The buffers above are not cleared;
    // each is reached through its pointer, which is set only once the buffer has been filled.
    const float* shownReferenceLow = nullptr;
    const float* shownReferenceHigh = nullptr;
    const float* shownMix = nullptr;
    const float* shownMixLow = nullptr;
    const float* shownMixHigh = nullptr;

    if (reference != nullptr)
    {
        // The reference stores three curves per channel row: low, median and high. Row 1 therefore
        // occupies 3, 4 and 5, and the measurement uses 3 and 5.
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
    measuredFor = inputs;
    range.retarget (*measured, { RecordIdentity (reference), row, view.tilt, hasFrame });

    if (range.ease())
        repaintContent();
}

// Built from the range shown at this moment, which tick may move. Fetch a new mapping for each
// event or paint instead of keeping one, or hit tests would drift from what is on screen.
PlotMapping TonalView::plotMapping() const noexcept
{
    return { layout.plotArea, range.shownLow, range.shownHigh };
}

BandChips TonalView::bandChips() const noexcept
{
    return { layout.chipRow.toFloat(), bandCountFor (view.crossovers) };
}

// Everything the cached layers and the reference display curves depend on, apart from the view's
// place in the window, which paintSpectrum checks separately. Frame data is left out on purpose:
// including it would redraw the layers with each frame. dragIndex belongs here because the overlay
// highlights the split being dragged.
TonalDisplayKey TonalView::currentKey() const
{
    return { layout.contentArea, range.shownLow, range.shownHigh, channelRow (view.channel), view.tilt,
             view.smoothingOctaves, view.crossovers, view.showReferenceMedian, view.frozen, RecordIdentity (reference),
             dragIndex };
}

// Covers the buttons on the chips and those in the Bands columns. The latter are the areas
// recorded by the last paint, so they match what the user sees. Callers treat a negative result as
// no button.
int TonalView::soloBandAt (juce::Point<float> position) const noexcept
{
    return soloButtonAt (bandChips(), bandSoloAreas, position);
}

// Confirms that both the level and all three statistics exist before a caller indexes them; band
// 3, for example, needs at least 12 statistics. It does not test whether the values are finite, so
// callers check that themselves.
bool TonalView::mixHasLevelFor (int band) const noexcept
{
    return hasFrame && band >= 0 && (size_t) band < mixBandLevels.size()
        && (size_t) (band + 1) * 3 <= referenceBandStatistics.size();
}

// The backdrop gradient spans the whole window while this view shows a slice of it, hence the
// parent's height. Without a parent the view's own height stands in.
int TonalView::windowHeight() const
{
    return getParentComponent() != nullptr ? getParentHeight() : getHeight();
}

void TonalView::drawBackdrop (juce::Graphics& g)
{
    // The key holds the view's offset and the window height besides its size, since moving the
    // view by itself changes which slice of the gradient it shows.
    backdropLayer.draw (g, { getY(), windowHeight(), getWidth(), getHeight() }, getLocalBounds(), [this] (juce::Graphics& lg)
    {
        lg.setGradientFill (windowBackdrop ((float) getY(), (float) windowHeight()));
        lg.fillAll();
    });
}

// Works from back to front: backdrop, tilt label, the chosen view, chips, caption. The caption
// comes last because its pill lies over the plot. A partial repaint runs the same code and relies
// on the clip region to limit the pixels touched.
void TonalView::paint (juce::Graphics& g)
{
    {
        // The Spectrum's background layer covers the content area, all but its edge pixels.
        juce::Graphics::ScopedSaveState saved (g);

        if (! view.bandsView)
            g.excludeClipRegion (layout.contentArea.reduced (1));

        drawBackdrop (g);
    }

    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (500, 10.0f, 0.11f));
    g.drawText ("TILT", juce::Rectangle<int> (tiltControl.getX() - tiltLabelRight, layout.headerRow.getY(),
                                              tiltLabelBoxWidth, layout.headerRow.getHeight()),
                juce::Justification::centredRight, false);

    // paintBands fills this list again on every paint. Clearing it here leaves it empty in
    // Spectrum mode, so no invisible column buttons can be hit there.
    bandSoloAreas.clear();

    if (view.bandsView)
        paintBands (g);
    else
        paintSpectrum (g);

    paintChips (g);
    paintCaption (g);
}

void TonalView::drawMessage (juce::Graphics& g, const juce::String& text)
{
    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (500, 13.0f));
    g.drawText (text, layout.plotArea.toNearestInt(), juce::Justification::centred, false);
}

// Layers the picture from back to front: cached background, the frame's curves drawn anew, cached
// overlay, then either the message or the hover readout. The reference display curves must be
// refreshed before the background is drawn, because both the layer and the delta areas read them.
void TonalView::paintSpectrum (juce::Graphics& g)
{
    const int c = channelRow (view.channel);
    const auto key = currentKey();

    // These curves are transformed again only when the key changes, so an ordinary frame costs
    // just the transforms of the mix. Curve k of channel row c is at c * 3 + k: row 2 has its
    // median at 7.
    if (key != displayKey)
    {
        BandCurve* curves[] { &displayLow, &displayMedian, &displayHigh };

        for (int k = 0; k < 3; ++k)
        {
            if (reference != nullptr)
                applyDisplayTransform (reference->curves[(size_t) (c * 3 + k)].data(), curves[k]->data(),
                                       view.smoothingOctaves, view.tilt);
            else
                curves[k]->fill (0.0f);
        }

        displayKey = key;
    }

    const auto mapping = plotMapping();
    const auto& plot = layout.plotArea;

    BandCurve mix {};
    applyDisplayTransform (frame.curves[SpectrumFrame::currentBlock][c], mix.data(), view.smoothingOctaves, view.tilt);

    juce::Path plotClip;
    plotClip.addRoundedRectangle (plot, plotCorner);

    // Both layers contain the backdrop, which shifts when the view moves in the window or the
    // window's height changes. Their key does not include that, so they are dropped explicitly.
    if (const juce::Point<int> now { getY(), windowHeight() }; now != backdropFor)
    {
        backdropFor = now;
        backgroundLayer.invalidate();
        panelLayer.invalidate();
    }

    const auto paintBackground = [this, &key] (juce::Graphics& lg)
    {
        // Easing the shown range draws this layer again at every tick; the backdrop and the panel
        // under the gridlines stay put. At a whole-number density their image lands pixel for
        // pixel, the same pixels drawn anew.
        if (const auto s = lg.getInternalContext().getPhysicalPixelScaleFactor(); s == std::floor (s))
        {
            // Setting both ends of the range to zero makes the panel's key the same throughout an
            // easing movement, so its image is reused while the gridlines over it are redrawn.
            auto panelKey = key;
            panelKey.shownLow = panelKey.shownHigh = 0.0f;
            panelLayer.draw (lg, panelKey, layout.contentArea, [this] (juce::Graphics& pg) { paintPanel (pg); });
        }
        else
        {
            paintPanel (lg);
        }

        paintBackgroundLayer (lg);
    };

    {
        // A frame repaints the strips its curve crossed: many rectangles, which the renderer cuts
        // out of an image's area line by line. Made one edge table first, the clip is met once
        // per line. An edge table covers the last column of the clip's bounds by 255/256 only:
        // that column is drawn through the rectangles.
        const juce::Graphics::ScopedSaveState saved (g);
        const auto lastColumn = g.getClipBounds().removeFromRight (1);
        juce::Path area;
        // The last column is left out here and drawn separately below. With a clip ending at x =
        // 400 that column is 399, so a content area reaching 400 is cut to 399, while one ending
        // at 390 keeps its edge.
        area.addRectangle (layout.contentArea.withRight (std::min (layout.contentArea.getRight(), lastColumn.getX())));

        if (g.reduceClipRegion (area))
            backgroundLayer.draw (g, key, layout.contentArea, paintBackground);

        // Undoes the path clip so that the last column starts from the original clip region. The
        // state is saved again at once because the ScopedSaveState above will restore one more
        // time at the end of the block.
        g.restoreState();
        g.saveState();

        if (g.reduceClipRegion (layout.contentArea.getIntersection (lastColumn)))
            backgroundLayer.draw (g, key, layout.contentArea, paintBackground);
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        // Keeps curves and wide strokes inside the plot's rounded corners. If nothing of the plot
        // needs painting, the work of building paths is skipped.
        g.reduceClipRegion (plotClip);

        if (! g.getClipBounds().isEmpty())
        {
            if (hasFrame && view.showMixRange && frame.hasRange != 0)
            {
                BandCurve low {}, high {};
                applyDisplayTransform (frame.curves[SpectrumFrame::lowBlock][c], low.data(), view.smoothingOctaves, view.tilt);
                applyDisplayTransform (frame.curves[SpectrumFrame::highBlock][c], high.data(), view.smoothingOctaves, view.tilt);
                // The range is fainter while the mix is silent: alpha 13 instead of 31 out of 255.
                g.setColour (Theme::amber.withAlpha ((juce::uint8) (frame.silent != 0 ? 0x0d : 0x1f)));
                g.fillPath (makeBandPath (mapping, low.data(), high.data()));
            }

            if (reference != nullptr && hasFrame && view.showDeltaArea)
            {
                // One scratch curve serves both areas, so the first must be filled before the
                // second overwrites it. Red marks where the mix lies above the reference's high
                // curve and yellow where it lies below the low one.
                BandCurve edge {};
                deltaAboveEdge (displayHigh.data(), mix.data(), edge.data());
                g.setColour (Theme::red.withAlpha ((juce::uint8) 0x52));
                g.fillPath (makeBandPath (mapping, displayHigh.data(), edge.data()));

                deltaBelowEdge (displayLow.data(), mix.data(), edge.data());
                g.setColour (Theme::yellow.withAlpha ((juce::uint8) 0x4c));
                g.fillPath (makeBandPath (mapping, edge.data(), displayLow.data()));
            }

            if (hasFrame)
            {
                // The span is found on the raw levels, so smoothing and tilt do not alter which
                // bins count as audible. frameFootprint uses the same call.
                const auto span = audibleSpan (frame.curves[SpectrumFrame::currentBlock][c]);
                const auto curve = makeCurvePath (mapping, mix.data(), span.first, span.last);

                // The curve ends at the last bin, so the outline drops to the plot's bottom there,
                // runs back under the first bin and closes. Visiting them in the other order would
                // make the shape cross itself.
                auto fill = curve;
                fill.lineTo (binPoint (mapping, mix.data(), span.last).x, plot.getBottom());
                fill.lineTo (binPoint (mapping, mix.data(), span.first).x, plot.getBottom());
                fill.closeSubPath();
                g.setGradientFill (juce::ColourGradient::vertical (Theme::amber.withAlpha ((juce::uint8) 0x29), plot.getY(),
                                                                   Theme::amber.withAlpha ((juce::uint8) 0), plot.getBottom()));
                g.fillPath (fill);

                // Dims glow and line alike while the mix is silent; the glow's alpha goes from
                // 0.18 to 0.063.
                const float k = frame.silent != 0 ? 0.35f : 1.0f;
                const juce::PathStrokeType glow (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
                g.setColour (Theme::amber.withAlpha (0.18f * k));
                g.strokePath (curve, glow);

                juce::ColourGradient line (Theme::pink.withAlpha (k), 0.0f, plot.getY(),
                                           Theme::amber.withAlpha (k), 0.0f, plot.getBottom(), false);
                // The amber is reached 55 percent of the way down: in a plot 200 pixels high the
                // colour blends from pink over the top 110 and stays amber below.
                line.addColour (0.55, Theme::amber.withAlpha (k));
                g.setGradientFill (line);
                g.strokePath (curve, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
        }
    }

    // The band names and splits stand where they are whatever the shown range: easing it leaves
    // them be.
    auto overlayKey = key;
    overlayKey.shownLow = overlayKey.shownHigh = 0.0f;
    overlayLayer.draw (g, overlayKey, layout.contentArea, [this] (juce::Graphics& lg) { paintOverlayLayer (lg); });

    // An empty id means that nothing was picked, while an id without a loaded curve is reported as
    // a missing file. Returning afterwards leaves out the readout, which compares with the
    // reference median.
    if (reference == nullptr)
    {
        // Over the curve, which every frame repaints: drawn once as an image, the same pixels.
        const juce::String text (model.getReferenceId().isEmpty() ? noReferenceText : missingReferenceText);
        messageLayer.draw (g, { text, layout.contentArea }, layout.contentArea,
                           [this, &text] (juce::Graphics& lg) { drawMessage (lg, text); });
        return;
    }

    // The readout is hidden during a split drag, matching the condition in repaintFrameChanges.
    if (! mouseInside || dragIndex >= 0)
        return;

    const auto readout = TonalReadout::at (mapping, mousePosition, hasFrame ? mix.data() : nullptr, displayMedian.data());

    if (! readout)
        return;

    g.setColour (juce::Colour (0x4cffffff));
    g.fillRect (juce::Rectangle<float> (readout->lineX, plot.getY(), 1.0f, plot.getHeight()));

    g.setColour (Theme::surface);
    g.fillRoundedRectangle (readout->box, boxCorner);
    g.setColour (juce::Colour (0x1fffffff));
    g.drawRoundedRectangle (readout->box, boxCorner, 1.0f);

    const auto& box = readout->box;
    g.setFont (Fonts::font (500, 10.5f));
    g.setColour (Theme::textPrimary);
    g.drawText (readout->frequencyText, juce::Rectangle<float> (box.getX() + 8.0f, box.getY() + 2.0f, TonalReadout::boxWidth, 18.0f),
                juce::Justification::centredLeft, false);
    g.setColour (readout->warning ? Theme::yellow : Theme::textSecondary);
    g.drawText (readout->deltaText, juce::Rectangle<float> (box.getX() + 8.0f, box.getY() + 16.0f, TonalReadout::boxWidth, 20.0f),
                juce::Justification::centredLeft, false);
}

void TonalView::paintPanel (juce::Graphics& g)
{
    // Nothing here may follow the shown range: the panel layer is keyed without it.
    const auto mapping = plotMapping();
    const auto& plot = layout.plotArea;
    const auto edges = bandEdges (view.crossovers);

    drawBackdrop (g);
    g.setColour (Theme::overlay);
    g.fillRoundedRectangle (plot, plotCorner);

    g.setColour (juce::Colour (0x06ffffff));

    // Shades every second band, starting with the second. Five edges bound four bands, so k takes
    // 1 and 3, and the bands from edge 1 to 2 and from 3 to 4 are tinted. Writing the test as k +
    // 1 < size avoids an unsigned underflow for an empty list.
    for (size_t k = 1; k + 1 < edges.size(); k += 2)
    {
        const float x0 = mapping.xForFrequency (edges[k]);
        g.fillRect (juce::Rectangle<float> (x0, plot.getY(), mapping.xForFrequency (edges[k + 1]) - x0, plot.getHeight()));
    }
}

// Draws what lies over the panel but under the mix: gridlines with labels, the reference band and
// the frozen curve. It reads the display curves as paintSpectrum left them, and the axis labels
// stand outside the plot, so the clip to the plot is set only after them.
void TonalView::paintBackgroundLayer (juce::Graphics& g)
{
    const auto mapping = plotMapping();
    const auto& plot = layout.plotArea;
    const juce::Colour gridColour (0x0dffffff);

    g.setFont (Fonts::font (500, 10.0f));

    for (const float v : levelGridlines (range.shownLow, range.shownHigh))
    {
        // Truncating puts the one-pixel line on a whole coordinate, 102.7 becoming 102, instead of
        // blurring it over two rows. The label box is 14 high and starts 7 above, which centres it
        // on the line.
        const float y = std::trunc (mapping.yForLevel (v));
        g.setColour (gridColour);
        g.fillRect (juce::Rectangle<float> (plot.getX(), y, plot.getWidth(), 1.0f));
        g.setColour (Theme::textMuted);
        g.drawText (levelGridLabel (v), juce::Rectangle<float> (plot.getX() - 37.0f, y - 7.0f, 30.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }

    for (const double hz : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
    {
        const float x = mapping.xForFrequency (hz);
        g.setColour (gridColour);
        g.fillRect (juce::Rectangle<float> (std::trunc (x), plot.getY(), 1.0f, plot.getHeight()));

        // Moves the label, not the gridline, away from the plot's ends. The inner max keeps the
        // limits in order in a very narrow plot: from 50 to 60 the upper limit would be 50, below
        // the lower one of 58, and jlimit requires the lower one first.
        const float xl = juce::jlimit (plot.getX() + 8.0f, std::max (plot.getX() + 8.0f, plot.getRight() - 10.0f), x);
        g.setColour (Theme::textMuted);
        g.drawText (frequencyLabel (hz), juce::Rectangle<float> (xl - 20.0f, plot.getBottom() + 6.0f, 40.0f, 12.0f),
                    juce::Justification::centred, false);
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        const float cy = plot.getCentreY();
        // A quarter turn anticlockwise about (7, cy) makes the text read upwards. The rectangle is
        // centred on the same point, as -53 plus half of 120 is 7, so the caption turns in place.
        // The enclosing block ends the rotation before anything else is drawn.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 7.0f, cy));
        g.setColour (Theme::textDim);
        g.drawText ("dB (relative)", juce::Rectangle<float> (-53.0f, cy - 6.0f, 120.0f, 12.0f), juce::Justification::centred, false);
    }

    juce::Path plotClip;
    plotClip.addRoundedRectangle (plot, plotCorner);
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plotClip);

    if (reference != nullptr)
    {
        const auto band = makeBandPath (mapping, displayLow.data(), displayHigh.data());
        g.setGradientFill (juce::ColourGradient::vertical (Theme::lilac.withAlpha ((juce::uint8) 0x94), plot.getY(),
                                                           Theme::lilac.withAlpha ((juce::uint8) 0x1f), plot.getBottom()));
        g.fillPath (band);
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0x8c));
        g.strokePath (band, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        if (view.showReferenceMedian)
        {
            // Dash and gap lengths in turn: 3 on, 4 off. createDashedStroke yields the outline of
            // the dashes, which is why the result is filled and not stroked.
            const float dashes[] { 3.0f, 4.0f };
            juce::Path dashed;
            juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                .createDashedStroke (dashed, makeCurvePath (mapping, displayMedian.data(), 0, ReferenceCurve::numBands - 1),
                                     dashes, 2);
            g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0xcc));
            g.fillPath (dashed);
        }
    }

    if (view.frozen)
    {
        // The frozen curve is stored untransformed, with one run of numBands values per channel
        // row. The transform happens here, so a frozen curve follows later changes of channel,
        // tilt and smoothing and stays comparable with the live one.
        BandCurve frozen {};
        applyDisplayTransform (view.frozenCurve + channelRow (view.channel) * ReferenceCurve::numBands, frozen.data(),
                               view.smoothingOctaves, view.tilt);
        const float dashes[] { 5.0f, 4.0f };
        juce::Path dashed;
        juce::PathStrokeType (1.2f).createDashedStroke (dashed, makeCurvePath (mapping, frozen.data(), 0, ReferenceCurve::numBands - 1),
                                                        dashes, 2);
        g.setColour (Theme::textPrimary.withAlpha ((juce::uint8) 0x8c));
        g.fillPath (dashed);
    }
}

// Draws band names and split markers over the mix's curve. It may use the mapping for horizontal
// positions only, because its layer is keyed without the shown level range and would not be
// redrawn when that moves.
void TonalView::paintOverlayLayer (juce::Graphics& g)
{
    const auto mapping = plotMapping();
    const auto& plot = layout.plotArea;
    const auto edges = bandEdges (view.crossovers);
    const auto names = bandNamesFor (bandCountFor (view.crossovers));

    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (500, 10.0f, 0.08f));

    for (size_t k = 0; k + 1 < edges.size(); ++k)
    {
        // Midway between the edges in pixels, not in hertz: edges at x = 100 and 300 put the name
        // at 200, in a box from 150 to 250.
        const float centre = 0.5f * (mapping.xForFrequency (edges[k]) + mapping.xForFrequency (edges[k + 1]));
        g.drawText (names[(int) k].toUpperCase(), juce::Rectangle<float> (centre - 50.0f, plot.getY() + 5.0f, 100.0f, 14.0f),
                    juce::Justification::centred, false);
    }

    const auto pillFont = Fonts::font (500, 10.5f);
    const float dashes[] { 2.0f, 3.0f };

    for (size_t i = 0; i < view.crossovers.size(); ++i)
    {
        const bool dragged = (int) i == dragIndex;
        // The half pixel centres a line one pixel wide on a pixel column: 240.3 becomes 240.5 and
        // the line covers 240 to 241 exactly.
        const float xs = (float) juce::roundToInt (mapping.xForFrequency (view.crossovers[i])) + 0.5f;

        g.setColour (dragged ? Theme::textPrimary.withAlpha ((juce::uint8) 0xb2) : juce::Colour (0x38ffffff));
        g.drawDashedLine ({ xs, plot.getY(), xs, plot.getBottom() }, dashes, 2, 1.0f);

        const auto text = frequencyLabel (view.crossovers[i]) + " Hz";
        // Measured with the font the text is drawn in; the extra 12 leave 6 pixels on either side.
        const float width = textWidth (pillFont, text) + 12.0f;
        const juce::Rectangle<float> pill (xs - width / 2.0f, (float) layout.contentArea.getY() + 6.0f, width, 20.0f);
        g.setColour (Theme::surface);
        g.fillRoundedRectangle (pill, boxCorner);
        g.setColour (dragged ? Theme::textPrimary : Theme::textDim);
        g.drawRoundedRectangle (pill, boxCorner, 1.0f);
        g.setColour (Theme::textPrimary);
        g.setFont (pillFont);
        g.drawText (text, pill, juce::Justification::centred, false);
    }
}

// Draws one column per band with the reference median as the common zero line: the bar spans p10
// to p90 and the marker shows the mix. As a side effect it records the solo button areas that hit
// testing and tooltips use until the next paint.
void TonalView::paintBands (juce::Graphics& g)
{
    const auto& plot = layout.plotArea;
    const int solo = model.getSoloBand();

    // Returning here also protects the column width below, which divides by the number of bands in
    // the statistics.
    if (reference == nullptr || referenceBandStatistics.empty())
    {
        g.setColour (Theme::overlay);
        g.fillRoundedRectangle (plot, plotCorner);
        drawMessage (g, noReferenceText);
        return;
    }

    const auto rows = BandsRows::forContent (layout.contentArea);
    const float top = rows.top, bottom = rows.bottom;
    const auto small = Fonts::font (500, 10.0f);

    g.setFont (small);

    for (const auto& line : bandsGridlines())
    {
        // A line at fraction 0.25 between a top of 100 and a bottom of 300 lands at 150.
        const float y = std::trunc (top + line.fraction * (bottom - top));
        g.setColour (juce::Colour (line.centre ? 0x24ffffffu : 0x0dffffffu));
        g.fillRect (juce::Rectangle<float> (plot.getX(), y, plot.getWidth(), 1.0f));
        g.setColour (Theme::textMuted);
        g.drawText (line.label, juce::Rectangle<float> (plot.getX() - 37.0f, y - 7.0f, 30.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        const float middle = 0.5f * (top + bottom);
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 7.0f, middle));
        g.setColour (Theme::textDim);
        g.drawText ("dB vs reference median", juce::Rectangle<float> (-73.0f, middle - 6.0f, 160.0f, 12.0f),
                    juce::Justification::centred, false);
    }

    // The number of columns comes from the statistics, while names and edges come from the
    // crossovers. They agree because rebuildBinMap runs whenever the crossovers or the reference
    // change.
    const int m = (int) referenceBandStatistics.size() / 3;
    const float w = plot.getWidth() / (float) m;
    const auto names = bandNamesFor (bandCountFor (view.crossovers));
    const auto edges = bandEdges (view.crossovers);

    for (int k = 0; k < m; ++k)
    {
        const float columnX = plot.getX() + (float) k * w;
        const float cx = columnX + w / 2.0f;

        if (k % 2 == 1)
        {
            g.setColour (juce::Colour (0x06ffffff));
            g.fillRect (juce::Rectangle<float> (columnX, top - 36.0f, w, bottom - top + 70.0f));
        }

        g.setColour (Theme::textPrimary);
        g.setFont (Fonts::font (600, 12.0f));
        g.drawText (names[k], juce::Rectangle<float> (columnX, top - 34.0f, w, 16.0f), juce::Justification::centred, false);

        const juce::Rectangle<float> soloArea (columnX + w - 25.0f, top - 34.0f, BandChips::soloButtonWidth,
                                               BandChips::soloButtonHeight);
        // Recorded before the skip below for bands without finite statistics, so that an area's
        // position in the list remains equal to its band number.
        bandSoloAreas.push_back (soloArea);
        drawSoloButton (g, k == solo, mouseInside && soloArea.expanded (BandChips::soloReach).contains (mousePosition), soloArea);

        if ((size_t) k + 1 < edges.size())
        {
            g.setColour (Theme::textMuted);
            g.setFont (small);
            g.drawText (frequencyLabel (edges[(size_t) k]) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"))
                            + frequencyLabel (edges[(size_t) k + 1]) + " Hz",
                        juce::Rectangle<float> (columnX, top - 19.0f, w, 14.0f), juce::Justification::centred, false);
        }

        const float p10 = referenceBandStatistics[(size_t) k * 3];
        const float p50 = referenceBandStatistics[(size_t) k * 3 + 1];
        const float p90 = referenceBandStatistics[(size_t) k * 3 + 2];

        // A band no window of the reference reached has no position to draw at.
        if (! (std::isfinite (p10) && std::isfinite (p50) && std::isfinite (p90)))
            continue;

        // Half the bar's width, a third of the column at most 64 wide: a column of 100 gives 17,
        // one of 300 reaches the limit and gives 32.
        const float hw = 0.5f * std::min (64.0f, 0.34f * w);
        // All positions are relative to the median. With p10 at -30, p50 at -26 and p90 at -20 the
        // bar runs from 6 above the zero line to 4 below it, p90 being the top edge.
        const auto bar = juce::Rectangle<float>::leftTopRightBottom (cx - hw, rows.yFor (p90 - p50), cx + hw, rows.yFor (p10 - p50));
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (bar, std::min (hw, 10.0f));
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0xb2));
        g.drawRoundedRectangle (bar, std::min (hw, 10.0f), 1.0f);

        if (mixHasLevelFor (k))
        {
            const float v = mixBandLevels[(size_t) k];
            const auto colour = BandVerdict::of (v, p10, p50, p90).colour();
            // The marker is wider than the bar so that it shows on both sides: a column of 100
            // gives 62, one of 200 is limited to 120.
            const float mw = std::min (120.0f, 0.62f * w);
            const float ym = rows.yFor (v - p50);

            g.setColour (colour.withAlpha ((juce::uint8) 0x40));
            // A translucent halo 2 pixels larger on each side, drawn before the solid marker so
            // that it lies beneath.
            g.fillRoundedRectangle ({ cx - mw / 2.0f - 2.0f, ym - 4.5f, mw + 4.0f, 9.0f }, 4.5f);
            g.setColour (colour);
            g.fillRoundedRectangle ({ cx - mw / 2.0f, ym - 2.5f, mw, 5.0f }, 2.5f);
            g.setFont (Fonts::font (500, 12.0f));
            g.drawText (signedDbText (v - p50), juce::Rectangle<float> (cx - 40.0f, rows.labelCentreFor (ym) - 8.0f, 80.0f, 16.0f),
                        juce::Justification::centred, false);
        }
    }

    g.setColour (Theme::textDim);
    g.setFont (small);
    drawArrowText (g, true, " more than reference", rows.moreLabel (plot, captionPill()));
    drawArrowText (g, false, " less than reference", rows.lessLabel (plot));
}

// Draws a chip per band in both views: a coloured stripe, the difference from the reference
// median, the verdict and the reference's range, or a placeholder if there is nothing to compare.
// Any further item that depends on the frame must also go into chipState, or frames would not
// repaint the chip for it.
void TonalView::paintChips (juce::Graphics& g)
{
    const auto chips = bandChips();
    const auto names = bandNamesFor (chips.count);
    const int solo = model.getSoloBand();
    const auto valueFont = Fonts::font (500, 15.0f);
    const auto verdictFont = Fonts::font (500, 10.5f);
    const auto rangeFont = Fonts::font (500, 9.5f);

    for (int j = 0; j < chips.count; ++j)
    {
        const auto chip = chips.chip (j);
        const auto inner = chips.textArea (j);

        g.setColour (Theme::fieldBackground);
        g.fillRoundedRectangle (chip, chipCorner);
        g.setColour (Theme::hairline);
        // One pixel less in each direction insets the outline by half a pixel, so its one-pixel
        // stroke stays within the chip. The max prevents a negative size in a tiny layout.
        g.drawRoundedRectangle (chip.withSizeKeepingCentre (std::max (chip.getWidth() - 1.0f, 0.0f),
                                                            std::max (chip.getHeight() - 1.0f, 0.0f)),
                                chipCorner, 1.0f);

        // The zero merely avoids indexing statistics that may not exist; the test below keeps it
        // from being displayed.
        const float p50 = mixHasLevelFor (j) ? referenceBandStatistics[(size_t) j * 3 + 1] : 0.0f;

        if (mixHasLevelFor (j) && std::isfinite (p50))
        {
            const float v = mixBandLevels[(size_t) j];
            const float p10 = referenceBandStatistics[(size_t) j * 3];
            const float p90 = referenceBandStatistics[(size_t) j * 3 + 2];
            const auto verdict = BandVerdict::of (v, p10, p50, p90);

            {
                juce::Graphics::ScopedSaveState saved (g);
                // The stripe is rounded at its left corners with the chip's radius, and the clip
                // stops it from spilling over the chip's edges.
                g.reduceClipRegion (chip.toNearestIntEdges());
                const auto area = chips.stripe (j);
                juce::Path stripe;
                stripe.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), chipCorner, chipCorner,
                                            true, false, true, false);
                g.setColour (verdict.colour());
                g.fillPath (stripe);
            }

            const auto dbText = signedDbText (v - p50) + " dB";
            g.setColour (Theme::textPrimary);
            g.setFont (valueFont);
            g.drawText (dbText, juce::Rectangle<float> (inner.getX(), chip.getY() + 19.0f, inner.getWidth(), 20.0f),
                        juce::Justification::centredLeft, false);

            // The verdict shares a line with the value and is dropped if both do not fit with 8
            // pixels between them: 60 and 40 wide need 108. The stripe's colour still conveys it.
            if (inner.getWidth() >= textWidth (valueFont, dbText) + 8.0f + textWidth (verdictFont, verdict.text))
            {
                g.setColour (verdict.colour());
                g.setFont (verdictFont);
                g.drawText (verdict.text, juce::Rectangle<float> (inner.getX(), chip.getY() + 20.0f, inner.getWidth(), 20.0f),
                            juce::Justification::centredRight, false);
            }

            // The choice of text depends on its width, so the helper receives the space available
            // and a way to measure in the font used below.
            const auto rangeText = chipRangeText (p10 - p50, p90 - p50, inner.getWidth(),
                                                  [&rangeFont] (const juce::String& t) { return textWidth (rangeFont, t); });
            g.setColour (Theme::textMuted);
            g.setFont (rangeFont);
            g.drawText (rangeText, juce::Rectangle<float> (inner.getX(), chip.getY() + 40.0f, inner.getWidth(),
                                                           std::max (inner.getHeight() - 34.0f, 0.0f)),
                        juce::Justification::centredLeft, true);
        }
        else
        {
            // Reached without a mix level or with a median that is not finite. The bytes go
            // through CharPointer_UTF8 because a juce::String made from a plain char pointer
            // expects ASCII.
            g.setColour (Theme::textMuted);
            g.setFont (valueFont);
            g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")),
                        juce::Rectangle<float> (inner.getX(), chip.getY() + 20.0f, inner.getWidth(), 20.0f),
                        juce::Justification::centredLeft, false);
        }

        g.setColour (Theme::textMuted);
        g.setFont (Fonts::font (500, 10.0f, 0.1f));
        // Leaves 22 pixels free at the right for the solo button; a longer name is shortened with
        // an ellipsis.
        g.drawText (names[j].toUpperCase(), juce::Rectangle<float> (inner.getX(), inner.getY(), std::max (inner.getWidth() - 22.0f, 0.0f), 14.0f),
                    juce::Justification::centredLeft, true);

        // Drawn after the hairline so that the yellow outline covers it.
        if (j == solo)
        {
            g.setColour (Theme::yellow.withAlpha ((juce::uint8) 0xcc));
            g.drawRoundedRectangle (chip, chipCorner, 1.0f);
        }

        drawSoloButton (g, j == solo, mouseInside && chips.soloHitArea (j).contains (mousePosition), chips.soloButton (j));
    }
}

// Empty without a caption or a reference, which paintCaption takes as "draw nothing". The width is
// measured in captionFont, the font also used for drawing. paintBands passes the same rectangle on
// when placing its upper label.
juce::Rectangle<float> TonalView::captionPill() const
{
    if (caption.isEmpty() || reference == nullptr)
        return {};

    return CaptionPill::bounds (layout.plotArea, textWidth (captionFont(), caption));
}

void TonalView::paintCaption (juce::Graphics& g)
{
    const auto pill = captionPill();

    if (pill.isEmpty())
        return;

    g.setColour (juce::Colour (0xe01e223c));
    g.fillRoundedRectangle (pill, chipCorner);
    g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0xb2));
    g.drawRoundedRectangle (pill.reduced (0.5f), chipCorner, 1.0f);
    g.setColour (Theme::lilac);
    g.setFont (captionFont());
    // The text area is inset by 10 pixels on both sides, so a pill 120 wide gives the text 100,
    // and the text is fitted to a single line.
    g.drawFittedText (caption, juce::Rectangle<float> (pill.getX() + 10.0f, pill.getY(), std::max (pill.getWidth() - 20.0f, 0.0f), 20.0f)
                                   .toNearestInt(),
                      juce::Justification::centred, 1);
}

// Updates the stored mouse position first, because painting reads it for the readout and the
// button highlights.
void TonalView::mouseMove (const juce::MouseEvent& e)
{
    mouseInside = true;
    mousePosition = e.position;

    // Repaints the chip row only when the pointer enters or leaves a button; the repaint at the
    // end of this method covers just the content area.
    if (const bool hover = soloBandAt (e.position) >= 0; hover != soloHover)
    {
        soloHover = hover;
        repaintFrameAreas();
    }

    const auto mapping = plotMapping();
    auto shape = juce::MouseCursor::NormalCursor;

    // The order matches mouseDown: a solo button wins over a split beneath it, so the cursor
    // announces what a click will do.
    if (soloHover)
        shape = juce::MouseCursor::PointingHandCursor;
    else if (! view.bandsView && splitAt (layout, mapping, view.bandsView, view.crossovers, e.position) >= 0)
        shape = juce::MouseCursor::LeftRightResizeCursor;
    else if (! view.bandsView && layout.plotArea.contains (e.position))
        shape = juce::MouseCursor::CrosshairCursor;

    setMouseCursor (shape);
    repaintContent();
}

void TonalView::mouseExit (const juce::MouseEvent&)
{
    mouseInside = false;
    repaintContent();
}

// A press on a solo button is used up here; otherwise it may pick up a split for dragging.
void TonalView::mouseDown (const juce::MouseEvent& e)
{
    if (const int band = soloBandAt (e.position); band >= 0)
    {
        // Clicking the band already soloed switches solo off, for which the model uses -1.
        model.setSoloBand (band == model.getSoloBand() ? -1 : band);
        cachedSoloBand = model.getSoloBand();
        repaint();
        // Without this a drag following the press could move a split picked earlier.
        dragIndex = -1;
        return;
    }

    dragIndex = splitAt (layout, plotMapping(), view.bandsView, view.crossovers, e.position);

    if (dragIndex >= 0)
    {
        // Pointer and frequency at the start are kept so that each drag step is worked out from
        // them, not from the previous step, and rounding errors do not add up.
        dragStartX = e.position.x;
        dragStartHz = view.crossovers[(size_t) dragIndex];
    }
}

// Every step is committed to the model at once, so commitState rebuilds the band map and the chips
// follow the split while it moves. The mapping is fetched anew because the shown range may ease
// during the drag.
void TonalView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;

    const auto mapping = plotMapping();
    const float x = dragTargetX (mapping, dragStartHz, dragStartX, e.position.x, e.mods.isShiftDown());
    auto next = model.getView();
    dragSplitTo (next.crossovers, dragIndex, mapping, x);
    commitState (next);
}

void TonalView::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0)
    {
        // Ending the drag changes both the highlighted split and the hidden readout, so the view
        // is repainted even if the pointer never moved.
        dragIndex = -1;
        repaint();
    }
}

// Edits splits in the Spectrum view only. The hit test runs on the copy about to be edited, so the
// index it finds fits that list. If the crossovers change, commitState rebuilds the map and levels
// to match.
void TonalView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (view.bandsView || ! splitEditArea (layout).contains (e.position))
        return;

    auto next = model.getView();
    const auto mapping = plotMapping();
    editSplitsByDoubleClick (next.crossovers, splitAt (layout, mapping, next.bandsView, next.crossovers, e.position),
                             mapping, e.position.x);
    commitState (next);
}

// Leaves the chip row alone; use repaintFrameAreas when the chips change too. The intersection
// keeps an empty or oversized layout from asking for pixels outside the view.
void TonalView::repaintContent()
{
    if (const auto area = layout.contentArea.getIntersection (getLocalBounds()); ! area.isEmpty())
        repaint (area);
}

// Computes the layout that painting and hit testing read; nothing else assigns it. The segmented
// controls contribute the natural width of their labels, and each control is then placed where the
// layout puts it.
void TonalView::resized()
{
    syncControls();
    rebuildBinMap();

    layout = TonalLayout::compute (getWidth(), getHeight(), SegmentedControl::naturalWidth (modeControl.items),
                                   SegmentedControl::naturalWidth (tiltControl.items));
    modeControl.setBounds (layout.modeControl);
    tiltControl.setBounds (layout.tiltControl);
    channelBox.setBounds (layout.channelBox);
    responseBox.setBounds (layout.responseBox);
    optionsButton.setBounds (layout.optionsButton);
    freezeButton.setBounds (layout.freezeButton);
}

// Collects the state the tooltip depends on and takes the position as a parameter, so it works for
// any point and not just the pointer's. The statistics and levels are passed as pointers to
// members, so the state must not be kept beyond this call.
juce::String TonalView::tooltipAt (juce::Point<float> position) const
{
    TonalTooltipState state;
    state.chips = { layout.chipRow.toFloat(), bandCountFor (view.crossovers) };
    state.bandSoloAreas = bandSoloAreas;
    state.soloBand = model.getSoloBand();
    state.bandsView = view.bandsView;
    state.hasFrame = hasFrame;
    state.bandStatistics = &referenceBandStatistics;
    state.mixBandLevels = &mixBandLevels;
    return tonalTooltip (state, position);
}

juce::String TonalView::getTooltip()
{
    // JUCE asks for a tooltip without giving a position, so the pointer's current place relative
    // to this view is looked up.
    return tooltipAt (getMouseXYRelative().toFloat());
}

} // namespace quenlis
