#include "ReferenceCurve.h"

#include <sys/stat.h>

namespace quenlis
{

juce::File ReferenceCurve::sourceFile() const
{
    if (sourceType == "capture" || ! (sourcePath.startsWithChar ('/') || sourcePath.startsWithChar ('~')))
        return {};

    const juce::File file (sourcePath);

    if (! file.hasFileExtension (audioFileExtensions))
        return {};

    // stat follows links: a link to a regular file is fine, a link to a pipe is not.
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        return {};

    return file;
}

} // namespace quenlis
