/*
 * Shows the reference library as a collapsible, scrolling list and turns clicks, keys, menus and
 * drops into model changes or library commands. refresh() and layoutAndRepaint() lead to
 * resized(), which rebuilds the rows from the library, the model's view and the pending jobs;
 * painting, hit testing, keyboard steps and drops then read those same rows. Analyses are tracked
 * by job id until takeEndedJobs() finds that they have ended. tick() drives the glow, the spinner,
 * the just-added tint and scrolling during a drag, and its timing constants assume 30 calls a
 * second.
 */
#include "ReferencesPanel.h"

#include "ReferenceDrop.h"
#include "ReferenceLabels.h"
#include "ReferenceMenus.h"
#include "ReferenceRowPainter.h"
#include "library/LibraryService.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"
#include "ui/base/MenuModel.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    // A press has to travel this far to become a drag. A shorter move leaves dragStarted false, so
    // listMouseUp() still takes it as a click.
    constexpr int dragThresholdPx = 6;
    constexpr int scrollMarginPx = 6;
    constexpr int headerDropSlackPx = 6;
    constexpr int autoScrollBorderPx = 28;
    constexpr int autoScrollStepPx = 10;
    constexpr int glowReachPx = 14;
    constexpr float tickSeconds = 1.0f / 30.0f;
    constexpr float spinnerTurnsPerTick = 0.05f;        // 1.5 turns a second at 30 Hz

    juce::Path svgPath (const char* data)
    {
        return juce::Drawable::parseSVGPath (data);
    }

    // Counts up from an arbitrary start and ignores changes of the system clock, so the deadlines
    // in justAdded can be compared with it but mean nothing outside this run.
    double nowMs()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
}

//==============================================================================
ReferencesPanel::ReferencesPanel (EditorModel& m)
    : collapseButton ("Collapse the References list", svgPath ("M9.5 3.5 5 8l4.5 4.5M13 3.5v9"), 16.0f, 1.6f),
      expandButton ("Expand References", svgPath ("M6.5 3.5 11 8l-4.5 4.5M3 3.5v9"), 16.0f, 1.6f),
      model (m)
{
    addButton.setColour (juce::TextButton::buttonColourId, Theme::surface);
    addButton.setColour (juce::TextButton::textColourOffId, Theme::textPrimary);
    addButton.getProperties().set ("leadingGlyph", "+");
    addButton.getProperties().set ("leadingColour", Theme::lilac.toString());

    plusButton.setColour (juce::TextButton::textColourOffId, Theme::lilac);
    plusButton.setTooltip ("Add reference");

    collapseButton.onClick = [this] { setCollapsed (true); };
    expandButton.onClick = [this] { setCollapsed (false); };
    addButton.onClick = [this] { showAddMenu (addButton); };
    plusButton.onClick = [this] { showAddMenu (plusButton); };
    // A full refresh and not just a repaint: a status text makes resized() reserve room under the
    // add button, which can shorten the list.
    commands.onFailure = [this] (const juce::String& text) { status = text; refresh(); };
    commands.onSuccess = [this]
    {
        if (status.isNotEmpty())
        {
            status.clear();
            refresh();
        }
    };
    commands.onJobStarted = [this] (int jobId) { addPendingJob (jobId, false); };

    // The false leaves ownership of content with the panel, so the viewport never deletes it. The
    // destructor detaches it for the same reason.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (6);
    viewport.setWantsKeyboardFocus (false);
    // Clicks in the list must not move the focus to content: the panel itself takes it in
    // listMouseDown(), because keyPressed() and the highlight outline depend on the panel having
    // it.
    content.setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (true);

    for (auto* c : std::initializer_list<juce::Component*> { &collapseButton, &expandButton, &addButton, &plusButton, &viewport })
        addAndMakeVisible (c);

    service().addChangeListener (this);
    service().addJobListener (this);
}

// The listeners go first, so the service can no longer call into a panel that is being taken
// apart.
ReferencesPanel::~ReferencesPanel()
{
    service().removeJobListener (this);
    service().removeChangeListener (this);
    viewport.setViewedComponent (nullptr, false);
}

