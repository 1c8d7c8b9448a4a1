/*
 * Paints the backdrop and card behind an overlay sheet and supplies its cross icon as a path.
 */
#include "SheetCard.h"

#include <ui/base/Theme.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis
{

namespace
{
}

juce::Path sheetCrossIcon()
{
    return juce::Drawable::parseSVGPath ("M4 4l8 8M12 4l-8 8");
}

void paintSheetCard (juce::Graphics& g, juce::Rectangle<int> card)
{
    g.fillAll (Theme::sheetBackdrop);

    const auto c = card.toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (Theme::cardTop, c.getY(), Theme::cardBottom, c.getBottom()));
    g.fillRoundedRectangle (c, sheetCornerRadius);

    g.setColour (Theme::cardOutline);
    // Half a pixel in and one pixel smaller, the stroke's centre line keeps it inside the card;
    // max() stops a tiny card from giving a negative size.
    g.drawRoundedRectangle (c.getX() + 0.5f, c.getY() + 0.5f, std::max (c.getWidth() - 1.0f, 0.0f),
                            std::max (c.getHeight() - 1.0f, 0.0f), sheetCornerRadius, 1.0f);
}

} // namespace quenlis
