#include "tests/ui/library/PanelTestSupport.h"

#include "library/Trash.h"
#include "support/FakeXdgOpen.h"
#include "support/FolderLock.h"
#include "ui/library/ReferenceLabels.h"
#include "ui/library/ReferenceMenus.h"
#include "ui/base/Theme.h"

#include <gtest/gtest.h>

#include <functional>

// The references panel's row menu, rename and new-folder dialogs and row drag auto-scroll,
// driven through the panel itself: the menu's own item ids reach the dispatch, and the
// dialogs are answered by typing into their field and clicking their buttons. Alert windows
// need the desktop: these run under the X server with the rest of the gallery.
namespace quenlis::test
{
namespace
{

/** An analysis that never finishes until cancelled, so a re-analysis stays pending. */
AnalysisResult waitForCancel (const juce::String&, const AnalysisProgress&, const AnalysisCancelled& cancelled)
{
    while (! cancelled())
        juce::Thread::sleep (1);

    return AnalysisResult { AnalysisOutcome::cancelled, std::nullopt };
}

/** A library with "Alpha" (a, top level, active, its source file present), "Beta" (b, folder
    Pop) and an empty folder Rock, under a 248 x 600 panel. */
class PanelActions : public PanelTest
{
public:
    using PanelTest::service;
    using PanelTest::panel;
    using PanelTest::model;

    void SetUp() override
    {
        PanelTest::SetUp();
        source = home.getChildFile ("source.wav");
        ASSERT_TRUE (source.replaceWithText ("x"));

        auto alpha = test::makeCurve ("a", "Alpha");
        alpha.sourcePath = source.getFullPathName();
        libraryRoot().createDirectory();
        ASSERT_TRUE (saveCurveFile (alpha, libraryRoot().getChildFile ("Alpha.qncurve")));
        addCurve ("b", "Beta", "Pop");
        ASSERT_TRUE (service->createFolder ("Rock"));
        analyse = waitForCancel;
        model.referenceId = "a";
        model.referenceName = "Alpha";
        makePanel();
    }

    const LibraryEntry& entry (const juce::String& id)
    {
        const auto* e = service->getLibrary().findEntry (id);
        EXPECT_NE (e, nullptr) << id;
        static const LibraryEntry none;
        return e != nullptr ? *e : none;
    }

    /** Builds the row menu of an entry as the panel shows it, finds the item the predicate picks
        (searching the submenus) and hands its id to the panel as the menu's result. The library
        may change between the two steps (between). */
    void choose (const juce::String& id, const std::function<bool (const juce::PopupMenu::Item&)>& pick,
                 const std::function<void()>& between = {})
    {
        juce::StringArray targets;
        const auto menu = panel->makeRowMenu (entry (id), targets);

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            if (const auto& item = it.getItem(); item.subMenu == nullptr && pick (item))
            {
                ASSERT_TRUE (item.isEnabled) << item.text;

                if (between)
                    between();

                panel->rowMenuChosen (id, item.itemID, targets);
                return;
            }
        }

        FAIL() << "the menu of " << id << " has no such item";
    }

    static std::function<bool (const juce::PopupMenu::Item&)> withText (const juce::String& text)
    {
        return [text] (const juce::PopupMenu::Item& item) { return item.text == text; };
    }

    static std::function<bool (const juce::PopupMenu::Item&)> withId (int itemId)
    {
        return [itemId] (const juce::PopupMenu::Item& item) { return item.itemID == itemId; };
    }

    /** The name dialog open over the panel (the panel is its own top level here). */
    juce::AlertWindow* openDialog()
    {
        for (auto* c : panel->getChildren())
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (c))
                return alert;

        return nullptr;
    }

    static juce::TextButton* button (juce::AlertWindow& dialog, const juce::String& text)
    {
        for (auto* c : dialog.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == text)
                return b;

        return nullptr;
    }

