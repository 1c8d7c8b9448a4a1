/*
 * Draws the bar for listening to a reference and turns clicks, drags, keys and menu choices into
 * calls on the EditorModel. setReference brings in a curve and takes a working copy of its
 * regions; refresh reads the listen state and the View from the model and repaints what differs.
 * The lane turns waveform gestures into a LaneAction, which perform carries out. Edits change the
 * working copy first, then hand the whole list to the model and end in actionDone, which redraws
 * and tells the owner. Painting, hover and clicks share the layout computed in resized, so it must
 * run again whenever the file goes missing or comes back.
 */
#include "ListenBar.h"

#include "ListenTexts.h"
#include "RegionChips.h"
#include "RegionMenus.h"
#include "RegionPopover.h"
#include "ui/base/Fonts.h"
#include "ui/base/SymbolText.h"
#include "ui/base/Theme.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    constexpr float hoverRepaintDistance = 0.5f;    // px the pointer moves before the hover line follows
    // Smaller steps of the playhead are not redrawn, so a standing position costs no repaint.
    constexpr double playheadRepaintSeconds = 0.0001;
    constexpr float wheelScrollStep = 120.0f;       // px per unit of wheel delta
    constexpr int listenMenuItemHeight = 28;              // px
    constexpr int regionMenuWidth = 240, addMenuWidth = 250;   // px

    // The title row's texts: the reference's name and the status after it.
    juce::Font nameFont()    { return Fonts::font (700, 9.5f, 0.1f); }
    juce::Font statusFont()  { return Fonts::font (600, 11.0f); }

    // The 11 px knob keeps 2 px to the track's edge in both states: off it spans 2 to 13 of the 28
    // px, on it spans 15 to 26.
    void drawSwitch (juce::Graphics& g, float x, float y, bool on)
    {
        g.setColour (on ? Theme::lilac : Theme::textDim);
        g.fillRoundedRectangle (x, y, 28.0f, 15.0f, 7.5f);
        g.setColour (Theme::knob);
        g.fillEllipse ((on ? x + 15.0f : x + 2.0f), y + 2.0f, 11.0f, 11.0f);
    }
}

// Falls back step by step: the folder the source was in, if it still exists, else one found from
// the user's music folder.
juce::File locateStartFolder (const juce::String& sourcePath)
{
    // juce::File expects an absolute path, so an empty or relative source path must not reach its
    // constructor.
    if (juce::File::isAbsolutePath (sourcePath))
    {
        const auto folder = juce::File (sourcePath).getParentDirectory();

        if (folder.isDirectory())
            return folder;
    }

    return existingFolderFor (juce::File::getSpecialLocation (juce::File::userMusicDirectory));
}

//==============================================================================
ListenBar::ListenBar (EditorModel& m) : model (m)
{
    // The refresh right after storing makes the switch show the resulting state rather than the
    // click: B appears selected only while the listen state is ready.
    abSwitch.onChange = [this] (bool b)
    {
        model.setListenB (b);
        refresh();
    };

    // Segment 1 compares with the selected region, segment 0 with the whole track.
    compareTo.onChange = [this] (int index) { setUseRegionForCurve (index == 1); };

    addAndMakeVisible (abSwitch);
    addAndMakeVisible (compareTo);

    // Start from the model's present state, so that the first refresh has real values to compare
    // with.
    listen = model.getListenState();
    shownGainDb = listen.gainDb;
    view = model.getView();
}

// The bar owns the card, but the card is a child of the bar's parent (see openRegionPopover), so
// it is taken out of there before the members go.
ListenBar::~ListenBar()
{
    if (popover != nullptr)
        if (auto* parent = popover->getParentComponent())
            parent->removeChildComponent (popover.get());
}

// Gives a finite length of zero or more, whatever the curve holds: no curve, NaN, infinity and
// negative lengths all become 0.
double ListenBar::duration() const noexcept
{
    if (curve == nullptr || ! std::isfinite (curve->durationSeconds))
        return 0.0;

    return std::max (curve->durationSeconds, 0.0);
}

// Painting, hover and clicks all ask this, so a button that isn't drawn can't be hit either.
bool ListenBar::buttonShown() const noexcept
{
    return curve != nullptr && listen.state != ListenStatus::capture;
}

// Made anew on each call from the current regions and scroll offset, so it can't go stale. The
// index after the last region is the add chip: with three regions, 0 to 2 are regions and 3 is the
// add chip.
ChipLayout ListenBar::chips() const noexcept
{
    return { layout.chipStrip, (int) regions.size(), chipScroll };
}

