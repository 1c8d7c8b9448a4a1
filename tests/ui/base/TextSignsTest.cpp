#include "ui/base/TextSigns.h"

#include <gtest/gtest.h>

#include <limits>

namespace quenlis
{
namespace
{

// The sign goes by the number as shown: what reads zero is zero, never "−0.0"; signed texts
// write it "+0.0" as they write every value that is not negative.
TEST (TextSigns, NumbersTakeTheSignOfWhatTheyShow)
{
    const auto minus = TextSigns::minus;
    const auto inf = std::numeric_limits<double>::infinity();
    const struct { double value; int decimals; juce::String plain, withSign; } cases[] {
        { 1.26, 1, "1.3", "+1.3" },
        { -2.0, 1, minus + "2.0", minus + "2.0" },
        { -12.04, 1, minus + "12.0", minus + "12.0" },
        { 0.0, 1, "0.0", "+0.0" },
        { -0.0, 1, "0.0", "+0.0" },
        { -0.04, 1, "0.0", "+0.0" },
        { 0.04, 1, "0.0", "+0.0" },
        { -0.06, 1, minus + "0.1", minus + "0.1" },
        { -0.004, 2, "0.00", "+0.00" },
        { -0.006, 2, minus + "0.01", minus + "0.01" },
        { -1.0e-9, 3, "0.000", "+0.000" },
        { -inf, 1, minus + "inf", minus + "inf" },
        { inf, 1, "inf", "+inf" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (TextSigns::number (c.value, c.decimals), c.plain) << c.value << " " << c.decimals;
        EXPECT_EQ (TextSigns::signedNumber (c.value, c.decimals), c.withSign) << c.value << " " << c.decimals;
    }

    EXPECT_FALSE (TextSigns::signedNumber (std::numeric_limits<double>::quiet_NaN(), 1).startsWith ("+"));
}

} // namespace
} // namespace quenlis
