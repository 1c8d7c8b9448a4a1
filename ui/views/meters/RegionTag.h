#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis
{

/** The small outlined label in the meters view's title row telling that the reference values
    come from a region of the reference (or from the tour's example). The meters view sets its
    size, text, tooltip and visibility. Message thread. */
class RegionTag : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    static constexpr int textWeight = 700;
    static constexpr float textHeight = 9.5f;              // px
    static constexpr juce::uint8 outlineAlpha = 0x99;

    explicit RegionTag (const juce::String& initialText) : text (initialText) {}

    juce::String text;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegionTag)
};

/** Whether the region tag shows: it has a tooltip, "Show reference" is on and a reference is set. */
bool regionTagVisible (const juce::String& tooltip, bool showReference, bool hasReference) noexcept;

} // namespace quenlis
