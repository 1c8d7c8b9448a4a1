#include "ReferenceMenus.h"

#include "ReferenceLabels.h"
#include "library/LibraryPaths.h"
#include "ui/base/Theme.h"

namespace quenlis
{

std::optional<juce::File> ReferenceMenus::analysableFile (const juce::String& path)
{
    // A relative or empty path names nothing here (and a File can't be made from one); a path
    // read from a curve file may name a device or pipe, which would be read forever.
    if (! juce::File::isAbsolutePath (path))
        return {};

    const juce::File file (path);
    return isRegularAudioFile (file) ? std::optional<juce::File> (file) : std::nullopt;
}

std::vector<MenuEntry> ReferenceMenus::addMenu()
{
    return {
        MenuEntry::item (juce::String (juce::CharPointer_UTF8 ("Audio file\xe2\x80\xa6\nWAV, AIFF, FLAC, MP3, AAC")),
                         addAudioFile, false),
        MenuEntry::item (juce::String (juce::CharPointer_UTF8 ("From library\xe2\x80\xa6\nCurve files from another computer or the Quenlis app")),
                         addFromLibrary, false),
        MenuEntry::separator(),
        MenuEntry::item ("New folder\nGroup references by genre or project", addNewFolder, false)
    };
}

ReferenceMenus::RowMenu ReferenceMenus::rowMenu (const LibraryEntry& entry, const juce::StringArray& folders)
{
    RowMenu menu;

    for (size_t i = 0; i < menu.colours.size(); ++i)
    {
        const auto colour = Theme::referencePalette[i];
        menu.colours[i] = { Theme::referencePaletteNames[i], colour,
                            entry.colour.equalsIgnoreCase (ReferenceLabels::colourText (colour)) };
    }

    menu.folders.push_back ({ "Top level", {}, entry.folder.isNotEmpty(), entry.folder.isEmpty() });

    for (const auto& folder : folders)
        menu.folders.push_back ({ folder, folder, folder != entry.folder, folder == entry.folder });

    menu.canReanalyse = analysableFile (entry.sourcePath).has_value();
    menu.reanalyseText = menu.canReanalyse ? "Re-analyze" : "Re-analyze (source file not found)";
    return menu;
}

} // namespace quenlis
