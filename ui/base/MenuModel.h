#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quenlis
{

/** One line of a pop-up menu as plain data, so a view's menu (texts, ticks, enabled states)
    is a pure function of its state that tests read without opening a window. */
struct MenuEntry
{
    enum class Kind { header, item, separator };

    Kind kind = Kind::item;
    juce::String text;
    bool ticked = false;
    bool enabled = true;
    int action = 0;         // the owner's meaning; handed back when the item is chosen
    juce::String rightText; // shown at the item's right, like a key shortcut

    static MenuEntry header (const juce::String& text)      { return { Kind::header, text, false, false, 0, {} }; }
    static MenuEntry separator()                            { return { Kind::separator, {}, false, false, 0, {} }; }
    static MenuEntry item (const juce::String& text, int action, bool ticked, bool enabled = true)
    {
        return { Kind::item, text, ticked, enabled, action, {} };
    }
};

/** Builds the pop-up menu of the entries; choosing an item calls onChosen with its action.
    Message thread. */
juce::PopupMenu makePopupMenu (const std::vector<MenuEntry>& entries, std::function<void (int)> onChosen);

} // namespace quenlis
