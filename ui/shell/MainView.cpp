/*
 * Lays out the editor's main view and keeps its panels in step with the model. Callbacks from the
 * child components handle what the user does, while a timer polls for the rest, such as restored
 * state, spectrum frames and protection status. A reference chosen in the panel is kept in
 * activeCurve, and syncReferenceView combines it with the view settings into the curve the tonal
 * and meters views show. While the tour's example is on, tourModel is in demo mode and that path
 * stands still; tourFinished brings the live data back.
 */
#include "MainView.h"

#include "MainViewLayout.h"
#include "MainViewRefresh.h"
#include "OverloadBanner.h"
#include "ui/base/Theme.h"
#include "library/LibraryService.h"
#include "ui/sheets/TourExample.h"
#include "ui/sheets/TourMarker.h"
#include "ui/sheets/TourSteps.h"
#include "ui/sheets/UpdateDialog.h"

namespace quenlis
{

namespace
{
    constexpr int tooltipDelayMs = 600;
}

// The views are given model, which is made from tourModel, so the tour's demo mode reaches them
// too. The class must therefore declare tourModel before model, and model before restoresShown and
// the views. Reading the restore count here means that only restores after construction trigger
// showRestoredState.
MainView::MainView (EditorModel& editorModel)
    : tourModel (editorModel),
      model (tourModel),
      restoresShown (model.getRestoreCount()),
      toolbar (model),
      referencesPanel (model),
      tonalView (model),
      metersView (model),
      listenBarView (model),
      settingsSheet (model),
      newReferenceSheet (editorModel.getLibraryService(), makeActiveToggleText),
      tooltipWindow (this, tooltipDelayMs)
{
    // Holds because paint() fills the whole bounds with the backdrop; nothing behind this view
    // needs drawing.
    setOpaque (true);
    backdrop.opaque = true;
    addAndMakeVisible (toolbar);
    addAndMakeVisible (referencesPanel);
    // Cached as images, so a repaint of the view around them copies pixels instead of drawing
    // their contents again.
    toolbar.setBufferedToImage (true);
    referencesPanel.setBufferedToImage (true);

    // The tip is drawn rounded: its corners show the view behind it, as menus and dialogs do.
    tooltipWindow.setOpaque (false);

    // Added hidden: resized() decides from the layout which of these views show.
    addChildComponent (tonalView);
    addChildComponent (metersView);
    metersView.setPaintsBackdrop (true);     // repainted at display rate: nothing painted under it
    addChildComponent (listenBarView);

    listenBarView.onChange = [this] { syncReferenceView(); };

    // Added after the panels so that they lie above them, with the tour overlay on top of the
    // sheets.
    addChildComponent (settingsSheet);
    addChildComponent (aboutSheet);
    addChildComponent (newReferenceSheet);
    addChildComponent (tourOverlay);

    tourOverlay.onFinished = [this] { tourFinished(); };
    toolbar.onPanelsChanged = [this] { naturalSizeChanged(); };
    toolbar.onSettingsClicked = [this] { openSettings(); };
    toolbar.onLogoClicked = [this] { openAbout(); };
    aboutSheet.onCheckForUpdates = [this] { runUpdateCheck (this, quenlisVersionText, true); };
    referencesPanel.onCollapsedChanged = [this] { naturalSizeChanged(); };

    referencesPanel.onActiveCurve = [this] (std::shared_ptr<const ReferenceCurve> curve)
    {
        activeCurve = std::move (curve);

        // During the tour's example the new curve is only remembered; setTourExample (false)
        // passes it to the listen bar later.
        if (! tourModel.isDemo())
            listenBarView.setReference (activeCurve);

        syncReferenceView();
    };

    referencesPanel.onAudioFile = [this] (const juce::File& file) { openNewReference (&file); };
    referencesPanel.onAddAudioFile = [this] { openNewReference (nullptr); };
    newReferenceSheet.onAdded = [this] (int jobId, bool makeActive) { referencesPanel.addPendingJob (jobId, makeActive); };
    settingsSheet.onClose = [this] { settingsSheet.setVisible (false); };

    settingsSheet.onScaleChanged = [this]
    {
        if (onScaleSettingChanged)
            onScaleSettingChanged();
    };

    referencesPanel.refresh();
    // Comes after the children and callbacks are in place, since the size change runs resized(),
    // which lays all of them out.
    setSize (preferredWidth (model), preferredHeight (model));
    startTimerHz (mainViewRefreshHz);

    // A pending tour goes first: the automatic update check then waits for tourFinished instead of
    // being queued below.
    tourPending = ! tourSeen (editorModel.getLibraryService().getSharedFolder(), pluginTourKey);

    if (! tourPending)
    {
        // The view is not on screen yet while it is being constructed, so the check is put off to
        // a later message. The view may be deleted before that message arrives, hence the
        // SafePointer.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainView> (this)]
        {
            if (safe != nullptr && safe->isShowing())
                maybeCheckForUpdates (safe.getComponent(), quenlisVersionText);
        });
    }
}

