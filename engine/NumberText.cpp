#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace quenlis
{

namespace
{
    /** The text's UTF-8 bytes after leading white space and a '+', which from_chars refuses. */
    std::pair<const char*, const char*> numberStart (const juce::String& text)
    {
        const auto* begin = text.toRawUTF8();
        const auto* end = begin + std::strlen (begin);

        while (begin < end && juce::CharacterFunctions::isWhitespace (*begin))
            ++begin;

        if (begin < end && *begin == '+' && (end - begin) > 1 && *(begin + 1) != '-')
            ++begin;

        return { begin, end };
    }

    /** The integer from_chars reads at begin, saturated when it overflows. */
    juce::int64 integerAt (const char* begin, const char* end)
    {
        std::int64_t value = 0;
        const auto result = std::from_chars (begin, end, value);

        if (result.ec == std::errc::result_out_of_range)
            return *begin == '-' ? std::numeric_limits<juce::int64>::min() : std::numeric_limits<juce::int64>::max();

        return result.ec == std::errc() ? (juce::int64) value : 0;
    }
}

double leadingDecimal (const juce::String& text)
{
    const auto [begin, end] = numberStart (text);
    double value = 0.0;
    const auto result = std::from_chars (begin, end, value, std::chars_format::general);

    return result.ec == std::errc() && std::isfinite (value) ? value : 0.0;
}

juce::int64 leadingInteger (const juce::String& text)
{
    const auto [begin, end] = numberStart (text);
    return integerAt (begin, end);
}

juce::int64 leadingDigits (const juce::String& text)
{
    const auto* begin = text.toRawUTF8();
    return *begin >= '0' && *begin <= '9' ? integerAt (begin, begin + std::strlen (begin)) : 0;
}

} // namespace quenlis
