#pragma once

#include <cstdint>

namespace quenlis
{

/** IEEE 754 binary16 conversions, exact for zero, subnormals, normals, infinities and NaN.
    Pure functions, any thread. */
float halfToFloat (std::uint16_t bits) noexcept;

/** Rounds to nearest, ties to even; overflow gives infinity; NaN stays NaN (quiet). */
std::uint16_t floatToHalf (float value) noexcept;

} // namespace quenlis
