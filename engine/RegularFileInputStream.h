#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quenlis
{

/** Reads a regular file and nothing else. The path is opened without blocking, so a pipe or a
    device put where a file was expected never stalls the caller, and what was opened is checked
    (not the name, which can change hands between a check and an open).

    For paths that came from outside (curve files); any thread may use one stream at a time. */
class RegularFileInputStream final : public juce::InputStream
{
public:
    /** What a path named when it was opened; denied when the file, or a folder on its way,
        may not be read by this process. */
    enum class Kind { regular, missing, directory, other, denied };

    /** The open stream, or nullptr with kind telling why (a folder, a pipe or device, nothing,
        no permission). */
    static std::unique_ptr<RegularFileInputStream> open (const juce::File& file, Kind& kind);

    ~RegularFileInputStream() override;

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    RegularFileInputStream (int descriptor, juce::int64 size);

    int fd = -1;
    juce::int64 totalLength = 0;    // bytes, at opening
    juce::int64 position = 0;       // bytes

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};

} // namespace quenlis
