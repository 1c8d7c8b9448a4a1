/*
 * Makes fonts from the embedded faces and measures text, with a cache in front of each.
 * Fonts::font turns a weight into a face index, looks up size, face and tracking in the instance's
 * map, and on a miss builds the font from the drawing face. textWidth keeps its widths in a static
 * map of its own, apart from the Fonts instance. Neither cache takes a lock, so calls that use
 * them must stay on one thread.
 */
#include "Fonts.h"

#include "FallbackTypeface.h"
#include "engine/ProcessShared.h"

#include <BinaryData.h>

namespace quenlis
{

namespace
{
    // Manrope's ascender plus descender per em (2132 + 600 of 2000 units): a font made for an
    // em size reports this multiple as its height.
    constexpr float manropeHeightPerEm = 2732.0f / 2000.0f;

    // Fonts that agree in all these fields share their cached widths, so a font property that
    // changes the width must be part of the key and of its ordering.
    struct WidthKey
    {
        juce::String name, style;
        float height, kerning, horizontalScale;
        juce::String text;

        bool operator< (const WidthKey& other) const noexcept
        {
            if (auto c = name.compare (other.name))          return c < 0;
            if (auto c = style.compare (other.style))        return c < 0;
            if (height < other.height)                       return true;
            if (height > other.height)                       return false;
            if (kerning < other.kerning)                     return true;
            if (kerning > other.kerning)                     return false;
            if (horizontalScale < other.horizontalScale)     return true;
            if (horizontalScale > other.horizontalScale)     return false;
            return text.compare (other.text) < 0;
        }
    };

    std::map<WidthKey, float>& widthCache()
    {
        static std::map<WidthKey, float> cache;
        return cache;
    }
}

bool Fonts::FontKey::operator< (const FontKey& other) const noexcept
{
    if (size < other.size)            return true;
    if (size > other.size)            return false;
    if (face != other.face)           return face < other.face;
    return tracking < other.tracking;
}

Fonts::Fonts()
{
    // Ordered by weight: index i stands for 400 + 100 * i, which both the loop below and
    // faceIndexForWeight count on.
    const std::array<std::pair<const char*, int>, numFaces> files {{
        { BinaryData::ManropeRegular_ttf,   BinaryData::ManropeRegular_ttfSize },
        { BinaryData::ManropeMedium_ttf,    BinaryData::ManropeMedium_ttfSize },
        { BinaryData::ManropeSemiBold_ttf,  BinaryData::ManropeSemiBold_ttfSize },
        { BinaryData::ManropeBold_ttf,      BinaryData::ManropeBold_ttfSize },
        { BinaryData::ManropeExtraBold_ttf, BinaryData::ManropeExtraBold_ttfSize },
    }};

    for (size_t i = 0; i < files.size(); ++i)
    {
        faces[i] = juce::Typeface::createSystemTypefaceFor (files[i].first, (size_t) files[i].second);
        // Wraps the plain face made just above. The embedded data is static, so it lives as long
        // as the process, as FallbackTypeface requires.
        drawingFaces[i] = new FallbackTypeface (faces[i], files[i].first, (size_t) files[i].second,
                                                400 + 100 * (int) i);
    }
}

Fonts::~Fonts()
{
    // Lets go in the reverse order of making: cached fonts refer to drawing faces, and each
    // drawing face holds its embedded face.
    fontCache.clear();

    for (auto i = faces.size(); i-- > 0;)
    {
        drawingFaces[i] = nullptr;
        faces[i] = nullptr;
    }
}

std::shared_ptr<Fonts> Fonts::get()
{
    // Uses new because std::make_shared could not reach the private constructor.
    return processShared<Fonts> ([] { return std::shared_ptr<Fonts> (new Fonts()); });
}

// Integer division gives each face a band of 100 centred on its weight: 400 and 449 give 0, 450
// gives 1, 800 gives 4. The limit catches weights outside the bands, such as 950, which would give
// 6.
int Fonts::faceIndexForWeight (int weight) noexcept
{
    // Weights below 350 take Regular, the lightest face embedded.
    return juce::jlimit (0, numFaces - 1, (weight - 350) / 100);
}

juce::Font Fonts::font (int weight, float size, float tracking)
{
    const auto instance = get();
    // The key holds the face index, not the weight, so weights 400 and 449 share one font.
    const FontKey key { size, faceIndexForWeight (weight), tracking };

    if (auto found = instance->fontCache.find (key); found != instance->fontCache.end())
        return found->second;

    // The framework's height spans ascent plus descent, so an em size of 20 needs a height of
    // 27.32.
    auto made = juce::Font (instance->drawingFaces[(size_t) key.face]).withHeight (size * manropeHeightPerEm);

    if (tracking != 0.0f)
    {
        // Tracking is in ems but the kerning factor is a share of the height: size 20 with
        // tracking 0.05 is 1 pixel, a factor of 1 / 27.32. The check below keeps a zero size from
        // dividing by zero.
        const auto height = made.getHeight();

        if (height > 0.0f)
            made.setExtraKerningFactor (size * tracking / height);
    }

    instance->fontCache.emplace (key, made);
    return made;
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    auto& cache = widthCache();
    WidthKey key { font.getTypefaceName(), font.getTypefaceStyle(), font.getHeight(),
                   font.getExtraKerningFactor(), font.getHorizontalScale(), text };

    if (auto found = cache.find (key); found != cache.end())
        return found->second;

    // Comes after the lookup, so a hit never empties the cache, and before the insertion, so the
    // size stays within the limit.
    if (cache.size() >= textWidthCacheLimit)
        cache.clear();

    const auto width = text.isEmpty() ? 0.0f : font.getStringWidthFloat (text);
    cache.emplace (std::move (key), width);
    return width;
}

size_t textWidthCacheSize()
{
    return widthCache().size();
}

} // namespace quenlis
