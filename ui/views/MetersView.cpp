#include "MetersView.h"

#include "MeterOptionsIcon.h"
#include "MetersOptions.h"
#include "library/LibraryService.h"
#include "ui/shell/Fonts.h"
#include "ui/shell/Theme.h"

namespace quenlis
{

namespace
{
    constexpr float optionsViewBox = 24.0f, stereoToggleViewBox = 16.0f;   // icon units
    constexpr float iconStroke = 2.0f;                                      // icon units
    constexpr int menuMinimumWidth = 220;                                   // px
    constexpr int scopeRepaintWidth = 100;                                  // px at the stereo area's left

    const char* const monoTooltip =
        "Sum the output to mono so you can listen for phase problems. Meters still measure the stereo mix.";

    double monotonicSeconds()
    {
        return juce::Time::getMillisecondCounterHiRes() * 0.001;
    }

    void selectSegment (SegmentedControl& control, int segment)
    {
        if (control.selected != segment)
        {
            control.selected = segment;
            control.repaint();
        }
    }
}

MetersView::MetersView (EditorModel& editorModel)
    : clock (monotonicSeconds),
      model (editorModel),
      view (editorModel.getView()),
      optionsButton ("Meter options", makeMeterOptionsIcon(), optionsViewBox, iconStroke),
      stereoToggle ("Collapse Stereo", stereoToggleIcon (false), stereoToggleViewBox, iconStroke),
      vblank (this, [this] { displayRefresh (clock()); })
{
    monoButton.setComponentID ("MetersMono");

    showReferenceToggle.onClick = [this]
    {
        updateView ([on = showReferenceToggle.getToggleState()] (EditorModel::View& v) { v.showReference = on; });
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
        updateView ([] (EditorModel::View& v) { v.stereoCollapsed = ! v.stereoCollapsed; });
    };

    monoButton.setTooltip (monoTooltip);
    monoButton.setToggleState (model.isMono(), juce::dontSendNotification);
    monoButton.onClick = [this] { model.setMono (monoButton.getToggleState()); };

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

std::vector<ScaleOption> MetersView::scaleOptions() const
{
    return quenlis::scaleOptions (settings().streamingTargets);
}

ScaleOption MetersView::currentScale() const
{
    return quenlis::currentScale (scaleOptions(), view.meterScale);
}

void MetersView::syncFromSettings()
{
    view = model.getView();

    showReferenceToggle.setToggleState (view.showReference, juce::dontSendNotification);
    showReferenceToggle.setColour (juce::ToggleButton::textColourId, view.showReference ? Theme::lilac : Theme::textSecondary);

    selectSegment (modeSelector, view.vuView ? 1 : 0);
    selectSegment (vuSourceSelector, view.vuPeakMode ? 1 : 0);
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

void MetersView::updateView (const std::function<void (EditorModel::View&)>& change)
{
    auto next = model.getView();
    change (next);
    model.setView (next);
    view = next;
    resized();
    repaint();
}

void MetersView::resized()
{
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

void MetersView::paint (juce::Graphics& g)
{
    // The full drawing comes with the meter faces; the stereo divider keeps the sections apart.
    g.setColour (Theme::hairline);
    g.fillRect (layout.levelsArea.getX(), layout.stereoDividerY, layout.levelsArea.getWidth(), 1);
}

void MetersView::mouseUp (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();

    if (integratedBox.contains (position))
        model.resetMeters();
}

void MetersView::repaintClipped (juce::Rectangle<int> area)
{
    if (const auto clipped = area.getIntersection (getLocalBounds()); ! clipped.isEmpty())
        repaint (clipped);
}

void MetersView::applySnapshot (const MeterSnapshot& snapshot)
{
    const auto update = readings.apply (snapshot, clock());

    const auto join = [] (juce::Rectangle<int> a, juce::Rectangle<int> b)
    {
        return a.isEmpty() ? b : (b.isEmpty() ? a : a.getUnion (b));
    };

    if (update.readoutsChanged)
        repaintClipped (join (layout.loudnessArea, layout.summaryArea));

    if (update.latestChanged)
    {
        repaintClipped (layout.levelsArea);
        repaintClipped (join (layout.correlationArea, view.stereoCollapsed ? layout.stereoHeaderArea : layout.stereoArea));
    }
}

void MetersView::setRegionInfo (const juce::String& tooltip, const juce::String& text)
{
    regionTag.text = text;
    regionTag.repaint();
    regionTag.setTooltip (tooltip);
    regionTag.setVisible (regionTagVisible (tooltip, view.showReference, reference != nullptr));
}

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
    if (action == actionOf (MetersOption::resetIntegratedLoudness))
    {
        model.resetMeters();
        return;
    }

    auto next = model.getView();

    if (applyMetersOption (next, action))
        updateView ([&next] (EditorModel::View& v) { v = next; });
}

void MetersView::displayRefresh (double frameTime)
{
    if (! isShowing())
    {
        refresh.hidden();
        return;
    }

    const auto dt = refresh.frame (frameTime, view.vuView, clock());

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

    if (needles.step (target (readings.latest.left), target (readings.latest.right), view.vuPeakMode, *dt))
        repaintClipped (layout.levelsArea);
}

void MetersView::pollIfStale()
{
    if (! refresh.isStale (clock()))
        return;

    if (MeterSnapshot snapshot; model.getMeterSnapshot (snapshot))
        applySnapshot (snapshot);

    needles.reset();
}

juce::Rectangle<int> MetersView::scopeRepaintArea() const
{
    return layout.stereoArea.withWidth (scopeRepaintWidth);
}

void MetersView::tick()
{
    if (const auto* frame = model.getNewScopeFrame(); frame != nullptr && scope.addFrame (*frame))
        repaintClipped (scopeRepaintArea());

    if (readings.fallPeakIndicators() && ! view.vuView)
        repaintClipped (layout.levelsArea);

    if (monoButton.getToggleState() != model.isMono())
        monoButton.setToggleState (model.isMono(), juce::dontSendNotification);

    if (const auto current = model.getView();
        current.showReference != view.showReference || current.stereoCollapsed != view.stereoCollapsed)
        resized();

    if (scope.fade (! layout.stereoArea.isEmpty()))
        repaintClipped (scopeRepaintArea());
}

} // namespace quenlis
