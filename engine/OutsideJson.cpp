#include "OutsideJson.h"

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace quenlis
{

namespace
{
    /** Strict JSON checker that also notes the number tokens the framework can't read safely. */
    class JsonChecker
    {
    public:
        JsonChecker (const unsigned char* text, size_t size) noexcept
            : start (text), p (text), end (text + size) {}

        bool check()
        {
            skipWhitespace();

            if (! value (1))
                return false;

            skipWhitespace();
            return p == end;
        }

        // Byte ranges (offset, length) of numbers to replace with null.
        std::vector<std::pair<size_t, size_t>> unsafeNumbers;

    private:
        const unsigned char* start;
        const unsigned char* p;
        const unsigned char* end;

        bool atEnd() const noexcept     { return p >= end; }
        unsigned char peek() const noexcept { return atEnd() ? 0 : *p; }

        void skipWhitespace() noexcept
        {
            while (! atEnd() && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                ++p;
        }

        bool literal (const char* word) noexcept
        {
            const auto length = std::strlen (word);

            if ((size_t) (end - p) < length || std::memcmp (p, word, length) != 0)
                return false;

            p += length;
            return true;
        }

        static bool isDigit (unsigned char c) noexcept   { return c >= '0' && c <= '9'; }

        bool value (int depth)
        {
            if (depth > maxOutsideJsonDepth)
                return false;

            switch (peek())
            {
                case '{':  return container (depth, '}', true);
                case '[':  return container (depth, ']', false);
                case '"':  return string();
                case 't':  return literal ("true");
                case 'f':  return literal ("false");
                case 'n':  return literal ("null");
                default:   return number();
            }
        }

        /** An object ({ "key": value, ... }) or an array ([ value, ... ]). */
        bool container (int depth, unsigned char close, bool withKeys)
        {
            ++p;
            skipWhitespace();

            if (peek() == close)
            {
                ++p;
                return true;
            }

            for (;;)
            {
                skipWhitespace();

                if (withKeys)
                {
                    if (peek() != '"' || ! string())
                        return false;

                    skipWhitespace();

                    if (peek() != ':')
                        return false;

                    ++p;
                    skipWhitespace();
                }

                if (! value (depth + 1))
                    return false;

                skipWhitespace();

                if (peek() == ',') { ++p; continue; }
                if (peek() == close) { ++p; return true; }
                return false;
            }
        }

        bool utf8Sequence() noexcept
        {
            const unsigned char lead = *p;
            int extra = 0;
            std::uint32_t codePoint = 0;

            if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; codePoint = lead & 0x1fu; }
            else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; codePoint = lead & 0x0fu; }
            else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; codePoint = lead & 0x07u; }
            else return false;

            if (end - p <= extra)
                return false;

            for (int i = 1; i <= extra; ++i)
            {
                if ((p[i] & 0xc0u) != 0x80u)
                    return false;

                codePoint = (codePoint << 6) | (p[i] & 0x3fu);
            }

            const std::uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };

            if (codePoint < smallest[extra] || codePoint > 0x10ffff
                 || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            p += extra + 1;
            return true;
        }

        bool string() noexcept
        {
            ++p;

            while (! atEnd())
            {
                const unsigned char c = *p;

                if (c == '"')
                {
                    ++p;
                    return true;
                }

                if (c < 0x20)
                    return false;

                if (c == '\\')
                {
                    ++p;

                    switch (peek())
                    {
                        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                            ++p;
                            break;

                        case 'u':
                        {
                            ++p;
                            unsigned codeUnit = 0;

                            for (int i = 0; i < 4; ++i)
                            {
                                const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) peek());

                                if (atEnd() || digit < 0)
                                    return false;

                                codeUnit = (codeUnit << 4) | (unsigned) digit;
                                ++p;
                            }

                            // The framework's reader treats a NUL character as the end of the text.
                            if (codeUnit == 0)
                                return false;

                            break;
                        }

                        default:
                            return false;
                    }
                }
                else if (c < 0x80)
                {
                    ++p;
                }
                else if (! utf8Sequence())
                {
                    return false;
                }
            }

            return false;
        }

        bool number()
        {
            const auto* tokenStart = p;

            if (peek() == '-')
                ++p;

            const auto* intStart = p;

            if (peek() == '0')
                ++p;
            else if (isDigit (peek()))
                while (isDigit (peek()))
                    ++p;
            else
                return false;

            const auto intDigits = (size_t) (p - intStart);

            // The framework accumulates the integer digits in an int64.
            static constexpr char int64Max[] = "9223372036854775807";
            bool safe = intDigits < 19
                         || (intDigits == 19 && std::memcmp (intStart, int64Max, 19) <= 0);

            if (peek() == '.')
            {
                ++p;

                if (! isDigit (peek()))
                    return false;

                while (isDigit (peek()))
                    ++p;
            }

            if (peek() == 'e' || peek() == 'E')
            {
                ++p;

                if (peek() == '+' || peek() == '-')
                    ++p;

                if (! isDigit (peek()))
                    return false;

                while (peek() == '0')
                    ++p;

                // ...and the exponent in an int.
                const auto* exponentStart = p;

                while (isDigit (peek()))
                    ++p;

                safe = safe && (p - exponentStart) <= 4;
            }

            if (! safe)
                unsafeNumbers.emplace_back ((size_t) (tokenStart - start), (size_t) (p - tokenStart));

            return true;
        }
    };
}

juce::var parseOutsideJson (const void* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > (size_t) INT_MAX / 2)
        return {};

    const auto* text = static_cast<const char*> (utf8);
    JsonChecker checker (reinterpret_cast<const unsigned char*> (text), numBytes);

    if (! checker.check())
        return {};

    juce::String json;

    if (checker.unsafeNumbers.empty())
    {
        json = juce::String::fromUTF8 (text, (int) numBytes);
    }
    else
    {
        juce::MemoryOutputStream cleaned (numBytes);
        size_t copied = 0;

        for (const auto& [offset, length] : checker.unsafeNumbers)
        {
            cleaned.write (text + copied, offset - copied);
            cleaned << "null";
            copied = offset + length;
        }

        cleaned.write (text + copied, numBytes - copied);
        json = cleaned.toUTF8();
    }

    juce::var result;

    if (juce::JSON::parse (json, result).failed())
        return {};

    return result;
}

} // namespace quenlis
