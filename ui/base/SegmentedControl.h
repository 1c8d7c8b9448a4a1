#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quenlis
{

/** A row of mutually exclusive text segments, each as wide as its text needs in proportion.
    Message thread. */
class SegmentedControl : public juce::Component
{
public:
    explicit SegmentedControl (juce::StringArray items);

    std::function<void (int)> onChange;   // the newly selected index
    juce::StringArray items;
    int selected = 0;

    /** Width (px) at which every segment fits its text. */
    static int naturalWidth (const juce::StringArray& texts);

    /** The segment rectangles, left to right, one per item. */
    std::vector<juce::Rectangle<float>> segmentBounds() const;

    int getHovered() const noexcept     { return hovered; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int hovered = -1;

    int segmentAt (juce::Point<float>) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedControl)
};

} // namespace quenlis
