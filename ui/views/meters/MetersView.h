#pragma once

#include "ui/views/CachedLayer.h"
#include "MeterMarks.h"
#include "MeterTiming.h"
#include "MetersLayout.h"
#include "MetersPainter.h"
#include "MonoButton.h"
#include "RegionTag.h"
#include "ScaleOption.h"
#include "StereoScope.h"
#include "ui/base/EditorModel.h"
#include "ui/base/IconButton.h"
#include "ui/base/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quenlis
{

struct Settings;

/** The meters panel at the right of the main window: loudness readouts, peak and RMS bars or VU
    needles, the stereo section with its scope, and the comparison with the active reference and
    a chosen meter scale or streaming target. It keeps the readings, controls and menus, caches
    the static layer and schedules the repaints; MetersPainter draws. It changes the display
    state only through updateView. The main view builds, lays out and ticks it; message thread
    only. */
class MetersView : public juce::Component,
                   public juce::TooltipClient
{
public:
    using RegionTag = quenlis::RegionTag;

    explicit MetersView (EditorModel& model);
    ~MetersView() override;

    /** The curve the values are compared with; the main view repaints the view after setting it. */
    std::shared_ptr<const ReferenceCurve> reference;

    /** Copies the display state from the model and brings every control into line with it. */
    void syncFromSettings();

    /** Stores a new snapshot and repaints what changed. */
    void applySnapshot (const MeterSnapshot& snapshot);

    /** Sets the region tag's tooltip and text; the tag shows while there is a tooltip,
        "Show reference" is on and a reference is set. */
    void setRegionInfo (const juce::String& tooltip, const juce::String& text);

    /** The scale list for the current settings, and the entry the stored scale shows. */
    std::vector<ScaleOption> scaleOptions() const;
    ScaleOption currentScale() const;

    /** The two pop-up menus, shown without blocking. */
    void showScaleMenu();
    void showOptions();

    /** Reads the meters when no display frame was processed for 0.25 s (start of every main-view
        tick). */
    void pollIfStale();

    /** The main view's 30 Hz work while the view is visible: scope, peak indicators, mono state,
        layout changes made elsewhere, scope fading. */
    void tick();

    /** One display frame at frame time t (seconds on the view's clock). */
    void displayRefresh (double frameTime);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The whole text of a summary comparison that was drawn shortened, under the mouse. */
    juce::String getTooltip() override;
    juce::String tooltipAt (juce::Point<float> position) const;

    /** Monotonic seconds behind the readout hold and the staleness check. */
    std::function<double()> clock;

    const EditorModel::View& getViewState() const noexcept     { return view; }
    const MetersLayout& getLayout() const noexcept             { return layout; }
    const MeterReadings& getReadings() const noexcept          { return readings; }
    const VuNeedles& getNeedles() const noexcept               { return needles; }
    const StereoScope& getScope() const noexcept               { return scope; }

    /** Where the integrated-loudness readout is drawn; a click in it resets the meters. */
    juce::Rectangle<int> integratedBox;

    /** Has the view paint the window's backdrop under its scales and labels itself, as one
        opaque image: set by the main view, which then paints nothing under the meters at each
        display frame. Off, the view is transparent where it draws nothing. */
    void setPaintsBackdrop (bool shouldPaint);

    /** How often the static layer was drawn. */
    int getStaticLayerRenders() const noexcept                 { return staticLayer.renders; }

private:
    EditorModel& model;
    EditorModel::View view;
    MeterReadings readings { snapshotBeforeMeasuring(), snapshotBeforeMeasuring() };   // nothing measured yet
    DisplayRefreshClock refresh;

    juce::ToggleButton showReferenceToggle { "Show reference" };
    RegionTag regionTag { "Region" };
    SegmentedControl modeSelector { { "Bars", "VU" } };
    SegmentedControl vuSourceSelector { { "RMS", "Peak" } };
    juce::TextButton scaleButton { "Scale: dBFS" };
    MonoButton monoButton { "Mono" };
    IconButton optionsButton;
    IconButton stereoToggle;

    MetersLayout layout;
    VuNeedles needles;
    juce::VBlankAttachment vblank;
    static constexpr double minimisedCheckSeconds = 0.25;
    double minimisedCheckedAt = 0.0;   // on the view's clock
    bool minimisedChecked = false, minimised = false;
    StereoScope scope;

    CachedLayer<MetersLayerKey> staticLayer;
    bool paintsBackdrop = false;
    CachedLayer<juce::Rectangle<int>> composedLayer;    // backdrop and static layer; keyed by top, window height, size
    MetersPainter painter;
    std::optional<ScaleOption> paintedScale;    // the scale while a paint runs: asked for several times

    // The scale list and the streaming targets it was built from: formatting the targets' texts
    // at every display frame cost more than comparing them.
    mutable std::vector<StreamingTarget> scaleListTargets;
    mutable std::vector<ScaleOption> scaleList;
    const std::vector<ScaleOption>& cachedScaleOptions() const;

    const Settings& settings() const;
    bool isShowingOnFrame (double now);
    void updateView (const std::function<void (EditorModel::View&)>& change);
    void chooseOption (int action);
    void repaintClipped (juce::Rectangle<int> area);
    juce::Rectangle<int> scopeRepaintArea() const;

    // What the last frame drew over the cached layer, part by part: a new frame repaints the
    // parts that changed, not the scales and labels around them.
    std::vector<MeterMark> marks, nextMarks;
    void collectMarks (std::vector<MeterMark>& out) const;
    void repaintChangedParts();

    MetersLayerKey currentLayerKey (float pixelScale) const;
    MetersFrame frameOf (const ScaleOption& scale) const;
    void drawStaticLayer (juce::Graphics&, const MetersLayerKey&, const MetersFrame&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetersView)
};

} // namespace quenlis
