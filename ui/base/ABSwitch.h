#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quenlis
{

/** Two-half switch between A (the mix) and B (the reference): a large form in the listen bar,
    a small one in the toolbar. The owner sets bSelected and bAvailable and repaints.
    Message thread. */
class ABSwitch : public juce::Component
{
public:
    // The small form's half: padding, the letter's badge, and the caption after a gap (px).
    static constexpr int smallPadding = 8, smallBadgeSize = 18, smallCaptionGap = 6;

    /** The narrowest small switch that is still usable (px): both letters' badges with their
        padding, in two halves of the outline's width. Captions that do not fit whole are left out. */
    static constexpr int smallMinimumWidth = 2 * (smallPadding + smallBadgeSize + smallPadding) + 1;

    explicit ABSwitch (bool large);

    std::function<void (bool)> onChange;   // true for B, false for A
    const bool large;
    bool bSelected = false;
    bool bAvailable = false;

    /** The half under the mouse: -1 none, 0 A, 1 B. */
    int getHoverHalf() const noexcept      { return hoverHalf; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int hoverHalf = -1;

    int halfAt (int x) const noexcept       { return x >= getWidth() / 2 ? 1 : 0; }
    void paintHalf (juce::Graphics&, int index, juce::Rectangle<float> half, bool showCaption);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABSwitch)
};

} // namespace quenlis
