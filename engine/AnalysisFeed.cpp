#include "AnalysisFeed.h"

#include <algorithm>

namespace quenlis
{

AnalysisFeed::AnalysisFeed()
    : left ((size_t) capacity, 0.0f), right ((size_t) capacity, 0.0f)
{
}

void AnalysisFeed::reset() noexcept
{
    writePosition.store (0, std::memory_order_relaxed);
    readPosition.store (0, std::memory_order_relaxed);
    markerWrite.store (0, std::memory_order_relaxed);
    markerRead.store (0, std::memory_order_relaxed);
    droppedBlocks.store (0, std::memory_order_relaxed);
    dropPending = false;
    std::atomic_thread_fence (std::memory_order_release);
}

bool AnalysisFeed::push (const float* inLeft, const float* inRight, int n) noexcept
{
    if (n <= 0)
        return true;

    const auto w = writePosition.load (std::memory_order_relaxed);
    const auto r = readPosition.load (std::memory_order_acquire);

    if (w + (std::uint64_t) n - r > (std::uint64_t) capacity)
    {
        dropPending = true;
        droppedBlocks.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    if (dropPending)
    {
        const auto written = markerWrite.load (std::memory_order_relaxed);

        if (written - markerRead.load (std::memory_order_acquire) <= (std::uint64_t) markerSlots - 1)
        {
            markers[(size_t) (written & (markerSlots - 1))] = w;
            markerWrite.store (written + 1, std::memory_order_release);
        }

        dropPending = false;
    }

    for (int i = 0; i < n;)
    {
        const auto slot = (size_t) ((w + (std::uint64_t) i) & (std::uint64_t) mask);
        const int run = std::min (n - i, (int) ((size_t) capacity - slot));
        std::copy (inLeft + i, inLeft + i + run, left.data() + slot);
        std::copy (inRight + i, inRight + i + run, right.data() + slot);
        i += run;
    }

    writePosition.store (w + (std::uint64_t) n, std::memory_order_release);
    return true;
}

int AnalysisFeed::read (float* outLeft, float* outRight, int maxFrames, bool& discontinuity) noexcept
{
    discontinuity = false;
    const auto r = readPosition.load (std::memory_order_relaxed);
    const auto w = writePosition.load (std::memory_order_acquire);
    const auto queued = markerWrite.load (std::memory_order_acquire);
    auto consumed = markerRead.load (std::memory_order_relaxed);
    auto limit = w;

    if (consumed != queued)
    {
        if (markers[(size_t) (consumed & (markerSlots - 1))] <= r)
        {
            while (consumed != queued && markers[(size_t) (consumed & (markerSlots - 1))] <= r)
                ++consumed;

            markerRead.store (consumed, std::memory_order_release);
            discontinuity = true;
        }

        if (consumed != queued)
            limit = std::min (limit, markers[(size_t) (consumed & (markerSlots - 1))]);
    }

    const auto n = (int) std::min<std::uint64_t> (limit > r ? limit - r : 0,
                                                  (std::uint64_t) juce::jlimit (0, maxReadFrames, maxFrames));

    for (int i = 0; i < n;)
    {
        const auto slot = (size_t) ((r + (std::uint64_t) i) & (std::uint64_t) mask);
        const int run = std::min (n - i, (int) ((size_t) capacity - slot));
        std::copy (left.data() + slot, left.data() + slot + run, outLeft + i);
        std::copy (right.data() + slot, right.data() + slot + run, outRight + i);
        i += run;
    }

    readPosition.store (r + (std::uint64_t) n, std::memory_order_release);
    return n;
}

void AnalysisFeed::skipAll() noexcept
{
    // Markers first: every marker queued by then lies at or before the write position read
    // next, so none that marks data still to come is lost.
    const auto queued = markerWrite.load (std::memory_order_acquire);
    const auto w = writePosition.load (std::memory_order_acquire);
    markerRead.store (queued, std::memory_order_release);
    readPosition.store (w, std::memory_order_release);
}

} // namespace quenlis