    /** Types the text into the open dialog's field and clicks the button, as the user would; true
        when the dialog closed (a disabled button leaves it open). */
    bool answer (const juce::String& text, const juce::String& buttonText)
    {
        auto* dialog = openDialog();

        if (dialog == nullptr || dialog->getTextEditor ("name") == nullptr)
        {
            ADD_FAILURE() << "no name dialog is open";
            return false;
        }

        juce::Component::SafePointer<juce::Component> watch (dialog);
        dialog->getTextEditor ("name")->setText (text, true);
        deliverPendingMessages();       // the field's change message enables or disables the button

        auto* b = button (*dialog, buttonText);

        if (b == nullptr)
        {
            ADD_FAILURE() << "no button " << buttonText;
            return false;
        }

        b->triggerClick();
        deliverPendingMessages();       // the click, then the modal result and the deletion
        return watch == nullptr;
    }

    juce::File source;
};

//==============================================================================
struct MenuCase
{
    const char* name;
    const char* row;                                                    // the entry whose menu opens
    std::function<bool (const juce::PopupMenu::Item&)> (*item)();       // the item chosen
    std::function<void (PanelActions&)> check;
};

class RowMenu : public PanelActions, public testing::WithParamInterface<MenuCase> {};

juce::String paletteText (int index)   { return ReferenceLabels::colourText (Theme::referencePalette[(size_t) index]); }

const MenuCase menuCases[] {
    { "FirstColour", "a", [] { return PanelActions::withText (Theme::referencePaletteNames[0]); },
      [] (PanelActions& t) { EXPECT_EQ (t.entry ("a").colour, paletteText (0)); } },
    { "LastColour", "b", [] { return PanelActions::withText (Theme::referencePaletteNames[6]); },
      [] (PanelActions& t) { EXPECT_EQ (t.entry ("b").colour, paletteText (6)); EXPECT_EQ (t.entry ("a").colour, "#112233"); } },
    { "MoveIntoAFolder", "a", [] { return PanelActions::withText ("Rock"); },
      [] (PanelActions& t) { EXPECT_EQ (t.entry ("a").folder, "Rock"); EXPECT_TRUE (t.entry ("a").file.existsAsFile()); } },
    { "MoveToTheTopLevel", "b", [] { return PanelActions::withText (ReferenceMenus::rowMenu ({}, {}).folders[0].text); },
      [] (PanelActions& t) { EXPECT_EQ (t.entry ("b").folder, ""); } },
    { "Rename", "b", [] { return PanelActions::withId (ReferenceMenus::rename); },
      [] (PanelActions& t)
      {
          auto* dialog = t.openDialog();
          ASSERT_NE (dialog, nullptr);
          EXPECT_EQ (dialog->getTextEditor ("name")->getText(), "Beta");
          dialog->exitModalState (0);
          deliverPendingMessages();
      } },
    { "Reveal", "b", [] { return PanelActions::withId (ReferenceMenus::reveal); }, nullptr },   // checked below
    { "Reanalyse", "a", [] { return PanelActions::withId (ReferenceMenus::reanalyse); },
      [] (PanelActions& t)
      {
          ASSERT_EQ (t.panel->pendingJobIds.size(), 1u);
          const auto job = t.service->jobProgress (t.panel->pendingJobIds[0]);
          ASSERT_TRUE (job.has_value());
          EXPECT_EQ (job->request.replaceId, "a");
          EXPECT_TRUE (t.panel->jobsToMakeActive.empty()) << "a re-analysis leaves the active reference";
      } },
    { "Delete", "b", [] { return PanelActions::withText (ReferenceMenus::deleteText); },
      [] (PanelActions& t)
      {
          EXPECT_EQ (t.service->getLibrary().findEntry ("b"), nullptr);
          EXPECT_TRUE (trashFolder().getChildFile ("files/Beta.qncurve").existsAsFile());
          EXPECT_NE (t.service->getLibrary().findEntry ("a"), nullptr);
      } },
};

