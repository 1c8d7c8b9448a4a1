#pragma once

#include "engine/LoudnessSection.h"

#include <array>
#include <cstdint>
#include <limits>

namespace quenlis
{

/** The mix's loudness that B is matched to. Audio thread.

    It reads the 10 ms sub-blocks the meter closes and counts only those in which the mix was
    heard: none while the host is stopped, and none at or below the absolute gate. So the silence
    before a roll, a stop and a pause leave the reading where the mix had it, and a roll never
    starts from a window still full of silence. The first reading comes after 400 ms of mix; until
    3 s have counted the reading is the loudness of all of it, and from then on a 2 s follower of
    the last 3 s of mix, which rides real changes of the mix's level. */
class MixLoudnessFollower
{
public:
    static constexpr int windowSubBlocks = LoudnessSection::ringLength;                 // 3 s
    static constexpr int firstReadingSubBlocks = LoudnessSection::momentarySubBlocks;   // 400 ms
    static constexpr double subBlockSeconds = 0.01;
    static constexpr double followerSeconds = 2.0;

    /** Takes the sub-blocks the section closed since the last call; hostStopped: the host is
        known to be stopped, so they are not the mix. */
    void update (const LoudnessSection& section, bool hostStopped) noexcept;

    /** LUFS; NaN until the first reading. */
    double getLoudness() const noexcept  { return loudness; }

private:
    void count (double meanEnergy) noexcept;

    std::array<double, windowSubBlocks> energies {};    // mean weighted energy per sample
    int counted = 0;                                    // up to windowSubBlocks
    int next = 0;
    std::uint32_t closedSeen = 0;
    double loudness = std::numeric_limits<double>::quiet_NaN();
};

} // namespace quenlis
