#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quenlis::test
{

/** Makes a folder take no new file and give none up while it lives, for any user: the immutable
    flag for the superuser, whom permission bits do not stop (as chattr +i), else the write bits
    (as chmod a-w). Where neither holds (a file system without the flag, or a superuser without
    the capability to set it, as in many containers), the folder stays writable: isLocked says
    so and whyUnlocked tells why, for the test to report a skip instead of checking nothing.
    The test's thread. */
class FolderLock
{
public:
    explicit FolderLock (const juce::File& folderToLock)
        : folder (folderToLock)
    {
        if (::geteuid() == 0)
            immutable = setImmutable (true, &failure);
        else if (! folder.setReadOnly (true, false))
            failure = "its write permission could not be taken away";
    }

    ~FolderLock()
    {
        if (immutable)
            setImmutable (false, nullptr);
        else if (::geteuid() != 0)
            folder.setReadOnly (false, false);
    }

    /** True when the folder refuses a new file now (tried, not assumed). */
    bool isLocked() const
    {
        const auto probe = folder.getChildFile (".lock-check");
        const auto written = probe.create().wasOk();
        probe.deleteFile();
        return folder.isDirectory() && ! written;
    }

    /** Why the folder still takes files; empty when it is locked. */
    juce::String whyUnlocked() const
    {
        if (isLocked())
            return {};

        return "the folder " + folder.getFullPathName() + " can't be locked here: "
             + (failure.isNotEmpty() ? failure : juce::String ("it still takes a new file"));
    }

private:
    bool setImmutable (bool on, juce::String* error) const
    {
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd < 0)
        {
            if (error != nullptr)
                *error = "it can't be opened (" + juce::String (std::strerror (errno)) + ")";

            return false;
        }

        int flags = 0;
        bool done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

        if (done)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }

        if (! done && error != nullptr)
        {
            const auto code = errno;
            *error = "setting its immutable flag failed (" + juce::String (std::strerror (code)) + ")"
                   + (code == EPERM ? juce::String (": the superuser lacks CAP_LINUX_IMMUTABLE") : juce::String())
                   + (code == ENOTTY || code == EOPNOTSUPP ? juce::String (": the file system has no such flag") : juce::String());
        }

        ::close (fd);
        return done;
    }

    juce::File folder;
    bool immutable = false;
    juce::String failure;

    JUCE_DECLARE_NON_COPYABLE (FolderLock)
};

} // namespace quenlis::test
