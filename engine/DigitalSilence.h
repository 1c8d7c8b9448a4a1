#pragma once

#include <cstdint>
#include <cstring>

namespace quenlis
{

/** True when n samples of both channels are all +0 or -0: what a host at rest feeds. Any NaN,
    infinity or denormal counts as signal, so a caller that skips work on silence is exact.
    Real-time safe; any thread. */
inline bool isDigitalSilence (const float* left, const float* right, int n) noexcept
{
    // In blocks that vectorise: a signal ends the scan at its first block, silence is read through.
    constexpr int blockLength = 64;     // samples

    for (int start = 0; start < n; start += blockLength)
    {
        const int end = n - start < blockLength ? n : start + blockLength;
        std::uint32_t bits = 0;   // everything but the signs

        for (int i = start; i < end; ++i)
        {
            std::uint32_t l, r;
            std::memcpy (&l, left + i, sizeof (l));
            std::memcpy (&r, right + i, sizeof (r));
            bits |= (l | r) & 0x7fffffffu;
        }

        if (bits != 0)
            return false;
    }

    return true;
}

} // namespace quenlis
