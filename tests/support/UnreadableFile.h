#pragma once

#include <juce_core/juce_core.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quenlis::test
{

/** Makes a file unreadable for the calling thread for its lifetime: its permission bits are
    cleared, and the capabilities that let root read any file (CAP_DAC_OVERRIDE and
    CAP_DAC_READ_SEARCH) leave the thread's effective set, as they do for a root shell under
    `capsh --drop=cap_dac_override`. Threads the calling thread starts meanwhile inherit that;
    other threads keep their capabilities. Both are restored at the end. */
class UnreadableFile
{
public:
    explicit UnreadableFile (const juce::File& fileToLock) : file (fileToLock)
    {
        struct stat info {};
        if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
            oldMode = info.st_mode & 07777;

        ::chmod (file.getFullPathName().toRawUTF8(), 0);

        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0;

        if (::syscall (SYS_capget, &header, saved) == 0)
        {
            __user_cap_data_struct lowered[2] { saved[0], saved[1] };
            lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            capabilitiesLowered = ::syscall (SYS_capset, &header, lowered) == 0;
        }
    }

    ~UnreadableFile()
    {
        if (capabilitiesLowered)
            ::syscall (SYS_capset, &header, saved);

        ::chmod (file.getFullPathName().toRawUTF8(), oldMode);
    }

private:
    juce::File file;
    mode_t oldMode = 0644;
    __user_cap_header_struct header {};
    __user_cap_data_struct saved[2] {};
    bool capabilitiesLowered = false;

    JUCE_DECLARE_NON_COPYABLE (UnreadableFile)
};

} // namespace quenlis::test
