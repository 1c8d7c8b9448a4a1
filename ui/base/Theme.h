#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace quenlis
{

/** The window's palette: its named colours, each named for what it paints, and the seven
    colours offered for references. Constants with static storage, set before any component
    exists; read from any thread. */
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

    // Cards, sheets and popovers
    static inline const juce::Colour sheetBackdrop   { 0x8c0a0c14 };     // behind a sheet's card
    static inline const juce::Colour tourDim         { 0x8c000000 };     // around the tour's spotlight
    static inline const juce::Colour cardOutline     { 0x1affffff };     // sheets, the tour card, alerts
    static inline const juce::Colour cardShadow      { 0x73000000 };     // the tour card
    static inline const juce::Colour popoverShadow   { 0x66000000 };
    static inline const juce::Colour shadow          { 0x59000000 };     // banners and hint bubbles
    static inline const juce::Colour divider         { 0x14ffffff };     // menu separators, the About sheet
    static inline const juce::Colour dangerText      { 0xffff8fa6 };     // delete items
    static inline const juce::Colour errorText       { 0xffffd3dd };
    static inline const juce::Colour tripText        { 0xffffc2cf };     // the tripped protection pill
    static inline const juce::Colour menuHighlightedSubtext { 0xffe8eaff };

    // Controls
    static inline const juce::Colour hoverFill       { 0x0affffff };     // a hovered segment or switch half
    static inline const juce::Colour chipFill        { 0x08ffffff };     // an unselected region chip
    static inline const juce::Colour switchTrack     { 0x26000000 };     // behind the A/B switch's halves
    static inline const juce::Colour badgeFill       { 0x14ffffff };     // an A/B letter badge, unselected
    static inline const juce::Colour badgeFillSelected { 0x2e000000 };
    static inline const juce::Colour mixFillEnd      { 0xffff6a6a };     // the selected A half runs amber to this
    static inline const juce::Colour inkOnMix        { 0xff2a1a10 };     // text on the selected A half
    static inline const juce::Colour inkOnLight      { 0xff14183a };     // marks on white or the selected B half
    static inline const juce::Colour inkOnSolo       { 0xff1d1a14 };     // text on the yellow of Solo and Mono
    static inline const juce::Colour progressTrack   { 0x14ffffff };

    // Plots
    static inline const juce::Colour gridLine        { 0x0dffffff };
    static inline const juce::Colour gridCentreLine  { 0x24ffffff };     // the bands view's 0 dB line
    static inline const juce::Colour bandStripe      { 0x06ffffff };     // every other band's column
    static inline const juce::Colour crossoverLine   { 0x38ffffff };     // a crossover not being dragged
    static inline const juce::Colour readoutLine     { 0x4cffffff };
    static inline const juce::Colour medianLine      { 0xb2ffffff };     // the new reference's preview
    static inline const juce::Colour captionPillFill { 0xe01e223c };
    static inline const juce::Colour vuScale         { 0x73e1e6f0 };
    static inline const juce::Colour vuTick          { 0x99e1e6f0 };
    static inline const juce::Colour vuHub           { 0xff171c29 };

    // The listen bar
    static inline const juce::Colour listenBarBackground { 0x5a10131e };
    static inline const juce::Colour waveformBackground = overlay.withAlpha ((juce::uint8) 0x80);   // the overlay's tint, half opaque
    static inline const juce::Colour waveformBar     { 0xff9197d2 };
    static inline const juce::Colour waveformBarSelected { 0xffaeb4ff };   // inside the selected region
    static inline const juce::Colour waveformBarOutside  { 0xff5b6380 };   // outside the selected region
    static inline const juce::Colour rangeDragFill   { 0x29ffffff };     // a region being drawn
    static inline const juce::Colour hoverLine       { 0xb2ffffff };
    static inline const juce::Colour playheadLine    { 0x8cffffff };     // while the mix plays
    static inline const juce::Colour bubbleFill      { 0xff0f1322 };     // the hover hint
    static inline const juce::Colour bubbleOutline   { 0x29ffffff };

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

/** The faint outline of resting controls, popovers and readouts: the hairline's white at alpha 0x1f. */
inline juce::Colour faintOutline()   { return Theme::hairline.withAlpha ((juce::uint8) 0x1f); }

/** The colour with its alpha multiplied by factor, rounded and capped at 255. */
inline juce::Colour scaleAlpha (juce::Colour colour, float factor)
{
    const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((float) colour.getAlpha() * factor));
    return colour.withAlpha ((juce::uint8) alpha);
}

} // namespace quenlis
