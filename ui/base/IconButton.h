#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis
{

/** A borderless button drawn from a stroked vector icon, with its text as tooltip.
    Message thread. */
class IconButton : public juce::Button
{
public:
    IconButton (const juce::String& text, juce::Path icon, float viewBox, float strokeWidth);

    juce::Path icon;
    float viewBox;       // size of the icon's square view box, in icon units
    float strokeWidth;   // in view-box units

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

} // namespace quenlis
