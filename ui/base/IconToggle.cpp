/*
 * Paints a pill, filled when on and outlined when off, with an icon and optionally the name beside
 * it. widthFor and paintButton rely on the same insets, icon size and text font, so a change to
 * one needs a matching change in the other.
 */
#include "IconToggle.h"

#include "Fonts.h"
#include "Theme.h"

namespace quenlis
{

namespace
{
    constexpr float iconPixels = 14.0f;         // the 16-unit icon box drawn at 14 pixels
    constexpr float iconScale = iconPixels / 16.0f;
    constexpr float disabledAlpha = 0.55f;
}

IconToggle::IconToggle (const juce::String& name, juce::Path iconPath, bool stroke, bool withText)
    : juce::Button (name), icon (std::move (iconPath)), strokeIcon (stroke), showText (withText)
{
    setClickingTogglesState (true);
}

int IconToggle::widthFor (const juce::String& name, bool withName)
{
    if (! withName)
        return iconOnlyWidth;

    // The 46 pixels take in the 11.5 before the icon, its 14, the gap of 6 and room at the right
    // end. Rounding up keeps a fractional width from cutting the name short.
    return 46 + (int) std::ceil (textWidth (Fonts::font (500, 12.0f), name));
}

void IconToggle::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // One pixel less than the size, shifted by half a pixel, puts the one-pixel outline on pixel
    // centres: a width of 36 gives edges at 0.5 and 35.5.
    const auto W = (float) std::max (getWidth() - 1, 0), H = (float) std::max (getHeight() - 1, 0);
    const juce::Rectangle<float> outline (0.5f, 0.5f, W, H);
    const auto on = getToggleState();

    if (on)
    {
        g.setColour (Theme::accent);
        g.fillRoundedRectangle (outline, H / 2.0f);
    }
    else
    {
        g.setColour (faintOutline());
        g.drawRoundedRectangle (outline, H / 2.0f, 1.0f);
    }

    auto colour = on ? juce::Colours::white : highlighted ? Theme::textPrimary : Theme::textMuted;

    if (! isEnabled())
        colour = scaleAlpha (colour, disabledAlpha);

    // A narrow toggle shrinks the icon's slot, not the icon: W = 30 leaves a slot of 8, and the
    // 14-pixel icon stays centred on it.
    const auto iw = std::min (std::max (W - 22.0f, 0.0f), iconPixels);
    const auto box = showText ? juce::Rectangle<float> (11.5f, 0.5f, iw, H) : outline;
    const auto transform = juce::AffineTransform::scale (iconScale)
                               .translated ((box.getWidth() - iconPixels) / 2.0f + box.getX(),
                                            (H - iconPixels) / 2.0f + 0.5f);
    g.setColour (colour);

    if (strokeIcon)
        g.strokePath (icon, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      transform);
    else
        g.fillPath (icon, transform);

    if (showText)
    {
        // The gap before the name gives way when less than 6 pixels remain.
        const auto rest = W - (11.5f + iw);
        const auto textX = 11.5f + iw + std::min (rest, 6.0f);
        g.setFont (Fonts::font (500, 12.0f));
        g.drawText (getName(), juce::Rectangle<float> (textX, 0.0f, std::max (W + 0.5f - textX, 0.0f), (float) getHeight()),
                    juce::Justification::centredLeft, true);
    }
}

} // namespace quenlis
