#pragma once

#include "ListenLayout.h"
#include "RegionEditing.h"
#include "RegionLane.h"
#include "ui/base/ABSwitch.h"
#include "ui/base/DialogHelpers.h"
#include "ui/base/EditorModel.h"
#include "ui/base/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace quenlis
{

class RegionPopover;

/** Where the chooser for a moved audio file opens: the folder of the stored path when it still
    exists, else the user's Music folder (or the nearest folder above it that exists). */
juce::File locateStartFolder (const juce::String& sourcePath);

/** The strip at the bottom of the window from which the user hears the active reference in
    place of the mix: the A/B switch, level match, the reference's status and waveform with its
    regions and start points, the region chips and the choice whether the reference values stand
    for the whole track or the selected region. The waveform's drawing and gestures are its
    RegionLane's; the bar carries out what the lane asks of the model. Driven by the main view's
    tick through refresh; no timer of its own. Message thread only. */
class ListenBar : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    /** What the pointer is over. */
    enum HoverPart { hoverNothing = 0, hoverPill, hoverButton, hoverWaveform, hoverChips };

    /** The gesture that began with a press on the waveform (the lane's). */
    enum DragMode
    {
        noDrag = RegionLane::noDrag,
        newRangeDrag = RegionLane::newRangeDrag,
        edgeDrag = RegionLane::edgeDrag,
        moveDrag = RegionLane::moveDrag
    };

    explicit ListenBar (EditorModel& model);
    ~ListenBar() override;

    /** Called after the user selected a region, played from a position, edited the regions or
        switched the region comparison. */
    std::function<void()> onChange;

    /** The reference whose waveform and regions the bar shows (may be empty). */
    void setReference (std::shared_ptr<const ReferenceCurve> newCurve);

    /** Reads the listening state and the View and repaints what changed. */
    void refresh();

    // Model actions; each rebuilds the waveform, repaints and calls onChange.
    void selectRegion (const juce::String& regionId);
    void playFrom (double seconds);
    void setUseRegionForCurve (bool on);
    void commitRegions();

    /** Adds a region or start point (cleaned up, named, given a new id), saves, selects it and
        opens the popover for it. */
    void addRegion (ReferenceCurve::Region region);

    /** Opens the region popover over the bar's parent for the region at that index. */
    void openRegionPopover (int index, bool isNew);

    /** What a region menu acts on, taken when the menu opens. */
    struct RegionMenuContext
    {
        juce::String regionId;
        double playhead = -1.0;         // seconds; < 0 when unknown
        juce::String selected;          // the selected region's id, empty for none
        bool compareRegion = false;
    };

    /** The two pop-up menus, shown without blocking at a point of the bar and at the add chip. */
    void showRegionMenu (int index, juce::Point<int> position);
    void showAddMenu();

    /** What choosing an item of those menus does (a RegionMenuAction or an AddMenuAction). */
    void runRegionMenuAction (int action, const RegionMenuContext& context);
    void runAddMenuAction (int action, double position);

    RegionHit regionHitAt (float x) const;

    // Read access for the main view's tests and the gallery.
    const std::vector<ReferenceCurve::Region>& getRegions() const noexcept  { return regions; }
    const ListenState& getListenState() const noexcept                      { return listen; }
    const ListenLayout& getLayout() const noexcept                          { return layout; }
    const juce::String& getStatusText() const noexcept                      { return statusForms[0]; }
    juce::String getShownStatusText() const                                 { return titleRowTexts().status; }
    float getShownGainDb() const noexcept                                   { return shownGainDb; }
    const juce::String& getHoverHint() const noexcept                       { return lane.getHoverHint(); }
    const std::vector<float>& getLevels() const noexcept                    { return lane.getLevels(); }
    const juce::Image& getWaveformImage() const noexcept                    { return lane.getWaveformImage(); }
    RegionPopover* getPopover() const noexcept                              { return popover.get(); }
    double getPendingStart() const noexcept                                 { return lane.getPendingStart(); }
    float getChipScroll() const noexcept                                    { return chipScroll; }
    int getHoverPart() const noexcept                                       { return hoverPart; }
    int getHoverIndex() const noexcept                                      { return hoverIndex; }
    int getDragMode() const noexcept                                        { return lane.getDragMode(); }
    int getWaveformRenders() const noexcept                                 { return lane.getWaveformRenders(); }
    ABSwitch& getABSwitch() noexcept                                        { return abSwitch; }
    SegmentedControl& getCompareControl() noexcept                          { return compareTo; }

    /** The id of the selected region when it names one of the bar's regions, else empty. */
    juce::String selectedId() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    juce::String getTooltip() override;

private:
    friend class RegionPopover;

    EditorModel& model;
    std::shared_ptr<const ReferenceCurve> curve;
    std::vector<ReferenceCurve::Region> regions;
    ListenState listen;
    float shownGainDb = 0.0f;           // the level-match gain the pill draws (dB)
    EditorModel::View view;
    ABSwitch abSwitch { true };
    SegmentedControl compareTo { { "Whole track", "Region" } };
    int hoverPart = hoverNothing;
    int hoverIndex = -1;
    std::unique_ptr<RegionPopover> popover;
    std::vector<TooltipSpot> tooltipSpots;
    std::unique_ptr<juce::FileChooser> locateChooser;
    ListenLayout layout;
    juce::StringArray statusForms;      // fullest first; none when there is no status
    RegionLane lane { regions };
    float chipScroll = 0.0f;            // px

    /** The title row's two texts as they fit it: the name and the status form drawn. */
    struct TitleRowTexts
    {
        TitleRowFit fit;
        juce::String name, status;
    };

    TitleRowTexts titleRowTexts() const;
    double duration() const noexcept;
    bool buttonShown() const noexcept;
    ChipLayout chips() const noexcept;

    void actionDone();
    void turnOffComparisonWithoutRegion();
    void rebuildWaveformImage();
    void updateCompareControl();
    void locateFile();
    void toggleMatchLevel();
    void cancelPendingStart();
    void perform (const LaneAction& action);

    void paintMatchPill (juce::Graphics&);
    void paintTitleRow (juce::Graphics&);
    void paintActionButton (juce::Graphics&);
    void paintHintRow (juce::Graphics&);

    JUCE_DECLARE_WEAK_REFERENCEABLE (ListenBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListenBar)
};

} // namespace quenlis
