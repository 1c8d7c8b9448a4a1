#include "JsonText.h"

namespace quenlis
{

bool jsonNestingWithin (const juce::String& text, int maxDepth)
{
    int depth = 0;
    juce::juce_wchar quote = 0;     // the quote that opened the string being read, else 0

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (quote != 0)
        {
            if (c == '\\')
            {
                ++p;

                if (p.isEmpty())
                    break;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return true;
}

juce::var parseOutsideJson (const juce::String& text)
{
    if (! jsonNestingWithin (text, maxJsonNesting))
        return {};

    juce::var result;

    if (juce::JSON::parse (text, result).failed())
        return {};

    return result;
}

} // namespace quenlis
