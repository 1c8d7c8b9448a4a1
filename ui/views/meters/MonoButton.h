#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis
{

/** The pill of the mono button and the region tag: the bounds inset by half a pixel, never
    negative (px). */
juce::Rectangle<float> pillBounds (int width, int height) noexcept;

/** The colour of the mono button's icon and text: dark on the yellow pill while on, else the
    primary text colour under the mouse and the muted one otherwise. */
juce::Colour monoContentColour (bool on, bool highlighted);

/** The pill-shaped toggle in the meters view's stereo header that sums the output to mono for
    listening. Its owner sets its size, tooltip, state and action. Message thread. */
class MonoButton : public juce::Button
{
public:
    static constexpr float textLeft = 29.0f;                // px
    static constexpr float iconLeft = 12.5f, iconSize = 10.0f, iconOutline = 1.6f;   // px
    static constexpr int textWeight = 600;
    static constexpr float textHeight = 11.0f;              // px

    explicit MonoButton (const juce::String& buttonText);

    /** The font of the text, also used to size the button. */
    static juce::Font textFont();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoButton)
};

} // namespace quenlis