LibraryService& ReferencesPanel::service()
{
    return model.getLibraryService();
}

// Returns nullptr for -1 and for an index past the end, so a row without an entry can be passed
// straight in. The pointer leads into the library's own vector: don't hold it across anything that
// may change the library.
const LibraryEntry* ReferencesPanel::entryAt (int index)
{
    const auto& entries = service().getLibrary().entries;
    return juce::isPositiveAndBelow (index, (int) entries.size()) ? &entries[(size_t) index] : nullptr;
}

// Calls resized() directly because the rows can change while the panel's size stays the same, and
// JUCE sends no resize then.
void ReferencesPanel::layoutAndRepaint()
{
    resized();
    repaint();
    content.repaint();
}

//==============================================================================
bool ReferencesPanel::isCollapsed()
{
    return model.getView().referencesCollapsed;
}

// The view is a copy, so the change takes effect only through setView(). The new state is laid out
// at the current width before onCollapsedChanged runs; if the owner then changes the width,
// resized() runs again.
void ReferencesPanel::setCollapsed (bool collapsed)
{
    auto view = model.getView();
    view.referencesCollapsed = collapsed;
    model.setView (view);
    layoutAndRepaint();

    if (onCollapsedChanged)
        onCollapsedChanged();
}

void ReferencesPanel::toggleFolder (const juce::String& folder)
{
    auto view = model.getView();

    if (view.openFolders.contains (folder))
        view.openFolders.removeString (folder);
    else
        view.openFolders.add (folder);

    model.setView (view);
    layoutAndRepaint();
}

// Sends out the active reference's curve before the layout. An id with no entry in the library
// sends nullptr, so a missing reference shows no curve.
void ReferencesPanel::refresh()
{
    const auto id = model.getReferenceId();

    if (onActiveCurve)
    {
        const auto listed = service().getLibrary().findEntry (id) != nullptr;
        onActiveCurve (listed ? service().getCurve (id) : nullptr);
    }

    layoutAndRepaint();
}

// The highlight outline shows only while the panel has the keyboard focus.
void ReferencesPanel::focusGained (FocusChangeType)     { content.repaint(); }
void ReferencesPanel::focusLost (FocusChangeType)       { content.repaint(); }

void ReferencesPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The service itself announces library and settings changes; its job listeners hear the rest.
    if (source == &service())
        refresh();
    else
        takeEndedJobs();
}

// Starts the glow from phase 0. It runs until tick() finds an entry in the library or a pending
// job.
void ReferencesPanel::startGlow()
{
    glow = true;
    glowPhase = 0.0f;
    repaint();
}

// The id stays in the list until takeEndedJobs() drops it. With makeActive set, the saved result
// also becomes the model's reference. Clearing the status removes an earlier failure's text and
// gives its space back to the list.
void ReferencesPanel::addPendingJob (int jobId, bool makeActive)
{
    pendingJobIds.push_back (jobId);

    if (makeActive)
        jobsToMakeActive.insert (jobId);

    status.clear();
    layoutAndRepaint();
}

//==============================================================================
int ReferencesPanel::rebuildRows (int width)
{
    const auto& library = service().getLibrary();
    const auto view = model.getView();

    ReferenceRowInput input;
    input.entries = &library.entries;
    input.folders = library.folders;
    input.openFolders = view.openFolders;
    input.activeId = model.getReferenceId();
    input.collapsed = view.referencesCollapsed;
    input.width = width;

    // A job the service no longer knows gets no row here, but its id stays in pendingJobIds until
    // takeEndedJobs() removes it.
    for (const auto id : pendingJobIds)
        if (const auto job = service().jobProgress (id))
            input.jobs.push_back ({ id, job->request.folder, job->request.replaceId.isNotEmpty() });

    auto set = buildReferenceRows (input);
    // Reference rows hold indices into the library's entries, so they are right only for the
    // library they were built from. After a change to the entries, the rows have to be rebuilt
    // before an index is used again.
    rows = std::move (set.rows);
    guideLines = std::move (set.guideLines);
    return set.height;
}

