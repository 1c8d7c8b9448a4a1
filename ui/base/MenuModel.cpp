/*
 * Builds a popup menu from a list of entries, in their order, and hands the action of a chosen
 * item to onChosen.
 */
#include "MenuModel.h"

namespace quenlis
{

juce::PopupMenu makePopupMenu (const std::vector<MenuEntry>& entries, std::function<void (int)> onChosen)
{
    juce::PopupMenu menu;
    int itemId = 0;

    for (const auto& entry : entries)
    {
        switch (entry.kind)
        {
            case MenuEntry::Kind::header:       menu.addSectionHeader (entry.text); break;
            case MenuEntry::Kind::separator:    menu.addSeparator(); break;
            case MenuEntry::Kind::item:
            {
                juce::PopupMenu::Item item (entry.text);
                // Counts from 1 because the framework keeps 0 for a menu dismissed without a
                // choice; headers and separators use no number.
                item.itemID = ++itemId;
                item.isTicked = entry.ticked;
                item.isEnabled = entry.enabled;
                item.shortcutKeyDescription = entry.rightText;
                // Captures copies, so the menu can outlive both the entries and the caller's
                // function.
                item.action = [onChosen, action = entry.action] { if (onChosen) onChosen (action); };
                menu.addItem (std::move (item));
                break;
            }
        }
    }

    return menu;
}

} // namespace quenlis
