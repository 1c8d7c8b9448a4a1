#pragma once

namespace quenlis
{

/** The true peak of one channel, block by block: a polyphase interpolator at 8x (4x from 96 kHz
    up) with 48 taps per phase. The filter runs in SIMD: SSE2, or where the CPU has them AVX2 or
    AVX-512 with fused multiply-adds, whose sums are the same to the bit. Fixed arrays only:
    real-time safe after design(). Used by one meter on its thread. */
class TruePeakOversampler
{
public:
    static constexpr int tapsPerPhase = 48;
    static constexpr int maxFactor = 8;
    static constexpr int historyLength = tapsPerPhase - 1;  // previous samples kept: 47
    static constexpr int chunkLength = 512;
    static constexpr int simdPadding = 8;                   // readable slack after the chunk

    TruePeakOversampler() noexcept;

    /** Designs the interpolator for the rate and clears the history. */
    void design (double sampleRate) noexcept;

    /** Linear true peak of n samples: the largest of the interpolated values and the samples
        themselves; 0 for an empty block, +inf when a sample (or the peak) is not finite. */
    float blockPeak (const float* samples, int n) noexcept;

    /** True when the last blockPeak() call met a sample that is NaN or infinite. */
    bool hadNonFinite() const noexcept { return lastBlockNonFinite; }

    /** The interpolator's coefficient of tap t (0 oldest, 47 newest) for phase j. */
    float coefficient (int tap, int phase) const noexcept { return coefficients[tap * maxFactor + phase]; }

    int factor = 8;

    /** The filter's SIMD kernels, narrowest first. The fused ones give identical sums. */
    enum class Kernel { sse2, avx2, avx512 };

    /** The widest kernel this CPU runs. */
    static Kernel widestKernel() noexcept;

    /** The kernel that runs; design() sets the widest, tests and benchmarks may pick a narrower. */
    Kernel kernel = Kernel::sse2;

private:
    alignas (32) float coefficients[tapsPerPhase * maxFactor];   // tap-major: t * 8 + phase
    alignas (16) float splatCoefficients[tapsPerPhase * maxFactor * 4]; // each repeated 4 times
    alignas (64) float history[historyLength + chunkLength + simdPadding];
    int trailingZeros = historyLength;   // exact zeros at the end of the history, at most 47
    bool lastBlockNonFinite = false;
};

} // namespace quenlis
