/*
 * Turns meter levels into positions, colours and angles without drawing anything. A bar geometry
 * is built from the levels area first, and its dB to y mapping then places the fills and, through
 * stopPosition, the stops of the fill gradient, so colour and height follow one scale. A finite K
 * zero in the scale option switches the ticks, the caption and the gradient together from plain
 * dBFS to K units. The VU half works in polar form: a level becomes an angle, and a face turns
 * that angle and a distance from its pivot into a point.
 */
#include "LevelMeters.h"

#include "MeterFormat.h"
#include "ui/base/Theme.h"

#include <cmath>

namespace quenlis
{

LevelBarGeometry LevelBarGeometry::in (juce::Rectangle<float> area) noexcept
{
    LevelBarGeometry geometry;
    geometry.area = area;
    geometry.top = area.getY() + topInset;
    geometry.bottom = area.getBottom() - bottomInset;
    geometry.span = geometry.bottom - geometry.top;
    geometry.mid = area.getCentreX() + midOffset;
    return geometry;
}

float LevelBarGeometry::shownLevel (float db) noexcept
{
    // The negated test is also true for NaN, which a plain less-than would let through; NaN and
    // minus infinity both end at -60 dB.
    return ! (db >= lowestDb) ? lowestDb : std::min (db, highestDb);
}

float LevelBarGeometry::levelToY (float db) const noexcept
{
    const auto level = shownLevel (db);

    // Two straight segments meet at the knee, where both give top + 0.7 * span. With top 30 and
    // span 200, +3 dB is at y 30, -24 dB at 170 and -60 dB at 230.
    if (level >= kneeDb)
        return top + kneeFraction * span * (highestDb - level) / (highestDb - kneeDb);

    return top + kneeFraction * span + (1.0f - kneeFraction) * span * (kneeDb - level) / (kneeDb - lowestDb);
}

float LevelBarGeometry::stopPosition (float db) const noexcept
{
    // An area no taller than the insets leaves no span to divide by.
    if (span <= 0.0f)
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, (bottom - levelToY (db)) / span);
}

std::vector<LevelBarSlot> levelBarSlots (bool combinedBars)
{
    if (combinedBars)
        return { { false, LevelBarKind::combined, -48.0f, 42.0f },
                 { true, LevelBarKind::combined, 6.0f, 42.0f } };

    // Each x is a bar's left edge. The left channel covers -58 to -30 and -27 to -5, and the right
    // mirrors it, which is why the kinds swap order.
    return { { false, LevelBarKind::rms, -58.0f, 28.0f },
             { false, LevelBarKind::peak, -27.0f, 22.0f },
             { true, LevelBarKind::peak, 5.0f, 22.0f },
             { true, LevelBarKind::rms, 30.0f, 28.0f } };
}

std::vector<LevelScaleTick> levelScaleTicks (const ScaleOption& scale)
{
    std::vector<LevelScaleTick> ticks;

    if (std::isfinite (scale.zeroDbfs))
    {
        for (const auto offset : { 20.0f, 16.0f, 12.0f, 8.0f, 4.0f, 0.0f, -4.0f, -8.0f, -12.0f, -20.0f, -30.0f, -40.0f })
        {
            const auto level = scale.zeroDbfs + offset;

            // Offsets that fall off the bar are dropped: with a K zero of -14, the +20 tick would
            // be at +6 dBFS and is skipped, while +16 lands at +2 and stays.
            if (level >= LevelBarGeometry::lowestDb && level <= LevelBarGeometry::highestDb)
                ticks.push_back ({ level, formatMeterValue (offset, 0, true), level > scale.zeroDbfs });
        }

        return ticks;
    }

    for (const auto level : { 3.0f, 0.0f, -3.0f, -6.0f, -9.0f, -12.0f, -18.0f, -24.0f, -36.0f, -48.0f, -60.0f })
        ticks.push_back ({ level, formatMeterValue (level, 0, true), level >= 0.0f });

    return ticks;
}

juce::String levelScaleCaption (const ScaleOption& scale)
{
    return std::isfinite (scale.zeroDbfs) ? scale.label : juce::String ("dBFS");
}

juce::Colour atOpacity (juce::Colour colour, float fraction) noexcept
{
    // Written so that NaN also gives alpha 0 and never reaches the integer conversion below.
    if (! (fraction > 0.0f))
        return colour.withAlpha ((juce::uint8) 0);

    return colour.withAlpha ((juce::uint8) (fraction >= 1.0f ? 255 : juce::roundToInt (255.0f * fraction)));
}

