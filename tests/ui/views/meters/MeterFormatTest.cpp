#include "ui/views/meters/MeterFormat.h"
#include "engine/Decibels.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <vector>

using namespace quenlis;

namespace
{

using quenlis::test::utf8;

using quenlis::test::minusSign;

/** The magnitude as a C++ stream in the classic locale writes it: fixed with decimals, else the
    stream's default six significant digits. */
std::string streamedMagnitude (double magnitude, int decimals)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());

    if (decimals > 0)
        stream << std::fixed << std::setprecision (decimals);

    stream << magnitude;
    return stream.str();
}

} // namespace

TEST (MeterFormatTest, WritesSignsAndDecimalsAsTheReadoutsNeedThem)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case { float value; int decimals; bool plus; juce::String expected; };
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
        { -100.0f, 1, false, minusSign + "100.0" },  // the floor itself is a level
        { -99.96f, 1, true, minusSign + "100.0" },
        { -100.04f, 1, false, utf8 ("\xe2\x80\x93") },  // below it, no value, though it would read -100.0
        { -370.6f, 1, false, utf8 ("\xe2\x80\x93") },
        { -2955.0f, 0, true, utf8 ("\xe2\x80\x93") },
        { -std::numeric_limits<float>::max(), 1, false, utf8 ("\xe2\x80\x93") },
        { -inf, 1, true, utf8 ("\xe2\x80\x93") },
        { std::numeric_limits<float>::quiet_NaN(), 0, false, utf8 ("\xe2\x80\x93") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatMeterValue (c.value, c.decimals, c.plus), c.expected) << c.value << " " << c.decimals;
}

TEST (MeterFormatTest, DigitsMatchAStreamsOnRoundingEdgesAndAcrossTheRange)
{
    // Values whose text rounds at a digit boundary, tiny and huge ones, and a sweep of levels.
    std::vector<float> values { 0.05f, 0.15f, 0.25f, 0.35f, 0.45f, 0.95f, 9.95f, 99.95f, 999999.5f, 9999995.0f,
                                1.0e-5f, 1.0e-4f, 0.0001234f, 123456.7f, 1.0e30f, std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::denorm_min(), 0.005f, 0.015f, 0.125f };

    for (float v = -150.0f; v <= 30.0f; v += 0.0137f)
        values.push_back (v);

    for (const auto value : values)
    {
        for (const int decimals : { 0, 1, 2, 3 })
        {
            const auto digits = streamedMagnitude (std::abs ((double) value), decimals);
            const auto sign = digits == streamedMagnitude (0.0, decimals) ? juce::String() : value < 0.0f ? minusSign : juce::String ("+");
            const auto expected = value < meterFloorDb ? utf8 ("\xe2\x80\x93") : sign + juce::String (digits);

            EXPECT_EQ (formatMeterValue (value, decimals, true), expected) << value << " " << decimals;
            EXPECT_EQ (meterValueText (value, decimals, true).toString(), expected) << value << " " << decimals;
        }
    }
}