MainView::~MainView()
{
    stopTimer();
}

int MainView::preferredWidth (EditorModel& m)     { return mainViewPreferredWidth (m.getView()); }
int MainView::preferredHeight (EditorModel& m)    { return mainViewPreferredHeight (m.getView()); }

//==============================================================================
void MainView::resized()
{
    const auto view = model.getView();
    const auto layout = layoutMainView (getWidth(), getHeight(), view);

    toolbar.update();
    toolbar.setBounds (layout.toolbar);

    listenBarView.setVisible (layout.listenBarShown);

    if (layout.listenBarShown)
        listenBarView.setBounds (layout.listenBar);

    referencesPanel.setBounds (layout.references);

    tonalView.setVisible (layout.tonalShown);
    metersView.setVisible (layout.metersShown);

    // A hidden view keeps its old bounds; it gets new ones in the same pass that shows it again.
    if (layout.tonalShown)
        tonalView.setBounds (layout.tonal);

    if (layout.metersShown)
        metersView.setBounds (layout.meters);

    for (auto* sheet : { static_cast<juce::Component*> (&aboutSheet), static_cast<juce::Component*> (&settingsSheet),
                         static_cast<juce::Component*> (&newReferenceSheet) })
        sheet->setBounds (getLocalBounds());

    // Done last, when the panels have their new places: showing the current step again lets the
    // overlay follow them.
    if (tourOverlay.isRunning())
    {
        tourOverlay.setBounds (getLocalBounds());
        tourOverlay.showStep (tourOverlay.getStepIndex());
    }
}

void MainView::paint (juce::Graphics& g)
{
    // The meters repaint at display rate: copying the gradient is cheaper than computing it.
    backdrop.draw (g, getLocalBounds(), getLocalBounds(), [this] (juce::Graphics& lg)
    {
        lg.setGradientFill (windowBackdrop (0.0f, (float) getHeight()));
        lg.fillAll();
    });
}

void MainView::paintOverChildren (juce::Graphics& g)
{
    // Uses the status stored by the last tick rather than asking the model, so what is painted
    // matches the areas timerCallback chose to repaint.
    OverloadBanner::paint (g, protection, getWidth(), getHeight());
}

//==============================================================================
void MainView::syncReferenceView()
{
    // The timer calls this on each tick, so without this return the live reference would replace
    // the example at once.
    if (tourModel.isDemo())
        return;

    const auto choice = chooseReference (activeCurve.get(), model.getView());

    // With the same curve and choice there is nothing to rebuild, which spares the meters a full
    // repaint on each tick.
    if (synced.needsRebuild (activeCurve, choice))
    {
        synced.store (activeCurve, choice);
        shownCurve = shownReference (activeCurve, choice);
        tonalView.setReference (shownCurve);
        metersView.reference = shownCurve;
        metersView.repaint();
    }

    tonalView.setCaption (choice.caption);
    metersView.setRegionInfo (choice.description, regionTagLabel);
}