juce::ColourGradient makeLevelBarGradient (const LevelBarGeometry& geometry, const ScaleOption& scale, float strength)
{
    constexpr float edge = 0.001f;              // of the span: a hard edge between two colours
    constexpr float lowStrengthK = 0.55f, lowStrength = 0.5f;
    constexpr float kYellowDb = 4.0f;           // dB above the K zero that stay yellow
    constexpr float defaultTargetDb = -18.0f, pinkDb = -4.0f, redDb = 0.0f;

    juce::ColourGradient gradient (juce::Colours::transparentBlack, 0.0f, geometry.bottom,
                                   juce::Colours::transparentBlack, 0.0f, geometry.top, false);
    // The constructor has put transparent stops at both ends; left in place, the one at the top
    // would mix with the colours added here.
    gradient.clearColours();

    const auto p = [&] (float db) { return (double) geometry.stopPosition (db); };

    if (std::isfinite (scale.zeroDbfs))
    {
        const auto zero = scale.zeroDbfs;
        gradient.addColour (0.0, atOpacity (Theme::green, lowStrengthK * strength));
        gradient.addColour (p (zero), atOpacity (Theme::green, strength));
        // Two stops almost at the same place make a colour step instead of a blend. The min keeps
        // the position within the gradient when the zero, or the end of the yellow, is at the top
        // of the scale. For a zero of -20, green ends near 0.404 and yellow near 0.507.
        gradient.addColour (std::min (1.0, p (zero) + edge), atOpacity (Theme::yellow, strength));
        gradient.addColour (p (zero + kYellowDb), atOpacity (Theme::yellow, strength));
        gradient.addColour (std::min (1.0, p (zero + kYellowDb) + edge), atOpacity (Theme::red, strength));
        gradient.addColour (1.0, atOpacity (Theme::red, strength));
        return gradient;
    }

    const auto target = std::isfinite (scale.targetLufs) ? scale.targetLufs : defaultTargetDb;
    gradient.addColour (0.0, atOpacity (Theme::amber, lowStrength * strength));
    gradient.addColour (p (target), atOpacity (Theme::amber, strength));
    gradient.addColour (p (pinkDb), atOpacity (Theme::pink, strength));
    gradient.addColour (p (redDb), atOpacity (Theme::red, strength));
    gradient.addColour (1.0, atOpacity (Theme::red, strength));
    return gradient;
}

bool VuScale::isLabelled (float tick) noexcept
{
    // Exact comparison works because the values passed are the literals in VuScale::ticks; a
    // computed level could miss by a rounding error.
    return tick == -20.0f || tick == -10.0f || tick == -5.0f || tick == -3.0f || tick == 0.0f || tick == 3.0f;
}

juce::String VuScale::label (float tick)
{
    return tick > 0.0f ? "+" + formatMeterValue (tick, 0, false) : formatMeterValue (tick, 0, false);
}

float vuAngle (float vu) noexcept
{
    // The power 1.5 gives loud levels more of the sweep: -10 VU is at about -0.41 rad and 0 VU at
    // about +0.59. Levels below -20, and NaN, skip the power, which has no real result for a
    // negative base.
    const auto t = vu >= VuScale::lowest
                       ? std::pow ((std::min (vu, VuScale::highest) - VuScale::lowest) / (VuScale::highest - VuScale::lowest),
                                   VuScale::exponent)
                       : 0.0f;
    return (2.0f * t - 1.0f) * VuScale::halfSweep;
}

float VuFace::radius() const noexcept
{
    constexpr float sideRoom = 22.0f, rimRoom = 14.0f, topRoom = 24.0f;   // px
    // The first bound keeps the ends of an arc drawn 14 px inside this radius 22 px from the
    // face's sides; the second keeps the radius 6 px below the face's top, as the pivot is 30 px
    // under its bottom.
    return std::min ((width / 2.0f - sideRoom) / std::sin (VuScale::halfSweep) + rimRoom, height + topRoom);
}

juce::Point<float> VuFace::pointAt (float angle, float distance) const noexcept
{
    const auto p = pivot();
    return { p.x + distance * std::sin (angle), p.y - distance * std::cos (angle) };
}

std::array<VuFace, 2> VuFace::in (juce::Rectangle<float> area) noexcept
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth();
    const auto h = area.getHeight() - legendHeight;

    // The limit is tested on the full height, legend included. At 216 px the legend leaves 200, so
    // the faces are 96 px high and start at 0 and 104, 8 px apart.
    if (area.getHeight() >= stackedFrom)
        return { VuFace { x, y, w, h / 2.0f - gap }, VuFace { x, y + h / 2.0f + gap, w, h / 2.0f - gap } };

    return { VuFace { x, y, w / 2.0f - gap, h }, VuFace { x + w / 2.0f + gap, y, w / 2.0f - gap, h } };
}

} // namespace quenlis