void ReferencesPanel::resized()
{
    const auto collapsed = isCollapsed();
    collapseButton.setVisible (! collapsed);
    addButton.setVisible (! collapsed);
    expandButton.setVisible (collapsed);
    plusButton.setVisible (collapsed);

    // Converts a view that still carries a closed-folder list: with folders A, B and C and B
    // closed, A and C become open. The list is reset before setView(), so the stored view no
    // longer has one and the next layout skips this step.
    if (auto view = model.getView(); view.closedFolders.has_value())
    {
        view.openFolders = openFoldersFromClosed (service().getLibrary().folders, *view.closedFolders);
        view.closedFolders.reset();
        model.setView (view);
    }

    // Chips and full rows have different heights, so the old scroll position means nothing after a
    // switch. The newline is a marker that differs even from an empty id, which makes
    // scrollActiveIntoView() run again for the same reference.
    if (collapsed != lastCollapsed)
    {
        lastCollapsed = collapsed;
        lastScrolledId = "\n";
        viewport.setViewPosition (0, 0);
    }

    // Read before the bounds change, since the viewport may shift its position while it and the
    // content are being resized. Setting it again below keeps the user's place as far as the new
    // height allows.
    const auto position = viewport.getViewPosition();
    // The rows come before the layout because their total height decides how tall the viewport is
    // and where the add button goes.
    const auto height = rebuildRows (ReferencesLayout::rowWidth (getWidth(), collapsed));
    // This has to match the conditions under which paint() draws a status or the empty-library
    // text; otherwise the text would have no room, or room would be kept for nothing.
    const auto reserve = status.isNotEmpty() || (service().getLibrary().entries.empty() && pendingJobIds.empty());
    const auto layout = ReferencesLayout::compute (getWidth(), getHeight(), collapsed, height, reserve);

    headerArea = layout.headerArea;

    if (collapsed)
    {
        expandButton.setBounds (layout.expandButton);
        plusButton.setBounds (layout.plusButton);
    }
    else
    {
        collapseButton.setBounds (layout.collapseButton);
        addButton.setBounds (layout.addButton);
    }

    viewport.setBounds (layout.viewport);
    content.setSize (layout.contentWidth, layout.contentHeight);
    viewport.setViewPosition (position);
    scrollActiveIntoView();
}

// Scrolls once for each change of the active id, so later layouts don't pull the list back after
// the user has scrolled away. The id is noted before the search, so one without a row counts as
// handled too.
void ReferencesPanel::scrollActiveIntoView()
{
    const auto id = model.getReferenceId();

    if (id == lastScrolledId)
        return;

    lastScrolledId = id;
    const auto target = scrollTargetRow (rows, service().getLibrary().entries, id);

    if (target < 0)
        return;

    const auto& row = rows[(size_t) target].bounds;
    const auto top = viewport.getViewPositionY();
    const auto newTop = scrollTopToShow (top, viewport.getViewHeight(), row.getY(), row.getBottom(), scrollMarginPx);

    if (newTop != top)
        viewport.setViewPosition (viewport.getViewPositionX(), newTop);
}

// Gives two answers: overHeader for the top-level drop zone, or else the folder header or
// reference under the point. The zone reaches 6 px above and below the header, so a header from y
// 12 to 34 accepts 6 up to 40. When collapsed, the header area has no width and never matches. The
// viewport test keeps rows that are scrolled out of sight from catching points over other
// controls.
const ReferencesPanel::Row* ReferencesPanel::dropRowAt (juce::Point<int> p, bool& overHeader)
{
    overHeader = headerArea.expanded (0, headerDropSlackPx).contains (p);

    if (overHeader || ! viewport.getBounds().contains (p))
        return nullptr;

    const auto* row = rowAt (rows, content.getLocalPoint (this, p));
    return row != nullptr && (row->kind == Row::folderHeader || row->kind == Row::reference) ? row : nullptr;
}

