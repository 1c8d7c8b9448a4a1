/*
 * Draws a toggle whose look depends on its size, its toggle state and the mouse. paintButton reads
 * the state once and gets the shape from pillBounds and the colour from monoContentColour, so icon
 * and text match.
 */
#include "MonoButton.h"

#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

namespace quenlis
{

juce::Rectangle<float> pillBounds (int width, int height) noexcept
{
    // A 1 px outline is centred on its path, so the half-pixel inset keeps it inside: width 60
    // gives 0.5 to 59.5, stroked from 0 to 60.
    return { 0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1) };
}

juce::Colour monoContentColour (bool on, bool highlighted)
{
    if (on)
        return Theme::inkOnSolo;

    return highlighted ? Theme::textPrimary : Theme::textMuted;
}

MonoButton::MonoButton (const juce::String& buttonText) : juce::Button (buttonText)
{
    setClickingTogglesState (true);
}

juce::Font MonoButton::textFont()
{
    return Fonts::font (textWeight, textHeight);
}

void MonoButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const bool on = getToggleState();
    const auto pill = pillBounds (getWidth(), getHeight());
    const float corner = pill.getHeight() / 2.0f;
    const auto content = monoContentColour (on, highlighted);

    if (on)
    {
        g.setColour (Theme::yellow);
        g.fillRoundedRectangle (pill, corner);
    }

    g.setColour (on ? Theme::yellow : Theme::hairline);
    g.drawRoundedRectangle (pill, corner, 1.0f);

    // The added 0.5 makes up for the pill's inset: at height 24 the corner is 11.5 and the icon
    // spans 7 to 17, centred on 12.
    const juce::Rectangle<float> icon (iconLeft, corner - iconSize / 2.0f + 0.5f, iconSize, iconSize);
    g.setColour (content);

    if (on)
        g.fillEllipse (icon);
    else
        g.drawEllipse (icon, iconOutline);

    g.setFont (textFont());
    g.drawText (getButtonText(), juce::Rectangle<float> (textLeft, 0.0f, (float) juce::jmax (0, getWidth() - 1), (float) getHeight()),
                juce::Justification::centredLeft, false);
}

} // namespace quenlis
