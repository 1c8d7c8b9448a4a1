#include "MetadataTitle.h"

namespace quenlis
{

juce::String titleFromMetadata (const juce::StringPairArray& metadata)
{
    for (const auto& key : metadata.getAllKeys())
    {
        const auto lower = key.toLowerCase();

        if (lower == "title" || lower == "inam" || lower == juce::CharPointer_UTF8 ("\xc2\xa9nam")
            || lower.endsWith ("title"))
        {
            const auto value = metadata[key];

            if (value.isNotEmpty())
                return value;
        }
    }

    return {};
}

} // namespace quenlis
