#pragma once

#include <juce_core/juce_core.h>

#include <limits>

namespace quenlis
{

/** The reference playback state that the A/B controls show. Built on the message thread from
    the player, the listen controller and the block path's published values. */
struct ListenState
{
    int state = 0;                  // 0 idle, 1 loading, 2 ready, 3 source missing, 4 unreadable, 5 capture without audio
    juce::String sourcePath;
    bool bSelected = false;
    bool hostPlaying = false;
    double position = -1.0;         // seconds
    bool ended = false;
    float gainDb = 0.0f;
    bool gainLimited = false;
    float referenceLoudness = std::numeric_limits<float>::quiet_NaN();  // LUFS
};

} // namespace quenlis
