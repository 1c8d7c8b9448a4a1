#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace quenlis
{

/*  Which face draws which characters of a text. The embedded Manrope faces cover Latin, Greek
    and Cyrillic; names in other scripts (Japanese, Chinese, Korean, emoji) are drawn with faces
    installed on the system, chosen here, Manrope keeping every character it has. Pure functions
    over what each face covers; any thread. */

/** Whether a face has a glyph for a character. */
using GlyphTest = std::function<bool (juce::juce_wchar)>;

/** The face a character of no face is drawn with: the first, whose missing-glyph box shows. */
constexpr int firstFace = 0;

/** A format character that only steers how its neighbours are drawn (variation selectors,
    joiners, the byte-order mark); drawn as nothing when no face has it, never as a box. */
bool isInvisibleFormatCharacter (juce::juce_wchar c) noexcept;

/** A run of a text drawn by one face; face is -1 for invisible format characters no face has. */
struct FaceRun
{
    int face = firstFace;
    int start = 0;      // characters
    int length = 0;     // characters

    bool operator== (const FaceRun& o) const noexcept  { return face == o.face && start == o.start && length == o.length; }
};

/** The face of a list (faces[0] first: the primary face) that draws a character: the first that
    has it; -1 for an invisible format character none has; else firstFace. */
int faceForCharacter (juce::juce_wchar c, const std::vector<GlyphTest>& faces);

/** The text cut into runs of one face each, in order. */
std::vector<FaceRun> faceRuns (const juce::String& text, const std::vector<GlyphTest>& faces);

/** The characters of the text that none of the faces has (each once, in order of appearance),
    without invisible format characters: what a search for more faces should look for. */
std::vector<juce::juce_wchar> charactersWithoutFace (const juce::String& text, const std::vector<GlyphTest>& faces);

/** Which of the candidate faces, in their order of preference, to add for the characters: each
    character goes to the first candidate that has it; the candidates that got one, in order. */
std::vector<int> facesToAdd (const std::vector<juce::juce_wchar>& characters, const std::vector<GlyphTest>& candidates);

/** How much of the text's colour a pixel of a colour glyph (an emoji of a bitmap font, whose
    colours the framework cannot draw) lays down, 0 to 255, from its premultiplied colour: its
    opacity, weighted towards its dark parts, so that the eyes of a face or the strokes of an
    object stand out from their fill as they do in a one-colour emoji font. */
juce::uint8 inkOfColourPixel (juce::uint8 red, juce::uint8 green, juce::uint8 blue, juce::uint8 alpha) noexcept;

} // namespace quenlis
