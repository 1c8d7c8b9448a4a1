#pragma once

#include <cmath>

namespace quenlis
{

/** The A/B switch of the block path: an equal-power crossfade from the mix (A) to the
    reference (B) and back, with B's level-match gain gliding to each new value. Audio thread. */
struct ABMix
{
    static constexpr double crossfadeSeconds = 0.015;
    static constexpr double gainGlideSeconds = 0.05;

    bool bSelected = false;         // B is wanted and the player is ready
    float position = 0.0f;          // 0 only A .. 1 only B
    float step = 1.0f;              // position change per sample
    float gain = 1.0f;              // linear gain on B
    float gainCoefficient = 0.0f;
    bool gainInitialised = false;

    void prepare (double sampleRate) noexcept;

    /** Mixes m samples of B (already gain-free) into A in place; targetGain is linear. */
    void process (float* left, float* right, const float* bLeft, const float* bRight, int m, float targetGain) noexcept;
};

/** Inputs of the level match for one block. */
struct LevelMatchInput
{
    double matchedLoudness;         // LUFS, NaN until known
    bool matchLevel;
    float referenceLoudness;        // LUFS, NaN unknown
    float referencePeak;            // dB, NaN unknown: the peak that applies at the host rate
    bool protectionActive;          // armed or tripped
    float limitDb;
};

struct LevelMatchGain
{
    float gainDb = 0.0f;
    bool limited = false;
};

/** B's gain: the mix's loudness minus the reference's (within +-40 dB), kept 0.1 dB under the
    protection limit for the reference's peak while the guard is active. */
LevelMatchGain levelMatchGain (const LevelMatchInput& in) noexcept;

} // namespace quenlis
