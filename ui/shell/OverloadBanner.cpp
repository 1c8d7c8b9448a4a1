/*
 * Builds the banner's text, measures it and places a centred strip near the bottom edge from that
 * width. The message keeps ASCII hyphens for the measuring, and the drawing swaps in minus signs
 * afterwards. paintedArea and paint derive the rectangle by the same steps, so a change to the
 * font, the message or the way the width is measured must reach both.
 */
#include "OverloadBanner.h"

#include "ui/base/Fonts.h"
#include "ui/base/TextSigns.h"
#include "ui/base/Theme.h"
#include "engine/Decibels.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    constexpr juce::uint8 bannerAlpha = 0xf2;

    // The shadow: 4 px wider on each side, 2 px lower, 38 px high.
    constexpr float shadowSpread = 4.0f, shadowDrop = 2.0f, shadowHeight = 38.0f;

    juce::Rectangle<float> shadowOf (juce::Rectangle<int> banner)
    {
        return { (float) banner.getX() - shadowSpread, (float) banner.getY() + shadowDrop,
                 (float) banner.getWidth() + 2.0f * shadowSpread, shadowHeight };
    }

    /** A number as the message holds it: with hyphens, which displayText turns into minus signs
        once the banner's width has been measured on the message. */
    juce::String withHyphens (const juce::String& number)
    {
        return number.replace (TextSigns::minus, "-");
    }
}

juce::String OverloadBanner::message (const ProtectionStatus& status)
{
    juce::String level;

    // An infinite or NaN peak has no usable decibel figure, so it is named instead.
    if (! std::isfinite (status.peak))
        level = "NaN/Inf";
    else
        level = withHyphens (TextSigns::signedNumber (amplitudeToDb (status.peak), 1)) + " dBFS";   // "+" from full scale up

    return "Output muted: level hit " + level
         + " (limit " + withHyphens (TextSigns::number (status.limitDb, 1)) + " dBFS) at "
         + juce::Time (status.tripTimeMs).formatted ("%H:%M:%S")
         + ". Analysis is still running. Press Reset to unmute.";
}

juce::String OverloadBanner::displayText (const juce::String& text)
{
    return TextSigns::withMinusSigns (text);
}

juce::Rectangle<int> OverloadBanner::bounds (int viewWidth, int viewHeight, float textWidth) noexcept
{
    // In a 1220 pixel view a 600 pixel text gives a width of 632 and a left edge of 294. A longer
    // text stops 12 pixels from each side.
    const int width = std::min ((int) textWidth + textAllowance, viewWidth - 2 * sideMargin);
    return { (viewWidth - width) / 2, viewHeight - bottomGap, width, height };
}

juce::Font OverloadBanner::font()
{
    return Fonts::font (600, 11.5f, 0.02f);
}

juce::Rectangle<int> OverloadBanner::paintedArea (const ProtectionStatus& status, int viewWidth, int viewHeight)
{
    if (status.state != ProtectionStatus::tripped)
        return {};

    const auto r = bounds (viewWidth, viewHeight, textWidth (font(), message (status)));
    // The shadow reaches 4 pixels past each side and 10 below the strip, so the strip alone would
    // be too small an area to repaint.
    return r.getUnion (shadowOf (r).getSmallestIntegerContainer());
}

void OverloadBanner::paint (juce::Graphics& g, const ProtectionStatus& status, int viewWidth, int viewHeight)
{
    if (status.state != ProtectionStatus::tripped)
        return;

    const auto text = message (status);
    const auto f = font();
    const auto r = bounds (viewWidth, viewHeight, textWidth (f, text));

    g.setColour (Theme::shadow);
    g.fillRoundedRectangle (shadowOf (r), shadowHeight / 2.0f);

    g.setColour (Theme::red.withAlpha (bannerAlpha));
    g.fillRoundedRectangle (r.toFloat(), (float) height / 2.0f);

    g.setColour (juce::Colours::white);
    g.setFont (f);
    // When the view limits the strip's width, a text that no longer fits ends in an ellipsis.
    g.drawText (displayText (text), r.getX() + textPadding, r.getY(), std::max (r.getWidth() - 2 * textPadding, 0), height,
                juce::Justification::centred, true);
}

} // namespace quenlis