juce::String ListenBar::selectedId() const
{
    return selectedRegionId (regions, view.listenRegion);
}

RegionHit ListenBar::regionHitAt (float x) const
{
    return lane.hitAt (x);
}

//==============================================================================
void ListenBar::setReference (std::shared_ptr<const ReferenceCurve> newCurve)
{
    // Compared by id, as the same reference may come as a new curve object; an open card or a
    // running gesture then survives. The test has to come before newCurve is moved from.
    const bool same = curve != nullptr && newCurve != nullptr && curve->id == newCurve->id;
    curve = std::move (newCurve);
    lane.setDuration (duration());

    if (! same)
    {
        // Another reference: a gesture or an open card of the old one must not carry its
        // regions over into the new one's file.
        cancelPendingStart();
        popover.reset();
        lane.cancelGestures();
    }

    // A drag changes this list in place and an open card was made for an index into it, so
    // replacing the list now would lose the edit or point the card at another region.
    if (lane.getDragMode() == RegionLane::noDrag && popover == nullptr)
        regions = curve != nullptr ? curve->regions : std::vector<ReferenceCurve::Region>();

    // Comes after the regions are taken over, because it looks the selected region up in them.
    updateCompareControl();
    rebuildWaveformImage();
    repaint();
}

// The common end of every change made here. The image is rendered again because the selected
// region is part of it.
void ListenBar::actionDone()
{
    rebuildWaveformImage();
    repaint();

    if (onChange)
        onChange();
}

// Comparing with a region makes no sense once none is selected, so the flag is cleared in the
// stored View as well. The View is read again first, as the callers have just made the model
// select or seek. Nothing is stored when the flag is already off.
void ListenBar::turnOffComparisonWithoutRegion()
{
    view = model.getView();

    if (view.listenRegion.isEmpty() && view.compareRegion)
    {
        view.compareRegion = false;
        model.setView (view);
    }
}

// The model is told first, since the comparison check reads the selection back from it. An empty
// id is passed when the selected region has been removed.
void ListenBar::selectRegion (const juce::String& regionId)
{
    model.selectRegion (regionId);
    turnOffComparisonWithoutRegion();
    actionDone();
}

// If the seek leaves no region selected, the comparison is switched off with it.
void ListenBar::playFrom (double seconds)
{
    model.seekTo (seconds);
    turnOffComparisonWithoutRegion();
    actionDone();
}

// Switching on is granted only when the View's region is in the current list; otherwise the whole
// track is stored. The region menu calls this too, not just the control.
void ListenBar::setUseRegionForCurve (bool on)
{
    view = model.getView();
    view.compareRegion = on && findRegionIndex (regions, view.listenRegion) >= 0;
    model.setView (view);

    const int segment = view.compareRegion ? 1 : 0;

    // Puts the control on what was granted: a click on segment 1 without a selected region jumps
    // back to 0.
    if (compareTo.selected != segment)
    {
        compareTo.selected = segment;
        compareTo.repaint();
    }

    actionDone();
}

// Sorting can move regions to other places, so callers must not use an index or a reference into
// the list after this; they find the region again by its id.
void ListenBar::commitRegions()
{
    sortRegionsByStart (regions);
    model.setRegions (regions);
    actionDone();
}

//==============================================================================
void ListenBar::refresh()
{
    const auto newListen = model.getListenState();
    const auto newView = model.getView();

    // The gain is compared with the one on screen, not the last one polled, so a slow drift
    // is shown once it passes the threshold instead of never.
    auto shown = listen;
    shown.gainDb = shownGainDb;
    const bool changed = listenDisplayChanged (shown, newListen, view, newView);
    const bool regionChanged = view.listenRegion != newView.listenRegion;
    const bool missingChanged = (listen.state == ListenStatus::fileMissing) != (newListen.state == ListenStatus::fileMissing);
    // Kept before the new state overwrites it, because the playhead has to be erased at its old
    // place as well as drawn at the new one.
    const double oldPosition = listen.position;

    listen = newListen;
    view = newView;

    // Follows the polled gain only when a change is due for display, which keeps it equal to the
    // number on screen.
    if (changed)
        shownGainDb = listen.gainDb;

    // The rendered image marks the selected region, so a plain repaint would still show the old
    // one.
    if (regionChanged)
        rebuildWaveformImage();

    // The layout depends on whether the file is missing. resized reads that from listen, so this
    // must come after the new state is stored.
    if (missingChanged)
        resized();

    const bool ready = listen.state == ListenStatus::ready;
    // While the source isn't ready the switch shows A, even if B is chosen in the model.
    const bool bShown = listen.bSelected && ready;

    if (abSwitch.bSelected != bShown || abSwitch.bAvailable != ready)
    {
        abSwitch.bSelected = bShown;
        abSwitch.bAvailable = ready;
        abSwitch.repaint();
    }

    updateCompareControl();

    const auto forms = listenStatusForms (listen, curve != nullptr, regions, view.listenRegion);

    if (forms != statusForms)
    {
        statusForms = forms;
        repaint (layout.titleRow.getIntersection (getLocalBounds()));
    }

    // A display change repaints the whole bar. Otherwise just the strip between the two playhead
    // positions is redrawn: from 10.000 to 10.033 s the step exceeds 0.0001 s and repaints, while
    // a paused position does nothing.
    if (changed)
        repaint();
    else if (std::abs (listen.position - oldPosition) > playheadRepaintSeconds)
        repaint (playheadRepaintArea (layout.waveformArea, duration(), oldPosition, listen.position)
                     .getIntersection (getLocalBounds()));
}