TEST_P (RowMenu, TheChosenItemActsOnItsEntry)
{
    const auto& c = GetParam();
    FakeXdgOpen xdgOpen (home);
    test::ChangeCounter changes;
    service->addChangeListener (&changes);

    choose (c.row, c.item());

    if (c.check)
    {
        c.check (*this);
    }
    else
    {
        EXPECT_EQ (xdgOpen.takeOpened(), entry (c.row).file.getParentDirectory().getFullPathName() + "\n");
    }

    // Edits end in a change broadcast, which reaches the panel.
    deliverPendingMessages();
    service->removeChangeListener (&changes);
    const auto edits = juce::StringArray { "FirstColour", "LastColour", "MoveIntoAFolder", "MoveToTheTopLevel", "Delete" };
    EXPECT_TRUE (! edits.contains (c.name) || changes.count > 0) << "an edit ends in a change broadcast";
}

INSTANTIATE_TEST_SUITE_P (Items, RowMenu, testing::ValuesIn (menuCases),
                          [] (const testing::TestParamInfo<MenuCase>& param) { return std::string (param.param.name); });

TEST_F (PanelActions, RowMenuItemsActOnTheirEntryEvenAfterTheLibraryChanged)
{
    // The own folder is ticked and cannot be chosen; a source that is gone cannot be analysed.
    juce::StringArray targets;
    const auto menu = panel->makeRowMenu (entry ("b"), targets);

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();

        EXPECT_TRUE (item.text != "Pop" || (item.isTicked && ! item.isEnabled));
        EXPECT_TRUE (item.itemID != ReferenceMenus::reanalyse || ! item.isEnabled) << "Beta's source is not on this machine";
    }

    // A new reference listed before Beta renumbers the entries while the menu is open: the
    // rename still names Beta.
    const auto betaIndex = indexOf ("b");
    choose ("b", withId (ReferenceMenus::rename), [this] { addCurve ("0", "Aardvark", "Pop"); });
    ASSERT_NE (indexOf ("b"), betaIndex);
    ASSERT_NE (openDialog(), nullptr);
    EXPECT_EQ (openDialog()->getTextEditor ("name")->getText(), "Beta");
    ASSERT_TRUE (answer ("Beta Two", "Rename"));
    EXPECT_EQ (entry ("b").name, "Beta Two");
    EXPECT_EQ (entry ("0").name, "Aardvark");

    // The entry is deleted while its menu is open: the choice finds nothing and changes nothing.
    choose ("b", withText (Theme::referencePaletteNames[2]), [this] { panel->deleteEntry ("b"); });
    choose ("0", withText ("Rock"), [this] { panel->deleteEntry ("0"); });
    EXPECT_EQ (service->getLibrary().findEntry ("b"), nullptr);
    EXPECT_EQ (service->getLibrary().findEntry ("0"), nullptr);
    EXPECT_FALSE (libraryRoot().getChildFile ("Rock").getChildFile ("Aardvark.qncurve").exists());

    // Dismissing the menu (0) or an id of no item does nothing.
    const auto before = entry ("a");
    for (const auto chosen : { 0, 8, 99, ReferenceMenus::moveBase + 3 })
        panel->rowMenuChosen ("a", chosen, targets);

    EXPECT_EQ (entry ("a").colour, before.colour);
    EXPECT_EQ (entry ("a").folder, before.folder);
    EXPECT_EQ (entry ("a").name, before.name);
    EXPECT_TRUE (panel->pendingJobIds.empty());
    EXPECT_EQ (openDialog(), nullptr);
}

//==============================================================================
struct RenameCase
{
    const char* row;
    const char* typed;
    const char* button;
    bool closes;
    const char* nameAfter;
    bool activates;             // the active reference takes the new name
    const char* problem = "";   // the line under the field while the dialog stays open
};

