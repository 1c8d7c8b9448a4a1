/*
 * Runs the meters panel: it takes measurements from the model, keeps the latest readings and
 * needle positions, and turns them into small repaints. Display frames arrive through the refresh
 * callback, fetch a snapshot and move the needles; tick() handles the scope and peak indicators,
 * and pollIfStale() does the reading when frames stop. A choice of what to display goes through
 * updateView() to the model and back into the local copy, which layout, cache key and drawing then
 * read. paint() puts the live values over a cached image of the scales and labels.
 */
#include "MetersView.h"

#include "ui/views/MeterOptionsIcon.h"
#include "LevelMeters.h"
#include "MeterFormat.h"
#include "MetersOptions.h"
#include "library/Settings.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

namespace quenlis
{

namespace
{
    constexpr float stereoToggleViewBox = 16.0f;                            // icon units
    constexpr float iconStroke = 2.0f;                                      // icon units
    constexpr int menuMinimumWidth = 220;                                   // px
    constexpr int scopeRepaintWidth = 100;                                  // px at the stereo area's left

    const char* const monoTooltip =
        "Sum the output to mono so you can listen for phase problems. Meters still measure the stereo mix.";

    // The default for the view's clock: JUCE's millisecond counter times 0.001, so 2500 ms reads
    // as 2.5 s.
    double monotonicSeconds()
    {
        return juce::Time::getMillisecondCounterHiRes() * 0.001;
    }

