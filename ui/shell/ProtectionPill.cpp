/*
 * Draws the overload protection control and turns clicks on it into requests. The owner pushes a
 * status through setStatus; geometry and pillColours derive the rectangles and the state's colours
 * from it, so painting and the reset click read the same numbers. Clicks leave the status alone:
 * mouseUp calls the owner's callbacks, and the look changes when a new status arrives. The form
 * flags and the pulse phase are plain fields, so setting them does not repaint by itself.
 */
#include "ProtectionPill.h"

#include "ui/base/Fonts.h"
#include "ui/base/TextSigns.h"
#include "ui/base/Theme.h"
#include "engine/Decibels.h"

#include <cmath>
#include <cstring>

namespace quenlis
{

namespace
{
    constexpr float shieldViewBox = 24.0f;
    constexpr float pillIconStroke = 1.25f;             // pixels
    constexpr float contentGap = 7.0f;              // pixels between icon, caption and what follows
    constexpr float trackWidth = 24.0f, trackHeight = 13.0f, knobSize = 9.0f, knobInset = 2.0f;
    // An offset of 13 leaves 24 - 13 - 9 = 2 pixels on the right, the same gap as knobInset on the
    // left.
    constexpr float knobArmedOffset = 13.0f;        // from the track's left end to the armed knob
    constexpr juce::uint8 trippedFillAlpha = 0x29, armedOutlineAlpha = 0x73;
    constexpr float resetHoverBrightening = 0.1f;

    constexpr int compactWidth = 66, fullWidth = 132;                 // not tripped, pixels
    constexpr int compactTrippedWidth = 110, fullTrippedBase = 190;   // tripped, pixels before the text

    juce::Font pillCaptionFont()   { return Fonts::font (600, 12.0f); }
    juce::Font tripTextFont()  { return Fonts::font (500, 11.0f); }
    juce::Font resetFont()     { return Fonts::font (700, 12.0f); }

    const juce::Path& shieldPath()
    {
        // Parsed on the first call and kept, since paint asks for the path each time.
        static const auto path = juce::Drawable::parseSVGPath ("M12 2.5 4.5 5.5v6c0 4.6 3.1 8.6 7.5 10 4.4-1.4 7.5-5.4 7.5-10v-6z");
        return path;
    }

    const juce::Path& tickPath()
    {
        static const auto path = juce::Drawable::parseSVGPath ("m8.8 12 2.2 2.2 4.2-4.4");
        return path;
    }
}

juce::String protectionTripText (const ProtectionStatus& status)
{
    const auto peak = status.peak;
    juce::String level;

    if (! std::isfinite (peak))
        level = "NaN/Inf";
    else
        level = TextSigns::signedNumber (amplitudeToDb (peak), 1) + " dB";     // "+" from full scale up

    // The separator is not ASCII, so its bytes go in through CharPointer_UTF8; juce::String
    // expects a plain char literal to be ASCII.
    return level + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "))
         + juce::Time (status.tripTimeMs).formatted ("%H:%M:%S");
}

int protectionPillWidth (const ProtectionStatus& status, bool compact)
{
    if (status.state != ProtectionStatus::tripped)
        return compact ? compactWidth : fullWidth;

    if (compact)
        return compactTrippedWidth;

    // The text is measured in the font that paint draws it with. The base covers everything else,
    // so a change to the icon, caption or reset size has to be matched there.
    return fullTrippedBase + (int) textWidth (tripTextFont(), protectionTripText (status));
}

bool protectionStatusShowsChange (const ProtectionStatus& before, const ProtectionStatus& after) noexcept
{
    // Peaks compare bitwise so that a NaN peak is not a change on every tick.
    return before.state != after.state || before.tripTimeMs != after.tripTimeMs
        || std::memcmp (&before.peak, &after.peak, sizeof (float)) != 0;
}

PillGeometry pillGeometry (int width, int height, int state, bool compact, float captionWidth)
{
    PillGeometry p;
    const auto tripped = state == ProtectionStatus::tripped;
    // The outline is one pixel thick and centred on its path, so the half pixel inset keeps it
    // inside the component and on whole pixels.
    const auto W = (float) std::max (width - 1, 0), H = (float) std::max (height - 1, 0);
    p.shape = { 0.5f, 0.5f, W, H };

    if (tripped)
    {
        const auto rw = std::min (std::max (width, 0), PillGeometry::resetWidth);
        p.resetArea = { width - rw, 0, rw, std::max (height, 0) };
    }

    auto content = std::max (W - 20.0f, 0.0f);

    // At the resetOnly width of 62 the content is 61 - 20 = 41 and this takes all of it, so the
    // shield, caption and trip text drop out and the reset area fills the pill without a case of
    // its own.
    if (tripped)
        content -= std::min (content, (float) PillGeometry::resetWidth);

    const auto iw = std::min (content, PillGeometry::iconSize);
    p.shield = iw > 0.0f;
    // Scales 24 units to 15 pixels. When iw is below 15 the icon keeps its size and is centred on
    // the narrower slot.
    p.iconTransform = juce::AffineTransform::scale (PillGeometry::iconSize / shieldViewBox)
                          .translated (PillGeometry::contentInset + (iw - PillGeometry::iconSize) / 2.0f,
                                       0.5f + (H - PillGeometry::iconSize) / 2.0f);

    auto x = PillGeometry::contentInset + iw;
    auto rest = content - iw;
    const auto advance = [&] (float n) { x += n; rest -= n; };
    advance (std::min (rest, contentGap));

    if (! compact)
    {
        const auto box = std::min (rest, captionWidth + 1.0f);
        p.captionBox = { x, 0.5f, box, H };
        advance (box);
        advance (std::min (rest, contentGap));
    }

    if (tripped)
    {
        if (! compact)
            p.textBox = { x, 0.5f, rest, H };
    }
    else
    {
        const auto tw = std::min (rest, trackWidth);
        // In a compact pill 66 pixels wide the content is 45, x reaches 32.5 and rest is 23, so
        // the track shifts left by half a pixel and runs from 32 to 56.
        p.track = { x + (tw - trackWidth) / 2.0f, 0.5f + (H - trackHeight) / 2.0f, trackWidth, trackHeight };
        p.knob = { p.track.getX() + (state == ProtectionStatus::armed ? knobArmedOffset : knobInset),
                   p.track.getY() + knobInset, knobSize, knobSize };
    }

    return p;
}

PillColours pillColours (int state, float pulsePhase)
{
    if (state == ProtectionStatus::tripped)
    {
        // Phase 0 gives alpha 255, 0.25 gives 172 and 0.5 gives 89, so the icon dims without
        // vanishing, and the cosine joins smoothly where the phase wraps.
        const auto pulse = 0.5 + 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) pulsePhase);
        const auto alpha = juce::jlimit (0, 255, (int) std::lround (255.0 * (0.35 + 0.65 * pulse)));
        return { Theme::red, Theme::red.withAlpha ((juce::uint8) alpha), juce::Colours::white };
    }

    if (state == ProtectionStatus::armed)
        return { Theme::green.withAlpha (armedOutlineAlpha), Theme::green, Theme::textPrimary };

    return { faintOutline(), Theme::textMuted, Theme::textMuted };
}

