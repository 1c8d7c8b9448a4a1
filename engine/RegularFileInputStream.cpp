#include "RegularFileInputStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenlis
{

namespace
{
    RegularFileInputStream::Kind kindOf (const struct stat& info) noexcept
    {
        using Kind = RegularFileInputStream::Kind;
        return S_ISREG (info.st_mode) ? Kind::regular : S_ISDIR (info.st_mode) ? Kind::directory : Kind::other;
    }

    bool isPermissionError (int error) noexcept
    {
        return error == EACCES || error == EPERM;
    }
}

std::unique_ptr<RegularFileInputStream> RegularFileInputStream::open (const juce::File& file, Kind& kind)
{
    kind = Kind::missing;
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return {};

    // A look first, so a pipe or device is normally not even opened.
    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        if (isPermissionError (errno))
            kind = Kind::denied;
        return {};
    }

    kind = kindOf (info);
    if (kind != Kind::regular)
        return {};

    // O_NONBLOCK: should the name now lead to a pipe or device, opening it returns at once.
    int fd;
    do
        fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
    {
        kind = errno == ENOENT || errno == ENOTDIR ? Kind::missing : isPermissionError (errno) ? Kind::denied : Kind::other;
        return {};
    }

    if (::fstat (fd, &info) != 0 || (kind = kindOf (info)) != Kind::regular)
    {
        if (kind == Kind::regular)
            kind = Kind::other;
        ::close (fd);
        return {};
    }

    // Reads of a regular file never block for long; take the flag back all the same.
    if (const int flags = ::fcntl (fd, F_GETFL); flags != -1)
        ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);

    return std::unique_ptr<RegularFileInputStream> (new RegularFileInputStream (fd, (juce::int64) info.st_size));
}

RegularFileInputStream::RegularFileInputStream (int descriptor, juce::int64 size)
    : fd (descriptor), totalLength (size)
{
}

RegularFileInputStream::~RegularFileInputStream()
{
    ::close (fd);
}

juce::int64 RegularFileInputStream::getTotalLength()  { return totalLength; }
bool RegularFileInputStream::isExhausted()            { return position >= totalLength; }
juce::int64 RegularFileInputStream::getPosition()     { return position; }

int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    if (maxBytesToRead <= 0)
        return 0;

    auto* dest = static_cast<char*> (destBuffer);
    int done = 0;

    while (done < maxBytesToRead)
    {
        const auto got = ::read (fd, dest + done, (size_t) (maxBytesToRead - done));

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            break;

        done += (int) got;
    }

    position += done;
    return done;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    newPosition = std::max<juce::int64> (0, newPosition);
    const auto at = ::lseek (fd, (off_t) newPosition, SEEK_SET);

    if (at < 0)
        return false;

    position = (juce::int64) at;
    return position == newPosition;
}

} // namespace quenlis
