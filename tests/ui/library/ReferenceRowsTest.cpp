/*
 * Checks the geometry behind the references list without painting anything. Tests fill a row input
 * with entries, folders, jobs and the active id, build a row set from it, and compare the order of
 * row kinds, their bounds and the total height. Further tests cover the scroll target looked up in
 * such a set, the scrolling and highlight arithmetic, and the panel layout that places the
 * viewport and buttons around the list.
 */
#include "ui/library/ReferenceRows.h"
#include "ui/library/ReferencesLayout.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

LibraryEntry entry (const juce::String& id, const juce::String& folder)
{
    LibraryEntry e;
    e.id = id;
    e.name = "Track " + id;
    e.folder = folder;
    return e;
}

// Input for one build. A row set is a snapshot, so tests call build again after changing the
// input.
struct Rows
{
    std::vector<LibraryEntry> entries;
    ReferenceRowInput input;

    Rows()
    {
        // The input points at this object's own vector, so tests can assign entries later without
        // setting the pointer again. A copied Rows would still point at the original's entries.
        input.entries = &entries;
        input.width = 224;
    }

    ReferenceRowSet build()     { return buildReferenceRows (input); }
};

std::vector<int> kinds (const ReferenceRowSet& set)
{
    std::vector<int> k;

    for (const auto& r : set.rows)
        k.push_back (r.kind);

    return k;
}

// One-letter names keep the expected row orders below readable as a single list.
constexpr int H = ReferenceRow::folderHeader, R = ReferenceRow::reference, A = ReferenceRow::analysing,
              M = ReferenceRow::missingActive;

} // namespace

TEST (ReferenceRowsTest, EmptyLibraryListsOnlyFolderHeaders)
{
    Rows t;
    EXPECT_TRUE (t.build().rows.empty());
    EXPECT_EQ (t.build().height, 0);

    t.input.folders = { "Rock", "Pop" };
    const auto set = t.build();
    // Both folders get a header although no entry lies in them.
    EXPECT_EQ (kinds (set), (std::vector<int> { H, H }));
    EXPECT_EQ (set.rows[0].bounds, juce::Rectangle<int> (0, 0, 224, 28));
    // A header is 28 high and followed by a 4 px gap, so the second starts at 32. The total height
    // has no trailing gap: 32 + 28 = 60.
    EXPECT_EQ (set.rows[1].bounds, juce::Rectangle<int> (0, 32, 224, 28));
    EXPECT_EQ (set.height, 60);
    EXPECT_TRUE (set.guideLines.empty());
}

TEST (ReferenceRowsTest, TopLevelComesFirstThenEachFolderWithItsOpenContents)
{
    Rows t;
    // Library order is by name: a folder's references may come before top-level ones.
    t.entries = { entry ("a", "Alpha"), entry ("b", ""), entry ("c", "Alpha"), entry ("d", "Beta"), entry ("e", "") };
    t.input.folders = { "Alpha", "Beta" };
    t.input.openFolders = { "Alpha" };

    const auto set = t.build();
    // ASSERT stops the test here if the row count is wrong, before the indexed reads below could
    // run past the end.
    ASSERT_EQ (kinds (set), (std::vector<int> { R, R, H, R, R, H }));
    // entryIndex refers to the library's order, not to the row's position: "b" and "e" are entries
    // 1 and 4.
    EXPECT_EQ (set.rows[0].entryIndex, 1);
    EXPECT_EQ (set.rows[1].entryIndex, 4);
    EXPECT_EQ (set.rows[0].bounds, juce::Rectangle<int> (0, 0, 224, 42));
    EXPECT_EQ (set.rows[1].bounds.getY(), 46);
    EXPECT_EQ (set.rows[2].bounds, juce::Rectangle<int> (0, 92, 224, 28));
    EXPECT_EQ (set.rows[2].folder, "Alpha");

    // Folder contents: indent 18, spacing 5, a guide line beside them, then 3 px more.
    EXPECT_EQ (set.rows[3].bounds, juce::Rectangle<int> (18, 124, 206, 42));
    // 124 + 42 + 5 = 171, and this row ends at 213. The guide line spans exactly the contents, 124
    // to 213, so it is 89 high.
    EXPECT_EQ (set.rows[4].bounds.getY(), 171);
    EXPECT_EQ (set.rows[4].folder, "Alpha");
    ASSERT_EQ (set.guideLines.size(), 1u);
    EXPECT_EQ (set.guideLines[0], juce::Rectangle<int> (8, 124, 1, 89));
    // 213 plus the spacing of 5 and the extra 3 gives 221. Beta is closed, so its entry "d" has no
    // row, and the height is 221 + 28 = 249.
    EXPECT_EQ (set.rows[5].bounds.getY(), 221);
    EXPECT_EQ (set.height, 249);
}