// An empty string means the top level and nullopt means no target, so callers must test
// has_value() and not just for an empty name. A reference row stands for the folder that holds it.
std::optional<juce::String> ReferencesPanel::dropFolderAt (juce::Point<int> p)
{
    bool overHeader = false;
    const auto* row = dropRowAt (p, overHeader);

    if (overHeader)
        return juce::String();

    return row != nullptr ? std::optional<juce::String> (row->folder) : std::nullopt;
}

std::optional<juce::String> ReferencesPanel::referenceIdAt (juce::Point<int> p)
{
    bool overHeader = false;
    const auto* row = dropRowAt (p, overHeader);

    if (overHeader)
        return juce::String();

    if (row != nullptr && row->kind == Row::folderHeader)
        return row->folder;

    if (const auto* entry = row != nullptr ? entryAt (row->entryIndex) : nullptr)
        return entry->id;

    return {};
}

//==============================================================================
void ReferencesPanel::activate (int entryIndex)
{
    const auto* entry = entryAt (entryIndex);

    if (entry == nullptr)
        return;

    // Moves the keyboard highlight along with a click, so the next Up or Down starts from the
    // reference just chosen.
    highlightIndex = entryIndex;
    // Copied before the model is told, because the entry pointer is good only while the library's
    // entries stay as they are.
    const auto id = entry->id, name = entry->name;
    model.setReference (id, name);
    refresh();
}

void ReferencesPanel::listMouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    pressedIndex = -1;
    pressedId.clear();

    if (isShowing())
        grabKeyboardFocus();

    // pressedIndex is still -1 at this point, so a press on a collapsed chip can never start a
    // drag.
    if (isCollapsed())
        return;

    if (const auto* row = rowAt (rows, e.getPosition()); row != nullptr && row->kind == Row::reference)
    {
        pressedIndex = row->entryIndex;

        if (const auto* entry = entryAt (pressedIndex))
            pressedId = entry->id;
    }
}

void ReferencesPanel::listMouseUp (const juce::MouseEvent& e)
{
    // A drag also ends in a mouse-up here, which must not activate the reference or open its menu.
    if (dragStarted)
        return;

    const auto p = e.getPosition();
    const auto* row = rowAt (rows, p);

    if (row == nullptr)
        return;

    if (row->kind == Row::folderHeader)
    {
        // The copy is needed: toggleFolder() rebuilds the rows, which leaves both row and a
        // reference to its folder name dangling.
        const auto folder = row->folder;
        toggleFolder (folder);
        return;
    }

    if (row->kind != Row::reference)
        return;

    // Ctrl with the left button opens the menu on every platform, not only on macOS, where
    // isPopupMenu() already covers it.
    const auto menuClick = e.mods.isPopupMenu() || (e.mods.isLeftButtonDown() && e.mods.isCtrlDown());
    const auto inMenuStrip = p.x > row->bounds.getRight() - ReferenceRowMetrics::menuStripWidth;
    const auto index = row->entryIndex;

    // The strip applies only to full rows. With a right edge at 236, x = 209 opens the menu and
    // 208 activates. A chip is 28 px, as wide as the strip, so without the collapsed test nearly
    // all of it would open the menu.
    if (! isCollapsed() && (menuClick || inMenuStrip))
        showRowMenu (index, p);
    else
        activate (index);
}

