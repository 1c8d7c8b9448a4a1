#pragma once

#include "ui/base/EditorModel.h"
#include "ReferenceSync.h"
#include "Toolbar.h"
#include "ui/base/Version.h"
#include "plugin/ProtectionStatus.h"
#include "ui/library/NewReferenceSheet.h"
#include "ui/library/ReferencesPanel.h"
#include "ui/listen/ListenBar.h"
#include "ui/sheets/AboutSheet.h"
#include "ui/sheets/SettingsSheet.h"
#include "ui/sheets/TourModel.h"
#include "ui/sheets/TourOverlay.h"
#include "ui/views/CachedLayer.h"
#include "ui/views/meters/MetersView.h"
#include "ui/views/tonal/TonalView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace quenlis
{

/** The text of the new-reference sheet's make-active toggle. */
inline constexpr const char* makeActiveToggleText = "Make it the active reference when ready";

/** The plug-in window's one child, always at its natural size: the toolbar, the references
    column, the tonal and meters views, the listen bar, the settings, about and new-reference
    sheets, the guided tour and the overload banner. Every panel reaches the processor through
    the main view's TourModel. A 30 Hz timer pulls meters, frames, the protection status and
    job progress into the panels and keeps the compared reference (whole track or one region)
    in step. When the host has restored a state (a preset from its menu) the same timer reads the
    whole state again into every panel.

    Built and deleted by the editor window; message thread only.
*/
class MainView : public juce::Component,
                 public juce::DragAndDropContainer,
                 public juce::Timer
{
public:
    explicit MainView (EditorModel& editorModel);
    ~MainView() override;

    /** The natural size for the View the model returns. */
    static int preferredWidth (EditorModel& model);
    static int preferredHeight (EditorModel& model);

    /** Called after the main view took a new natural size. */
    std::function<void()> onPreferredSizeChanged;
    /** Called when the window scale was changed in the settings sheet. */
    std::function<void()> onScaleSettingChanged;

    /** Brings the tonal and meters views in line with the active reference and the View's
        region choice; cheap when nothing changed. Does nothing while the tour's example shows. */
    void syncReferenceView();

    /** Offers the guided tour once, when it is pending and nothing else is in front. */
    void maybeStartTour();
    /** Starts the tour; with an empty library it runs on the example data. */
    void startTour (bool withExample);
    /** The tour's steps for the panels shown now and the library's state. */
    std::vector<TourStep> tourSteps();
    /** Shows the tour's example reference and mix, or restores the live data. */
    void setTourExample (bool on);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    TourModel tourModel;
    EditorModel& model;
    std::uint32_t restoresShown;        // the restores the panels show: read before they read the View

    Toolbar toolbar;
    ReferencesPanel referencesPanel;
    TonalView tonalView;
    MetersView metersView;
    ListenBar listenBarView;

    std::shared_ptr<const ReferenceCurve> activeCurve;      // as the references panel last delivered it
    std::shared_ptr<const ReferenceCurve> shownCurve;       // what the tonal and meters views compare against
    ReferenceSyncState synced;

    SettingsSheet settingsSheet;
    AboutSheet aboutSheet;
    NewReferenceSheet newReferenceSheet;
    TourOverlay tourOverlay;

    bool tourPending = false;
    juce::TooltipWindow tooltipWindow;
    ProtectionStatus protection;       // the last status read; it drives the banner

private:
    CachedLayer<juce::Rectangle<int>> backdrop;     // the window's gradient, keyed by the bounds

    void showRestoredState();
    void naturalSizeChanged();
    void openSettings();
    void openAbout();
    void openNewReference (const juce::File* file);
    void tourFinished();
    void refreshToolbar();
    bool libraryEmpty();

    JUCE_DECLARE_NON_COPYABLE (MainView)
};

} // namespace quenlis