TEST (ReferenceRowsTest, FolderNamesCompareExactly)
{
    Rows t;
    t.entries = { entry ("a", "mix"), entry ("b", "Mix") };
    t.input.folders = { "Mix", "mix" };
    t.input.openFolders = { "Mix" };

    const auto set = t.build();
    ASSERT_EQ (kinds (set), (std::vector<int> { H, R, H }));
    // Only "Mix" is open, so the one reference shown is entry 1. Ignoring case would also have
    // listed entry 0 or opened "mix".
    EXPECT_EQ (set.rows[1].entryIndex, 1);
}

TEST (ReferenceRowsTest, MissingActiveReferenceLeadsTheList)
{
    Rows t;
    t.entries = { entry ("a", "") };
    t.input.activeId = "gone";

    auto set = t.build();
    ASSERT_EQ (kinds (set), (std::vector<int> { M, R }));
    EXPECT_EQ (set.rows[0].bounds, juce::Rectangle<int> (0, 0, 224, 42));
    // The gap below the missing row is 6 px, not the usual 4: 42 + 6 = 48.
    EXPECT_EQ (set.rows[1].bounds.getY(), 48);

    t.input.activeId = "a";
    EXPECT_EQ (kinds (t.build()), (std::vector<int> { R }));
}

TEST (ReferenceRowsTest, AnalysingRowsFollowTheirFolderUnlessTheyReplace)
{
    Rows t;
    t.entries = { entry ("a", ""), entry ("b", "Open") };
    t.input.folders = { "Open", "Shut" };
    // "Gone" is marked open but is not among the folders, so it gets no header and job 5 gets no
    // row.
    t.input.openFolders = { "Open", "Gone" };
    t.input.jobs = { { 1, "", false }, { 2, "Open", false }, { 3, "", true }, { 4, "Shut", false }, { 5, "Gone", false } };

    const auto set = t.build();
    // Jobs 1 and 2 come after the references of their own level. Job 3 has the replace flag set
    // and job 4 sits in a closed folder, so neither adds a row.
    ASSERT_EQ (kinds (set), (std::vector<int> { R, A, H, R, A, H }));
    EXPECT_EQ (set.rows[1].jobId, 1);
    EXPECT_EQ (set.rows[1].bounds.getY(), 46);
    EXPECT_EQ (set.rows[4].jobId, 2);
    EXPECT_EQ (set.rows[4].folder, "Open");
    EXPECT_EQ (set.rows[4].bounds.getX(), 18);
}

TEST (ReferenceRowsTest, CollapsedChipsSpaceFoldersApart)
{
    Rows t;
    t.input.collapsed = true;
    t.input.width = 51;
    EXPECT_EQ (t.build().height, 0);

    t.entries = { entry ("a", ""), entry ("b", ""), entry ("c", "F"), entry ("d", "") };
    t.input.activeId = "missing";   // no chip for it
    const auto set = t.build();
    ASSERT_EQ (kinds (set), (std::vector<int> { R, R, R, R }));
    // The 28 px chip is centred in the 51 px width: (51 - 28) / 2 is 11 in whole pixels.
    EXPECT_EQ (set.rows[0].bounds, juce::Rectangle<int> (11, 0, 28, 28));
    EXPECT_EQ (set.rows[1].bounds.getY(), 37);
    // Chips are 9 px apart, doubled to 18 where the folder changes: 37 + 28 + 18 = 83, and again
    // 83 + 28 + 18 = 129 on the way back to the top level. They keep the library's order and need
    // no folder list or open state.
    EXPECT_EQ (set.rows[2].bounds.getY(), 83);
    EXPECT_EQ (set.rows[3].bounds.getY(), 129);
    EXPECT_EQ (set.height, 157);
}

TEST (ReferenceRowsTest, ScrollTargetPrefersTheRowThenTheFolderHeader)
{
    Rows t;
    t.entries = { entry ("a", ""), entry ("b", "F") };
    t.input.folders = { "F" };
    auto set = t.build();

    EXPECT_EQ (scrollTargetRow (set.rows, t.entries, "a"), 0);
    EXPECT_EQ (scrollTargetRow (set.rows, t.entries, "b"), 1);     // closed folder: its header
    EXPECT_EQ (scrollTargetRow (set.rows, t.entries, "zzz"), -1);

    t.input.openFolders = { "F" };
    set = t.build();
    // With the folder open the rows are "a", the header and "b", so the reference's own row at
    // index 2 wins over its header at 1.
    EXPECT_EQ (scrollTargetRow (set.rows, t.entries, "b"), 2);

    t.input.activeId = "gone";
    set = t.build();
    // An id absent from the library still has a target while it is active: the missing row at the
    // top.
    EXPECT_EQ (scrollTargetRow (set.rows, t.entries, "gone"), 0);
}