bool ProtectionPill::setStatus (const ProtectionStatus& newStatus)
{
    const auto changed = protectionStatusShowsChange (status, newStatus);
    // Stored even without a visible change, so fields the comparison leaves out, such as limitDb,
    // stay current.
    status = newStatus;

    if (changed)
        repaint();

    return changed;
}

juce::String ProtectionPill::statusText() const
{
    return protectionTripText (status);
}

int ProtectionPill::preferredWidth() const
{
    if (resetOnly && status.state == ProtectionStatus::tripped)
        return PillGeometry::resetWidth;

    return widthFor (compact);
}

PillGeometry ProtectionPill::geometry() const
{
    return pillGeometry (getWidth(), getHeight(), status.state, compact, textWidth (pillCaptionFont(), "Protection"));
}

// Hover is read from the mouse position in paint, so a move or exit has to repaint for the reset
// highlight to follow.
void ProtectionPill::mouseMove (const juce::MouseEvent&)   { repaint(); }
void ProtectionPill::mouseExit (const juce::MouseEvent&)   { repaint(); }

void ProtectionPill::mouseUp (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();

    // Releasing outside the pill after pressing on it cancels the click.
    if (! getLocalBounds().contains (pos))
        return;

    if (status.state == ProtectionStatus::tripped)
    {
        if (geometry().resetArea.contains (pos) && onResetClicked)
            onResetClicked();

        // A tripped pill ignores clicks outside the reset area, so they cannot become a request to
        // arm or disarm.
        return;
    }

    if (onArmedToggled)
        onArmedToggled (status.state == ProtectionStatus::off);
}

void ProtectionPill::paint (juce::Graphics& g)
{
    const auto p = geometry();
    const auto colours = pillColours (status.state, pulsePhase);
    const auto tripped = status.state == ProtectionStatus::tripped;

    juce::Path shape;
    shape.addRoundedRectangle (p.shape, p.shape.getHeight() / 2.0f);

    if (tripped)
    {
        g.setColour (Theme::red.withAlpha (trippedFillAlpha));
        g.fillPath (shape);

        const auto hovered = isMouseOver() && p.resetArea.contains (getMouseXYRelative());
        const juce::Graphics::ScopedSaveState saved (g);
        // Filling the same rounded shape through a clip gives the reset area a straight left edge
        // and the pill's round right end. The saved state drops the clip before the outline is
        // drawn.
        g.reduceClipRegion (p.resetArea);
        g.setColour (hovered ? Theme::red.brighter (resetHoverBrightening) : Theme::red);
        g.fillPath (shape);
    }

    g.setColour (colours.outline);
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    const juce::PathStrokeType iconStrokeType (pillIconStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colours.icon);

    if (p.shield)
        g.strokePath (shieldPath(), iconStrokeType, p.iconTransform);

    if (p.shield && status.state == ProtectionStatus::armed)
        g.strokePath (tickPath(), iconStrokeType, p.iconTransform);

    if (! p.captionBox.isEmpty())
    {
        g.setColour (colours.caption);
        g.setFont (pillCaptionFont());
        g.drawText ("Protection", p.captionBox, juce::Justification::centredLeft, false);
    }

    if (tripped)
    {
        if (! p.textBox.isEmpty())
        {
            g.setColour (Theme::tripText);
            g.setFont (tripTextFont());
            g.drawText (statusText(), p.textBox, juce::Justification::centredLeft, true);
        }

        g.setColour (juce::Colours::white);
        g.setFont (resetFont());
        g.drawText ("Reset", p.resetArea, juce::Justification::centred, false);
        return;
    }

    g.setColour (status.state == ProtectionStatus::armed ? Theme::green : Theme::textDim);
    g.fillRoundedRectangle (p.track, trackHeight / 2.0f);
    g.setColour (Theme::knob);
    g.fillEllipse (p.knob);
}

} // namespace quenlis
