#pragma once

#include "plugin/ViewState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace quenlis
{

/** One instance's session as the host project stores it: mono, protection, the active
    reference, the display state, A/B with the B position, and properties of other versions.
    A plain value; written and read on whatever thread the host saves and loads on. */
struct SessionState
{
    static constexpr int schemaVersion = 4;
    static constexpr size_t maxBlobBytes = 16 * 1024 * 1024;
    static constexpr int maxProperties = 1024;
    static constexpr int maxRegionIdLength = 64;
    static constexpr double maxListenPosition = 10000000.0;    // seconds

    bool mono = false;
    bool protectionArmed = true;
    juce::String referenceId;
    juce::String referenceName;
    bool listenB = false;
    double listenPosition = -1.0;       // seconds, -1 none
    ViewState view;
    juce::NamedValueSet extraProperties;
};

/** The 36 property names this version knows, in the order they are written. */
const juce::Array<juce::Identifier>& sessionKeys();

/** Replaces dest's content with the session blob (a "QuenlisSession" tree in binary form). */
void writeSession (const SessionState& state, juce::MemoryBlock& dest);

/** The session in a blob; empty when the blob is too large, of another type or malformed.
    Values of the wrong kind or out of range fall back to defaults or are clamped. */
std::optional<SessionState> readSession (const void* data, size_t size);

} // namespace quenlis
