#pragma once

#include "library/Library.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quenlis
{

class EditorModel;
class LibraryService;

/** What the references panel's row menu, name dialogs and curve file chooser do. Every command
    finds its reference again by id, so a library change since a menu or dialog opened is safe,
    and edits the library through a LibraryService operation, which saves and announces the
    change itself. A failure the user is told about goes to onFailure, a started re-analysis to
    onJobStarted.

    Menus, dialogs and choosers open over the owner component. Message thread only.
*/
class ReferenceCommands
{
public:
    ReferenceCommands (EditorModel& model, juce::Component& owner);

    /** A text for the status line: why an edit of the library did not happen. */
    std::function<void (const juce::String& text)> onFailure;
    /** An edit of the library went through: an earlier failure no longer stands. */
    std::function<void()> onSuccess;
    /** The job of a re-analysis just started and committed. */
    std::function<void (int jobId)> onJobStarted;

    /** The row menu of an entry; moveTargets receives the folder of each move item (item id
        ReferenceMenus::moveBase + its index). */
    juce::PopupMenu makeRowMenu (const LibraryEntry& entry, juce::StringArray& moveTargets);
    /** Shows the row menu of an entry at a screen point; a choice goes to rowMenuChosen. */
    void showRowMenu (const LibraryEntry& entry, juce::Point<int> screenPoint);
    /** Does what the row menu's item with that id stands for. */
    void rowMenuChosen (const juce::String& id, int chosen, const juce::StringArray& moveTargets);

    /** Asks for a new name; an active reference takes the name the library lists it under. */
    void showRenameDialog (const juce::String& id);
    void showNewFolderDialog();
    void chooseCurveFile();

    /** Gives the reference the palette colour of a colour item (1 = the first). */
    void recolour (const juce::String& id, int paletteItem);
    void move (const juce::String& id, const juce::String& folder);
    /** Opens the file manager on the folder that holds the curve file. */
    void reveal (const juce::String& id);
    /** Analyses the reference's source again (or its kept capture), replacing its curve. */
    void reanalyse (const juce::String& id);
    void remove (const juce::String& id);
    /** Takes curve files into the library's top level; reports once, with the last failure. */
    void importCurves (const juce::Array<juce::File>& files);

private:
    void fail (const juce::String& text);
    /** Reports the outcome of an edit: success, or the reason (a generic one when the library
        gave none). */
    void report (bool done, const juce::String& error, const juce::String& fallback);
    LibraryService& service();

    EditorModel& model;
    juce::Component& owner;
    std::unique_ptr<juce::FileChooser> importChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ReferenceCommands)
    JUCE_DECLARE_NON_COPYABLE (ReferenceCommands)
};

} // namespace quenlis
