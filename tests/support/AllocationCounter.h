#pragma once

// Counts heap allocations made through operator new on the calling thread, so a test can prove
// that a real-time function allocates nothing:
//
//     quenlis::test::AllocationCounter counter;
//     meter.process (...);
//     EXPECT_EQ (counter.allocations(), 0);
//
// The replacement operators must exist once per test binary: exactly one source file of the
// binary defines QUENLIS_ALLOCATION_COUNTER_HOOKS before including this header.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace quenlis::test
{

inline thread_local std::int64_t threadAllocationCount = 0;

/** Allocations on this thread since construction. */
class AllocationCounter
{
public:
    AllocationCounter() noexcept : start (threadAllocationCount) {}
    std::int64_t allocations() const noexcept { return threadAllocationCount - start; }

private:
    std::int64_t start;
};

namespace detail
{
    inline void* countedAllocate (std::size_t size, std::size_t alignment) noexcept
    {
        ++threadAllocationCount;

        if (size == 0)
            size = 1;

        if (alignment <= alignof (std::max_align_t))
            return std::malloc (size);

        void* p = nullptr;
        return posix_memalign (&p, alignment, size) == 0 ? p : nullptr;
    }

    inline void* countedAllocateOrThrow (std::size_t size, std::size_t alignment)
    {
        if (void* p = countedAllocate (size, alignment))
            return p;

        throw std::bad_alloc();
    }
}

} // namespace quenlis::test

#ifdef QUENLIS_ALLOCATION_COUNTER_HOOKS

void* operator new (std::size_t size) { return quenlis::test::detail::countedAllocateOrThrow (size, 0); }
void* operator new[] (std::size_t size) { return quenlis::test::detail::countedAllocateOrThrow (size, 0); }
void* operator new (std::size_t size, std::align_val_t a) { return quenlis::test::detail::countedAllocateOrThrow (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return quenlis::test::detail::countedAllocateOrThrow (size, (std::size_t) a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return quenlis::test::detail::countedAllocate (size, 0); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return quenlis::test::detail::countedAllocate (size, 0); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return quenlis::test::detail::countedAllocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return quenlis::test::detail::countedAllocate (size, (std::size_t) a); }

// Every new above allocates with malloc, so free is the matching release; GCC cannot see that
// through the replaced operators.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic pop
#endif

#endif