// Brings the control in line with the regions and the View without storing anything, so it can run
// on every refresh. The control stays visible when disabled, at half opacity.
void ListenBar::updateCompareControl()
{
    // Without a selected region of this reference the values are the whole track's, whatever
    // the View still says until the controller stores it.
    const bool enabled = findRegionIndex (regions, view.listenRegion) >= 0;
    const int segment = view.compareRegion && enabled ? 1 : 0;

    if (compareTo.selected != segment)
    {
        compareTo.selected = segment;
        compareTo.repaint();
    }

    compareTo.setEnabled (enabled);
    compareTo.setAlpha (enabled ? 1.0f : 0.5f);
}

// Also called by refresh when the file goes missing or returns. The lane needs the new layout
// before its image is rendered.
void ListenBar::resized()
{
    layout = computeListenLayout (getWidth(), getHeight(), listen.state == ListenStatus::fileMissing);
    abSwitch.setBounds (layout.abSwitch);
    compareTo.setVisible (layout.compareVisible);
    compareTo.setBounds (layout.compareControl);
    lane.setLayout (layout);
    rebuildWaveformImage();
}

// Must run after any change to the curve, the regions, the selection, the layout or the display
// scale; repaint alone draws the image as last rendered. Index -1 means no region is selected.
void ListenBar::rebuildWaveformImage()
{
    lane.renderWaveform (curve.get(), view.listenRegion.isEmpty() ? -1 : findRegionIndex (regions, view.listenRegion));
}

// The spots gathered by the last paint, such as a shortened text, win over the tip that mouseMove
// set for the part under the pointer.
juce::String ListenBar::getTooltip()
{
    const auto p = getMouseXYRelative().toFloat();
    const auto spot = tooltipAt (tooltipSpots, p);
    return spot.isNotEmpty() ? spot : juce::SettableTooltipClient::getTooltip();
}

// A negative start means none is waiting, as 0 is a real position. Also gives back the keyboard
// focus wish that runAddMenuAction set for the wait.
void ListenBar::cancelPendingStart()
{
    lane.setPendingStart (-1.0);
    setWantsKeyboardFocus (false);
}

// Takes nothing but a plain Escape during a pending range; returning false lets other keys go on
// to the parent components.
bool ListenBar::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && key.getModifiers() == juce::ModifierKeys()
        && lane.getPendingStart() >= 0.0)
    {
        cancelPendingStart();
        repaint();
        return true;
    }

    return false;
}

