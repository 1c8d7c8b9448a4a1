/*
 * Paints a centred text inside a translucent outline with the geometry of the mono button's pill,
 * and combines three conditions into whether the label shows; paint itself does not check them.
 */
#include "RegionTag.h"

#include "MonoButton.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

namespace quenlis
{

void RegionTag::paint (juce::Graphics& g)
{
    const auto pill = pillBounds (getWidth(), getHeight());

    g.setColour (Theme::lilac.withAlpha (outlineAlpha));
    g.drawRoundedRectangle (pill, pill.getHeight() / 2.0f, 1.0f);

    g.setColour (Theme::lilac);
    g.setFont (Fonts::font (textWeight, textHeight));
    g.drawText (text, pill, juce::Justification::centred, false);
}

bool regionTagVisible (const juce::String& tooltip, bool showReference, bool hasReference) noexcept
{
    return tooltip.isNotEmpty() && showReference && hasReference;
}

} // namespace quenlis