// Up and Down move only the highlight; the model's reference changes on Return. Keys with a
// modifier, other keys and an empty list return false, so they pass on to the parent.
bool ReferencesPanel::keyPressed (const juce::KeyPress& key)
{
    const auto order = keyboardOrder (rows);

    if (order.empty())
        return false;

    const auto mods = key.getModifiers();
    const auto plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());

    if (! plain)
        return false;

    const auto found = std::find (order.begin(), order.end(), highlightIndex);
    // The highlight is a library index, while steps are counted in positions. With order {4, 0, 2}
    // and highlight 0, pos is 1, and Down goes to position 2, which is library index 2. A
    // highlighted reference with no row, such as one in a closed folder, gives -1.
    const auto pos = found == order.end() ? -1 : (int) (found - order.begin());

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        if (pos >= 0)
            activate (highlightIndex);

        return true;
    }

    const auto up = key.getKeyCode() == juce::KeyPress::upKey;

    if (! up && key.getKeyCode() != juce::KeyPress::downKey)
        return false;

    const auto next = stepHighlight (pos, up ? -1 : 1, (int) order.size());
    highlightIndex = order[(size_t) next];

    for (const auto& row : rows)
    {
        if (row.kind == Row::reference && row.entryIndex == highlightIndex)
        {
            const auto top = viewport.getViewPositionY();
            const auto newTop = scrollTopToShow (top, viewport.getViewHeight(), row.bounds.getY(), row.bounds.getBottom(), 0);

            if (newTop != top)
                viewport.setViewPosition (viewport.getViewPositionX(), newTop);

            break;
        }
    }

    content.repaint();
    return true;
}

//==============================================================================
void ReferencesPanel::takeEndedJobs()
{
    auto changed = false;

    for (auto it = pendingJobIds.begin(); it != pendingJobIds.end();)
    {
        const auto job = service().jobProgress (*it);
        auto remove = true;

        if (! job.has_value())
        {
        }
        else if (job->finished && job->saved)
        {
            // Stores the time at which the tint ends, not the time of saving. tick() erases the
            // entry once that has passed.
            justAdded[job->savedId] = nowMs() + ReferenceLabels::justAddedMs;

            if (jobsToMakeActive.count (*it) > 0)
                model.setReference (job->savedId, job->savedName);
        }
        else if (job->finished && job->message.isNotEmpty())
        {
            status = job->title + ": " + job->message;
        }
        else
        {
            remove = false;
        }

        if (remove)
        {
            // Has to come before the vector erase, which invalidates the iterator that *it reads
            // through.
            jobsToMakeActive.erase (*it);
            it = pendingJobIds.erase (it);
            changed = true;
        }
        else
        {
            ++it;
        }
    }

    // One refresh after the loop serves all ended jobs. The layout reads pendingJobIds, so it
    // should see the list only once it is complete.
    if (changed)
        refresh();
}

void ReferencesPanel::tick()
{
    const auto& library = service().getLibrary();

    if (glow)
    {
        if (library.entries.empty() && pendingJobIds.empty())
        {
            glowPhase += tickSeconds;
            // The glow surrounds whichever button is on show, so only that button's surroundings
            // are repainted, 14 px out on each side.
            const auto& target = addButton.isVisible() ? static_cast<juce::Component&> (addButton) : plusButton;
            repaint (target.getBounds().expanded (glowReachPx).getIntersection (getLocalBounds()));
        }
        else
        {
            glow = false;
            glowPhase = 0.0f;
            repaint();
        }
    }

    // With no pending job and no tint left, this block is skipped, so an idle list is not
    // repainted 30 times a second.
    if (! pendingJobIds.empty() || ! justAdded.empty())
    {
        spinnerPhase += spinnerTurnsPerTick;
        // Keeps the phase in 0 to 1: 0.98 + 0.05 gives 1.03, which wraps to 0.03.
        spinnerPhase -= std::floor (spinnerPhase);
        const auto now = nowMs();

        for (auto it = justAdded.begin(); it != justAdded.end();)
            it = it->second < now ? justAdded.erase (it) : std::next (it);

        content.repaint();
    }

    // Runs on each tick because a pointer held still near the edge sends no drag moves, yet the
    // list should keep scrolling.
    autoScrollDrag();
}

//==============================================================================
void ReferencesPanel::Content::paint (juce::Graphics& g)          { panel.paintList (g); }
void ReferencesPanel::Content::mouseDown (const juce::MouseEvent& e)  { panel.listMouseDown (e); }
void ReferencesPanel::Content::mouseUp (const juce::MouseEvent& e)    { panel.listMouseUp (e); }
void ReferencesPanel::Content::mouseDrag (const juce::MouseEvent& e)  { panel.listMouseDrag (e); }
// paintList() works out the hover look from the mouse position, so a move needs a repaint but no
// stored state.
void ReferencesPanel::Content::mouseMove (const juce::MouseEvent&)    { repaint(); }
void ReferencesPanel::Content::mouseExit (const juce::MouseEvent&)    { repaint(); }

