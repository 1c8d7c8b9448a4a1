#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** The fingerprint that tells whether a reference's source file is still the one analysed:
    SHA-256 of the first 1 MiB of the file as 64 lower-case hex digits; "" when unreadable.
    Reads up to 1 MiB from disk; any thread but the audio thread. */
juce::String sha256OfFileHead (const juce::File& file);

} // namespace quenlis
