#include "Library.h"

#include "FileStatus.h"
#include "LibraryPaths.h"
#include "Trash.h"
#include "engine/CurveFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quenlis
{

//==============================================================================
namespace
{
    bool readFully (int fd, void* dest, size_t bytes, off_t offset)
    {
        auto* p = static_cast<char*> (dest);

        while (bytes > 0)
        {
            const auto n = ::pread (fd, p, bytes, offset);

            if (n <= 0)
                return false;

            p += n;
            bytes -= (size_t) n;
            offset += n;
        }

        return true;
    }

    bool isHeaderChunk (const char* tag)
    {
        return std::memcmp (tag, "META", 4) == 0 || std::memcmp (tag, "STAT", 4) == 0 || std::memcmp (tag, "CURV", 4) == 0
            || std::memcmp (tag, "SLEN", 4) == 0;
    }

    std::optional<ReferenceCurve> readWholeAtHeaderDepth (const juce::File& file)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
            return std::nullopt;

        return readCurveFile (data.getData(), data.getSize(), curveFileHeaderDepth, nullptr);
    }

    struct Fd
    {
        explicit Fd (int d) : fd (d) {}
        ~Fd()  { if (fd >= 0) ::close (fd); }
        int fd;
    };
}

std::optional<ReferenceCurve> readCurveFileHeader (const juce::File& file)
{
    Fd in (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC));

    if (in.fd < 0)
        return std::nullopt;

    struct stat info {};

    if (::fstat (in.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    const auto size = (std::int64_t) info.st_size;

    // The 12-byte file header, then only the chunks a header read looks at, in their order.
    // Anything unusual (a chunk that claims more bytes than remain) goes to the whole-file read,
    // which reports it exactly as the parser does.
    juce::MemoryOutputStream compact;
    char header[12] {};
    const auto headerBytes = (size_t) std::min<std::int64_t> (size, 12);

    if (! readFully (in.fd, header, headerBytes, 0))
        return std::nullopt;

    compact.write (header, headerBytes);

    if (size < 12)
        return readCurveFile (compact.getData(), compact.getDataSize(), curveFileHeaderDepth, nullptr);

    std::int64_t offset = 12;

    while (size - offset >= 8)
    {
        unsigned char chunkHeader[8] {};

        if (! readFully (in.fd, chunkHeader, 8, (off_t) offset))
            return std::nullopt;

        const auto length = (std::int64_t) ((std::uint32_t) chunkHeader[4]
                                            | ((std::uint32_t) chunkHeader[5] << 8)
                                            | ((std::uint32_t) chunkHeader[6] << 16)
                                            | ((std::uint32_t) chunkHeader[7] << 24));

        if (length > size - offset - 8)
            return readWholeAtHeaderDepth (file);

        if (isHeaderChunk (reinterpret_cast<const char*> (chunkHeader)))
        {
            juce::HeapBlock<char> payload ((size_t) length);

            if (! readFully (in.fd, payload.get(), (size_t) length, (off_t) (offset + 8)))
                return std::nullopt;

            compact.write (chunkHeader, 8);
            compact.write (payload.get(), (size_t) length);
        }

        offset += 8 + length;
    }

    return readCurveFile (compact.getData(), compact.getDataSize(), curveFileHeaderDepth, nullptr);
}

//==============================================================================
namespace
{
    LibraryEntry entryFromHeader (const ReferenceCurve& curve, const juce::String& folder, const juce::File& file)
    {
        LibraryEntry e;
        e.id = curve.id;
        e.name = curve.name;
        e.colour = curve.colour;
        e.folder = folder;
        e.file = file;
        e.integrated = curve.integrated;
        e.durationSeconds = curve.durationSeconds;
        e.declaredDurationSeconds = curve.declaredDurationSeconds;
        e.analysisVersion = curve.analysisVersion;
        e.sourceType = curve.sourceType;
        e.sourceApp = curve.sourceApp;
        e.sourcePath = curve.sourcePath;
        e.sourceHash = curve.sourceHash;
        e.keptCapturePath = curve.keptCapturePath;
        e.sourceSize = curve.sourceSize;
        e.created = curve.created;
        return e;
    }

    bool hasCurveExtension (const char* name, size_t length)
    {
        static constexpr char ext[] = ".qncurve";
        constexpr size_t extLength = sizeof (ext) - 1;

        if (length < extLength)
            return false;

        for (size_t i = 0; i < extLength; ++i)
            if (std::tolower ((unsigned char) name[length - extLength + i]) != ext[i])
                return false;

        return true;
    }

    /** A curve file met by the walk, with what one stat() said about it. */
    struct FoundFile
    {
        std::string path;
        juce::String folder;
        std::int64_t modificationMs = 0;
        std::int64_t size = 0;
        std::uint64_t inode = 0;
        std::int64_t modificationNs = 0;
    };

    void appendNumber (juce::MemoryOutputStream& out, std::int64_t value)
    {
        char buffer[32];
        const auto n = std::snprintf (buffer, sizeof (buffer), "%lld", (long long) value);
        out.write (buffer, (size_t) n);
    }

    /** Walks the tree with one stat() per item and writes the scan text as it goes, without
        building a String per file: an unchanged library costs no more than that. Folders
        reached twice through links are walked once, so a link loop cannot recurse forever. */
    struct Walk
    {
        std::vector<FoundFile> files;
        juce::StringArray folders;
        juce::MemoryOutputStream text;     // grows geometrically: a String would copy itself per line
        std::set<std::pair<std::uint64_t, std::uint64_t>> visited;

        void walk (const std::string& dirPath, const juce::String& relative)
        {
            std::vector<std::string> names;

            if (auto* dir = ::opendir (dirPath.c_str()))
            {
                while (auto* item = ::readdir (dir))
                    if (item->d_name[0] != '.')       // hidden items, "." and ".." included
                        names.emplace_back (item->d_name);

                ::closedir (dir);
            }

            std::sort (names.begin(), names.end());

            for (const auto& name : names)
            {
                auto path = dirPath + "/" + name;
                struct stat info {};

                if (::stat (path.c_str(), &info) != 0)
                    continue;

                if (S_ISDIR (info.st_mode))
                {
                    if (! visited.insert ({ (std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino }).second)
                        continue;

                    const auto folder = relative.isEmpty() ? juce::String::fromUTF8 (name.c_str())
                                                           : relative + "/" + juce::String::fromUTF8 (name.c_str());
                    folders.add (folder);
                    walk (path, folder);
                }
                else if (S_ISREG (info.st_mode) && hasCurveExtension (name.c_str(), name.size()))
                {
                    FoundFile found;
                    found.modificationNs = (std::int64_t) info.st_mtim.tv_sec * 1000000000 + (std::int64_t) info.st_mtim.tv_nsec;
                    found.modificationMs = found.modificationNs / 1000000;
                    found.size = (std::int64_t) info.st_size;
                    found.inode = (std::uint64_t) info.st_ino;
                    found.folder = relative;

                    // path|modificationTime|size|inode:nanoseconds
                    text.write (path.data(), path.size());
                    text << '|';
                    appendNumber (text, found.modificationMs);
                    text << '|';
                    appendNumber (text, found.size);
                    text << '|';
                    appendNumber (text, (std::int64_t) found.inode);
                    text << ':';
                    appendNumber (text, found.modificationNs);
                    text << '\n';

                    found.path = std::move (path);
                    files.push_back (std::move (found));
                }
            }
        }
    };
}

bool Library::refresh()
{
    Walk walk;
    walk.text.preallocate ((size_t) scanText.getNumBytesAsUTF8() + 256);

    if (root.isDirectory())
    {
        const auto rootPath = root.getFullPathName();
        const auto rootStatus = FileStatus::of (rootPath);
        walk.visited.insert ({ rootStatus.device, rootStatus.inode });
        walk.walk (rootPath.toStdString(), {});
    }

    walk.folders.sortNatural();

    for (const auto& folder : walk.folders)
        walk.text << "dir:" << folder << '\n';

    // The same text means the same files with the same signatures: nothing to read or sort.
    const auto textBytes = walk.text.getDataSize();

    if (textBytes == scanText.getNumBytesAsUTF8()
        && std::memcmp (walk.text.getData(), scanText.toRawUTF8(), textBytes) == 0)
        return false;

    std::vector<LibraryEntry> newEntries;
    std::map<juce::String, CacheRecord> newCache;

    for (const auto& found : walk.files)
    {
        const auto fullPath = juce::String::fromUTF8 (found.path.c_str(), (int) found.path.size());

        CacheRecord record;
        record.modificationTime = found.modificationMs;
        record.size = found.size;
        record.signature = juce::String ((juce::uint64) found.inode) + ":" + juce::String ((juce::int64) found.modificationNs);

        if (auto old = fileCache.find (fullPath); old != fileCache.end()
              && old->second.modificationTime == record.modificationTime
              && old->second.size == record.size
              && old->second.signature == record.signature)
        {
            newEntries.push_back (old->second.entry);
            newCache.emplace (fullPath, old->second);
            continue;
        }

        ++headerReads;
        const juce::File file (fullPath);

        if (auto curve = readCurveFileHeader (file))
        {
            record.entry = entryFromHeader (*curve, found.folder, file);
            newEntries.push_back (record.entry);
            newCache.emplace (fullPath, std::move (record));
        }
    }

    std::sort (newEntries.begin(), newEntries.end(),
               [] (const LibraryEntry& a, const LibraryEntry& b) { return a.name.compareNatural (b.name) < 0; });

    fileCache = std::move (newCache);
    scanText = walk.text.toUTF8();
    entries = std::move (newEntries);
    folders = std::move (walk.folders);
    return true;
}

void Library::setRoot (const juce::File& newRoot)
{
    root = newRoot;
    fileCache.clear();
    scanText.clear();
    entries.clear();
    folders.clear();
    refresh();
}

const LibraryEntry* Library::findEntry (const juce::String& id) const
{
    for (const auto& e : entries)
        if (e.id == id)
            return &e;

    return nullptr;
}

juce::File Library::folderFile (const juce::String& folder) const
{
    juce::String error;
    const auto valid = validateFolderPath (folder, error);

    if (! valid)
        return {};

    return valid->isEmpty() ? root : root.getChildFile (*valid);
}

juce::File Library::curveFile (const juce::String& folder, const juce::String& name) const
{
    const auto dir = folderFile (folder);

    if (dir == juce::File())
        return {};

    return dir.getChildFile (visibleFileName (name) + curveFileExtension);
}

juce::String Library::uniqueName (const juce::String& folder, const juce::String& name, const LibraryEntry* self) const
{
    auto isSelf = [self] (const LibraryEntry& e)
    {
        return self != nullptr && e.id == self->id && e.file == self->file;
    };

    auto isFree = [&] (const juce::String& candidate)
    {
        for (const auto& e : entries)
            if (! isSelf (e) && e.folder == folder && e.name.equalsIgnoreCase (candidate))
                return false;

        const auto file = curveFile (folder, candidate);

        if (! file.exists())
            return true;

        return self != nullptr && (file == self->file || isSameFileOnDisk (file, self->file));
    };

    if (isFree (name))
        return name;

    for (juce::int64 n = 2;; ++n)
    {
        const auto candidate = name + " (" + juce::String (n) + ")";

        if (isFree (candidate))
            return candidate;
    }
}

juce::File Library::unwritableFolder (const juce::String& folder) const
{
    const auto takesAFile = [] (const juce::File& dir)
    {
        return dir.createDirectory() && folderTakesAFile (dir);
    };

    if (! takesAFile (root))
        return root;

    // A folder path refused here is refused again, with its own text, when the curve is saved.
    if (const auto dir = folderFile (folder); dir != juce::File() && dir != root && ! takesAFile (dir))
        return dir;

    return {};
}

juce::String Library::unwritableText (std::initializer_list<juce::File> touched) const
{
    for (const auto& dir : touched)
    {
        if (dir == juce::File() || folderTakesAFile (dir))
            continue;

        const auto which = dir == root ? juce::String ("the library folder")
                                       : "the folder \"" + dir.getRelativePathFrom (root) + "\"";
        return which + " can't be written";
    }

    return {};
}

juce::String Library::failureText (const juce::String& action, std::initializer_list<juce::File> touched) const
{
    const auto why = unwritableText (touched);
    return why.isEmpty() ? action + "." : action + ": " + why + ".";
}

juce::String Library::trashFailureText (const juce::String& action, const juce::File& file, const juce::String& trashWhy) const
{
    // The library names its own folders; the Trash's reason stands when they take a file.
    auto why = unwritableText ({ file.getParentDirectory() });

    if (why.isEmpty())
        why = trashWhy;

    return why.isEmpty() ? action + "." : action + ": " + why + ".";
}

std::optional<juce::String> Library::checkedFolder (const juce::String& folder, juce::String* error) const
{
    juce::String text;
    auto valid = validateFolderPath (folder, text);

    if (! valid && error != nullptr)
        *error = text;

    return valid;
}

bool Library::isListed (const juce::File& file, const juce::String& id) const
{
    for (const auto& e : entries)
        if (e.file == file)
            return true;

    // The same file reached through another spelling (a linked folder).
    for (const auto& e : entries)
        if (e.id == id && isSameFileOnDisk (e.file, file))
            return true;

    return false;
}

std::optional<juce::File> Library::add (ReferenceCurve curve, const juce::String& folder, bool replaceExisting, juce::String* error)
{
    auto fail = [error] (const juce::String& text) -> std::optional<juce::File>
    {
        if (error != nullptr)
            *error = text;

        return std::nullopt;
    };

    const auto valid = checkedFolder (folder, error);

    if (! valid)
        return std::nullopt;

    if (! folderFile (*valid).createDirectory())
        return fail ("Couldn't create the folder \"" + *valid + "\".");

    if (replaceExisting)
    {
        const auto target = curveFile (*valid, curve.name);

        for (const auto& e : entries)
        {
            if (e.folder != *valid || ! e.name.equalsIgnoreCase (curve.name)
                || e.file == target || isSameFileOnDisk (e.file, target))
                continue;

            juce::String trashError;

            if (! moveToTrash (e.file, &trashError))
                return fail (trashFailureText ("Couldn't replace \"" + e.name + "\"", e.file, trashError));
        }
    }
    else
    {
        curve.name = uniqueName (*valid, curve.name);
    }

    const auto target = curveFile (*valid, curve.name);

    if (! saveCurveFile (curve, target))
        return fail ("Couldn't save the curve file to the library folder.");

    fileCache.erase (target.getFullPathName());
    refresh();

    if (! isListed (target, curve.id))
        return fail ("The curve file was written but can't be read back.");

    return target;
}

bool Library::modify (const LibraryEntry& entry, const std::function<void (ReferenceCurve&)>& edit,
                      const juce::File& target, const juce::String& action, juce::String* error)
{
    // Copies: a scan below replaces the entry the caller may have passed by reference.
    const auto oldFile = entry.file;
    const auto actionText = action.isNotEmpty() ? action : "Couldn't change \"" + entry.name + "\"";

    auto fail = [&] (const juce::String& text)
    {
        if (error != nullptr)
            *error = text;

        return false;
    };

    auto curve = loadCurveFile (oldFile, nullptr);

    if (! curve || target == juce::File())
        return fail (actionText + ": its curve file can't be read.");

    edit (*curve);

    if (! saveCurveFile (*curve, target))
        return fail (failureText (actionText, { target.getParentDirectory() }));

    // Only after the new file is written; never when both paths are one file (a letter-case
    // change on a file system that ignores case). An old file that can't go would leave the
    // reference twice: the new one goes instead.
    if (target != oldFile && ! isSameFileOnDisk (target, oldFile) && ! oldFile.deleteFile())
    {
        target.deleteFile();
        fileCache.erase (target.getFullPathName());
        refresh();
        return fail (failureText (actionText, { oldFile.getParentDirectory() }));
    }

    fileCache.erase (target.getFullPathName());
    refresh();

    if (! isListed (target, curve->id))
        return fail (actionText + ": the curve file was written but can't be read back.");

    return true;
}

bool Library::rename (const juce::String& id, const juce::String& name, juce::String* error)
{
    const auto* found = findEntry (id);
    const auto trimmed = name.trim();

    if (found == nullptr || trimmed.isEmpty())
        return false;

    const auto entry = *found;
    const auto finalName = uniqueName (entry.folder, trimmed, &entry);
    return modify (entry, [&] (ReferenceCurve& c) { c.name = finalName; }, curveFile (entry.folder, finalName),
                   "Couldn't rename \"" + entry.name + "\"", error);
}

bool Library::setColour (const juce::String& id, const juce::String& colour, juce::String* error)
{
    const auto* found = findEntry (id);

    if (found == nullptr)
        return false;

    const auto entry = *found;
    return modify (entry, [&] (ReferenceCurve& c) { c.colour = colour; }, entry.file,
                   "Couldn't change the color of \"" + entry.name + "\"", error);
}

bool Library::setRegions (const juce::String& id, const std::vector<ReferenceCurve::Region>& regions)
{
    const auto* found = findEntry (id);

    if (found == nullptr)
        return false;

    const auto entry = *found;
    return modify (entry, [&] (ReferenceCurve& c) { c.regions = regions; }, entry.file);
}

bool Library::setSource (const juce::String& id, const juce::File& file, const juce::String& hash)
{
    const auto* found = findEntry (id);

    if (found == nullptr)
        return false;

    const auto entry = *found;
    const auto path = file.getFullPathName();
    const auto size = FileStatus::of (path).size;

    return modify (entry, [&] (ReferenceCurve& c)
    {
        c.sourcePath = path;
        c.sourceSize = size;
        c.sourceHash = hash;
    }, entry.file);
}

bool Library::move (const juce::String& id, const juce::String& folder, juce::String* error)
{
    const auto* found = findEntry (id);

    if (found == nullptr)
        return false;

    const auto entry = *found;
    const auto valid = checkedFolder (folder, error);

    if (! valid)
        return false;

    if (! folderFile (*valid).createDirectory())
    {
        if (error != nullptr)
            *error = "Couldn't create the folder \"" + *valid + "\".";

        return false;
    }

    if (entry.folder == *valid)
        return true;

    const auto action = "Couldn't move \"" + entry.name + "\"";
    const auto name = uniqueName (*valid, entry.name, &entry);

    if (name != entry.name)
        return modify (entry, [&] (ReferenceCurve& c) { c.name = name; }, curveFile (*valid, name), action, error);

    const auto target = curveFile (*valid, entry.name);

    if (target == entry.file)
        return true;

    bool moved = false;

    if (entry.file.existsAsFile())
    {
        if (isSameFileOnDisk (target, entry.file))
            moved = std::rename (entry.file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
        else if (! target.exists())     // never replaces another file
            moved = entry.file.moveFileTo (target);
    }

    refresh();

    if (moved && isListed (target, entry.id))
        return true;

    if (error != nullptr)
        *error = failureText (action, { entry.file.getParentDirectory(), target.getParentDirectory() });

    return false;
}

bool Library::remove (const juce::String& id, juce::String* error)
{
    const auto* found = findEntry (id);

    if (found == nullptr)
        return false;

    const auto entry = *found;
    juce::String trashError;
    const auto trashed = moveToTrash (entry.file, &trashError);
    refresh();

    if (! trashed && error != nullptr)
        *error = trashFailureText ("Couldn't delete \"" + entry.name + "\"", entry.file, trashError);

    return trashed;
}

bool Library::createFolder (const juce::String& name, juce::String* error)
{
    if (const auto problem = folderNameProblem (name); problem.isNotEmpty())
    {
        if (error != nullptr)
            *error = problem;

        return false;
    }

    const auto valid = checkedFolder (name.trim(), error);

    if (! valid)
        return false;

    const auto folder = root.getChildFile (*valid);
    const bool created = folder.createDirectory().wasOk();
    refresh();

    if (created && folders.contains (*valid))
        return true;

    if (error != nullptr)
    {
        // The deepest folder of the path that exists is the one that refused the new one.
        auto parent = folder;

        while (parent != root && ! parent.isDirectory())
            parent = parent.getParentDirectory();

        *error = failureText ("Couldn't create the folder \"" + *valid + "\"", { parent });
    }

    return false;
}

} // namespace quenlis