// The spots are those collected by the last paintList(), in content's coordinates, so they match
// what is on screen.
juce::String ReferencesPanel::Content::getTooltip()
{
    return tooltipAt (panel.tooltipSpots, getMouseXYRelative().toFloat());
}

//==============================================================================
// Menus and dialogs

void ReferencesPanel::showAddMenu (juce::Component& target)
{
    // Expanding first also lays out the add button, whose width is used below for the menu's
    // minimum width.
    if (isCollapsed())
        setCollapsed (false);

    // The menu is asynchronous and can outlast the panel. The callback therefore holds a pointer
    // that turns null when the panel is deleted.
    juce::Component::SafePointer<ReferencesPanel> safe (this);
    auto menu = makePopupMenu (ReferenceMenus::addMenu(), [safe] (int action)
    {
        if (safe == nullptr)
            return;

        switch (action)
        {
            case ReferenceMenus::addAudioFile:      if (safe->onAddAudioFile) safe->onAddAudioFile(); break;
            case ReferenceMenus::addFromLibrary:    safe->commands.chooseCurveFile(); break;
            case ReferenceMenus::addNewFolder:      safe->commands.showNewFolderDialog(); break;
            default: break;
        }
    });

    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target)
                                                  .withMinimumWidth (std::max (180, addButton.getWidth()))
                                                  .withStandardItemHeight (30));
}

juce::PopupMenu ReferencesPanel::makeRowMenu (const LibraryEntry& entry, juce::StringArray& moveTargets)
{
    return commands.makeRowMenu (entry, moveTargets);
}

void ReferencesPanel::rowMenuChosen (const juce::String& id, int chosen, const juce::StringArray& moveTargets)
{
    commands.rowMenuChosen (id, chosen, moveTargets);
}

void ReferencesPanel::showRowMenu (int entryIndex, juce::Point<int> positionInContent)
{
    if (const auto* entry = entryAt (entryIndex))
        commands.showRowMenu (*entry, content.localPointToGlobal (positionInContent));
}

void ReferencesPanel::showNewFolderDialog()                  { commands.showNewFolderDialog(); }
void ReferencesPanel::reanalyseEntry (const juce::String& id) { commands.reanalyse (id); }
void ReferencesPanel::deleteEntry (const juce::String& id)    { commands.remove (id); }

void ReferencesPanel::renameEntry (int entryIndex)
{
    if (const auto* entry = entryAt (entryIndex))
        commands.showRenameDialog (entry->id);
}

//==============================================================================
// Drag and drop

void ReferencesPanel::listMouseDrag (const juce::MouseEvent& e)
{
    if (pressedIndex < 0 || dragStarted || e.getDistanceFromDragStart() < dragThresholdPx)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    const auto* entry = entryAt (pressedIndex);

    // A library change since the press renumbers the entries: never drag another reference.
    if (container == nullptr || entry == nullptr || entry->id != pressedId)
        return;

    // Set before the drag begins, so further mouse moves don't start a second one and the final
    // mouse-up is not taken as a click.
    dragStarted = true;

    // The true clears the image, which leaves the corners outside the rounded rectangle
    // transparent. The inner scope ends the drawing before the image is handed on.
    juce::Image image (juce::Image::ARGB, 160, 28, true);
    {
        juce::Graphics g (image);
        g.setColour (Theme::surface.withAlpha ((juce::uint8) 0xe6));
        g.fillRoundedRectangle (0.0f, 0.0f, 160.0f, 28.0f, 6.0f);
        g.setColour (Theme::textPrimary);
        g.setFont (Fonts::font (500, 12.0f));
        g.drawText (entry->name, juce::Rectangle<float> (10.0f, 0.0f, 145.0f, 28.0f), juce::Justification::centredLeft, true);
    }

    container->startDragging (ReferenceDrop::rowDescription (entry->id), &content, juce::ScaledImage (image, 1.0), false);
}

