#include "ui/base/FontFallback.h"
#include "ui/base/Fonts.h"
#include "support/TestValues.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

using test::utf8;

// Stand-ins for what faces cover: Latin, kana and ideographs, and a face of emoji.
const GlyphTest latin = [] (juce::juce_wchar c) { return c < 0x250; };
const GlyphTest cjk = [] (juce::juce_wchar c) { return (c >= 0x3040 && c <= 0x30ff) || (c >= 0x4e00 && c <= 0x9fff) || c < 0x80; };
const GlyphTest emoji = [] (juce::juce_wchar c) { return c >= 0x1f300 && c <= 0x1faff; };

TEST (FontFallback, EachCharacterGoesToTheFirstFaceThatHasIt)
{
    const std::vector<GlyphTest> faces { latin, cjk, emoji };

    // "Mix 日本 🎧️": the Latin stays with the first face even where a later one has it too;
    // the variation selector after the emoji is drawn by none, and no box stands for it.
    const auto text = utf8 ("Mix \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xa7\xef\xb8\x8f");
    const std::vector<FaceRun> expected { { 0, 0, 4 }, { 1, 4, 2 }, { 0, 6, 1 }, { 2, 7, 1 }, { -1, 8, 1 } };
    EXPECT_EQ (faceRuns (text, faces), expected);

    // What no face has stays with the first (its missing-glyph box) and is what a search looks
    // for, each once; spaces and format characters never are.
    const auto hangul = utf8 ("\xea\xb0\x80 \xea\xb0\x80\xe2\x80\x8d\xea\xb0\x81");
    EXPECT_EQ (faceForCharacter (0xac00, faces), firstFace);
    EXPECT_EQ (charactersWithoutFace (hangul, faces), (std::vector<juce::juce_wchar> { 0xac00, 0xac01 }));
    EXPECT_TRUE (charactersWithoutFace (text, faces).empty());
    EXPECT_TRUE (faceRuns ({}, faces).empty());

    for (const juce::juce_wchar c : { 0xfe0f, 0x200d, 0xe0100, 0xfeff })
        EXPECT_TRUE (isInvisibleFormatCharacter (c)) << std::hex << c;

    for (const juce::juce_wchar c : { 0x20, 0x41, 0x3000, 0x1f3a7 })
        EXPECT_FALSE (isInvisibleFormatCharacter (c)) << std::hex << c;
}

TEST (FontFallback, OnlyTheCandidatesThatAddACharacterAreTaken)
{
    // In order of preference: a face of kana only, one of emoji, one of everything, another of
    // kana. Each character goes to the first candidate with it.
    const GlyphTest kana = [] (juce::juce_wchar c) { return c >= 0x3040 && c <= 0x30ff; };
    const GlyphTest everything = [] (juce::juce_wchar) { return true; };
    const std::vector<GlyphTest> candidates { kana, emoji, everything, kana };

    EXPECT_EQ (facesToAdd ({ 0x3042, 0x30a2 }, candidates), (std::vector<int> { 0 }));
    EXPECT_EQ (facesToAdd ({ 0x1f3a7, 0x3042, 0xac00 }, candidates), (std::vector<int> { 0, 1, 2 }));
    EXPECT_TRUE (facesToAdd ({ 0xac00 }, { kana, emoji }).empty());
    EXPECT_TRUE (facesToAdd ({}, candidates).empty());
}

// A colour glyph drawn in one colour: its dark strokes stay whole, its light fill keeps less.
TEST (FontFallback, TheInkOfAColourPixelFavoursItsDarkParts)
{
    EXPECT_EQ (inkOfColourPixel (0, 0, 0, 0), 0);
    EXPECT_EQ (inkOfColourPixel (0, 0, 0, 255), 255);                   // black stroke
    EXPECT_NEAR (inkOfColourPixel (255, 255, 255, 255), 77, 1);         // white fill: 30 %
    EXPECT_EQ (inkOfColourPixel (0, 0, 0, 128), 128);                   // half-covered black edge
    EXPECT_EQ (inkOfColourPixel (128, 128, 128, 128), 38);              // half-covered white (premultiplied)

    // Yellow (a face) keeps less than red (a heart), which keeps less than dark brown (its eyes).
    const auto yellow = inkOfColourPixel (255, 204, 77, 255), red = inkOfColourPixel (221, 46, 68, 255),
               brown = inkOfColourPixel (102, 69, 0, 255);
    EXPECT_LT (yellow, red);
    EXPECT_LT (red, brown);
}

