#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace quenlis
{

/** A record of fixed 32-bit words that one thread writes and any thread reads without locks.
    The writer makes the counter odd, stores the words and makes it even again; a reader copies
    the words between two equal even counter values and gives up after 64 tries rather than wait.

    Every word is an atomic, so a reader racing the writer sees torn values at worst, never
    undefined behaviour; the fences order the words against the counter. One writer at a time;
    readers on any thread. */
template <typename Record>
class SequenceLocked
{
public:
    static_assert (std::is_trivially_copyable_v<Record>, "records are copied word by word");
    static_assert (sizeof (Record) % sizeof (std::uint32_t) == 0, "records are whole words");

    static constexpr size_t numWords = sizeof (Record) / sizeof (std::uint32_t);
    static constexpr int maxReadTries = 64;

    SequenceLocked() noexcept
    {
        for (auto& w : words)
            w.store (0, std::memory_order_relaxed);
    }

    void write (const Record& record) noexcept
    {
        std::uint32_t source[numWords];
        std::memcpy (source, &record, sizeof (Record));

        const auto c = counter.load (std::memory_order_relaxed);
        counter.store (c + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);

        for (size_t i = 0; i < numWords; ++i)
            words[i].store (source[i], std::memory_order_relaxed);

        counter.store (c + 2, std::memory_order_release);
    }

    /** True with out filled by a consistent copy; false, out untouched, after 64 spent tries. */
    bool read (Record& out) const noexcept
    {
        std::uint32_t copy[numWords];

        for (int attempt = 0; attempt < maxReadTries; ++attempt)
        {
            const auto before = counter.load (std::memory_order_acquire);

            if ((before & 1u) != 0)
                continue;

            for (size_t i = 0; i < numWords; ++i)
                copy[i] = words[i].load (std::memory_order_relaxed);

            std::atomic_thread_fence (std::memory_order_acquire);

            if (counter.load (std::memory_order_relaxed) == before)
            {
                std::memcpy (&out, copy, sizeof (Record));
                return true;
            }
        }

        return false;
    }

    /** For tests: the counter a reader would see. */
    std::uint32_t getCounter() const noexcept  { return counter.load (std::memory_order_acquire); }

    /** For tests: leaves the counter odd, as a writer stopped between its increments would. */
    void beginWriteForTest() noexcept  { counter.fetch_add (1, std::memory_order_relaxed); }
    void endWriteForTest() noexcept    { counter.fetch_add (1, std::memory_order_release); }

private:
    std::atomic<std::uint32_t> counter { 0 };
    std::array<std::atomic<std::uint32_t>, numWords> words;
};

} // namespace quenlis