TEST_F (PanelActions, RenameDialogResults)
{
    const RenameCase cases[] {
        { "a", "Alpha Prime", "Rename", true, "Alpha Prime", true },        // the active reference
        { "b", "Beta Two", "Rename", true, "Beta Two", false },             // another one
        { "a", "alpha prime", "Rename", true, "alpha prime", true },        // letter case alone is a new name
        { "a", "  alpha prime ", "Rename", false, "alpha prime", false },   // the same name: Rename stays off
        { "a", "   ", "Rename", false, "alpha prime", false, "A reference needs a name." },
        { "a", "", "Rename", false, "alpha prime", false, "A reference needs a name." },
        { "a", "Changed", "Cancel", true, "alpha prime", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " <- \"" + c.typed + "\" " + c.button);
        model.activations.clear();
        panel->renameEntry (indexOf (c.row));
        ASSERT_NE (openDialog(), nullptr);
        EXPECT_EQ (openDialog()->getName(), "Rename");
        juce::Component::SafePointer<juce::AlertWindow> dialog (openDialog());

        EXPECT_EQ (answer (c.typed, c.button), c.closes);

        if (! c.closes)
        {
            auto* line = dynamic_cast<juce::Label*> (dialog->findChildWithID (dialogProblemLabelName));
            ASSERT_NE (line, nullptr);
            EXPECT_EQ (line->getText(), c.problem);
            EXPECT_FALSE (button (*dialog, "Rename")->isEnabled());
            ASSERT_TRUE (answer ({}, "Cancel"));
        }

        EXPECT_EQ (entry (c.row).name, c.nameAfter);
        EXPECT_EQ (entry (c.row).file.getFileNameWithoutExtension(), c.nameAfter);

        const auto expected = c.activates ? std::vector<std::pair<juce::String, juce::String>> { { c.row, c.nameAfter } }
                                          : std::vector<std::pair<juce::String, juce::String>> {};
        EXPECT_EQ (model.activations, expected);
    }

    // A reference whose curve file names it with nothing but spaces: the dialog says so as it
    // opens, before anything is typed.
    test::writeCurve (libraryRoot().getChildFile ("Nameless.qncurve"), "e", "  ");
    service->rescanLibrary();
    test::pumpMessages (0);
    panel->renameEntry (indexOf ("e"));
    ASSERT_NE (openDialog(), nullptr);
    {
        auto* line = dynamic_cast<juce::Label*> (openDialog()->findChildWithID (dialogProblemLabelName));
        ASSERT_NE (line, nullptr);
        EXPECT_EQ (line->getText(), "A reference needs a name.");
        EXPECT_TRUE (line->isVisible());
        EXPECT_GE (line->getY(), openDialog()->getTextEditor ("name")->getBottom());     // under the field
        EXPECT_FALSE (button (*openDialog(), "Rename")->isEnabled());
    }
    ASSERT_TRUE (answer ("Named", "Rename"));
    EXPECT_EQ (entry ("e").name, "Named");

    // A name another top-level reference has: the library makes it unique, and the active
    // reference takes the name as the library lists it.
    addCurve ("c", "Gamma");
    model.activations.clear();
    panel->renameEntry (indexOf ("a"));
    ASSERT_TRUE (answer ("Gamma", "Rename"));
    const auto listed = entry ("a").name;
    EXPECT_NE (listed, "Gamma");
    EXPECT_TRUE (listed.startsWith ("Gamma"));
    EXPECT_EQ (model.activations, (std::vector<std::pair<juce::String, juce::String>> { { "a", listed } }));
    EXPECT_EQ (entry ("c").name, "Gamma");

    // The change broadcast has refreshed the panel: it handed on the active curve under its
    // new name.
    ASSERT_FALSE (curves.empty());
    ASSERT_NE (curves.back(), nullptr);
    EXPECT_EQ (curves.back()->name, listed);
}

