#include "SymbolText.h"

#include "Fonts.h"

namespace quenlis
{

namespace
{
    constexpr juce::juce_wchar playTriangle = 0x25b6, checkMark = 0x2713, doubleBar = 0x2016;

    // The symbol's box as fractions of the font height, then the space before the text.
    constexpr float symbolWidthRatio = 0.62f, symbolHeightRatio = 0.62f, spaceRatio = 0.3f;

    /** The width in px the leading symbol takes, its gap included; 0 when the text starts with none. */
    float leadingSymbolWidth (const juce::String& text, float fontHeight)
    {
        if (! isDrawnSymbol (text[0]))
            return 0.0f;

        return fontHeight * (symbolWidthRatio + spaceRatio);
    }

    /** What follows a drawn symbol and its own space. */
    juce::String textAfterSymbol (const juce::String& text)
    {
        auto rest = text.substring (1);
        return rest.startsWithChar (' ') ? rest.substring (1) : rest;
    }
}

float symbolTextWidth (const juce::Font& font, const juce::String& text)
{
    const auto symbolWidth = leadingSymbolWidth (text, font.getHeight());
    return symbolWidth + textWidth (font, symbolWidth > 0.0f ? textAfterSymbol (text) : text);
}

bool isDrawnSymbol (juce::juce_wchar c) noexcept
{
    return c == playTriangle || c == checkMark || c == doubleBar;
}

void drawSymbolText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    const auto fontHeight = g.getCurrentFont().getHeight();
    const auto symbolWidth = leadingSymbolWidth (text, fontHeight);

    if (symbolWidth <= 0.0f)
    {
        g.drawText (text, area, juce::Justification::centredLeft, true);
        return;
    }

    const auto slot = area.removeFromLeft (std::min (area.getWidth(), symbolWidth));
    const auto w = std::min (slot.getWidth(), fontHeight * symbolWidthRatio);
    const auto h = fontHeight * symbolHeightRatio;
    const auto x = slot.getX(), y = slot.getCentreY() - h * 0.5f;
    juce::Path path;

    if (text[0] == playTriangle)
    {
        path.addTriangle (x, y, x, y + h, x + w, y + h * 0.5f);
        g.fillPath (path);
    }
    else if (text[0] == doubleBar)
    {
        // Two bars of the triangle's height, a third of its width apart.
        const auto bar = w / 3.0f;
        path.addRectangle (x, y, bar, h);
        path.addRectangle (x + 2.0f * bar, y, bar, h);
        g.fillPath (path);
    }
    else
    {
        path.startNewSubPath (x + w * 0.05f, y + h * 0.55f);
        path.lineTo (x + w * 0.38f, y + h);
        path.lineTo (x + w, y);
        g.strokePath (path, juce::PathStrokeType (std::max (1.0f, fontHeight * 0.13f), juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }

    // The symbol's own space is part of the slot.
    g.drawText (textAfterSymbol (text), area, juce::Justification::centredLeft, true);
}

} // namespace quenlis
