#pragma once

namespace quenlis
{

/** Per-sample true-peak estimate of one channel for the overload protection: the last 16 samples
    interpolated at 16 positions per sample period with a fixed Kaiser-windowed sinc. The 16
    phases run in SIMD lanes. Real-time safe; audio thread only. */
class TruePeakDetector
{
public:
    static constexpr int numTaps = 16;
    static constexpr int numPhases = 16;

    TruePeakDetector() noexcept { prepare(); }

    /** Designs the taps and clears the history. */
    void prepare() noexcept;

    /** Pushes x and returns the linear peak (>= 0) of the reconstruction about 7.5 samples back;
        +inf when x is not finite. */
    float process (float x) noexcept;

    float tap (int t, int phase) const noexcept { return taps[t][phase]; }

private:
    alignas (16) float taps[numTaps][numPhases];  // tap 0 oldest, tap 15 newest
    float history[2 * numTaps];                   // each sample twice, so 16 lie contiguous
    int writeIndex = 0;
};

} // namespace quenlis
