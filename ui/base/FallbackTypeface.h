#pragma once

#include "FontFallback.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace quenlis
{

/** The faces that draw what the embedded faces lack: installed ones found through fontconfig
    among the faces with outlines or colour bitmaps (emoji, drawn in the text's colour, as the
    framework draws every glyph), loaded once, and any given to it. Each keeps its number for the
    life of the process: the framework caches drawn glyphs by the font's name and size and the
    glyph's number, so a glyph number must name the same glyph whichever instance of the window's
    fonts made it. So it lives as long as that cache: both go when the framework shuts down. Any
    thread; its state under its own lock. */
class SystemFaces : private juce::DeletedAtShutdown
{
public:
    ~SystemFaces() override;

    /** A face, what it covers and its height per em (ascent plus descent over the em), by which
        its glyphs are scaled to the em of the face they stand in for. */
    struct Face
    {
        juce::Typeface::Ptr typeface;
        GlyphTest has;
        float heightPerEm = 1.0f;
        int id = -1;
    };

    /** The process's instance. */
    static SystemFaces& get();

    /** Installed faces for the characters at a weight (OpenType, 100 to 900), in fontconfig's
        order of preference: each character from the first face that has it. */
    std::vector<Face> find (const std::vector<juce::juce_wchar>& characters, int weight);

    /** Takes a face of the caller's own; the face with its number. */
    Face add (juce::Typeface::Ptr typeface, GlyphTest has, float heightPerEm);

    /** The face of a number, if there is one. */
    bool face (int id, Face& result) const;

    /** The most faces it takes. */
    static constexpr int maxFaces = 1000;

    /** A face's height per em, from its font data (face 0 of a collection). */
    static float heightPerEm (const void* data, size_t size);

    JUCE_DECLARE_SINGLETON (SystemFaces, false)

private:
    SystemFaces() = default;
    Face addLocked (juce::Typeface::Ptr typeface, GlyphTest has, float heightPerEm);

    mutable std::mutex lock;
    std::vector<Face> faces;                    // by id
    std::map<juce::String, int> loaded;         // ids by "path#index"
};

/** One of the embedded faces that draws the characters it lacks with other faces: installed ones
    from SystemFaces, found for the characters of the texts it meets, or ones given to it. Each
    such character is drawn at the em of the embedded face, on its baseline; widths and glyph
    positions, and so ellipses and text fields, include them. Characters no face has keep the
    embedded face's missing-glyph box, but format characters such as variation selectors are
    drawn as nothing.

    Any thread (the framework lays text out and draws it on the message thread); the faces it
    has found are kept under its own lock. */
class FallbackTypeface final : public juce::Typeface
{
public:
    /** primary: the embedded face, made from data, which lives as long as the process; weight is
        the face's OpenType weight. Without searchSystem only faces given to addFace stand in. */
    FallbackTypeface (juce::Typeface::Ptr primary, const void* data, size_t size, int weight, bool searchSystem = true);

    /** Adds a face after those it has. */
    void addFace (const SystemFaces::Face& face);

    /** The faces it draws with, the embedded one included. */
    int numFaces() const;

    float getAscent() const override                    { return primary->getAscent(); }
    float getDescent() const override                   { return primary->getDescent(); }
    float getHeightToPointsFactor() const override      { return primary->getHeightToPointsFactor(); }
    bool isHinted() const override                      { return primary->isHinted(); }
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;

private:
    struct Face
    {
        juce::Typeface::Ptr typeface;
        GlyphTest has;
        float scale = 1.0f;     // of its glyphs, to the embedded face's em
        int id = -1;            // in SystemFaces; -1 for the embedded face
    };

    /** The faces, after looking for ones that draw what the text's characters need. */
    std::vector<Face> facesFor (const juce::String& text);
    bool faceOfGlyph (int glyphNumber, Face& face, int& glyph) const;
    float scaleOf (const SystemFaces::Face& face) const noexcept;

    juce::Typeface::Ptr primary;
    const int weight;
    const float primaryHeightPerEm;
    const bool searchSystem;

    mutable std::mutex lock;
    std::vector<Face> faces;                    // faces[0] is the embedded face
    std::set<juce::juce_wchar> searched;        // characters looked for on the system already

    JUCE_DECLARE_NON_COPYABLE (FallbackTypeface)
};

} // namespace quenlis
