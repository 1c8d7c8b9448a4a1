#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <map>
#include <memory>

namespace quenlis
{

/** The five embedded Manrope faces and fonts by weight, size and tracking, cached. The fonts
    draw the characters Manrope lacks (Japanese, Chinese, Korean, emoji) with faces installed on
    the system (FallbackTypeface). One instance per process, shared through std::shared_ptr;
    get() may be called from any thread, font() runs on the message thread. */
class Fonts
{
public:
    static constexpr int numFaces = 5;

    ~Fonts();

    /** The process-wide instance, created on first demand. */
    static std::shared_ptr<Fonts> get();

    /** A font of the weight (400..800), em size in pixels and tracking in ems. */
    static juce::Font font (int weight, float size, float tracking = 0.0f);

    /** Index of the face for a weight: 0 Regular .. 4 ExtraBold. */
    static int faceIndexForWeight (int weight) noexcept;

    /** The embedded face at an index of faceIndexForWeight, alone. */
    juce::Typeface::Ptr face (int index) const   { return faces[(size_t) index]; }

    /** The face fonts are made of at that index: the embedded one with the installed faces
        that draw what it lacks. */
    juce::Typeface::Ptr drawingFace (int index) const   { return drawingFaces[(size_t) index]; }

    /** Number of fonts handed out so far (distinct keys). */
    size_t cachedFontCount() const noexcept     { return fontCache.size(); }

private:
    Fonts();

    struct FontKey
    {
        float size;
        int face;
        float tracking;

        bool operator< (const FontKey& other) const noexcept;
    };

    std::array<juce::Typeface::Ptr, numFaces> faces;
    std::array<juce::Typeface::Ptr, numFaces> drawingFaces;
    std::map<FontKey, juce::Font> fontCache;

    JUCE_DECLARE_NON_COPYABLE (Fonts)
};

/** The text's single-line width in the font, trailing spaces included; cached per process
    (at most textWidthCacheLimit entries, emptied whole when full). Message thread only. */
float textWidth (const juce::Font& font, const juce::String& text);

/** Entries a full text-width cache holds before it is emptied. */
constexpr size_t textWidthCacheLimit = 2048;

/** Number of widths cached now. */
size_t textWidthCacheSize();

} // namespace quenlis
