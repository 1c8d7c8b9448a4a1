#include "HalfFloat.h"

#include <cstring>

namespace quenlis
{

namespace
{
    float bitsToFloat (std::uint32_t bits) noexcept
    {
        float f;
        std::memcpy (&f, &bits, sizeof f);
        return f;
    }

    std::uint32_t floatToBits (float f) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof bits);
        return bits;
    }
}

float halfToFloat (std::uint16_t h) noexcept
{
    const std::uint32_t sign = (std::uint32_t) (h & 0x8000u) << 16;
    const std::uint32_t exponent = (h >> 10) & 0x1fu;
    std::uint32_t mantissa = h & 0x3ffu;

    if (exponent == 0x1fu)     // infinity or NaN
        return bitsToFloat (sign | 0x7f800000u | (mantissa << 13));

    if (exponent == 0)
    {
        if (mantissa == 0)
            return bitsToFloat (sign);

        // Subnormal: normalise into the float's wider exponent range.
        int e = -1;
        do
        {
            ++e;
            mantissa <<= 1;
        }
        while ((mantissa & 0x400u) == 0);

        mantissa &= 0x3ffu;
        return bitsToFloat (sign | ((std::uint32_t) (127 - 15 - e) << 23) | (mantissa << 13));
    }

    return bitsToFloat (sign | ((exponent + 127 - 15) << 23) | (mantissa << 13));
}

std::uint16_t floatToHalf (float value) noexcept
{
    const std::uint32_t bits = floatToBits (value);
    const auto sign = (std::uint16_t) ((bits >> 16) & 0x8000u);
    const std::uint32_t exponent = (bits >> 23) & 0xffu;
    const std::uint32_t mantissa = bits & 0x7fffffu;

    if (exponent == 0xffu)
    {
        if (mantissa == 0)
            return (std::uint16_t) (sign | 0x7c00u);

        // Keep the top payload bits and make sure it stays a (quiet) NaN.
        return (std::uint16_t) (sign | 0x7e00u | (mantissa >> 13));
    }

    const int e = (int) exponent - 127 + 15;

    if (e >= 0x1f)
        return (std::uint16_t) (sign | 0x7c00u);

    if (e <= 0)
    {
        if (e < -10)
            return sign;    // rounds to zero

        // Subnormal half: shift the full significand (with its implicit bit) into place.
        const std::uint32_t significand = mantissa | 0x800000u;
        const int shift = 14 - e;
        std::uint32_t half = significand >> shift;
        const std::uint32_t remainder = significand & ((1u << shift) - 1u);
        const std::uint32_t halfway = 1u << (shift - 1);

        if (remainder > halfway || (remainder == halfway && (half & 1u) != 0))
            ++half;

        return (std::uint16_t) (sign | half);
    }

    std::uint32_t half = ((std::uint32_t) e << 10) | (mantissa >> 13);
    const std::uint32_t remainder = mantissa & 0x1fffu;

    // A carry out of the mantissa rolls correctly into the exponent (and up to infinity).
    if (remainder > 0x1000u || (remainder == 0x1000u && (half & 1u) != 0))
        ++half;

    return (std::uint16_t) (sign | half);
}

} // namespace quenlis
