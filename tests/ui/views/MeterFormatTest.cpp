/*
 * Runs formatMeterValue over a table of values, decimal counts and plus flags, and compares each
 * text with the expected one, including signed zeros, infinities and NaN.
 */
#include "ui/views/MeterFormat.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quenlis;

namespace
{

using quenlis::test::utf8;

using quenlis::test::minusSign;

} // namespace

TEST (MeterFormatTest, WritesSignsAndDecimalsAsTheReadoutsNeedThem)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case { float value; int decimals; bool plus; juce::String expected; };
    // Zero decimals does not force a whole number: 1234567 comes out with six significant digits
    // and an exponent. Negative infinity and NaN share one placeholder text, while positive
    // infinity is written out.
    const Case cases[] {
        { -0.04f, 1, true, "0.0" },             // rounds to zero: no sign either way
        { 0.04f, 1, true, "0.0" },
        { 0.0f, 1, true, "0.0" },
        { -0.0f, 0, false, "0" },
        { 3.26f, 1, true, "+3.3" },
        { 3.26f, 1, false, "3.3" },
        { -20.0f, 0, false, minusSign + "20" },
        { -14.0f, 1, false, minusSign + "14.0" },
        { 1.25f, 2, false, "1.25" },
        { 0.05f, 1, false, "0.1" },             // printf rounds the stored 0.0500000007 up
        { 1234567.0f, 0, false, "1.23457e+06" },
        { inf, 1, true, "+inf" },
        { -inf, 1, true, utf8 ("\xe2\x80\x93") },
        { std::numeric_limits<float>::quiet_NaN(), 0, false, utf8 ("\xe2\x80\x93") },
    };

    // Streams value and decimals so a mismatch names its row.
    for (const auto& c : cases)
        EXPECT_EQ (formatMeterValue (c.value, c.decimals, c.plus), c.expected) << c.value << " " << c.decimals;
}
