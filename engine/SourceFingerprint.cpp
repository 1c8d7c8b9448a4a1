#include "SourceFingerprint.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>

namespace quenlis
{

namespace
{
    constexpr juce::int64 fingerprintBytes = 1048576;
}

juce::String sha256OfFileHead (const juce::File& file)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    const auto bytes = std::min (stream.getTotalLength(), fingerprintBytes);
    return juce::SHA256 (stream, bytes).toHexString();
}

} // namespace quenlis