//==============================================================================
void ListenBar::mouseMove (const juce::MouseEvent& e)
{
    // The parts are tested in a fixed order and the first match wins; a point outside them all
    // leaves the hover, hint and tip empty.
    const auto p = e.position;
    int part = hoverNothing, index = -1;
    juce::String hint, tip;

    if (layout.matchPill.contains (p))
    {
        part = hoverPill;
        tip = listenTooltips::matchLevel;
    }
    else if (buttonShown() && layout.actionButton.contains (p))
    {
        part = hoverButton;
        tip = actionLocatesFile (listen.state) ? listenTooltips::locate : listenTooltips::restart;
    }
    else if (lane.present() && lane.contains (p))
    {
        part = hoverWaveform;
        const auto s = lane.mapping().timeAt (p.x);
        hint = waveformHoverHint (regions, regionHitAt (p.x), s, lane.getPendingStart() >= 0.0,
                                  listen.state == ListenStatus::ready, selectedId());
    }
    else if (layout.chipStrip.toFloat().contains (p))
    {
        const int chip = chips().chipAt (p.x);

        // A negative index is a point in the strip that is on no chip.
        if (chip >= 0)
        {
            part = hoverChips;
            index = chip;

            // The add chip's index equals the number of regions, so it gets the hover look but not
            // the region tip.
            if (chip < (int) regions.size())
                tip = listenTooltips::chip;
        }
    }

    if (part == hoverPart && index == hoverIndex && hint == lane.getHoverHint())
    {
        // Compared with the x last drawn, so small moves add up instead of being lost: after a
        // line at 100.0, 100.4 is skipped and 100.6 redraws.
        if (part == hoverWaveform && std::abs (p.x - lane.getHoverX()) > hoverRepaintDistance)
        {
            lane.setHover (p.x, hint);
            repaint();
        }
    }
    else
    {
        hoverPart = part;
        hoverIndex = index;
        // An x of -1 tells the lane that the pointer isn't over the waveform.
        lane.setHover (part == hoverWaveform ? p.x : -1.0f, hint);
        repaint();
    }

    // Set on every move, so that an empty tip clears the one of the part just left.
    setTooltip (tip);
}

void ListenBar::mouseExit (const juce::MouseEvent&)
{
    hoverPart = hoverNothing;
    hoverIndex = -1;
    lane.setHover (-1.0f, {});
    repaint();
}

// Relies on the part found by the last mouseMove or drag; over the waveform the lane decides,
// since its cursor depends on what lies under the pointer.
juce::MouseCursor ListenBar::getMouseCursor()
{
    if (hoverPart == hoverPill || hoverPart == hoverButton || hoverPart == hoverChips)
        return juce::MouseCursor::PointingHandCursor;

    if (hoverPart == hoverWaveform && lane.getHoverX() >= 0.0f && lane.present())
        return lane.cursor();

    return juce::MouseCursor::NormalCursor;
}

void ListenBar::mouseDown (const juce::MouseEvent& e)
{
    if (popover != nullptr)
        popover->close();

    // The press may itself use up or drop a pending range start. Comparing before and after
    // detects this, so the bar can give up its wish for keyboard focus too.
    const bool waited = lane.getPendingStart() >= 0.0;
    const auto action = lane.press (e.position, e.mods.isRightButtonDown() || e.mods.isCtrlDown());

    if (waited && lane.getPendingStart() < 0.0)
        cancelPendingStart();

    perform (action);
}

void ListenBar::mouseDrag (const juce::MouseEvent& e)
{
    const auto action = lane.drag (e.position);

    if (! action.redraw)
        return;

    // JUCE sends no mouseMove during a drag, so the waveform is kept as the hovered part here.
    hoverPart = hoverWaveform;

    // Rendering the image again is left to drags that move a region; other drags get by with a
    // repaint.
    if (action.regionsMoved)
        rebuildWaveformImage();

    repaint();
}

void ListenBar::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool secondary = e.mods.isRightButtonDown() || e.mods.isCtrlDown() || e.mods.isPopupMenu();
    const bool ready = listen.state == ListenStatus::ready;

    // A gesture begun on the lane ends there wherever the button is released, so this comes before
    // the tests of the other parts.
    if (lane.getDragMode() != RegionLane::noDrag)
    {
        perform (lane.release (p, secondary, selectedId(), ready));
        return;
    }

    // A secondary click opens the menu of a region chip; the add chip has none. Outside the strip
    // the lane decides what the click means.
    if (secondary)
    {
        if (layout.chipStrip.toFloat().contains (p))
        {
            const int chip = chips().chipAt (p.x);

            if (chip >= 0 && chip < (int) regions.size())
                showRegionMenu (chip, p.toInt());
        }
        else
        {
            perform (lane.release (p, secondary, selectedId(), ready));
        }

        return;
    }

    if (layout.matchPill.contains (p))
        toggleMatchLevel();
    else if (buttonShown() && layout.actionButton.contains (p))
    {
        if (actionLocatesFile (listen.state))
            locateFile();
        else
            model.restartPlayback();
    }
    else if (layout.chipStrip.toFloat().contains (p))
    {
        // The test for the add chip comes first, because its index is one past the end of regions.
        const int chip = chips().chipAt (p.x);

        if (chip == (int) regions.size())
            showAddMenu();
        else if (chip >= 0)
            selectRegion (regions[(size_t) chip].id);
    }
}