bool ReferencesPanel::isInterestedInDragSource (const SourceDetails& details)
{
    return ReferenceDrop::isRowDescription (details.description);
}

void ReferencesPanel::itemDragMove (const SourceDetails& details)
{
    // The position is stored in panel coordinates, so autoScrollDrag() can find the row under it
    // again after the content has moved.
    dragHovering = true;
    dragPosition = details.localPosition;
    dropTarget = dropFolderAt (dragPosition);
    repaint();
    content.repaint();
}

void ReferencesPanel::itemDragExit (const SourceDetails&)
{
    dragHovering = false;
    dragPosition = {};
    dropTarget.reset();
    repaint();
    content.repaint();
}

void ReferencesPanel::itemDropped (const SourceDetails& details)
{
    // Worked out afresh from the drop point, since the list may have scrolled since the last move.
    // The hover state is cleared before the move command, so a refresh caused by it draws no drop
    // highlight. An empty target moves the reference to the top level; no target does nothing.
    const auto target = dropFolderAt (details.localPosition);
    dragHovering = false;
    dragPosition = {};
    dropTarget.reset();

    if (target.has_value())
        commands.move (ReferenceDrop::idFromDescription (details.description.toString()), *target);

    repaint();
    content.repaint();
}

void ReferencesPanel::autoScrollDrag()
{
    if (! dragHovering || content.getHeight() <= viewport.getViewHeight())
        return;

    const auto p = viewport.getLocalPoint (this, dragPosition);

    // Returns true only if the list moved. A different row may then lie under the resting pointer,
    // so the target is looked up again. At 10 px a tick, the speed is at most 300 px a second at
    // 30 Hz.
    if (viewport.autoScroll (p.x, p.y, autoScrollBorderPx, autoScrollStepPx))
    {
        dropTarget = dropFolderAt (dragPosition);
        repaint();
        content.repaint();
    }
}

bool ReferencesPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    return ReferenceDrop::acceptsFiles (files);
}

void ReferencesPanel::filesDropped (const juce::StringArray& files, int, int)
{
    // The plan is told whether anyone takes audio files. Curves are imported first, then a planned
    // audio file goes to onAudioFile.
    const auto plan = ReferenceDrop::plan (files, onAudioFile != nullptr);

    commands.importCurves (plan.curves);

    if (plan.audio.has_value() && onAudioFile)
        onAudioFile (*plan.audio);
}

//==============================================================================
// Drawing

void ReferencesPanel::paint (juce::Graphics& g)
{
    g.setColour (Theme::hairline);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());

    if (glow)
        ReferenceRowPainter::drawGlow (g, (addButton.isVisible() ? static_cast<juce::Component&> (addButton) : plusButton).getBounds(),
                                       glowPhase);

    if (isCollapsed())
        return;

    // Lights up only for a target that holds an empty name, the top level. Having no target at all
    // keeps the muted colour.
    g.setColour (dropTarget.has_value() && dropTarget->isEmpty() ? Theme::lilac : Theme::textMuted);
    g.setFont (Fonts::font (600, 11.0f, 0.12f));
    g.drawText ("REFERENCES", headerArea, juce::Justification::centredLeft, false);

    const auto add = addButton.getBounds();

    // A failure goes first: in an empty library it is most likely why the library is empty.
    if (status.isNotEmpty())
    {
        g.setColour (Theme::yellow);
        g.setFont (Fonts::font (500, 11.0f));
        g.drawFittedText (status, { add.getX(), add.getY() + 44, add.getWidth(), 34 }, juce::Justification::centredTop, 2);
    }
    else if (service().getLibrary().entries.empty() && pendingJobIds.empty())
    {
        g.setColour (Theme::textMuted);
        g.setFont (Fonts::font (500, 11.0f));
        // Starts 12 px below the 36 px button and ends 76 px below it, which fits into the 70 px
        // reserve plus the panel's 12 px bottom margin.
        g.drawFittedText ("Add a track you want your mix to sound like, or drop an audio file here. Its curve is saved "
                          "to your library, so every session and the Quenlis app can use it.",
                          { add.getX(), add.getY() + 48, add.getWidth(), 64 }, juce::Justification::centredTop, 4);
    }
}

