/*
 * Lays the references list out as rectangles tagged with a row kind, then answers questions about
 * them: what lies under a point, where to scroll, what order the keyboard follows.
 * buildReferenceRows returns chips when collapsed; otherwise a cursor moves down while
 * addFolderRows fills the top level and then each open folder. Reference rows hold an index into
 * the entries, so a row set belongs with the entries it was built from.
 */
#include "ReferenceRows.h"

#include <algorithm>

namespace quenlis
{

namespace
{
    using M = ReferenceRowMetrics;

    /** Cuts strips off the top of the list area. */
    struct Cursor
    {
        juce::Rectangle<int> area;

        juce::Rectangle<int> take (int px)    { return area.removeFromTop (px); }
    };

    // Adds the folder's entries in library order, then its jobs; an empty folder name means the
    // top level. Jobs with replaces set get no row here.
    void addFolderRows (ReferenceRowSet& set, Cursor& cursor, const ReferenceRowInput& in,
                        const juce::String& folder, int indent, int spacing)
    {
        const auto start = cursor.area.getY();
        const auto before = set.rows.size();
        const auto width = std::max (in.width - indent, 0);

        for (size_t i = 0; i < in.entries->size(); ++i)
        {
            if ((*in.entries)[i].folder != folder)
                continue;

            const auto strip = cursor.take (M::rowHeight);
            set.rows.push_back ({ ReferenceRow::reference, { indent, strip.getY(), width, M::rowHeight },
                                  (int) i, 0, folder });
            cursor.take (spacing);
        }

        for (const auto& job : in.jobs)
        {
            if (job.folder != folder || job.replaces)
                continue;

            const auto strip = cursor.take (M::rowHeight);
            set.rows.push_back ({ ReferenceRow::analysing, { indent, strip.getY(), width, M::rowHeight },
                                  -1, job.jobId, folder });
            cursor.take (spacing);
        }

        if (indent != 0 && set.rows.size() > before)
        {
            // The cursor already stands past the last row's spacing, so that is taken off to end
            // the line at the row's bottom. The same spacing counts towards folderEndGap below. An
            // open folder without rows gets neither line nor gap.
            set.guideLines.push_back ({ 8, start, 1, cursor.area.getY() - spacing - start });
            cursor.take (M::folderEndGap - spacing);
        }
    }

    ReferenceRowSet collapsedRows (const ReferenceRowInput& in)
    {
        ReferenceRowSet set;
        int y = 0;
        const auto& entries = *in.entries;

        for (size_t i = 0; i < entries.size(); ++i)
        {
            // The first entry is compared with itself, so no gap opens at the top. Later, each
            // change of folder between neighbours adds an extra gap.
            if (entries[i].folder != entries[i == 0 ? 0 : i - 1].folder)
                y += M::chipGap;

            set.rows.push_back ({ ReferenceRow::reference, { in.width / 2 - M::chipSize / 2, y, M::chipSize, M::chipSize },
                                  (int) i, 0, entries[i].folder });
            y += M::chipSize + M::chipGap;
        }

        // Drops the gap after the last chip; an empty list would go negative without the max.
        set.height = std::max (y - M::chipGap, 0);
        return set;
    }
}

ReferenceRowSet buildReferenceRows (const ReferenceRowInput& in)
{
    // Static because the input keeps a pointer to it; a null entries list then lays out like an
    // empty one.
    static const std::vector<LibraryEntry> none;
    auto input = in;

    if (input.entries == nullptr)
        input.entries = &none;

    if (input.collapsed)
        return collapsedRows (input);

    ReferenceRowSet set;
    // Strips are cut from a finite area, so it is made far taller than a list needs; once it ran
    // out, rows would come out flat.
    Cursor cursor { { 0, 0, input.width, 1 << 20 } };
    const auto& entries = *input.entries;

    const auto activeListed = std::any_of (entries.begin(), entries.end(),
                                           [&] (const LibraryEntry& e) { return e.id == input.activeId; });

    if (input.activeId.isNotEmpty() && ! activeListed)
    {
        const auto strip = cursor.take (M::rowHeight);
        set.rows.push_back ({ ReferenceRow::missingActive, strip, -1, 0, {} });
        cursor.take (M::missingRowGap);
    }

    addFolderRows (set, cursor, input, {}, 0, M::topLevelSpacing);

    for (const auto& folder : input.folders)
    {
        // A header is added for closed and empty folders too.
        const auto strip = cursor.take (M::folderHeaderHeight);
        set.rows.push_back ({ ReferenceRow::folderHeader, strip, -1, 0, folder });
        cursor.take (M::topLevelSpacing);

        if (input.openFolders.contains (folder))
            addFolderRows (set, cursor, input, folder, M::folderIndent, M::folderSpacing);
    }

    set.height = std::max (cursor.area.getY() - M::topLevelSpacing, 0);
    return set;
}

// The pointer leads into rows and lasts only until that vector changes. A point in the spacing
// between rows finds nothing.
const ReferenceRow* rowAt (const std::vector<ReferenceRow>& rows, juce::Point<int> point)
{
    for (const auto& row : rows)
        if (row.bounds.contains (point))
            return &row;

    return nullptr;
}

int scrollTargetRow (const std::vector<ReferenceRow>& rows, const std::vector<LibraryEntry>& entries,
                     const juce::String& activeId)
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];

        if (row.kind == ReferenceRow::missingActive)
            return (int) i;

        // The range check guards against rows laid out for a longer entries list.
        if (row.kind == ReferenceRow::reference && juce::isPositiveAndBelow (row.entryIndex, (int) entries.size())
            && entries[(size_t) row.entryIndex].id == activeId)
            return (int) i;
    }

    const auto entry = std::find_if (entries.begin(), entries.end(),
                                     [&] (const LibraryEntry& e) { return e.id == activeId; });

    if (entry == entries.end() || entry->folder.isEmpty())
        return -1;

    // The active entry has no row of its own, as in a closed folder, so its folder's header is the
    // target.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == ReferenceRow::folderHeader && rows[i].folder == entry->folder)
            return (int) i;

    return -1;
}

int scrollTopToShow (int viewTop, int viewHeight, int top, int bottom, int margin)
{
    // Tested first, so the top edge wins when both edges fall outside the view.
    if (top - margin < viewTop)
        return top - margin;

    if (bottom + margin > viewTop + viewHeight)
        return bottom + margin - viewHeight;

    return viewTop;
}

// Gives entry indices, not row positions; headers, jobs and entries in closed folders are left
// out.
std::vector<int> keyboardOrder (const std::vector<ReferenceRow>& rows)
{
    std::vector<int> order;

    for (const auto& row : rows)
        if (row.kind == ReferenceRow::reference)
            order.push_back (row.entryIndex);

    return order;
}

// Stops at the ends without wrapping: of 5 entries, down from 4 stays at 4 and up from 0 stays at
// 0.
int stepHighlight (int pos, int step, int count)
{
    if (step < 0)
        return pos < 2 ? 0 : pos - 1;

    return std::min (pos + 1, count - 1);
}

// A folder not listed as closed counts as open, so a new one starts open.
juce::StringArray openFoldersFromClosed (const juce::StringArray& folders, const juce::StringArray& closed)
{
    juce::StringArray open;

    for (const auto& folder : folders)
        if (! closed.contains (folder))
            open.add (folder);

    return open;
}

} // namespace quenlis