void ListenBar::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto layoutOfChips = chips();

    if (! layout.chipStrip.toFloat().contains (e.position) || ! layoutOfChips.scrolls())
        return;

    // Both axes count, so an ordinary vertical wheel scrolls the strip sideways. At offset 100 a
    // delta of 0.5 gives 100 - 60 = 40; a second one would give -20 and stops at 0.
    chipScroll = std::clamp (chipScroll - wheelScrollStep * (wheel.deltaX + wheel.deltaY), 0.0f, layoutOfChips.maxScroll());
    repaint (layout.chipStrip.getIntersection (getLocalBounds()));
}

// Carries out what the lane decided; the lane itself doesn't call the model for these actions.
void ListenBar::perform (const LaneAction& action)
{
    switch (action.kind)
    {
        case LaneAction::none:              break;
        case LaneAction::playAt:            playFrom (action.seconds); break;
        case LaneAction::select:            selectRegion (action.regionId); break;
        case LaneAction::addRegion:         addRegion (action.region); break;
        case LaneAction::openRegionMenu:    showRegionMenu (action.index, action.position); break;

        // The regions are stored before one of them is selected. Selecting goes by id, which the
        // sorting in commitRegions leaves intact.
        case LaneAction::commit:
            commitRegions();

            if (action.regionId.isNotEmpty())
                selectRegion (action.regionId);

            break;
    }

    if (action.redraw)
        repaint();
}

void ListenBar::toggleMatchLevel()
{
    // Read afresh, so that storing the View changes this one flag and doesn't bring back older
    // values of the others.
    view = model.getView();
    view.matchLevel = ! view.matchLevel;
    model.setView (view);
    repaint();
}

//==============================================================================
void ListenBar::addRegion (ReferenceCurve::Region region)
{
    // The region is moved into the list, so its id is read from there and not from the argument.
    const int index = insertRegion (regions, std::move (region), curve != nullptr ? curve->durationSeconds : 0.0);
    const auto id = regions[(size_t) index].id;

    model.setRegions (regions);
    selectRegion (id);
    // Looked up again by id, because selectRegion runs the owner's onChange, after which the
    // earlier index may no longer hold.
    openRegionPopover (findRegionIndex (regions, id), true);
}

void ListenBar::showRegionMenu (int index, juce::Point<int> position)
{
    if (index < 0 || index >= (int) regions.size())
        return;

    // Fixes the playhead, selection and comparison as they were when the menu opened. If it opens
    // at 12 s and the choice falls at 15 s, the region's start still becomes 12 s, as the menu
    // offered.
    RegionMenuContext context { regions[(size_t) index].id, listen.position, selectedId(), view.compareRegion };
    const auto entries = regionMenu (regions, index, context.playhead, context.selected, context.compareRegion);

    // The menu runs asynchronously and can outlive the bar, hence the safe pointer.
    auto menu = makePopupMenu (entries, [safe = juce::Component::SafePointer<ListenBar> (this), context] (int action)
    {
        if (safe != nullptr)
            safe->runRegionMenuAction (action, context);
    });

    menu.setLookAndFeel (&getLookAndFeel());
    // A rectangle of one pixel makes the menu open at the clicked point.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetScreenArea ({ localPointToGlobal (position), localPointToGlobal (position + juce::Point<int> (1, 1)) })
                            .withMinimumWidth (regionMenuWidth)
                            .withStandardItemHeight (listenMenuItemHeight));
}

void ListenBar::runRegionMenuAction (int action, const RegionMenuContext& context)
{
    // The list can change while the menu is open, so the region is found by id; if it is gone,
    // nothing happens.
    const int index = findRegionIndex (regions, context.regionId);

    if (index < 0)
        return;

    // A reference into the list: after commitRegions has sorted, it may stand for another region,
    // so the cases below don't touch it again.
    auto& r = regions[(size_t) index];
    const double t = std::max (context.playhead, 0.0);

    switch ((RegionMenuAction) action)
    {
        case RegionMenuAction::rename:
            openRegionPopover (index, false);
            break;

        case RegionMenuAction::toggleLoop:
            r.loop = ! r.loop;
            commitRegions();
            break;

        case RegionMenuAction::toggleCompare:
            // Switches off only when this very region was the one compared. For another region it
            // is selected first, because setUseRegionForCurve refuses without a selected region.
            if (context.compareRegion && context.selected == context.regionId)
            {
                setUseRegionForCurve (false);
            }
            else
            {
                selectRegion (context.regionId);
                setUseRegionForCurve (true);
            }
            break;

        case RegionMenuAction::startToPlayhead:
            r.start = t;
            commitRegions();
            selectRegion (context.regionId);
            break;

        case RegionMenuAction::endToPlayhead:
            r.end = t;
            commitRegions();
            break;

        case RegionMenuAction::remove:
        {
            // The selection is cleared after the region has left the list, and only if it was this
            // one; removing another region keeps the selection.
            const bool wasSelected = context.selected == context.regionId;
            removeRegion (regions, context.regionId);
            commitRegions();

            if (wasSelected)
                selectRegion ({});

            break;
        }
    }
}

