#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis
{

/** A pill-shaped toggle with a small vector icon (drawn in a 16-unit box) and optionally its
    name beside it; every click flips its toggle state. Message thread. */
class IconToggle : public juce::Button
{
public:
    IconToggle (const juce::String& name, juce::Path icon, bool strokeIcon, bool showText);

    juce::Path icon;
    bool strokeIcon;
    bool showText;

    static constexpr int iconOnlyWidth = 36;     // px without the name

    /** Width that fits the icon and, when shown, the name. */
    int preferredWidth() const                  { return widthFor (showText); }

    /** Width that fits the icon and, with withName, the name. */
    int widthFor (bool withName) const          { return widthFor (getName(), withName); }

    /** Width of a toggle of that name with the icon and, with withName, the name. */
    static int widthFor (const juce::String& name, bool withName);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconToggle)
};

} // namespace quenlis
