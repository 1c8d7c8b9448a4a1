#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quenlis::test
{

/** Makes a folder take no new file and give none up while it lives, for any user: the immutable
    flag for the superuser, whom permission bits do not stop (as chattr +i), else the write bits
    (as chmod a-w). Where neither holds (a file system without the flag), isLocked says so. */
class FolderLock
{
public:
    explicit FolderLock (const juce::File& folderToLock)
        : folder (folderToLock)
    {
        if (::geteuid() == 0)
            immutable = setImmutable (true);
        else
            folder.setReadOnly (true, false);
    }

    ~FolderLock()
    {
        if (immutable)
            setImmutable (false);
        else
            folder.setReadOnly (false, false);
    }

    /** True when the folder refuses a new file now. */
    bool isLocked() const
    {
        const auto probe = folder.getChildFile (".lock-check");
        const auto written = probe.create().wasOk();
        probe.deleteFile();
        return folder.isDirectory() && ! written;
    }

private:
    bool setImmutable (bool on) const
    {
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd < 0)
            return false;

        int flags = 0;
        bool done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

        if (done)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }

        ::close (fd);
        return done;
    }

    juce::File folder;
    bool immutable = false;

    JUCE_DECLARE_NON_COPYABLE (FolderLock)
};

} // namespace quenlis::test