void ListenBar::showAddMenu()
{
    // Taken once, so the menu's text and the action chosen later use the same position while
    // playback goes on.
    const double position = listen.position;
    const auto entries = addRegionMenu (position);

    auto menu = makePopupMenu (entries, [safe = juce::Component::SafePointer<ListenBar> (this), position] (int action)
    {
        if (safe != nullptr)
            safe->runAddMenuAction (action, position);
    });

    const auto chip = chips().chipBounds ((int) regions.size()).toNearestInt();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetScreenArea (localAreaToGlobal (chip))
                            .withMinimumWidth (addMenuWidth)
                            .withStandardItemHeight (listenMenuItemHeight));
}

void ListenBar::runAddMenuAction (int action, double position)
{
    // A negative position would read as no pending start further down, so it is raised to 0.
    const double t = std::max (position, 0.0);

    if (action == (int) AddMenuAction::startPointAtPlayhead)
    {
        // The end of -1 marks a point without an end.
        addRegion ({ {}, {}, t, -1.0, true });
    }
    else if (action == (int) AddMenuAction::regionFromPlayhead)
    {
        // No region exists yet; the lane keeps the start until a click supplies the end or Escape
        // drops it.
        lane.setPendingStart (t);
        repaint();

        // The bar takes the keys while a range waits for its end, so that Escape can cancel it.
        setWantsKeyboardFocus (true);

        // JUCE expects a component to be on screen when it grabs the focus.
        if (isShowing())
            grabKeyboardFocus();
    }
}

void ListenBar::locateFile()
{
    const auto start = locateStartFolder (listen.sourcePath);
    // Held in a member because an asynchronous chooser must stay alive until its callback has run.
    locateChooser = std::make_unique<juce::FileChooser> ("Locate " + sourceFileName (listen.sourcePath), start, audioFileWildcard());

    locateChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe = juce::WeakReference<ListenBar> (this)] (const juce::FileChooser& chooser)
    {
        if (safe == nullptr)
            return;

        const auto file = chooser.getResult();

        // A cancelled chooser returns an empty file, which fails this test and leaves the source
        // as it was.
        if (file.existsAsFile())
            safe->model.relinkSource (file);
    });
}

void ListenBar::openRegionPopover (int index, bool isNew)
{
    // The card is placed in the parent so that it can reach beyond the bar's own bounds; without a
    // parent there is nowhere to show it.
    auto* parent = getParentComponent();

    if (index < 0 || index >= (int) regions.size() || parent == nullptr)
        return;

    auto next = std::make_unique<RegionPopover> (*this, index, isNew);
    const auto& r = regions[(size_t) index];
    const int height = r.isStartPoint() ? RegionPopover::startPointHeight : RegionPopover::rangeHeight;
    next->setSize (RegionPopover::width, height);

    // Replaces, and so destroys, a card that is still open.
    popover = std::move (next);
    parent->addAndMakeVisible (*popover);
    // In the parent's coordinates, as getBounds gives them, near the region's start.
    popover->setTopLeftPosition (regionPopoverPosition (getBounds(), layout.waveformArea, r.start, duration(),
                                                        RegionPopover::width, height));
    popover->updateNameTooltip();

    // Focus can be taken only once the card is in the parent and showing. Selecting the whole name
    // lets typing replace it.
    auto& editor = popover->getNameEditor();

    if (editor.isShowing())
        editor.grabKeyboardFocus();

    editor.selectAll();
}

