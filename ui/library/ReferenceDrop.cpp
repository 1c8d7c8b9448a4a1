/*
 * Tells dragged reference rows from other drags by a text prefix, and sorts dropped files into
 * curves and at most one audio file. What rowDescription writes, isRowDescription recognises and
 * idFromDescription takes apart, so all three rely on rowPrefix.
 */
#include "ReferenceDrop.h"

#include "engine/ReferenceCurve.h"

#include <cstring>

namespace quenlis
{

const juce::String& ReferenceDrop::rowPrefix()
{
    static const juce::String prefix ("quenlis-ref:");
    return prefix;
}

juce::String ReferenceDrop::rowDescription (const juce::String& id)
{
    return rowPrefix() + id;
}

bool ReferenceDrop::isRowDescription (const juce::var& description)
{
    // Only text: a var holding a number or object would turn into some text of its own.
    if (! description.isString())
        return false;

    const auto text = description.toString();
    const auto& prefix = rowPrefix();
    // The length test comes first, so memcmp never reads past a text shorter than the prefix.
    return text.getNumBytesAsUTF8() >= prefix.getNumBytesAsUTF8()
        && std::memcmp (text.toRawUTF8(), prefix.toRawUTF8(), prefix.getNumBytesAsUTF8()) == 0;
}

juce::String ReferenceDrop::idFromDescription (const juce::String& description)
{
    return description.fromFirstOccurrenceOf (rowPrefix(), false, false);
}

bool ReferenceDrop::acceptsFiles (const juce::StringArray& files)
{
    const auto extensions = juce::String (audioFileExtensions) + ";" + curveExtension;

    for (const auto& path : files)
        if (juce::File (path).hasFileExtension (extensions))
            return true;

    return false;
}

ReferenceDrop::Plan ReferenceDrop::plan (const juce::StringArray& files, bool audioHandled)
{
    Plan result;

    for (const auto& path : files)
    {
        const juce::File file (path);

        if (file.hasFileExtension (curveExtension))
        {
            result.curves.add (file);
        }
        else if (audioHandled && file.hasFileExtension (audioFileExtensions))
        {
            result.audio = file;
            // Stopping here ignores the rest of the drop: a.qncurve, b.wav, c.qncurve gives a as
            // the only curve and b as the audio.
            break;
        }
    }

    return result;
}

} // namespace quenlis
