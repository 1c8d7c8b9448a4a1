#pragma once

#include "ReferenceCommands.h"
#include "ReferenceRows.h"
#include "ReferencesLayout.h"
#include "ui/base/DialogHelpers.h"
#include "ui/base/EditorModel.h"
#include "ui/base/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quenlis
{

class LibraryService;

/** The left column of the main window: the library's references grouped by folder, the analyses
    still producing new references, and a collapsed form of colour chips. Clicking or Return
    makes a reference this instance's active one; its menus rename, recolour, move, reveal,
    re-analyse and delete references; it takes dropped audio and curve files and reference rows
    dragged onto folders. It refreshes on every library change broadcast and takes the outcome of
    its analysis jobs when the service announces a job change.

    The main view owns, places and ticks it (30 Hz). Message thread only.
*/
class ReferencesPanel : public juce::Component,
                        public juce::DragAndDropTarget,
                        public juce::FileDragAndDropTarget,
                        public juce::ChangeListener
{
public:
    using Row = ReferenceRow;

    /** The scrolled list; it paints and handles the mouse through its panel. */
    class Content : public juce::Component,
                    public juce::TooltipClient
    {
    public:
        explicit Content (ReferencesPanel& owner) : panel (owner) {}

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        juce::String getTooltip() override;

    private:
        ReferencesPanel& panel;
    };

    explicit ReferencesPanel (EditorModel& model);
    ~ReferencesPanel() override;

    /** After the column was collapsed or expanded and the View stored. */
    std::function<void()> onCollapsedChanged;
    /** The active reference's curve (null when there is none or it can't be read), on every refresh. */
    std::function<void (std::shared_ptr<const ReferenceCurve>)> onActiveCurve;
    /** The first audio file dropped on the panel. */
    std::function<void (const juce::File&)> onAudioFile;
    /** The add menu's "Audio file…" item. */
    std::function<void()> onAddAudioFile;

    /** Analysis jobs whose outcome the panel still waits for. */
    std::vector<int> pendingJobIds;
    /** The pending jobs whose reference becomes the active one once saved. */
    std::set<int> jobsToMakeActive;
    /** The status or error line under the add button. */
    juce::String status;
    /** The glow inviting the first reference, and seconds since it began. */
    bool glow = false;
    float glowPhase = 0.0f;
    /** Reference id to the high-resolution millisecond counter time its just-added tint ends. */
    std::map<juce::String, double> justAdded;
    /** Progress spinner rotation in turns, [0, 1). */
    float spinnerPhase = 0.0f;
    /** A row drag over the panel: whether one hovers, where (panel coordinates) and the folder
        a drop there goes to ("" = top level; none when a drop there does nothing). */
    bool dragHovering = false;
    juce::Point<int> dragPosition;
    std::optional<juce::String> dropTarget;

    IconButton collapseButton;
    IconButton expandButton;
    juce::TextButton addButton { "Add reference" };
    juce::TextButton plusButton { "+" };
    Content content { *this };
    juce::Viewport viewport;

    /** Hands the active curve on, then lays out and repaints. */
    void refresh();
    /** The main view's 30 Hz work: glow, spinner, progress and tints, drag auto-scroll. */
    void tick();
    /** Invites the first reference with a glow around the add button. */
    void startGlow();
    /** Waits for a committed analysis job and shows its row; makeActive makes its reference the
        active one once it is saved. */
    void addPendingJob (int jobId, bool makeActive);
    /** Drops the rows of jobs that ended: a saved one tints its new entry (and becomes active
        when asked), a failed one leaves its reason in the status line. */
    void takeEndedJobs();

    bool isCollapsed();
    void setCollapsed (bool collapsed);
    void toggleFolder (const juce::String& folder);

    /** "" over the header zone, else the folder name of a folder header or the reference id of
        a reference row under the point (panel coordinates); none elsewhere. */
    std::optional<juce::String> referenceIdAt (juce::Point<int> point);
    /** The folder a row dropped at the point goes to ("" = top level), if any. */
    std::optional<juce::String> dropFolderAt (juce::Point<int> point);

    /** Rebuilds the rows for a list of that width; the height the list needs (px). */
    int rebuildRows (int width);
    const std::vector<Row>& getRows() const noexcept                    { return rows; }
    const std::vector<juce::Rectangle<int>>& getGuideLines() const noexcept { return guideLines; }
    juce::Rectangle<int> getHeaderArea() const noexcept                 { return headerArea; }
    int getHighlightIndex() const noexcept                              { return highlightIndex; }

    // Menus, dialogs and row actions, carried out by the panel's ReferenceCommands. Actions find
    // their entry again by id.
    void showAddMenu (juce::Component& target);
    void showRowMenu (int entryIndex, juce::Point<int> positionInContent);
    /** The row menu of an entry as showRowMenu shows it; moveTargets receives the folder of
        each move item (item id ReferenceMenus::moveBase + its index). */
    juce::PopupMenu makeRowMenu (const LibraryEntry& entry, juce::StringArray& moveTargets);
    /** Does what the row menu's item with that id stands for; the entry is found again by id,
        so a library change since the menu opened is safe. */
    void rowMenuChosen (const juce::String& id, int chosen, const juce::StringArray& moveTargets);
    void renameEntry (int entryIndex);
    void showNewFolderDialog();
    void reanalyseEntry (const juce::String& id);
    void deleteEntry (const juce::String& id);

    void paint (juce::Graphics&) override;
    void paintList (juce::Graphics&);
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    friend class Content;

    LibraryService& service();
    const LibraryEntry* entryAt (int index);
    /** The folder header or reference row under a panel point; overHeader tells whether the
        point is in the header zone instead. */
    const Row* dropRowAt (juce::Point<int> p, bool& overHeader);
    void layoutAndRepaint();
    void listMouseDown (const juce::MouseEvent&);
    void listMouseUp (const juce::MouseEvent&);
    void listMouseDrag (const juce::MouseEvent&);
    void activate (int entryIndex);
    void scrollActiveIntoView();
    void autoScrollDrag();

    EditorModel& model;
    std::vector<TooltipSpot> tooltipSpots;
    juce::String lastScrolledId;
    bool lastCollapsed = false;
    std::vector<Row> rows;
    std::vector<juce::Rectangle<int>> guideLines;
    int highlightIndex = -1;
    int pressedIndex = -1;
    juce::String pressedId;         // the pressed entry's id, checked before a drag starts
    bool dragStarted = false;
    juce::Rectangle<int> headerArea;
    ReferenceCommands commands { model, *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ReferencesPanel)
    JUCE_DECLARE_NON_COPYABLE (ReferencesPanel)
};

} // namespace quenlis