//==============================================================================
void ListenBar::paint (juce::Graphics& g)
{
    // The painting below adds the spots again. It runs in full even for a partial repaint, so the
    // list is complete after each one.
    tooltipSpots.clear();

    const float physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // The scale only rises: going from 1.0 to 2.0 renders again, going back keeps the finer image.
    if (physicalScale > lane.getScale())
    {
        // A denser display than the image was drawn for: draw it again at that density.
        lane.setScale (physicalScale);
        rebuildWaveformImage();
    }

    g.fillAll (Theme::listenBarBackground);
    g.setColour (Theme::hairline);
    g.fillRect (juce::Rectangle<int> (0, 0, getWidth(), 1));

    paintMatchPill (g);
    paintTitleRow (g);

    if (buttonShown())
        paintActionButton (g);

    lane.paint (g, tooltipSpots, selectedId(), listen, hoverPart == hoverWaveform);
    paintHintRow (g);
    paintRegionChips (g, chips(), regions, view.listenRegion.isEmpty() ? -1 : findRegionIndex (regions, view.listenRegion),
                      hoverPart == hoverChips ? hoverIndex : -1, tooltipSpots);

    if (layout.compareRow.getWidth() > 0 && layout.compareRow.getHeight() > 0)
    {
        g.setColour (Theme::textMuted);
        g.setFont (Fonts::font (700, 9.5f, 0.1f));
        g.drawText ("COMPARE TO", layout.compareRow.toFloat(), juce::Justification::centredLeft, false);
    }

    // Drawn last, so the bubbles lie over the hint row and the chips.
    lane.paintBubbles (g);
}

void ListenBar::paintMatchPill (juce::Graphics& g)
{
    const auto pill = layout.matchPill;
    const float x = pill.getX(), y = pill.getY(), w = pill.getWidth(), h = pill.getHeight();

    g.setColour (hoverPart == hoverPill ? Theme::lilac.withAlpha ((juce::uint8) 0x99) : faintOutline());
    // The half pixel inset puts the 1 px line on whole pixels; the lower bounds keep a very narrow
    // pill from getting a negative size.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), h / 2.0f, 1.0f);

    const auto labelFont = Fonts::font (600, 11.5f);
    const juce::String label ("Match level");
    const auto parts = layoutMatchPill (pill, textWidth (labelFont, label));
    drawSwitch (g, parts.switchTrack.getX(), parts.switchTrack.getY(), view.matchLevel);

    g.setColour (Theme::textSecondary);
    g.setFont (labelFont);
    g.drawText (label, parts.label, juce::Justification::centredLeft, false);

    if (showsGainReadout (listen, view.matchLevel))
    {
        const auto font = Fonts::font (700, 11.5f);
        // Uses the gain that refresh last released for display, so a partial repaint can't show a
        // different number.
        const auto whole = gainReadoutText (shownGainDb);
        const auto text = fitGainReadout (shownGainDb, parts.readout.getWidth(),
                                          [&font] (const juce::String& t) { return textWidth (font, t); });

        g.setColour (listen.gainLimited ? Theme::yellow : Theme::lilac);
        g.setFont (font);
        g.drawText (text, parts.readout, juce::Justification::centredLeft, false);

        // What the pill had no room for is told by the tooltip.
        if (text != whole)
            tooltipSpots.push_back ({ text.isEmpty() ? pill : parts.readout, whole });
    }
}

// Shares the row out in two passes: the kept forms of the status decide how much width it claims
// beside the name, then the fullest choice from statusForms is fitted into what it was given.
ListenBar::TitleRowTexts ListenBar::titleRowTexts() const
{
    const auto row = layout.titleRow.toFloat();
    const float w = row.getWidth();
    // Leaves out the button and its gap without going below 0: a row of 80 px with 100 px to
    // reserve gives 80 - 80 = 0.
    const float room = w - std::min (w, layout.actionButton.getWidth() + (float) ListenLayout::buttonGap);

    const auto name = listenTitleText (curve.get());
    // Whole pixels, so that the room left for a kept form is not a rounding error short of it.
    const auto statusWidth = [] (const juce::String& text) { return std::ceil (symbolTextWidth (statusFont(), text)); };
    const auto kept = fitStatusText (listenStatusKeptForms (listen, curve != nullptr), room, statusWidth);
    const auto fit = fitTitleRow (room, textWidth (nameFont(), name), kept.isEmpty() ? 0.0f : statusWidth (kept));
    return { fit, name, fitStatusText (statusForms, fit.statusWidth, statusWidth) };
}

void ListenBar::paintTitleRow (juce::Graphics& g)
{
    const auto row = layout.titleRow.toFloat();
    const float x = row.getX(), y = row.getY(), h = row.getHeight();
    const auto texts = titleRowTexts();
    const auto& fit = texts.fit;

    if (fit.nameWidth > 0.0f)
    {
        g.setColour (Theme::textMuted);
        g.setFont (nameFont());
        drawTextWithTooltipSpot (tooltipSpots, g, texts.name, juce::Justification::centredLeft,
                                 curve != nullptr ? curve->name : juce::String(), { x, y, fit.nameWidth, h });
    }

    g.setColour (listen.bSelected && listen.state == ListenStatus::ready ? juce::Colours::white : Theme::textSecondary);
    g.setFont (statusFont());
    drawSymbolText (g, texts.status, juce::Rectangle<float> (x + fit.statusX, y, fit.statusWidth, h));
}

