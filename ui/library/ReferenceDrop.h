#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace quenlis
{

/** What the references panel accepts by drag and drop: reference rows described as
    "quenlis-ref:" + id, and audio and curve files. Pure; any thread. */
struct ReferenceDrop
{
    /** The description prefix of a dragged reference row. */
    static const juce::String& rowPrefix();

    static juce::String rowDescription (const juce::String& id);

    /** True when the description is text starting with the prefix (byte-exact). */
    static bool isRowDescription (const juce::var& description);

    /** The id after the prefix's first occurrence. */
    static juce::String idFromDescription (const juce::String& description);

    /** True when any file has an audio or curve file extension (case-insensitive). */
    static bool acceptsFiles (const juce::StringArray& files);

    /** What a file drop does, in the drop's order: the curve files before the first audio file
        are imported and that audio file handed on; everything after it is ignored. Files of
        other kinds are passed over, so they never hide an audio file behind them. Without an
        audio handler, audio files are skipped and every curve file is imported. */
    struct Plan
    {
        juce::Array<juce::File> curves;
        std::optional<juce::File> audio;
    };

    static Plan plan (const juce::StringArray& files, bool audioHandled);

    static constexpr const char* curveExtension = "qncurve";
};

} // namespace quenlis
