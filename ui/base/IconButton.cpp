/*
 * Paints a stroked icon centred in the button, in a box of at most 16 pixels a side. Highlighting
 * adds a rounded background and changes the icon's colour.
 */
#include "IconButton.h"

#include "Theme.h"

namespace quenlis
{

IconButton::IconButton (const juce::String& buttonText, juce::Path iconPath, float box, float stroke)
    : juce::Button (buttonText), icon (std::move (iconPath)), viewBox (box), strokeWidth (stroke)
{
    setTooltip (buttonText);
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (highlighted)
    {
        g.setColour (Theme::surface);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    }

    const auto bw = std::min (16.0f, w), bh = std::min (16.0f, h);

    // A view box of zero would divide by zero below; the highlight is already painted by then.
    if (viewBox <= 0.0f || bw <= 0.0f || bh <= 0.0f)
        return;

    const auto s = std::min (bw, bh) / viewBox;
    // Centres the scaled view box: in a button 40 wide, a 24-unit box gets scale 0.667 and starts
    // at x = 12.
    const auto transform = juce::AffineTransform::scale (s).translated ((w - bw) / 2.0f + bw / 2.0f - s * viewBox / 2.0f,
                                                                         (h - bh) / 2.0f + bh / 2.0f - s * viewBox / 2.0f);
    g.setColour (highlighted ? Theme::textPrimary : Theme::textMuted);
    // The transform moves the path before it is stroked and leaves the thickness alone, so the
    // width is scaled here.
    g.strokePath (icon, juce::PathStrokeType (strokeWidth * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  transform);
}

} // namespace quenlis
