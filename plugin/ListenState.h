#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>

namespace quenlis
{

/** Where listening to the reference stands. The player publishes it across threads as its
    int value; capture is never the player's, it is set for a captured reference without audio. */
enum class ListenStatus : std::int32_t
{
    idle = 0,
    loading = 1,
    ready = 2,
    fileMissing = 3,
    unreadable = 4,
    capture = 5,
    noPermission = 6    // the file is there, but this process may not read it
};

/** Whether the player publishes the state (all but capture). */
constexpr bool isPlayerState (ListenStatus s) noexcept
{
    return (s >= ListenStatus::idle && s <= ListenStatus::unreadable) || s == ListenStatus::noPermission;
}

/** The reference playback state that the A/B controls show. Built on the message thread from
    the player, the listen controller and the block path's published values. */
struct ListenState
{
    ListenStatus state = ListenStatus::idle;
    juce::String sourcePath;
    bool bSelected = false;
    bool hostPlaying = false;
    double position = -1.0;         // seconds
    bool ended = false;
    float gainDb = 0.0f;
    bool gainLimited = false;
    bool matchPending = false;      // B waits for a first reading of the mix's loudness to match
    float referenceLoudness = std::numeric_limits<float>::quiet_NaN();  // LUFS
    bool renderingOffline = false;  // the host renders offline: the output is the mix, B waits
};

} // namespace quenlis
