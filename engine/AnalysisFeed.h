#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace quenlis
{

/** The live-analysis feed: a single-producer single-consumer ring of stereo frames from the
    audio thread (producer, push) to the live worker on the analysis thread (consumer, read).
    A block that does not fit is dropped and counted; the first block accepted after a drop is
    marked in a queue of discontinuities so the consumer does not join unrelated audio.
    Positions count frames since the last reset and never wrap; only slots wrap.
*/
class AnalysisFeed
{
public:
    static constexpr std::int64_t capacity = 131072;       // frames
    static constexpr std::int64_t mask = capacity - 1;
    static constexpr int markerSlots = 64;
    static constexpr int maxReadFrames = 4096;

    AnalysisFeed();

    /** Clears positions, markers and the drop count. Only while neither side runs. */
    void reset() noexcept;

    /** Producer: appends n frames, or drops the block when it does not fit. Real-time safe.
        Returns false when the block was dropped. */
    bool push (const float* left, const float* right, int n) noexcept;

    /** Consumer: copies up to maxFrames (at most maxReadFrames) frames, stopping at the next
        discontinuity. discontinuity is set when the frames returned start a new stream. */
    int read (float* left, float* right, int maxFrames, bool& discontinuity) noexcept;

    /** Consumer: skips everything waiting, markers included. */
    void skipAll() noexcept;

    std::uint64_t getDroppedBlocks() const noexcept    { return droppedBlocks.load (std::memory_order_relaxed); }
    std::uint64_t getWritePosition() const noexcept    { return writePosition.load (std::memory_order_acquire); }
    std::uint64_t getReadPosition() const noexcept     { return readPosition.load (std::memory_order_acquire); }

private:
    std::vector<float> left, right;
    std::array<std::uint64_t, (size_t) markerSlots> markers {};
    std::atomic<std::uint64_t> writePosition { 0 };
    std::atomic<std::uint64_t> readPosition { 0 };
    std::atomic<std::uint64_t> markerWrite { 0 };
    std::atomic<std::uint64_t> markerRead { 0 };
    std::atomic<std::uint64_t> droppedBlocks { 0 };
    bool dropPending = false;                               // producer only

    JUCE_DECLARE_NON_COPYABLE (AnalysisFeed)
};

} // namespace quenlis