TEST_F (PanelActions, NewFolderDialogResults)
{
    // A name the library refuses keeps Create off, and the line under the field says why.
    struct Case { const char* typed; const char* button; bool closes; const char* created; const char* problem; };
    const Case cases[] {
        { "  Trailer ", "Create", true, "Trailer", "" },
        { "Rock/Live", "Create", true, "Rock/Live", "" },
        { "", "Create", false, nullptr, "A folder needs a name." },     // as it opens
        { "   ", "Create", false, nullptr, "A folder needs a name." },
        { ".hidden", "Create", false, nullptr, "A folder name can't begin with \".\"." },
        { "../evil", "Create", false, nullptr, "A folder name can't contain \"..\"." },
        { "a/../b", "Create", false, nullptr, "A folder name can't contain \"..\"." },
        { "Score", "Cancel", true, nullptr, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.typed + "\" " + c.button);
        const auto before = service->getLibrary().folders;
        panel->showNewFolderDialog();
        ASSERT_NE (openDialog(), nullptr);
        EXPECT_EQ (openDialog()->getName(), "New folder");
        juce::Component::SafePointer<juce::AlertWindow> dialog (openDialog());

        EXPECT_EQ (answer (c.typed, c.button), c.closes);

        if (! c.closes)
        {
            auto* line = dynamic_cast<juce::Label*> (dialog->findChildWithID (dialogProblemLabelName));
            ASSERT_NE (line, nullptr);
            EXPECT_EQ (line->getText(), c.problem);
            EXPECT_TRUE (line->isVisible());
            EXPECT_GE (line->getY(), dialog->getTextEditor ("name")->getBottom());     // under the field
            EXPECT_FALSE (button (*dialog, "Create")->isEnabled());
            ASSERT_TRUE (answer ({}, "Cancel"));
        }

        auto expected = before;

        if (c.created != nullptr)
            expected.add (c.created);

        expected.sort (true);
        auto after = service->getLibrary().folders;
        after.sort (true);
        EXPECT_EQ (after, expected);
    }

    // The new folder shows as a header row once the broadcast has refreshed the panel.
    deliverPendingMessages();
    EXPECT_TRUE (std::any_of (panel->getRows().begin(), panel->getRows().end(),
                              [] (const ReferenceRow& r) { return r.kind == ReferenceRow::folderHeader && r.folder == "Trailer"; }));
}

//==============================================================================
// Edits the library refuses tell why in the status line, whichever way they were asked for, and
// the line goes once an edit goes through.
TEST_F (PanelActions, FailedEditsAreToldInTheStatusLineUntilAnEditSucceeds)
{
    const auto noFileName = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")), 128);

    panel->renameEntry (indexOf ("b"));
    ASSERT_TRUE (answer (noFileName, "Rename"));
    EXPECT_EQ (panel->status, "Couldn't rename \"Beta\".");
    EXPECT_EQ (entry ("b").name, "Beta");
    EXPECT_TRUE (model.activations.empty());

    choose ("a", withText (Theme::referencePaletteNames[2]));
    EXPECT_EQ (panel->status, "");

    // A folder that became a file since the library last looked: the menu and a drop both fail.
    ASSERT_TRUE (libraryRoot().getChildFile ("Rock").deleteRecursively());
    ASSERT_TRUE (libraryRoot().getChildFile ("Rock").replaceWithText ("in the way"));
    choose ("a", withText ("Rock"));
    EXPECT_EQ (panel->status, "Couldn't create the folder \"Rock\".");
    EXPECT_EQ (entry ("a").folder, "");

    const juce::var description ("quenlis-ref:a");
    const auto popHeader = [&]
    {
        for (const auto& row : panel->getRows())
            if (row.kind == ReferenceRow::folderHeader && row.folder == "Pop")
                return panel->getLocalPoint (&panel->content, row.bounds.getCentre());

        ADD_FAILURE() << "no Pop header";
        return juce::Point<int>();
    };

    panel->itemDropped ({ description, &panel->content, popHeader() });
    EXPECT_EQ (entry ("a").folder, "Pop");
    EXPECT_EQ (panel->status, "");

    panel->showNewFolderDialog();
    ASSERT_TRUE (answer ("Rock", "Create"));
    EXPECT_EQ (panel->status, "Couldn't create the folder \"Rock\".");
}

