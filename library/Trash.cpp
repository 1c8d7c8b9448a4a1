/*
 * Moves a file or folder into the user's Trash in two steps: a record is written under info/
 * first, then the item goes to the same name under files/. Creating the record reserves the name,
 * so the move comes only after a successful claim, and a failed move takes the record back. An
 * occupied name leads to the next counter; other errors end the attempt with a text for the
 * caller.
 */
#include "Trash.h"

#include "LibraryPaths.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quenlis
{

juce::File trashFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

// Works on the UTF-8 bytes, not on characters, so one accented letter gives several escapes: a
// space becomes %20 and "é" (bytes C3 A9) becomes %C3%A9.
juce::String trashInfoPath (const juce::String& path)
{
    static constexpr const char* hex = "0123456789ABCDEF";
    juce::String out;

    for (auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        // Unsigned, because a byte above 127 held in a signed char would be negative and index
        // before the start of hex.
        const auto c = (unsigned char) *p;

        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_' || c == '.' || c == '~' || c == '/')
        {
            out << (char) c;
        }
        else
        {
            out << '%' << hex[c >> 4] << hex[c & 15];
        }
    }

    return out;
}

namespace
{
    enum class Claim { claimed, taken, failed };

    // Creates info/NAME.trashinfo exclusively, so two processes never claim the same name.
    Claim claimInfoFile (const juce::File& infoFile, const juce::String& content)
    {
        const int fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        // Only an existing record makes another name worth trying; with a different error the
        // caller stops searching.
        if (fd < 0)
            return errno == EEXIST ? Claim::taken : Claim::failed;

        const auto* bytes = content.toRawUTF8();
        const auto total = (ssize_t) content.getNumBytesAsUTF8();
        ssize_t written = 0;

        while (written < total)
        {
            const auto n = ::write (fd, bytes + written, (size_t) (total - written));

            if (n <= 0)
                break;

            written += n;
        }

        const bool ok = (written == total) && ::close (fd) == 0;

        if (! ok)
            infoFile.deleteFile();

        return ok ? Claim::claimed : Claim::failed;
    }

    juce::String nameWithCounter (const juce::File& item, int counter)
    {
        if (counter < 2)
            return item.getFileName();

        // "Song.qncurve" -> "Song 2.qncurve"; a folder or a name without extension gets it at the end.
        const auto ext = item.isDirectory() ? juce::String() : item.getFileExtension();
        const auto stem = ext.isEmpty() ? item.getFileName() : item.getFileNameWithoutExtension();
        return stem + " " + juce::String (counter) + ext;
    }
}

bool moveToTrash (const juce::File& item, juce::String* error)
{
    auto fail = [&] (const juce::String& text)
    {
        if (error != nullptr)
            *error = text;

        return false;
    };

    if (item.getFullPathName().isEmpty() || ! (item.existsAsFile() || item.isDirectory()))
        return fail ("it no longer exists");

    const auto trash = trashFolder();
    const auto filesDir = trash.getChildFile ("files");
    const auto infoDir = trash.getChildFile ("info");

    if (! filesDir.createDirectory() || ! infoDir.createDirectory())
        return fail ("the Trash can't be created");

    // Built once, ahead of the loop, as it depends on the original path and not on the name found
    // in the Trash.
    const auto info = juce::String ("[Trash Info]\n")
                    + "Path=" + trashInfoPath (item.getFullPathName()) + "\n"
                    + "DeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    for (int counter = 1; counter < 10000; ++counter)
    {
        const auto name = nameWithCounter (item, counter);
        const auto infoFile = infoDir.getChildFile (name + ".trashinfo");
        const auto target = filesDir.getChildFile (name);

        // An item can sit here without a record, and moveFileTo replaces an existing target, which
        // would destroy what was trashed earlier.
        if (target.exists())
            continue;

        const auto claim = claimInfoFile (infoFile, info);

        if (claim == Claim::taken)
            continue;

        if (claim == Claim::failed)
            break;

        // Looks again now that the name is claimed, as another program may have filled the target
        // since the first look. The record would then describe the wrong item, so it is removed.
        if (target.exists())
        {
            infoFile.deleteFile();
            continue;
        }

        // A rename within the same file system; JUCE copies and then deletes across devices.
        if (item.moveFileTo (target))
            return true;

        infoFile.deleteFile();

        // Taking an item out of a folder writes that folder.
        return fail (folderTakesAFile (item.getParentDirectory()) ? "the Trash can't be written"
                                                                  : "its folder can't be written");
    }

    // Reached when a claim failed or all 9999 names were occupied.
    return fail ("the Trash can't be written");
}

} // namespace quenlis