    // Writes the field directly and repaints on a difference alone, so the repeated calls from
    // syncFromSettings() cost nothing while the choice stands.
    void selectSegment (SegmentedControl& control, int segment)
    {
        if (control.selected != segment)
        {
            control.selected = segment;
            control.repaint();
        }
    }
}

// The refresh callback looks up clock at each call, so a clock assigned after construction is used
// from the next frame on.
MetersView::MetersView (EditorModel& editorModel)
    : clock (monotonicSeconds),
      model (editorModel),
      view (editorModel.getView()),
      optionsButton ("Meter options", makeMeterOptionsIcon(), meterOptionsViewBox, meterOptionsStroke),
      stereoToggle ("Collapse Stereo", stereoToggleIcon (false), stereoToggleViewBox, iconStroke),
      vblank (this, [this] { displayRefresh (clock()); })
{
    staticLayer.sparse = true;   // only the scales and labels: the rest of the view is the meters drawn each pass
    composedLayer.opaque = true;
    monoButton.setComponentID ("MetersMono");

    showReferenceToggle.onClick = [this]
    {
        updateView ([on = showReferenceToggle.getToggleState()] (EditorModel::View& v) { v.showReference = on; });
        // Passes the tag its own tooltip and text again: nothing in them changes, but the tag's
        // visibility depends on showReference, which the line above has just changed.
        setRegionInfo (regionTag.getTooltip(), regionTag.text);
    };
    modeSelector.onChange = [this] (int index)
    {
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
        // Flips the value held by the model at the moment of the click, not one captured when the
        // handler was made.
        updateView ([] (EditorModel::View& v) { v.stereoCollapsed = ! v.stereoCollapsed; });
    };

    monoButton.setTooltip (monoTooltip);
    monoButton.setToggleState (model.isMono(), juce::dontSendNotification);
    monoButton.onClick = [this] { model.setMono (monoButton.getToggleState()); };

    // Added hidden, unlike the controls below: setRegionInfo() decides when the tag shows.
    addChildComponent (regionTag);

    for (auto* child : std::initializer_list<juce::Component*> { &showReferenceToggle, &modeSelector, &vuSourceSelector,
                                                                 &scaleButton, &optionsButton, &stereoToggle, &monoButton })
        addAndMakeVisible (child);

    syncFromSettings();
}

MetersView::~MetersView() = default;

const Settings& MetersView::settings() const
{
    return model.getSettings();
}

std::vector<ScaleOption> MetersView::scaleOptions() const
{
    return cachedScaleOptions();
}

// Compares the targets with those the list was built from and rebuilds on a difference; an empty
// list counts as not yet built. The reference stays good until a later call rebuilds the list,
// which is why scaleOptions() hands out a copy.
const std::vector<ScaleOption>& MetersView::cachedScaleOptions() const
{
    const auto& targets = settings().streamingTargets;

    if (scaleList.empty() || targets != scaleListTargets)
    {
        scaleList = quenlis::scaleOptions (targets);
        scaleListTargets = targets;
    }

    return scaleList;
}

ScaleOption MetersView::currentScale() const
{
    // During a paint the entry picked at its start answers, so the layer key and the frame
    // describe the same scale.
    if (paintedScale.has_value())
        return *paintedScale;

    return quenlis::currentScale (cachedScaleOptions(), view.meterScale);
}

void MetersView::syncFromSettings()
{
    // Comes first because currentScale() and the lines below read the local copy.
    view = model.getView();

    showReferenceToggle.setToggleState (view.showReference, juce::dontSendNotification);
    showReferenceToggle.setColour (juce::ToggleButton::textColourId, view.showReference ? Theme::lilac : Theme::textSecondary);

    // Segment 1 is VU and segment 0 is Bars. The same flag swaps the neighbouring control: the
    // RMS/Peak selector shows with VU, the scale button with bars.
    selectSegment (modeSelector, view.vuView ? 1 : 0);
    selectSegment (vuSourceSelector, view.vuPeakMode ? 1 : 0);
    vuSourceSelector.setVisible (view.vuView);
    scaleButton.setVisible (! view.vuView);

    if (const auto text = scaleButtonText (currentScale()); text != scaleButton.getButtonText())
        scaleButton.setButtonText (text);

    stereoToggle.setTooltip (stereoToggleTooltip (view.stereoCollapsed));
    stereoToggle.icon = stereoToggleIcon (view.stereoCollapsed);
    stereoToggle.repaint();

    // Updates without notification, so that following the model does not run onClick and write the
    // state back to it.
    if (monoButton.getToggleState() != model.isMono())
        monoButton.setToggleState (model.isMono(), juce::dontSendNotification);
}

void MetersView::updateView (const std::function<void (EditorModel::View&)>& change)
{
    // Starts from the model's state rather than the local copy, so a field changed elsewhere since
    // the last sync is not overwritten with an old value.
    auto next = model.getView();
    change (next);
    model.setView (next);
    view = next;
    // Lays out and syncs the controls, as a change may collapse the stereo section or swap the
    // controls shown. The model must hold the new state by now, because resized() copies it from
    // there again.
    resized();
    repaint();
}

void MetersView::resized()
{
    // Must precede the layout, which depends on stereoCollapsed.
    syncFromSettings();

    const MetersControlWidths widths {
        SegmentedControl::naturalWidth (modeSelector.items),
        SegmentedControl::naturalWidth (vuSourceSelector.items),
        juce::roundToInt (textWidth (MonoButton::textFont(), monoButton.getButtonText()) + (float) MetersLayout::monoButtonPadding)
    };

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

    // The box is the one stored by the last paint, so a click is tested against what is on screen.
    // Before the first paint it is empty and contains no point.
    if (integratedBox.contains (position))
        model.resetMeters();
}

juce::String MetersView::getTooltip()
{
    return tooltipAt (getMouseXYRelative().toFloat());
}

juce::String MetersView::tooltipAt (juce::Point<float> position) const
{
    const auto& spot = painter.getSummarySpot();
    return spot.has_value() && spot->area.contains (position) ? spot->text : juce::String();
}

// Asks for no repaint when the area lies wholly outside the view or is empty.
void MetersView::repaintClipped (juce::Rectangle<int> area)
{
    if (const auto clipped = area.getIntersection (getLocalBounds()); ! clipped.isEmpty())
        repaint (clipped);
}

void MetersView::applySnapshot (const MeterSnapshot& snapshot)
{
    // Stores the snapshot and reports whether the latest levels or the held readouts changed; with
    // neither, nothing needs repainting.
    const auto update = readings.apply (snapshot, clock());

    if (! update.latestChanged && ! update.readoutsChanged)
        return;

    // The VU faces: the needles move over the whole face.
    if (view.vuView)
        repaintClipped (layout.levelsArea);

    repaintChangedParts();
}

void MetersView::repaintChangedParts()
{
    // A change of the cached layer's inputs (settings, reference, scale) shows everywhere.
    if (const auto s = staticLayer.scale; ! staticLayer.isCurrent (currentLayerKey (s), s))
        repaint();

    // Collecting appends to the list, so it has to be emptied first.
    nextMarks.clear();
    collectMarks (nextMarks);

    for (const auto& area : changedMarkAreas (marks, nextMarks))
        repaintClipped (area);

    // After the comparison the new marks become the old ones. Swapping lets both vectors keep
    // their storage from frame to frame.
    std::swap (marks, nextMarks);
}

void MetersView::collectMarks (std::vector<MeterMark>& out) const
{
    MetersPainter::collectMarks (frameOf (currentScale()), out);
}

void MetersView::setRegionInfo (const juce::String& tooltip, const juce::String& text)
{
    // The main view sets these at every tick: only a new text repaints the tag.
    if (text != regionTag.text)
    {
        regionTag.text = text;
        regionTag.repaint();
    }

    // Done even when the text is unchanged, since the reference or the toggle may have changed
    // since the last call.
    regionTag.setTooltip (tooltip);
    regionTag.setVisible (regionTagVisible (tooltip, view.showReference, reference != nullptr));
}

void MetersView::showScaleMenu()
{
    auto menu = makePopupMenu (scaleMenu (scaleOptions(), view.meterScale),
                               [safe = juce::Component::SafePointer<MetersView> (this)] (int index)
    {
        // The menu is asynchronous, so the view may have been deleted by the time an entry is
        // chosen; the safe pointer is then null and the choice is dropped.
        if (safe != nullptr)
            safe->updateView ([index] (EditorModel::View& v) { v.meterScale = index; });
    });

    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&scaleButton).withMinimumWidth (menuMinimumWidth));
}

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
    // Resetting acts on the measurements and leaves the display state alone, so it bypasses
    // updateView().
    if (action == actionOf (MetersOption::resetIntegratedLoudness))
    {
        model.resetMeters();
        return;
    }

    // The option is applied to a copy, and the view is updated, laid out and repainted only if
    // applyMetersOption() reports true.
    auto next = model.getView();

    if (applyMetersOption (next, action))
        updateView ([&next] (EditorModel::View& v) { v = next; });
}

