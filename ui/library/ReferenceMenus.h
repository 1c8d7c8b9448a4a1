#pragma once

#include "library/Library.h"
#include "ui/base/MenuModel.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

namespace quenlis
{

/** The references panel's menus as plain data: the add menu and the row menu of one entry.
    Pure; tests read them without opening a window. */
struct ReferenceMenus
{
    enum AddAction { addAudioFile = 1, addFromLibrary, addNewFolder };

    /** "Audio file…", "From library…", a separator, "New folder", each with its second line. */
    static std::vector<MenuEntry> addMenu();

    struct ColourItem
    {
        juce::String text;
        juce::Colour colour;
        bool ticked = false;
    };

    struct FolderItem
    {
        juce::String text;
        juce::String folder;        // "" = top level
        bool enabled = true;
        bool ticked = false;
    };

    /** The row menu of an entry: its colours (ids 1 to 7), the folders it can move to and
        whether its source can be analysed again. */
    struct RowMenu
    {
        std::array<ColourItem, 7> colours;
        std::vector<FolderItem> folders;
        bool canReanalyse = false;
        juce::String reanalyseText;
    };

    /** The file at a stored path when it is an existing regular audio file (not a folder,
        device or pipe). */
    static std::optional<juce::File> analysableFile (const juce::String& path);

    static RowMenu rowMenu (const LibraryEntry& entry, const juce::StringArray& folders);

    /** Item ids of the row menu's actions, clear of the colour ids 1 to 7. */
    enum RowAction { rename = 100, reveal, reanalyse, remove, moveBase = 1000 };

    static constexpr const char* deleteText = "Delete (moves to the Trash)";
};

} // namespace quenlis
