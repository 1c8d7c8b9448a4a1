#pragma once

#include "library/Library.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace quenlis
{

/** One line of the references list, in the list component's coordinates. */
struct ReferenceRow
{
    enum Kind { folderHeader = 0, reference = 1, analysing = 2, missingActive = 3 };

    int kind = reference;
    juce::Rectangle<int> bounds;
    int entryIndex = -1;        // index into the library's entries for a reference, else -1
    int jobId = 0;              // analysis job for an analysing row, else 0
    juce::String folder;        // the header's folder, or the folder holding the reference or job
};

/** A pending analysis as the list sees it: its job, target folder and whether it replaces an
    existing reference (which then keeps its own row). */
struct PendingRowJob
{
    int jobId = 0;
    juce::String folder;
    bool replaces = false;
};

/** What the list is built from. */
struct ReferenceRowInput
{
    const std::vector<LibraryEntry>* entries = nullptr;
    juce::StringArray folders;          // library order
    juce::StringArray openFolders;      // exact names
    juce::String activeId;
    std::vector<PendingRowJob> jobs;    // only jobs the service still knows
    bool collapsed = false;
    int width = 0;                      // px
};

/** The rows, the guide lines beside open folders' contents and the list's height (px). */
struct ReferenceRowSet
{
    std::vector<ReferenceRow> rows;
    std::vector<juce::Rectangle<int>> guideLines;
    int height = 0;
};

/** Row geometry of the references list (px). */
struct ReferenceRowMetrics
{
    static constexpr int rowHeight = 42;
    static constexpr int folderHeaderHeight = 28;
    static constexpr int chipSize = 28;
    static constexpr int chipGap = 9;
    static constexpr int folderIndent = 18;
    static constexpr int topLevelSpacing = 4;
    static constexpr int folderSpacing = 5;
    static constexpr int folderEndGap = 8;
    static constexpr int missingRowGap = 6;
    static constexpr int menuStripWidth = 28;   // the row menu's hot strip at a row's right end
};

/** Lays out the collapsed chips or the expanded list: missing active reference first, then the
    top level's references and analyses, then each folder's header and, when open, its contents.
    Pure; any thread. */
ReferenceRowSet buildReferenceRows (const ReferenceRowInput& input);

/** The first row containing the point, or nullptr. */
const ReferenceRow* rowAt (const std::vector<ReferenceRow>& rows, juce::Point<int> point);

/** The row to bring into view for the active id: its reference row or the missing row,
    whichever comes first, else the header of the folder holding it. -1 for none. */
int scrollTargetRow (const std::vector<ReferenceRow>& rows, const std::vector<LibraryEntry>& entries,
                     const juce::String& activeId);

/** The new top of a view showing [viewTop, viewTop + viewHeight) so that the span [top, bottom)
    with a margin is visible; viewTop when it already is. */
int scrollTopToShow (int viewTop, int viewHeight, int top, int bottom, int margin);

/** Library indices of the reference rows in row order (the keyboard's order). */
std::vector<int> keyboardOrder (const std::vector<ReferenceRow>& rows);

/** The position in order that Up (step -1) or Down (step +1) moves to from pos (-1 = none). */
int stepHighlight (int pos, int step, int count);

/** openFolders derived from an older closedFolders list: every library folder not listed. */
juce::StringArray openFoldersFromClosed (const juce::StringArray& folders, const juce::StringArray& closed);

} // namespace quenlis