bool MetersView::isShowingOnFrame (double now)
{
    // isShowing() asks the X server whether the window is minimised, a round trip on every
    // frame: the visibility chain is checked each frame, the window's state a few times a second.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    auto* peer = getPeer();

    if (peer == nullptr)
        return false;

    // Reuses the last answer for under 0.25 s: checked at 10.0, it serves a frame at 10.2, while
    // one at 10.25 asks again. The first condition inside the negation makes a clock that went
    // backwards, say to 9.9, ask again too. A window's minimising can therefore go unnoticed for
    // up to that long.
    if (! minimisedChecked || ! (now >= minimisedCheckedAt && now - minimisedCheckedAt < minimisedCheckSeconds))
    {
        minimised = peer->isMinimised();
        minimisedCheckedAt = now;
        minimisedChecked = true;
    }

    return ! minimised;
}

// Handles a frame in a fixed order: visibility, then the elapsed time, then the new snapshot, then
// the needles. The needles come last because their targets are taken from the readings the
// snapshot has just updated.
void MetersView::displayRefresh (double frameTime)
{
    if (! isShowingOnFrame (clock()))
    {
        refresh.hidden();
        return;
    }

    const auto dt = refresh.frame (frameTime, view.vuView, clock());

    // No elapsed time means this frame is not to be processed.
    if (! dt.has_value())
        return;

    if (MeterSnapshot snapshot; model.getMeterSnapshot (snapshot))
        applySnapshot (snapshot);

    if (! view.vuView)
        return;

    const auto& global = settings();
    const auto calibration = effectiveVuCalibration (view.vuCalibrationDb, global.vuCalibrationDb);
    const auto target = [&] (const ChannelLevels& levels)
    {
        return vuNeedleTarget (vuNeedleSource (levels, view.vuPeakMode, global.rmsAes17), calibration);
    };

    // Steps even without a new snapshot, since a needle may still be travelling towards an
    // unchanged target; the faces are repainted only when step() reports true.
    if (needles.step (target (readings.latest.left), target (readings.latest.right), view.vuPeakMode, *dt))
        repaintClipped (layout.levelsArea);
}

void MetersView::pollIfStale()
{
    if (! refresh.isStale (clock()))
        return;

    if (MeterSnapshot snapshot; model.getMeterSnapshot (snapshot))
        applySnapshot (snapshot);

    // The needles are stepped by display frames alone, so after a gap they are reset rather than
    // moved by the time that passed.
    needles.reset();
}

juce::Rectangle<int> MetersView::scopeRepaintArea() const
{
    return layout.stereoArea.withWidth (scopeRepaintWidth);
}