// A delete from a folder that can't be written names the reference and says why. Where the
// folder can't be locked (a superuser without the capability to make it immutable, as in many
// containers) the test says it was skipped and why.
TEST_F (PanelActions, ADeleteFromAFolderThatCantBeWrittenIsToldInTheStatusLine)
{
    const FolderLock lock (libraryRoot().getChildFile ("Pop"));

    if (! lock.isLocked())
        GTEST_SKIP() << lock.whyUnlocked();

    choose ("b", withId (ReferenceMenus::remove));
    EXPECT_EQ (panel->status, "Couldn't delete \"Beta\": the folder \"Pop\" can't be written.");
    EXPECT_TRUE (entry ("b").file.existsAsFile());
}

//==============================================================================
TEST_F (PanelActions, DraggingNearTheListsEdgesScrollsItAndFollowsTheFolderUnderThePoint)
{
    // Enough references to scroll the 248 x 300 panel's list.
    for (int i = 0; i < 12; ++i)
        addCurve ("t" + juce::String (i), "Track " + juce::String (i).paddedLeft ('0', 2));

    model.view.openFolders = { "Pop" };
    makePanel (248, 300);
    auto& p = *panel;
    const auto list = p.viewport.getBounds();
    ASSERT_GT (p.content.getHeight(), p.viewport.getViewHeight());
    ASSERT_EQ (p.viewport.getViewPositionY(), 0);

    // Not hovering: the tick scrolls nothing.
    p.tick();
    EXPECT_EQ (p.viewport.getViewPositionY(), 0);

    // Hovering inside the bottom 28 px: at most 10 px a tick, down to the list's end, and the
    // drop target follows the row that comes under the point.
    const juce::var description ("quenlis-ref:a");
    const juce::Point<int> nearBottom (list.getCentreX(), list.getBottom() - 4);
    p.itemDragMove ({ description, &p.content, nearBottom });
    const auto endY = p.content.getHeight() - p.viewport.getViewHeight();
    int last = 0, ticks = 0;

    while (p.viewport.getViewPositionY() < endY && ticks < 1000)
    {
        p.tick();
        ++ticks;
        const auto y = p.viewport.getViewPositionY();
        EXPECT_GT (y, last);
        EXPECT_LE (y - last, 10);
        EXPECT_EQ (p.dropTarget, p.dropFolderAt (nearBottom));
        last = y;
    }

    EXPECT_EQ (p.viewport.getViewPositionY(), endY);
    EXPECT_GE (ticks, endY / 10);
    EXPECT_EQ (p.dropTarget, juce::String ("Rock")) << "the last folder's header ends the list";
    p.tick();
    EXPECT_EQ (p.viewport.getViewPositionY(), endY);

    // The middle of the list does not scroll; the top border scrolls back up.
    p.itemDragMove ({ description, &p.content, list.getCentre() });
    p.tick();
    EXPECT_EQ (p.viewport.getViewPositionY(), endY);

    p.itemDragMove ({ description, &p.content, { list.getCentreX(), list.getY() + 4 } });
    p.tick();
    EXPECT_LT (p.viewport.getViewPositionY(), endY);
    EXPECT_GE (p.viewport.getViewPositionY(), endY - 10);

    // The drag leaves: scrolling stops.
    p.itemDragExit ({ description, &p.content, {} });
    const auto stopped = p.viewport.getViewPositionY();
    p.tick();
    EXPECT_EQ (p.viewport.getViewPositionY(), stopped);
}

} // namespace
} // namespace quenlis::test
