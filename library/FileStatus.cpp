#include "FileStatus.h"

#include <sys/stat.h>

namespace quenlis
{

FileStatus FileStatus::of (const juce::String& path)
{
    FileStatus status;

    if (path.isEmpty())
        return status;

    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
        return status;

    status.exists = true;
    status.isDirectory = S_ISDIR (info.st_mode);
    status.isRegularFile = S_ISREG (info.st_mode);
    status.size = (std::int64_t) info.st_size;
    status.modificationNs = (std::int64_t) info.st_mtim.tv_sec * 1000000000 + (std::int64_t) info.st_mtim.tv_nsec;
    status.device = (std::uint64_t) info.st_dev;
    status.inode = (std::uint64_t) info.st_ino;
    return status;
}

juce::String FileStatus::signature() const
{
    if (! exists)
        return {};

    return juce::String ((juce::uint64) inode) + ":" + juce::String ((juce::int64) modificationNs);
}

juce::String fileSignature (const juce::String& path)
{
    return FileStatus::of (path).signature();
}

std::int64_t fileModificationMs (const juce::File& file)
{
    return FileStatus::of (file).modificationMs();
}

bool isSameFileOnDisk (const juce::File& a, const juce::File& b)
{
    const auto sa = FileStatus::of (a);
    const auto sb = FileStatus::of (b);
    return sa.exists && sb.exists && sa.device == sb.device && sa.inode == sb.inode;
}

} // namespace quenlis