void MetersView::tick()
{
    const auto* scopeFrame = model.getNewScopeFrame();
    // Without a new frame the scope is left as it is; addFrame() then reports whether it drew.
    bool scopeDrawn = scopeFrame != nullptr && scope.addFrame (*scopeFrame);

    // Taken before the fall below, which changes the indicators, so that the levels shown before
    // and after can be compared.
    const auto shownLeft = LevelBarGeometry::shownLevel (readings.peakIndicatorLeft);
    const auto shownRight = LevelBarGeometry::shownLevel (readings.peakIndicatorRight);

    // An indicator falling below the scale's bottom changes nothing on screen.
    if (readings.fallPeakIndicators() && ! view.vuView
        && (shownLeft != LevelBarGeometry::shownLevel (readings.peakIndicatorLeft)
            || shownRight != LevelBarGeometry::shownLevel (readings.peakIndicatorRight)))
        repaintChangedParts();

    if (monoButton.getToggleState() != model.isMono())
        monoButton.setToggleState (model.isMono(), juce::dontSendNotification);

    // Picks up changes to these two fields made outside this view. resized() copies the model's
    // state, so the same difference does not trigger again at the next tick.
    if (const auto current = model.getView();
        current.showReference != view.showReference || current.stereoCollapsed != view.stereoCollapsed)
        resized();

    // fade() stands left of the || so that it runs even when a frame was already drawn in this
    // tick.
    scopeDrawn = scope.fade (! layout.stereoArea.isEmpty()) || scopeDrawn;

    // Silence draws the same dot into an image that has stopped changing.
    if (scopeDrawn && scope.takeImageChange())
        repaintClipped (scopeRepaintArea());
}

// The drawing: a static layer cached as an image and redrawn only when its inputs change, and
// the live values over it at every paint; the painter draws the layer the frame selects.

MetersLayerKey MetersView::currentLayerKey (float pixelScale) const
{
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
    key.hasReference = reference != nullptr && view.showReference;
    key.referenceCurve = RecordIdentity (reference);
    // The label is needed beside the index: editing the streaming targets can put a different
    // entry at the same meterScale.
    key.scaleLabel = currentScale().label;
    key.pixelScale = pixelScale;
    return key;
}

// The frame refers to members and points into the curve held by reference, so it must not outlive
// the call that uses it. With the reference switched off the curve is null, as if none were set.
// staticLayer is left at false, which selects the live values.
MetersFrame MetersView::frameOf (const ScaleOption& scale) const
{
    const auto& global = settings();
    const auto* shownCurve = view.showReference ? reference.get() : nullptr;
    return { layout, view, readings, needles, scope.image, shownCurve,
             MetersPassValues::of (shownCurve, scale, rmsOffsetDb (global.rmsAes17),
                                   effectiveVuCalibration (view.vuCalibrationDb, global.vuCalibrationDb)),
             scale, global.rmsAes17, getHeight() };
}

void MetersView::paint (juce::Graphics& g)
{
    // The scale's options are built from the settings' streaming targets: once per paint.
    paintedScale.reset();
    paintedScale = currentScale();
    // Forgets the entry however the paint ends, so calls between paints follow the current
    // settings.
    const juce::ScopeGuard forgetScale { [this] { paintedScale.reset(); } };

    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto key = currentLayerKey (s);
    const auto frame = frameOf (*paintedScale);
    integratedBox = MetersPainter::integratedCard (layout);     // where the readout was last drawn

    if (paintsBackdrop)
    {
        // The static layer blended over the backdrop once, not at every frame: the composed
        // image holds the same pixels the two drawn one over the other give.
        if (! staticLayer.isCurrent (key, s))
            composedLayer.invalidate();

        const int windowHeight = getParentComponent() != nullptr ? getParentHeight() : getHeight();
        // The key packs four numbers into a rectangle: a view 300 wide and 760 high, at y 40 in a
        // parent 800 high, gives { 40, 800, 300, 760 }. Top and window height belong in it because
        // the gradient is cut from the whole window's backdrop.
        composedLayer.draw (g, { getY(), windowHeight, getWidth(), getHeight() }, getLocalBounds(),
                            [this, &key, &frame, windowHeight] (juce::Graphics& lg)
        {
            lg.setGradientFill (windowBackdrop ((float) getY(), (float) windowHeight));
            lg.fillAll();
            drawStaticLayer (lg, key, frame);
        });
    }
    else
    {
        drawStaticLayer (g, key, frame);
    }

    // Comes after the background in both branches, as the live values lie on top of it.
    painter.paint (g, frame);
}

// Shared by both branches of paint(): g is either the screen's context or that of the composed
// image.
void MetersView::drawStaticLayer (juce::Graphics& g, const MetersLayerKey& key, const MetersFrame& frame)
{
    staticLayer.draw (g, key, getLocalBounds(), [this, &frame] (juce::Graphics& layer)
    {
        painter.paint (layer, frame.forStaticLayer());
    });
}

void MetersView::setPaintsBackdrop (bool shouldPaint)
{
    if (shouldPaint == paintsBackdrop)
        return;

    paintsBackdrop = shouldPaint;
    composedLayer.invalidate();
    // An opaque component must fill its whole area, which the composed image does with the
    // backdrop; without it the parent has to show through.
    setOpaque (shouldPaint);
    repaint();
}

} // namespace quenlis