//==============================================================================
// A restore may have changed anything the panels show: the panels and the window's size, every
// display choice, the active reference and the compared region. Mono, protection, A/B and the
// listen position the tick reads anyway. While the tour's example shows, the restored
// reference waits for its end, as one chosen in the panel does.
void MainView::showRestoredState()
{
    // Recorded before the refresh, so a restore that arrives meanwhile still differs from this
    // count and is picked up by the next tick.
    restoresShown = model.getRestoreCount();

    naturalSizeChanged();           // the panels shown and the toolbar's toggles
    referencesPanel.refresh();      // the active reference, the column's folders
    tonalView.viewChanged();
    metersView.resized();
    metersView.repaint();
    listenBarView.refresh();
    syncReferenceView();

    // A running tour points at the panels shown now.
    if (tourOverlay.isRunning())
    {
        // Read before start() takes the new list, so that the tour goes on from its step instead
        // of beginning again.
        const auto step = tourOverlay.getStepIndex();
        tourOverlay.start (tourSteps());
        tourOverlay.showStep (step);
    }
}

void MainView::naturalSizeChanged()
{
    // setSize() calls resized() only when the size really changes. Exchanging panels can leave it
    // equal, so the layout is also run explicitly; after a real change it simply runs twice.
    setSize (preferredWidth (model), preferredHeight (model));
    resized();
    repaint();

    // Told last, when this view already has its new size and layout.
    if (onPreferredSizeChanged)
        onPreferredSizeChanged();
}

void MainView::openSettings()
{
    settingsSheet.open();
}

void MainView::openAbout()
{
    aboutSheet.open (quenlisVersionText);
}

// A null file means none has been picked yet, so the sheet is asked to let the user choose one.
void MainView::openNewReference (const juce::File* file)
{
    newReferenceSheet.setBounds (getLocalBounds());

    if (file != nullptr)
        newReferenceSheet.setFile (*file);
    else
        newReferenceSheet.chooseFile();
}

bool MainView::libraryEmpty()
{
    return model.getLibraryService().getLibrary().entries.empty();
}

//==============================================================================
void MainView::maybeStartTour()
{
    if (! tourPending || ! isShowing())
        return;

    const bool sheetOpen = settingsSheet.isVisible() || aboutSheet.isVisible() || newReferenceSheet.isVisible();

    // tourPending stays set here, so the timer tries again on later ticks until the sheets and
    // modal windows are closed.
    if (! tourMayStart (true, sheetOpen, juce::Component::getCurrentlyModalComponent() != nullptr))
        return;

    tourPending = false;

    // Looked up again because the marker lies in a shared folder and may have been written since
    // the constructor read it, for instance by another open editor.
    if (tourSeen (model.getLibraryService().getSharedFolder(), pluginTourKey))
        return;

    // Written when the tour is shown, not when it finishes, so a tour left halfway still counts as
    // seen.
    tourOverlay.onShown = [this] { writeTourMarker (model.getLibraryService().getSharedFolder(), pluginTourKey); };
    startTour (libraryEmpty());
}

void MainView::startTour (bool withExample)
{
    if (withExample)
        setTourExample (true);

    tourOverlay.start (tourSteps());
}

// Built anew on each call, because the targets and the steps depend on which panels show and on
// whether the library is empty.
std::vector<TourStep> MainView::tourSteps()
{
    TourTargets targets;
    targets.references = tourTargetOf (referencesPanel, *this);
    targets.tonal = tourTargetOf (tonalView, *this);
    targets.meters = tourTargetOf (metersView, *this);
    targets.listenBar = tourTargetOf (listenBarView, *this);
    targets.protectionPill = tourTargetOf (toolbar.pill, *this);
    targets.addButton = tourTargetOfFirstVisible (referencesPanel.addButton, referencesPanel.plusButton, *this);

    return makeTourSteps (model.getView(), libraryEmpty(), targets);
}

