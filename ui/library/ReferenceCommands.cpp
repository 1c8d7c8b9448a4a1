/*
 * Carries out the library actions on references: a row's popup menu, the rename and new folder
 * dialogs, the curve import, and the service calls behind them. Menus, dialogs and the file
 * chooser are asynchronous, so their callbacks hold a weak reference to this object and a
 * reference's id, and the entry is looked up again when the action runs. Actions that change the
 * library end in report, which calls either onSuccess or the failure callback; re-analysis instead
 * passes its job id to onJobStarted.
 */
#include "ReferenceCommands.h"

#include "ReferenceDrop.h"
#include "ReferenceLabels.h"
#include "ReferenceMenus.h"
#include "library/LibraryPaths.h"
#include "library/LibraryService.h"
#include "ui/base/OpenWebPage.h"
#include "ui/base/DialogHelpers.h"
#include "ui/base/EditorModel.h"
#include "ui/base/Theme.h"

namespace quenlis
{

namespace
{
    // The editor is registered under "name", the key that editorText and the button setup also
    // use, so the three must agree. The dialog is returned as a raw pointer, which the callers
    // hand straight to showModalOver. An empty problemOf means no extra check of the text is
    // supplied.
    juce::AlertWindow* makeNameDialog (juce::Component& owner, const juce::String& title, const juce::String& message,
                                       const juce::String& text, const juce::String& placeholder,
                                       const juce::String& confirm, const juce::String& compareWith,
                                       DialogTextProblem problemOf = {})
    {
        auto* dialog = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, &owner);
        dialog->setLookAndFeel (&owner.getLookAndFeel());
        dialog->setOpaque (false);
        dialog->addTextEditor ("name", text, {});
        styleDialogTextEditor (*dialog, "name", placeholder);
        addDialogButtons (*dialog, confirm, "name", compareWith, std::move (problemOf));
        return dialog;
    }

    // Gives an empty string when the dialog is already gone, since a dynamic_cast of a null
    // pointer yields null, or when it has no such editor.
    juce::String editorText (juce::Component* dialog)
    {
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (dialog))
            if (auto* editor = alert->getTextEditor ("name"))
                return editor->getText();

        return {};
    }
}

ReferenceCommands::ReferenceCommands (EditorModel& m, juce::Component& ownerToUse)
    : model (m), owner (ownerToUse)
{
}

LibraryService& ReferenceCommands::service()
{
    return model.getLibraryService();
}

void ReferenceCommands::fail (const juce::String& text)
{
    if (onFailure)
        onFailure (text);
}

// The service's own error text wins over the fallback. A caller that passes an empty fallback must
// make sure that error is filled whenever done is false, or the user gets an empty message.
void ReferenceCommands::report (bool done, const juce::String& error, const juce::String& fallback)
{
    if (! done)
        fail (error.isNotEmpty() ? error : fallback);
    else if (onSuccess)
        onSuccess();
}

//==============================================================================
juce::PopupMenu ReferenceCommands::makeRowMenu (const LibraryEntry& entry, juce::StringArray& moveTargets)
{
    const auto items = ReferenceMenus::rowMenu (entry, service().getLibrary().folders);

    juce::PopupMenu colours, folders, menu;

    for (size_t i = 0; i < items.colours.size(); ++i)
    {
        juce::PopupMenu::Item item (items.colours[i].text);
        // Ids start at 1 because a popup menu returns 0 when it is dismissed. The first colour is
        // 1, the second 2, and recolour subtracts the 1 again.
        item.itemID = (int) i + 1;
        item.colour = items.colours[i].colour;
        item.isTicked = items.colours[i].ticked;
        colours.addItem (std::move (item));
    }

    // Emptied first because each folder's position in this list is also its offset from moveBase;
    // leftovers would send a move to the wrong folder.
    moveTargets.clear();

    for (const auto& f : items.folders)
    {
        // The id is taken from the list's size before the folder is added: the first folder gets
        // moveBase + 0 and lands at index 0, the second moveBase + 1 at index 1. Keep this order,
        // as rowMenuChosen subtracts moveBase to find the folder.
        folders.addItem (ReferenceMenus::moveBase + moveTargets.size(), f.text, f.enabled, f.ticked);
        moveTargets.add (f.folder);
    }

    menu.addItem (ReferenceMenus::rename, juce::String (juce::CharPointer_UTF8 ("Rename\xe2\x80\xa6")));
    menu.addSubMenu ("Change color", colours);
    menu.addSubMenu ("Move to folder", folders);
    menu.addItem (ReferenceMenus::reveal, "Show in Folder");
    menu.addItem (ReferenceMenus::reanalyse, items.reanalyseText, items.canReanalyse);
    menu.addSeparator();
    menu.addItem (ReferenceMenus::remove, ReferenceMenus::deleteText);
    menu.setLookAndFeel (&owner.getLookAndFeel());
    return menu;
}

