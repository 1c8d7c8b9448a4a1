#pragma once

#include "ScaleOption.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace quenlis
{

/** The level meters' shapes, worked out without a window: the bars' scale mapping, slots,
    ticks and fill gradient, and the VU faces' geometry and needle angles. Shared by the meters
    view's drawing and its tests. Pure functions and small value types; any thread. */

/** The bar group inside the levels area and the dB scale along it: +3 dB at the top, -24 dB at
    70 % of the span and -60 dB at the bottom. */
struct LevelBarGeometry
{
    static constexpr float topInset = 30.0f, bottomInset = 12.0f;  // px
    static constexpr float midOffset = 30.0f;                       // px right of the area's centre
    static constexpr float highestDb = 3.0f, kneeDb = -24.0f, lowestDb = -60.0f;
    static constexpr float kneeFraction = 0.7f;                     // of the span above the knee
    static constexpr float channelOffset = 30.0f;                   // px from mid to a channel's centre
    static constexpr float gridHalfWidth = 66.0f;                   // px
    static constexpr float markHalfWidth = 64.0f;                   // px
    static constexpr float hotPeakDb = -1.0f;                       // held peaks above this read red

    juce::Rectangle<float> area;
    float top = 0.0f, bottom = 0.0f, span = 0.0f, mid = 0.0f;

    static LevelBarGeometry in (juce::Rectangle<float> area) noexcept;

    /** The level (dB) a bar draws for db: levels beyond the scale sit at its ends, NaN at the bottom. */
    static float shownLevel (float db) noexcept;

    /** The y of a level (dB); levels beyond the scale sit at its ends. */
    float levelToY (float db) const noexcept;

    /** A gradient stop's position for a level: 0 at the bottom, 1 at the top. */
    float stopPosition (float db) const noexcept;
};

enum class LevelBarKind { rms, peak, combined };

/** One bar: its channel, kind, and x and width relative to the group's centre line (px). */
struct LevelBarSlot
{
    bool right;
    LevelBarKind kind;
    float x, width;
};

/** The bars in drawing order: RMS outside and peak inside, or one combined bar per channel. */
std::vector<LevelBarSlot> levelBarSlots (bool combinedBars);

/** A labelled tick of the bar scale. */
struct LevelScaleTick
{
    float level;            // dBFS
    juce::String label;
    bool hot;               // drawn in red: above the K zero, or at and above 0 dBFS
};

std::vector<LevelScaleTick> levelScaleTicks (const ScaleOption& scale);

/** The caption above the scale: a K-scale's label, else "dBFS". */
juce::String levelScaleCaption (const ScaleOption& scale);

/** A colour at a fraction of full opacity (alpha 0 at or below 0, 255 at or above 1). */
juce::Colour atOpacity (juce::Colour colour, float fraction) noexcept;

/** The bars' fill at a strength: green, yellow and red about a K zero, or amber blending
    through pink to red at 0 dBFS. */
juce::ColourGradient makeLevelBarGradient (const LevelBarGeometry& geometry, const ScaleOption& scale, float strength);

/** The VU scale: -20 VU at -0.95 rad to +3 VU at +0.95 rad, clockwise from straight up. */
struct VuScale
{
    static constexpr float halfSweep = 0.95f;       // radians
    static constexpr float lowest = -20.0f, highest = 3.0f;     // VU
    static constexpr float exponent = 1.5f;
    static constexpr float overload = 3.0f;         // VU above which the lamp lights
    static constexpr std::array<float, 10> ticks { -20.0f, -10.0f, -7.0f, -5.0f, -3.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f };

    static bool isLabelled (float tick) noexcept;
    static juce::String label (float tick);
};

/** The needle angle (radians) of a level in VU units. */
float vuAngle (float vu) noexcept;

/** One VU face in the levels area. */
struct VuFace
{
    static constexpr float legendHeight = 16.0f;        // px at the bottom of the levels area
    static constexpr float gap = 4.0f;                  // px between the faces
    static constexpr float stackedFrom = 200.0f;        // px of area height
    static constexpr float pivotBelow = 30.0f;          // px below the face
    static constexpr float hubRadius = 46.0f;           // px

    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    juce::Rectangle<float> face() const noexcept    { return { x, y + 1.0f, width, height - 2.0f }; }
    float bottom() const noexcept                   { return y + height; }
    float right() const noexcept                    { return x + width; }
    juce::Point<float> pivot() const noexcept       { return { x + width / 2.0f, bottom() + pivotBelow }; }
    float radius() const noexcept;

    /** The point at an angle (radians, clockwise from up) and a distance from the pivot. */
    juce::Point<float> pointAt (float angle, float distance) const noexcept;

    /** The two faces: stacked in a tall area, side by side in a short one. */
    static std::array<VuFace, 2> in (juce::Rectangle<float> area) noexcept;
};

} // namespace quenlis
