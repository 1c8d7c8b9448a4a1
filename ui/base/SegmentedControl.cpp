/*
 * Lays out, paints and hit-tests the row of segments. No layout is stored: segmentBounds() derives
 * it from the items and the current size whenever paint() or a mouse handler asks, so a click hits
 * the segment that is drawn. The mouse handlers update the hovered or selected index and ask for a
 * repaint, which reads both.
 */
#include "SegmentedControl.h"

#include "Fonts.h"
#include "Theme.h"

namespace quenlis
{

namespace
{
    constexpr float segmentPadding = 18.0f;   // pixels beside each segment's text

    // Rounded up to a whole number, so naturalWidth() loses nothing in its cast: a text 40.3 px
    // wide weighs 41 + 18 = 59.
    float segmentWeight (const juce::String& item)
    {
        return std::ceil (textWidth (Fonts::font (500, 12.0f), item)) + segmentPadding;
    }
}

SegmentedControl::SegmentedControl (juce::StringArray texts) : items (std::move (texts)) {}

int SegmentedControl::naturalWidth (const juce::StringArray& texts)
{
    int width = 0;

    for (const auto& item : texts)
        width += (int) segmentWeight (item);

    return width;
}

std::vector<juce::Rectangle<float>> SegmentedControl::segmentBounds() const
{
    std::vector<float> weights;
    float total = 0.0f;

    for (const auto& item : items)
    {
        weights.push_back (segmentWeight (item));
        total += std::floor (weights.back());
    }

    std::vector<juce::Rectangle<float>> bounds;
    float x = 0.0f;

    for (auto weight : weights)
    {
        // Shares out the real width by weight: 50 and 70 in 240 px become 100 and 140.
        const auto width = total > 0.0f ? weight * (float) getWidth() / total : 0.0f;
        bounds.emplace_back (x, 0.0f, width, (float) getHeight());
        x += width;
    }

    return bounds;
}

int SegmentedControl::segmentAt (juce::Point<float> p) const
{
    const auto bounds = segmentBounds();

    for (size_t i = 0; i < bounds.size(); ++i)
    {
        const auto& r = bounds[i];

        // Right and bottom edges are excluded, so a point on a shared edge belongs to the
        // right-hand segment alone.
        if (p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom())
            return (int) i;
    }

    return -1;
}

void SegmentedControl::mouseMove (const juce::MouseEvent& e)
{
    const auto index = segmentAt (e.position);

    if (index != hovered)
    {
        hovered = index;
        repaint();
    }
}

void SegmentedControl::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void SegmentedControl::mouseUp (const juce::MouseEvent& e)
{
    const auto index = segmentAt (e.position);

    // Releasing outside every segment, or on the selected one, changes nothing and calls nobody.
    if (index < 0 || index == selected)
        return;

    // Stored before the callback, so an owner that reads selected inside onChange sees the new
    // index.
    selected = index;
    repaint();

    if (onChange)
        onChange (index);
}

void SegmentedControl::paint (juce::Graphics& g)
{
    const auto W = (float) std::max (getWidth() - 1, 0), H = (float) std::max (getHeight() - 1, 0);
    juce::Path pill;
    pill.addRoundedRectangle (0.5f, 0.5f, W, H, H / 2.0f);

    const auto bounds = segmentBounds();
    const auto font = Fonts::font (500, 12.0f, 0.02f);

    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The clip rounds the square fills of the end segments.
        g.reduceClipRegion (pill);

        for (size_t i = 0; i < bounds.size(); ++i)
        {
            const auto& r = bounds[i];
            const auto isSelected = (int) i == selected, isHovered = (int) i == hovered;

            if (isSelected || isHovered)
            {
                g.setColour (isSelected ? Theme::accent : Theme::hoverFill);
                g.fillRect (r);
            }

            if (i > 0)
            {
                g.setColour (faintOutline());
                g.fillRect (juce::Rectangle<float> (r.getX(), 0.5f, 1.0f, H));
            }

            g.setColour (isSelected ? juce::Colours::white : isHovered ? Theme::textPrimary : Theme::textMuted);
            g.setFont (font);
            g.drawText (items[(int) i], r, juce::Justification::centred, true);
        }
    }

    // Stroked after the clip is lifted, so the outline keeps its full width and lies over the
    // fills.
    g.setColour (faintOutline());
    g.strokePath (pill, juce::PathStrokeType (1.0f));
}

} // namespace quenlis