void ReferenceCommands::showRowMenu (const LibraryEntry& entry, juce::Point<int> screenPoint)
{
    juce::StringArray targets;
    auto menu = makeRowMenu (entry, targets);

    // The choice arrives after this method has returned, so the callback keeps copies of the id
    // and the targets, not the entry reference, which may no longer be valid by then. The deletion
    // check ties the menu to the owner's lifetime.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screenPoint.x, screenPoint.y, 1, 1 })
                                                  .withDeletionCheck (owner),
                        [weak = juce::WeakReference<ReferenceCommands> (this), id = entry.id, targets] (int chosen)
    {
        if (auto* self = weak.get(); self != nullptr && chosen != 0)
            self->rowMenuChosen (id, chosen, targets);
    });
}

// Colours are tested first, so the fixed command ids and moveBase must stay above
// Theme::numReferenceColours; otherwise a command would be taken for a colour. An id outside the
// ranges does nothing.
void ReferenceCommands::rowMenuChosen (const juce::String& id, int chosen, const juce::StringArray& moveTargets)
{
    if (chosen >= 1 && chosen <= Theme::numReferenceColours)
        recolour (id, chosen);
    else if (chosen == ReferenceMenus::rename)
        showRenameDialog (id);
    else if (chosen == ReferenceMenus::reveal)
        reveal (id);
    else if (chosen == ReferenceMenus::reanalyse)
        reanalyse (id);
    else if (chosen == ReferenceMenus::remove)
        remove (id);
    else if (juce::isPositiveAndBelow (chosen - ReferenceMenus::moveBase, moveTargets.size()))
        move (id, moveTargets[chosen - ReferenceMenus::moveBase]);
}

//==============================================================================
void ReferenceCommands::showRenameDialog (const juce::String& id)
{
    const auto* entry = service().getLibrary().findEntry (id);

    if (entry == nullptr)
        return;

    // Copied because the library may change while the dialog is open, which would leave the entry
    // pointer stale. The copy also names the reference in the failure text.
    const auto name = entry->name;
    auto* dialog = makeNameDialog (owner, "Rename", {}, name, {}, "Rename", name, ReferenceLabels::nameProblem);
    juce::Component::SafePointer<juce::Component> window (dialog);

    showModalOver (dialog, &owner, [weak = juce::WeakReference<ReferenceCommands> (this), window, id, name] (int result)
    {
        auto* self = weak.get();

        if (result != 1 || self == nullptr)
            return;

        juce::String error;
        const auto renamed = self->service().renameReference (id, editorText (window.getComponent()), &error);

        // When the renamed reference is the one the model holds, the model needs the new name too.
        // It is read back from the library, not from the editor, so that both show the name as
        // stored.
        if (renamed && self->model.getReferenceId() == id)
            if (const auto* listed = self->service().getLibrary().findEntry (id))
                self->model.setReference (id, listed->name);

        self->report (renamed, error, "Couldn't rename \"" + name + "\".");
    });
}

void ReferenceCommands::showNewFolderDialog()
{
    auto* dialog = makeNameDialog (owner, "New folder", "Group references by genre or project.", {},
                                   "Folder name, e.g. Trailer", "Create", {}, folderNameProblem);
    juce::Component::SafePointer<juce::Component> window (dialog);

    showModalOver (dialog, &owner, [weak = juce::WeakReference<ReferenceCommands> (this), window] (int result)
    {
        if (auto* self = weak.get(); self != nullptr && result == 1)
        {
            const auto name = editorText (window.getComponent());
            juce::String error;
            const auto created = self->service().createFolder (name, &error);
            // Trimming affects only the message; createFolder receives the text as typed.
            self->report (created, error, "Couldn't create the folder \"" + name.trim() + "\".");
        }
    });
}

