#pragma once

#include "KWeighting.h"
#include "LoudnessHistogram.h"

#include <array>
#include <limits>

namespace quenlis
{

/** Minimal loudness section (momentary and gated integrated loudness) until the meter's own
    section lands on this branch. One thread per instance. */
class LoudnessSection
{
public:
    void prepare (double sampleRate) noexcept;
    void process (const float* left, const float* right, int n) noexcept;

    std::array<KWeightingFilter, 2> filters;
    int subBlockLength = 480;
    int subBlockFill = 0;
    double subBlockEnergy = 0.0;
    std::array<double, 40> energyRing {};
    int ringIndex = 0;
    int subBlockCount = 0;
    bool measuring = true;
    LoudnessHistogram momentaryHistogram;
    double momentary = -std::numeric_limits<double>::infinity();
    double integrated = -std::numeric_limits<double>::infinity();
};

} // namespace quenlis