void MainView::setTourExample (bool on)
{
    // Switched before anything else: when the example ends, syncReferenceView below would return
    // early if demo mode were still on.
    tourModel.setDemo (on);

    if (on)
    {
        const auto example = tourExampleReference();
        tonalView.setReference (example);
        metersView.reference = example;
        metersView.repaint();
        listenBarView.setReference (example);
        tonalView.setSpectrumFrame (tourExampleFrame());
        tonalView.setCaption (tourExampleCaption);
        metersView.setRegionInfo (tourExampleRegionTooltip, tourExampleRegionText);
    }
    else
    {
        // Puts the last live frame back at once, rather than leaving the example's spectrum up
        // until a new frame arrives.
        tonalView.setSpectrumFrame (tourModel.getLastLiveFrame());
        listenBarView.setReference (activeCurve);
        // The curve and choice may equal those stored before the example, yet the views still hold
        // the example's curve, so the rebuild is forced.
        synced.force = true;
        syncReferenceView();
    }

    repaint();
}

void MainView::tourFinished()
{
    // Demo mode also tells that the tour ran with the example. The glow follows only such a tour,
    // and only if no reference was added meanwhile.
    if (tourModel.isDemo())
    {
        setTourExample (false);

        if (libraryEmpty())
            referencesPanel.startGlow();
    }

    // Makes up for the check the constructor skipped while the tour was pending.
    if (isShowing())
        maybeCheckForUpdates (this, quenlisVersionText);
}

//==============================================================================
void MainView::timerCallback()
{
    // Handled first, so the rest of the tick works on panels that already show the restored state.
    if (model.getRestoreCount() != restoresShown)
        showRestoredState();

    maybeStartTour();

    metersView.pollIfStale();

    if (const auto* frame = model.getNewSpectrumFrame())
        tonalView.setSpectrumFrame (*frame);

    // One status per tick serves the banner and the pill, so that both show the same trip.
    const auto status = model.getProtectionStatus();
    // Compares with the status of the previous tick, so it must come before protection is
    // overwritten. Going from not tripped to tripped gives true and repaints the whole view.
    // Staying tripped gives false, and a visible change then repaints only the old and new banner
    // areas together, so nothing of the old banner is left behind.
    const bool trippedChanged = (status.state == ProtectionStatus::tripped) != (protection.state == ProtectionStatus::tripped);

    if (trippedChanged)
        repaint();
    else if (status.state == ProtectionStatus::tripped && protectionStatusShowsChange (protection, status))
        repaint (OverloadBanner::paintedArea (protection, getWidth(), getHeight())
                     .getUnion (OverloadBanner::paintedArea (status, getWidth(), getHeight())));

    // Stored before refreshToolbar, which passes this same status on to the pill.
    protection = status;

    refreshToolbar();
    referencesPanel.tick();

    if (tonalView.isVisible())
        tonalView.tick();

    if (listenBarView.isVisible())
        listenBarView.refresh();

    syncReferenceView();

    if (metersView.isVisible())
        metersView.tick();
}

void MainView::refreshToolbar()
{
    const auto soloText = soloTextFor (model.getSoloBand(), model.getView());

    // Runs on each tick, so the toolbar is laid out and repainted only when the text differs from
    // the one shown.
    if (soloText != toolbar.soloText)
    {
        toolbar.soloText = soloText;
        toolbar.resized();
        toolbar.repaint();
    }

    // A hidden switch is left as it was; the first tick after it appears brings it up to date.
    if (toolbar.abSwitch.isVisible())
    {
        const auto ab = abSwitchStateFor (model.getListenState());

        if (ab.selected != toolbar.abSwitch.bSelected || ab.available != toolbar.abSwitch.bAvailable)
        {
            toolbar.abSwitch.bSelected = ab.selected;
            toolbar.abSwitch.bAvailable = ab.available;
            toolbar.abSwitch.repaint();
        }
    }

    auto& pill = toolbar.pill;
    pill.setStatus (protection);

    if (pill.status.state == ProtectionStatus::tripped)
    {
        // Advances one fixed step per tick, so the pulse's speed depends on mainViewRefreshHz as
        // well as on pillPulseStep.
        pill.pulsePhase = advancePhase (pill.pulsePhase, pillPulseStep);
        pill.repaint();
    }

    if (model.isMono() != toolbar.mono)
        toolbar.update();

    // Checked after setStatus, since a new status can change the width the pill wants; the toolbar
    // is laid out again only when it does.
    if (pill.getWidth() != pill.preferredWidth())
        toolbar.resized();
}

} // namespace quenlis
