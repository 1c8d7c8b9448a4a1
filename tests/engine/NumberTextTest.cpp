#include "engine/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quenlis;

TEST (NumberText, ReadsTheLeadingNumberLikeTheFrameworkWithoutOverflowing)
{
    const struct { const char* text; double decimal; juce::int64 integer; } cases[] {
        { "80.5",               80.5,   80 },
        { "  +12 Hz",           12.0,   12 },
        { "-3.25e1,",           -32.5,  -3 },
        { ".5",                 0.5,    0 },
        { "",                   0.0,    0 },
        { "x12",                0.0,    0 },
        { "+-4",                0.0,    0 },
        { "inf",                0.0,    0 },
        { "nan",                0.0,    0 },
        { "9E2222222222222",    0.0,    9 },
        { "1e-400",             0.0,    1 },
        { "-9223372036854775808", -9223372036854775808.0, std::numeric_limits<juce::int64>::min() },
        { "99999999999999999999", 99999999999999999999.0, std::numeric_limits<juce::int64>::max() },
        { "-99999999999999999999", -99999999999999999999.0, std::numeric_limits<juce::int64>::min() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_DOUBLE_EQ (leadingDecimal (c.text), c.decimal);
        EXPECT_EQ (leadingInteger (c.text), c.integer);
    }
}

TEST (NumberText, LeadingDigitsTakeNoSignOrWhiteSpace)
{
    const std::pair<const char*, juce::int64> cases[] {
        { "3-beta", 3 }, { "007", 7 }, { "", 0 }, { "x1", 0 }, { "-3", 0 }, { "+3", 0 }, { " 4", 0 },
        { "1700000000000", 1700000000000 }, { "9223372036854775807", std::numeric_limits<juce::int64>::max() },
        { "123456789012345678901234567890", std::numeric_limits<juce::int64>::max() },
    };

    for (const auto& [text, value] : cases)
        EXPECT_EQ (leadingDigits (text), value) << text;
}
