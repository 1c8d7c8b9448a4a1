#pragma once

#include "SpectrumAnalyser.h"

#include <cstdint>

namespace quenlis
{

/** One live tonal picture for the editor: the current curve and the 10th and 90th percentile
    over recent windows, each 3 rows (stereo, mid, side) of 240 bands in dB relative to the
    window loudness (-150: no data). Written on the analysis thread, read on the message thread
    through a FrameTriple. */
struct SpectrumFrame
{
    static constexpr int currentBlock = 0, lowBlock = 1, highBlock = 2;

    float curves[3][spectrum::numRows][spectrum::numBands] {};
    std::int32_t hasRange = 0;          // 1 when windowCount >= 3
    std::int32_t windowCount = 0;       // windows behind the percentiles
    std::int32_t averaging = 0;         // response mode 0..3
    std::int32_t silent = 0;            // the last 3 s were silent
    std::int32_t frameCount = 0;        // FFT frames since the last reset
    std::int32_t droppedBlocks = 0;     // low 32 bits of the feed's dropped blocks
    float loudness = 0.0f;              // LUFS over the last 3 s
};

/** The newest points of the stereo scope (mid and side of decimated samples). Written on the
    analysis thread, read on the message thread through a FrameTriple. */
struct ScopeFrame
{
    static constexpr int maxPoints = 768;

    std::int32_t count = 0;
    float mid[maxPoints] {};
    float side[maxPoints] {};
};

} // namespace quenlis