void ReferenceCommands::chooseCurveFile()
{
    // Kept in a member because the chooser must outlive this call: destroying it would end the
    // asynchronous dialog. A cancelled dialog gives an empty File, which the callback ignores.
    importChooser = std::make_unique<juce::FileChooser> ("Import a Quenlis curve",
                                                         juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                         "*." + juce::String (ReferenceDrop::curveExtension), true);

    importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [weak = juce::WeakReference<ReferenceCommands> (this)] (const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();

        if (auto* self = weak.get(); self != nullptr && file != juce::File())
            self->importCurves ({ file });
    });
}

//==============================================================================
void ReferenceCommands::recolour (const juce::String& id, int paletteItem)
{
    // paletteItem is the menu's 1-based id, so item 3 reads referencePalette[2]. The range check
    // protects that array access, and a reference that has gone is skipped silently.
    if (! juce::isPositiveAndBelow (paletteItem - 1, Theme::numReferenceColours) || service().getLibrary().findEntry (id) == nullptr)
        return;

    juce::String error;
    const auto done = service().setReferenceColour (id, ReferenceLabels::colourText (Theme::referencePalette[(size_t) paletteItem - 1]),
                                                    &error);
    report (done, error, "Couldn't change the color.");
}

void ReferenceCommands::move (const juce::String& id, const juce::String& folder)
{
    // A reference gone since the menu opened or the drag began: nothing to do, nothing to say.
    if (service().getLibrary().findEntry (id) == nullptr)
        return;

    juce::String error;
    const auto done = service().moveReference (id, folder, &error);
    report (done, error, "Couldn't move the reference.");
}

void ReferenceCommands::reveal (const juce::String& id)
{
    // Opens the folder that holds the curve file, not the file itself.
    if (const auto* entry = service().getLibrary().findEntry (id))
        openWebPage (entry->file.getParentDirectory().getFullPathName());
}

void ReferenceCommands::reanalyse (const juce::String& id)
{
    const auto* entry = service().getLibrary().findEntry (id);

    if (entry == nullptr)
        return;

    // The original source file is preferred; the kept capture is tried only when that cannot be
    // analysed. With neither, the command ends without a message.
    auto source = ReferenceMenus::analysableFile (entry->sourcePath);

    if (! source)
        source = ReferenceMenus::analysableFile (entry->keptCapturePath);

    if (! source)
        return;

    // Everything needed is copied out of the entry before the service is called, so the pointer is
    // not used after the library might have changed. replaceId ties the result to the existing
    // reference instead of asking for a new one.
    SaveRequest request;
    request.name = entry->name;
    request.folder = entry->folder;
    request.replaceId = entry->id;

    // The job is committed at once, without waiting for the analysis, because the name and folder
    // are already known. Listeners hear of it only after the commit.
    const auto job = service().startAnalysis (*source);
    service().commitAnalysis (job, request);

    if (onJobStarted)
        onJobStarted (job);
}

void ReferenceCommands::remove (const juce::String& id)
{
    juce::String error;

    // A file that can't go to the Trash stays where it is, and the user is told.
    const auto deleted = service().deleteReference (id, &error);

    // A deletion that fails without an error text is passed over in silence, which is why the
    // fallback can be empty here.
    if (deleted || error.isNotEmpty())
        report (deleted, error, {});
}

void ReferenceCommands::importCurves (const juce::Array<juce::File>& files)
{
    if (files.isEmpty())
        return;

    // One action: a curve that went in does not clear why another did not.
    juce::String failure;

    // A failure does not stop the loop, so the remaining files are still tried. Only the last
    // failure is kept: if the first and third of three files fail, the user sees the third's text,
    // and onSuccess is not called although the second went in.
    for (const auto& file : files)
    {
        juce::String error;

        if (! service().importCurveFile (file, {}, error))
            failure = error.isNotEmpty() ? error : "Couldn't import \"" + file.getFileName() + "\".";
    }

    report (failure.isEmpty(), failure, {});
}

} // namespace quenlis
