#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace quenlis
{

/** The window's palette: twenty named colours and the seven colours offered for references.
    Constants with static storage, set before any component exists; read from any thread. */
struct Theme
{
    static inline const juce::Colour backgroundTop   { 0xff323a4f };
    static inline const juce::Colour background      { 0xff272d3d };
    static inline const juce::Colour toolbar         { 0xff2d3446 };
    static inline const juce::Colour hairline        { 0x12ffffff };
    static inline const juce::Colour accent          { 0xff5b5ff0 };
    static inline const juce::Colour textSecondary   { 0xffc3cad8 };
    static inline const juce::Colour textPrimary     { 0xfff2f5fa };
    static inline const juce::Colour textMuted       { 0xff8a92a8 };
    static inline const juce::Colour textDim         { 0xff515a71 };
    static inline const juce::Colour lilac           { 0xff7d86ff };
    static inline const juce::Colour amber           { 0xffffb547 };
    static inline const juce::Colour pink            { 0xffff3f8e };
    static inline const juce::Colour green           { 0xff4fe3b4 };
    static inline const juce::Colour yellow          { 0xffffbe4d };
    static inline const juce::Colour red             { 0xffff4f72 };
    static inline const juce::Colour fieldBackground { 0xff20263a };
    static inline const juce::Colour surface         { 0xff232a3c };
    static inline const juce::Colour overlay         { 0x730e121e };
    static inline const juce::Colour cardTop         { 0xff363f56 };
    static inline const juce::Colour cardBottom      { 0xff2b3244 };
    static inline const juce::Colour knob            { 0xffcfd6e2 };     // switch and slider knobs

    static constexpr int numReferenceColours = 7;

    /** Reference colours, in the order the references panel offers them. */
    static inline const std::array<juce::Colour, numReferenceColours> referencePalette {
        juce::Colour (0xff7d9cff), juce::Colour (0xff5fc8b5), juce::Colour (0xffe48fd6),
        juce::Colour (0xffa98bff), juce::Colour (0xffe8b468), juce::Colour (0xffff8a6b),
        juce::Colour (0xff6fd3ff)
    };

    /** The names offered for referencePalette, index by index. */
    static inline const std::array<const char*, numReferenceColours> referencePaletteNames {
        "Periwinkle", "Teal", "Pink", "Violet", "Amber", "Coral", "Sky"
    };
};

/** The window's backdrop, top to bottom of the main view, in the coordinates of a component
    whose top edge is y pixels below the main view's; windowHeight in pixels too. */
inline juce::ColourGradient windowBackdrop (float y, float windowHeight)
{
    return juce::ColourGradient::vertical (Theme::backgroundTop, -y, Theme::background, windowHeight - y);
}

/** The faint outline of resting controls: the hairline's white at alpha 0x1f. */
inline juce::Colour faintOutline()   { return Theme::hairline.withAlpha ((juce::uint8) 0x1f); }

/** The colour with its alpha multiplied by factor, rounded and capped at 255. */
inline juce::Colour scaleAlpha (juce::Colour colour, float factor)
{
    const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((float) colour.getAlpha() * factor));
    return colour.withAlpha ((juce::uint8) alpha);
}

} // namespace quenlis