TEST (ReferenceRowsTest, ScrollingAndHighlightSteps)
{
    // The view spans 100 to 300. Above it, the new top is 50 - 6 = 44; below it, 322 + 6 - 200 =
    // 128.
    EXPECT_EQ (scrollTopToShow (100, 200, 50, 92, 6), 44);      // above: top with margin
    EXPECT_EQ (scrollTopToShow (100, 200, 280, 322, 6), 128);   // below: bottom with margin
    EXPECT_EQ (scrollTopToShow (100, 200, 150, 192, 6), 100);   // inside: stays
    EXPECT_EQ (scrollTopToShow (100, 200, 280, 322, 0), 122);

    // With no highlight (-1), a step in either direction lands on the first row. Otherwise steps
    // stop at the ends, 0 and 2, without wrapping round.
    EXPECT_EQ (stepHighlight (-1, -1, 3), 0);
    EXPECT_EQ (stepHighlight (-1, +1, 3), 0);
    EXPECT_EQ (stepHighlight (0, -1, 3), 0);
    EXPECT_EQ (stepHighlight (2, -1, 3), 1);
    EXPECT_EQ (stepHighlight (2, +1, 3), 2);
}

TEST (ReferenceRowsTest, ClosedFoldersBecomeTheOtherFoldersOpen)
{
    // The result keeps the order of the folder list, and names compare by case: closing "b" leaves
    // "B" open.
    EXPECT_EQ (openFoldersFromClosed ({ "A", "b", "B" }, { "b" }), (juce::StringArray { "A", "B" }));
}

TEST (ReferencesLayoutTest, ExpandedAtTheUsualWidth)
{
    const auto l = ReferencesLayout::compute (248, 600, false, 2000, false);
    EXPECT_EQ (ReferencesLayout::rowWidth (248, false), 224);
    EXPECT_EQ (l.headerArea, juce::Rectangle<int> (12, 12, 224, 22));
    // The button ends flush with the header: 214 + 22 = 236 = 12 + 224.
    EXPECT_EQ (l.collapseButton, juce::Rectangle<int> (214, 12, 22, 22));
    EXPECT_EQ (l.viewport.getY(), 42);
    EXPECT_EQ (l.viewport.getWidth(), 235);
    EXPECT_EQ (l.contentWidth, 235);
    EXPECT_EQ (l.addButton.getBottom(), 600 - 12);

    const auto reserved = ReferencesLayout::compute (248, 600, false, 2000, true);
    // The last argument keeps another 70 px free at the bottom, so the button ends 82 px above the
    // panel's edge instead of 12.
    EXPECT_EQ (reserved.addButton.getBottom(), 600 - 82);

    const auto short_ = ReferencesLayout::compute (248, 600, false, 100, false);
    EXPECT_EQ (short_.viewport.getHeight(), 100);
    // A short list pulls the button up beneath it: 42 + 100 + 6 = 148. With a long list it stays
    // at the bottom and the viewport scrolls.
    EXPECT_EQ (short_.addButton, juce::Rectangle<int> (12, 148, 224, 36));
}

TEST (ReferencesLayoutTest, CollapsedAndTinyPanels)
{
    const auto empty = ReferencesLayout::compute (52, 600, true, 0, true);
    EXPECT_EQ (empty.expandButton, juce::Rectangle<int> (13, 10, 26, 26));
    // With no content the plus button sits 3 px below the empty viewport: 48 + 0 + 3 = 51.
    EXPECT_EQ (empty.plusButton, juce::Rectangle<int> (11, 51, 30, 30));
    EXPECT_EQ (empty.viewport, juce::Rectangle<int> (0, 48, 51, 0));

    const auto full = ReferencesLayout::compute (52, 300, true, 1000, false);
    // Content of 1000 is cut to what fits: 48 + 209 + 3 = 260 for the button, whose 30 px end 10
    // px above the bottom.
    EXPECT_EQ (full.viewport.getHeight(), 209);
    EXPECT_EQ (full.plusButton.getY(), 260);

    // The margins alone exceed 10 px here, so sizes have to stop at 0 instead of turning negative.
    const auto tiny = ReferencesLayout::compute (10, 10, false, 500, true);
    EXPECT_EQ (tiny.headerArea.getHeight(), 0);
    EXPECT_EQ (tiny.viewport.getHeight(), 0);
    EXPECT_GE (tiny.addButton.getWidth(), 0);
}
