/*
 * Decides, character by character, which face of an ordered list draws a text, and which faces to
 * add for what the list lacks. faceRuns asks faceForCharacter about each character and merges
 * equal neighbours; charactersWithoutFace gathers the gaps and facesToAdd picks candidates to fill
 * them. No state is kept between calls, and an empty GlyphTest counts as a face that has nothing.
 */
#include "FontFallback.h"

#include <algorithm>

namespace quenlis
{

bool isInvisibleFormatCharacter (juce::juce_wchar c) noexcept
{
    return (c >= 0xfe00 && c <= 0xfe0f)         // variation selectors (text or emoji presentation)
        || (c >= 0xe0100 && c <= 0xe01ef)       // variation selectors supplement
        || (c >= 0x200b && c <= 0x200f)         // zero-width space, joiners, direction marks
        || (c >= 0x2060 && c <= 0x2064)         // word joiner, invisible operators
        || (c >= 0xe0020 && c <= 0xe007f)       // emoji flag tags
        || c == 0xfeff;                         // byte-order mark
}

int faceForCharacter (juce::juce_wchar c, const std::vector<GlyphTest>& faces)
{
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i] && faces[i] (c))
            return (int) i;

    // Reached only when no face has the character, so a format character that some face covers is
    // still drawn by that face.
    return isInvisibleFormatCharacter (c) ? -1 : firstFace;
}

std::vector<FaceRun> faceRuns (const juce::String& text, const std::vector<GlyphTest>& faces)
{
    std::vector<FaceRun> runs;
    int index = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto face = faceForCharacter (p.getAndAdvance(), faces);

        // Two characters of face 0 followed by one of face 1 give { 0, 0, 2 } and { 1, 2, 1 }. A
        // format character no face has gets -1 and so splits the run around it.
        if (! runs.empty() && runs.back().face == face)
            ++runs.back().length;
        else
            runs.push_back ({ face, index, 1 });
    }

    return runs;
}

std::vector<juce::juce_wchar> charactersWithoutFace (const juce::String& text, const std::vector<GlyphTest>& faces)
{
    std::vector<juce::juce_wchar> missing;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // Controls and spaces never need a face of their own.
        if (c < 0x21 || isInvisibleFormatCharacter (c) || std::find (missing.begin(), missing.end(), c) != missing.end())
            continue;

        if (std::none_of (faces.begin(), faces.end(), [c] (const GlyphTest& has) { return has && has (c); }))
            missing.push_back (c);
    }

    return missing;
}

std::vector<int> facesToAdd (const std::vector<juce::juce_wchar>& characters, const std::vector<GlyphTest>& candidates)
{
    // Flags keep a candidate that serves several characters from being listed twice, and reading
    // them by index keeps the order of preference whatever the order of the characters.
    std::vector<bool> chosen (candidates.size(), false);

    for (const auto c : characters)
    {
        for (size_t i = 0; i < candidates.size(); ++i)
        {
            if (candidates[i] && candidates[i] (c))
            {
                chosen[i] = true;
                break;
            }
        }
    }

    std::vector<int> result;

    for (size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i])
            result.push_back ((int) i);

    return result;
}

juce::uint8 inkOfColourPixel (juce::uint8 red, juce::uint8 green, juce::uint8 blue, juce::uint8 alpha) noexcept
{
    // Leaves before the division by alpha below.
    if (alpha == 0)
        return 0;

    // Luminance of the unpremultiplied colour, 0 to 1.
    const auto luminance = (0.2126f * (float) red + 0.7152f * (float) green + 0.0722f * (float) blue) / (float) alpha;
    constexpr float lightest = 0.3f;      // share of the opacity a white pixel keeps
    // The clamp holds the weight between 0.3 and 1, so the result fits a byte. White at alpha 200,
    // stored as 200, 200, 200, has luminance 1 and gives 60; black at that alpha keeps 200.
    const auto weight = 1.0f - (1.0f - lightest) * juce::jlimit (0.0f, 1.0f, luminance);
    return (juce::uint8) juce::roundToInt ((float) alpha * weight);
}

} // namespace quenlis