void ListenBar::paintActionButton (juce::Graphics& g)
{
    const auto b = layout.actionButton;
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    g.setColour (hoverPart == hoverButton ? Theme::lilac : Theme::hairline.withAlpha ((juce::uint8) 0x24));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), h / 2.0f, 1.0f);

    // 10 px of padding on each side. A 90 px button leaves 70: icon 14, gap 6, text 50. One of 30
    // px leaves 10, all for the icon, and gap and text become 0.
    const float cx = x + 10.0f, cw = std::max (w - 20.0f, 0.0f);
    const bool locates = actionLocatesFile (listen.state);
    juce::Rectangle<float> textArea (cx, y, cw, h);

    g.setColour (Theme::textPrimary);

    if (! locates)
    {
        // Parsed once and shared by all bars; the transform brings it to size and centres it in
        // the 14 px box.
        static const juce::Path restartIcon = juce::Drawable::parseSVGPath ("M3.5 3v4h4M3.8 7A5 5 0 1 1 4.6 11");
        const float iw = std::min (cw, 14.0f);
        const auto transform = juce::AffineTransform::scale (0.875f).translated (cx + (iw - 14.0f) / 2.0f, y + (h - 14.0f) / 2.0f);
        g.strokePath (restartIcon, juce::PathStrokeType (1.575f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      transform);
        const float gap = std::min (cw - iw, 6.0f);
        textArea = { cx + iw + gap, y, std::max (cw - iw - gap, 0.0f), h };
    }

    g.setFont (Fonts::font (600, 11.5f));
    g.drawText (locates ? juce::String::fromUTF8 ("Locate file\xe2\x80\xa6") : juce::String ("Restart"), textArea,
                juce::Justification::centredLeft, false);
}

void ListenBar::paintHintRow (juce::Graphics& g)
{
    const auto row = layout.hintRow.toFloat();
    const float x = row.getX(), y = row.getY(), w = row.getWidth(), h = row.getHeight();
    const auto font = Fonts::font (500, 10.0f);
    const auto widthOf = [&font] (const juce::String& text) { return textWidth (font, text); };

    g.setFont (font);
    g.setColour (Theme::textMuted);
    const auto durationText = formatTime (duration());
    g.drawText ("0:00", row, juce::Justification::centredLeft, false);
    g.drawText (durationText, row, juce::Justification::centredRight, false);

    // The hint has to fit between the two times at the row's ends; an empty result means there is
    // nothing to show or no room for it.
    const auto fit = fitHint (hintRowText (curve != nullptr, listen, lane.getPendingStart() >= 0.0), w, widthOf (durationText), widthOf);

    if (fit.hint.isEmpty())
        return;

    // Centres the whole group, hint, key cap and closing text together, and not the hint alone.
    const float x0 = x + (w - fit.total) / 2.0f;
    const float w1 = std::min (fit.total, widthOf (fit.hint) + 1.0f);
    g.drawText (fit.hint, juce::Rectangle<float> (x0, y, w1, h), juce::Justification::centredLeft, false);

    if (! fit.keyed)
        return;

    // Shares what the hint left over: of 60 px the key takes 14, the gap 3 and the text 43. With
    // less room the text shrinks first, then the gap, then the key's cell.
    const float rem = fit.total - w1, cw = std::min (rem, 14.0f);
    const float ox = x0 + w1 + (cw - 13.0f) / 2.0f, oy = y + (h - 13.0f) / 2.0f;

    g.setColour (Theme::textDim);
    g.drawRoundedRectangle (ox + 0.5f, oy + 0.5f, 12.0f, 12.0f, 3.0f, 1.0f);
    g.fillRect (juce::Rectangle<float> (ox + 1.0f, oy + 11.5f, 11.0f, 1.0f));
    g.setColour (Theme::textSecondary);
    g.setFont (Fonts::font (700, 9.0f));
    g.drawText ("B", juce::Rectangle<float> (ox, oy, 13.0f, 13.0f), juce::Justification::centred, false);

    const float gap = std::min (rem - cw, 3.0f);
    g.setColour (Theme::textMuted);
    g.setFont (font);
    // Leading blanks are dropped because the gap already sets the distance to the key.
    g.drawText (keyCapText.trimStart(), juce::Rectangle<float> (x0 + w1 + cw + gap, y, std::max (rem - cw - gap, 0.0f), h),
                juce::Justification::centredLeft, false);
}

} // namespace quenlis
