#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis
{

class ListenBar;

/** The small card that edits one region of the listen bar: its name (renamed live while typing,
    saved on close), for a range its loop flag and whether it stands for the reference values,
    and deleting it. Owned by the bar, shown as a child of the bar's parent so that it can rise
    above the bar. Message thread only. */
class RegionPopover : public juce::Component
{
public:
    static constexpr int width = 250;             // px
    static constexpr int rangeHeight = 178;       // px
    static constexpr int startPointHeight = 118;  // px

    /** What a press at a point of the card does. */
    enum class Hit { none, loopRow, compareRow, deleteButton, doneButton };

    /** The part of a card of that size under a point; the toggle rows exist for ranges only. */
    static Hit hitAt (juce::Point<float> p, int w, int h, bool range);

    RegionPopover (ListenBar& owner, int regionIndex, bool isNew);

    /** Finishes the edit: names a blank region, saves the regions, hides the card and has the bar
        destroy it once the current event has returned. Runs once. */
    void close();

    const juce::String& getRegionId() const noexcept      { return regionId; }
    bool isClosing() const noexcept                       { return closing; }
    juce::TextEditor& getNameEditor() noexcept            { return nameEditor; }

    /** The name field's tooltip: its text when the text does not fit, else empty. */
    void updateNameTooltip();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String regionId;
    ListenBar& owner;
    juce::TextEditor nameEditor;
    bool isNew;
    bool closing = false;

    int regionIndex() const;
    void drawToggleRow (juce::Graphics&, const juce::String& label, float y, bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegionPopover)
};

} // namespace quenlis