void ReferencesPanel::paintList (juce::Graphics& g)
{
    // Collected anew on each paint by the row painter; without this, spots of rows that have moved
    // or gone would pile up.
    tooltipSpots.clear();

    const auto& library = service().getLibrary();
    const auto& entries = library.entries;
    const auto activeId = model.getReferenceId();
    const auto mouse = content.getMouseXYRelative();

    if (isCollapsed())
    {
        for (const auto& row : rows)
            if (const auto* entry = entryAt (row.entryIndex))
                ReferenceRowPainter::drawChip (g, tooltipSpots, row.bounds, entry->name,
                                               ReferenceLabels::parseColourHex (entry->colour), entry->id == activeId);
        return;
    }

    g.setColour (Theme::hairline);

    for (const auto& line : guideLines)
        g.fillRect (line);

    const auto openFolders = model.getView().openFolders;
    const auto now = nowMs();
    const auto focused = hasKeyboardFocus (false);

    for (const auto& row : rows)
    {
        const auto over = row.bounds.contains (mouse);

        switch (row.kind)
        {
            case Row::missingActive:
                ReferenceRowPainter::drawMissing (g, tooltipSpots, row.bounds, model.getReferenceName());
                break;

            case Row::analysing:
                // The job may have gone since the rows were built. Its row then stays blank until
                // the next rebuild.
                if (const auto job = service().jobProgress (row.jobId))
                    ReferenceRowPainter::drawJob (g, tooltipSpots, row.bounds, job->title, job->progress,
                                                  ReferenceLabels::parseColourHex (job->request.colour), spinnerPhase);
                break;

            case Row::folderHeader:
            {
                ReferenceRowPainter::Folder folder;
                folder.name = row.folder;
                folder.open = openFolders.contains (row.folder);
                // A drag over a reference also lights its folder's header, because dropFolderAt()
                // returns the holding folder for both.
                folder.dropHover = dropTarget.has_value() && *dropTarget == row.folder;
                folder.mouseOver = over;

                // Counted from the library and not from the rows, since a closed folder has no
                // rows for its contents.
                for (const auto& e : entries)
                {
                    if (e.folder == row.folder)
                    {
                        ++folder.count;
                        folder.holdsActive = folder.holdsActive || e.id == activeId;
                    }
                }

                ReferenceRowPainter::drawFolder (g, tooltipSpots, row.bounds, folder);
                break;
            }

            case Row::reference:
            {
                const auto* entry = entryAt (row.entryIndex);

                if (entry == nullptr)
                    break;

                ReferenceRowPainter::Reference ref;
                ref.name = entry->name;
                ref.details = ReferenceLabels::details (entry->integrated, entry->durationSeconds, entry->declaredDurationSeconds);
                ref.detailsTooltip = ReferenceLabels::endsEarly (entry->durationSeconds, entry->declaredDurationSeconds);
                ref.colour = ReferenceLabels::parseColourHex (entry->colour);
                ref.active = entry->id == activeId;
                ref.mouseOver = over;
                ref.mouseOverMenu = ReferenceRowPainter::inMenuButton (row.bounds, mouse);
                ref.focusedHighlight = focused && highlightIndex == row.entryIndex;

                // Uses find() because operator[] would insert an entry for each reference painted,
                // and a non-empty justAdded keeps tick() repainting.
                if (const auto tint = justAdded.find (entry->id); tint != justAdded.end())
                    ref.justAddedTint = ReferenceLabels::justAddedTint (tint->second, now);

                ReferenceRowPainter::drawReference (g, tooltipSpots, row.bounds, ref);
                break;
            }

            default:
                break;
        }
    }
}

} // namespace quenlis
