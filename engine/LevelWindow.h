#pragma once

#include <array>
#include <cstddef>

namespace quenlis
{

/** Sample peak, RMS and crest factor of one channel over a ring of 10 ms sub-blocks, with hold
    values and maxima since the last reset. Fixed arrays only: real-time safe after prepare().
    Used by one meter on that meter's thread. */
class LevelWindow
{
public:
    static constexpr int ringLength = 300;      // 3 s
    static constexpr int peakSubBlocks = 5;     // 50 ms
    static constexpr int rmsSubBlocks = 30;     // 300 ms
    static constexpr int holdSubBlocks = 200;   // 2 s

    /** Sets the sub-block length for the rate and clears everything: readings -inf, crest 0. */
    void prepare (double sampleRate) noexcept;

    /** Measures n finite samples; readings change whenever a sub-block closes. */
    void process (const float* samples, int n) noexcept;

    /** Files the current sub-block into the rings and recomputes every reading. */
    void closeSubBlock() noexcept;

    /** The same as a.closeSubBlock(), then b.closeSubBlock(), with the two windows' ring sums
        run side by side so that their chains of dependent adds overlap. */
    static void closeSubBlocks (LevelWindow& a, LevelWindow& b) noexcept;

    /** Clears the peak and RMS maxima (the rings keep running). */
    void clearMaxima() noexcept;

    int subBlockLength = 480;
    int fill = 0;
    double sumSquares = 0.0;
    float subBlockPeak = 0.0f;  // largest |x| of the current sub-block
    std::array<double, ringLength> energyRing {};
    std::array<float, ringLength> peakRing {};
    std::array<double, ringLength> rmsRing {};
    int ringIndex = 0;
    int zeroSubBlocks = 0;   // sub-blocks in a row with only zeros, counted up to one past the ring
    double peakMaxLinear = 0.0, rmsMaxMeanSquare = 0.0;
    bool measuring = true;

    //  Readings in dB (-inf below meterFloorDb).
    float peak, peakHold, peakMax, rms, rmsHold, rmsMax;
    float crest = 0.0f;

    LevelWindow() noexcept;

private:
    struct RingSums;
    bool closeZeroSubBlock() noexcept;
    void finishClose (const RingSums&) noexcept;

    template <std::size_t count>
    static void closeWithSums (LevelWindow* const (&windows)[count]) noexcept;
};

} // namespace quenlis
