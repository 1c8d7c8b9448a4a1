#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace quenlis
{

/** What one stat() call tells about a path (symbolic links followed).

    Free of shared state; used on the message thread by the library scan, the settings watch and
    the curve cache.
*/
struct FileStatus
{
    bool exists = false;
    bool isDirectory = false;
    bool isRegularFile = false;
    std::int64_t size = 0;                  // bytes
    std::int64_t modificationNs = 0;        // nanoseconds since 1970
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    /** Modification time in milliseconds since 1970. */
    std::int64_t modificationMs() const noexcept  { return modificationNs / 1000000; }

    /** The inode number and the modification time in nanoseconds, joined by ":"; "" when the
        status could not be read. A file replaced through a temporary file gets a new inode, so
        this changes even when the modification time does not. */
    juce::String signature() const;

    static FileStatus of (const juce::String& path);
    static FileStatus of (const juce::File& file)  { return of (file.getFullPathName()); }
};

/** The signature of the file at path (see FileStatus::signature). */
juce::String fileSignature (const juce::String& path);

/** Modification time of a file in milliseconds since 1970; 0 when the path is empty or the
    status cannot be read. */
std::int64_t fileModificationMs (const juce::File& file);

/** True when both paths lead to the same file on disk (same device and inode). A file system
    that ignores letter case makes two spellings of one name the same file. */
bool isSameFileOnDisk (const juce::File& a, const juce::File& b);

} // namespace quenlis