//==============================================================================
/*  The window's fonts with scripts Manrope lacks, drawn with an installed face: Debian's
    WenQuanYi Micro Hei (fonts-wqy-microhei, which scripts/install-deps.sh installs; 5 MB, one
    face for Chinese, Japanese kana and Korean) or any other fontconfig prefers, and for emoji
    Noto Color Emoji (fonts-noto-color-emoji, installed with it). */
const juce::String ideographs = utf8 ("\xe6\x97\xa5\xe6\x9c\xac");                                // 日本
const juce::String mixed = utf8 ("Mix \xe6\x97\xa5\xe6\x9c\xac \xed\x95\x9c\xea\xb5\xad \xe3\x81\x82 2");   // Mix 日本 한국 あ 2

juce::Image drawn (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 200, 24, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawSingleLineText (text, 2, 18);
    return image;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

TEST (FontFallback, TheWindowsFontsDrawScriptsManropeLacks)
{
    const auto font = Fonts::font (500, 12.0f);
    const auto manropeAlone = juce::Font (Fonts::get()->face (Fonts::faceIndexForWeight (500))).withHeight (font.getHeight());
    const auto sun = juce::String::charToString (ideographs[0]), origin = juce::String::charToString (ideographs[1]);

    // Each ideograph is drawn, not the missing-glyph box that a character of no face gets (the
    // framework caches what it drew by the font's name and size, so Manrope alone is not drawn
    // here: it would share the cache); a full em wide like any CJK face, at the em of the Latin
    // around it (12 px).
    const auto box = drawn (font, juce::String::charToString (0x10fffd));
    EXPECT_FALSE (sameImage (drawn (font, sun), box));
    EXPECT_FALSE (sameImage (drawn (font, origin), box));
    EXPECT_FALSE (sameImage (drawn (font, sun), drawn (font, origin)));
    EXPECT_NEAR (font.getStringWidthFloat (sun), 12.0f, 0.25f);

    // An emoji that only a colour bitmap face has (Noto Color Emoji) is drawn in the text's
    // colour, about an em wide.
    const auto headphones = juce::String::charToString (0x1f3a7);
    EXPECT_FALSE (sameImage (drawn (font, headphones), box));
    EXPECT_GT (font.getStringWidthFloat (headphones), 10.0f);
    EXPECT_LT (font.getStringWidthFloat (headphones), 18.0f);

    // The Latin stays Manrope's, glyph for glyph and place for place.
    juce::Array<int> glyphs, manropeGlyphs;
    juce::Array<float> offsets, manropeOffsets;
    font.getGlyphPositions (mixed, glyphs, offsets);
    manropeAlone.getGlyphPositions ("Mix ", manropeGlyphs, manropeOffsets);
    ASSERT_EQ (glyphs.size(), mixed.length());

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (glyphs[i], manropeGlyphs[i]);
        EXPECT_FLOAT_EQ (offsets[i + 1], manropeOffsets[i + 1]);
    }

    // Widths agree with the glyphs' places, so a text too wide for its room is cut where the room
    // ends, ellipsis included.
    EXPECT_NEAR (font.getStringWidthFloat (mixed), offsets.getLast(), 0.01f);
    const float room = font.getStringWidthFloat (mixed) * 0.6f;
    juce::GlyphArrangement cut;
    cut.addCurtailedLineOfText (font, mixed, 0.0f, 0.0f, room, true);
    EXPECT_LT (cut.getNumGlyphs(), mixed.length());
    EXPECT_LE (cut.getBoundingBox (0, -1, true).getRight(), room + 0.5f);

    // A variation selector adds nothing, and no box.
    const auto a = juce::String ("A"), selected = a + juce::String::charToString (0xfe0f);
    EXPECT_FLOAT_EQ (font.getStringWidthFloat (selected), font.getStringWidthFloat (a));
    EXPECT_TRUE (sameImage (drawn (font, selected), drawn (font, a)));
}

} // namespace
} // namespace quenlis
