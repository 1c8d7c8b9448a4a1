#pragma once

#include <array>
#include <atomic>

namespace quenlis
{

/** Three-slot buffer that hands the newest frame from one writer thread to one reader thread
    without locks: the writer fills its own slot and swaps it with the shared one; the reader
    swaps the shared slot for its own only when a new frame is flagged. A slow reader skips
    frames and never sees one twice. Writer: the analysis thread; reader: the message thread.
*/
template <typename T>
class FrameTriple
{
public:
    /** The slot the writer fills next. */
    T& writeSlot() noexcept                 { return slots[(size_t) writeIndex]; }

    /** Makes the filled slot the newest frame. */
    void publish() noexcept
    {
        writeIndex = shared.exchange (writeIndex | newFlag, std::memory_order_acq_rel) & indexMask;
    }

    /** The newest frame when one was published since the last take, else nullptr. The frame
        stays untouched until the reader's next successful take. */
    const T* takeNew() noexcept
    {
        if ((shared.load (std::memory_order_acquire) & newFlag) == 0)
            return nullptr;

        readIndex = shared.exchange (readIndex, std::memory_order_acq_rel) & indexMask;
        return &slots[(size_t) readIndex];
    }

private:
    static constexpr int indexMask = 3;
    static constexpr int newFlag = 4;

    std::array<T, 3> slots {};
    int writeIndex = 0;                     // writer only
    int readIndex = 1;                      // reader only
    std::atomic<int> shared { 2 };          // slot index in bits 0..1, new-frame flag in bit 2
};

} // namespace quenlis
