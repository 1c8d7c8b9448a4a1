/*
 * Pins down which entries the region menus hold, in what order, and with which times, ticks and
 * enabled states. Each test builds a menu as plain data through regionMenu or addRegionMenu and
 * reads the entries back, either joined into one string or looked up by their text. No menu window
 * is opened, and the tests share nothing but one constant list of regions.
 */
#include "ui/listen/RegionMenus.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

using quenlis::test::utf8;

// The end time decides the kind of region: 10 to 40 s makes a range, while the end of -1.0 marks a
// start point without an end.
const RegionList verseAndDrop { { "1", "Verse", 10.0, 40.0, true }, { "2", "Drop", 60.0, -1.0, false } };

// Returns null when no entry has the text. The pointer refers into the menu passed in, so one
// taken from a temporary menu is valid only within that full expression.
const MenuEntry* find (const std::vector<MenuEntry>& menu, const juce::String& text)
{
    for (const auto& e : menu)
        if (e.text == text)
            return &e;

    return nullptr;
}

juce::StringArray texts (const std::vector<MenuEntry>& menu)
{
    juce::StringArray all;

    for (const auto& e : menu)
        all.add (e.kind == MenuEntry::Kind::separator ? juce::String ("--") : e.text);

    return all;
}

} // namespace

TEST (RegionMenusTest, ARangeOffersLoopComparisonAndBothEdges)
{
    const auto menu = regionMenu (verseAndDrop, 0, 25.0, "1", true);
    EXPECT_EQ (texts (menu).joinIntoString ("|"),
               utf8 ("1 \xc2\xb7 Verse|Rename\xe2\x80\xa6|Loop at the end|Use for the curve|--|Set start to playhead|"
                     "Set end to playhead|--|Delete region"));
    EXPECT_EQ (menu[0].kind, MenuEntry::Kind::header);
    EXPECT_TRUE (find (menu, "Loop at the end")->ticked);
    EXPECT_TRUE (find (menu, "Use for the curve")->ticked);
    EXPECT_EQ (find (menu, "Set start to playhead")->rightText, "0:25");
    EXPECT_EQ (find (menu, "Set start to playhead")->action, (int) RegionMenuAction::startToPlayhead);

    // The comparison is ticked only for the selected region.
    EXPECT_FALSE (find (regionMenu (verseAndDrop, 0, 25.0, "2", true), "Use for the curve")->ticked);
    EXPECT_FALSE (find (regionMenu (verseAndDrop, 0, 25.0, "1", false), "Use for the curve")->ticked);
}

TEST (RegionMenusTest, PlayheadItemsNeedASecondBetweenStartAndEnd)
{
    struct Case { double playhead; bool startEnabled, endEnabled; };
    // Both edges keep more than a second between them. With a region of 10 to 40 s the start may
    // move to 38.9 but not 39.0, and the end to 11.1 but not 11.0.
    const Case cases[] {
        { 38.9, true, true },
        { 39.0, false, true },      // less than a second before the end
        { 11.0, true, false },      // not more than a second after the start
        { 11.1, true, true },
        { -1.0, false, false },     // no playhead
    };

    for (const auto& c : cases)
    {
        const auto menu = regionMenu (verseAndDrop, 0, c.playhead, "", false);
        EXPECT_EQ (find (menu, "Set start to playhead")->enabled, c.startEnabled) << c.playhead;
        EXPECT_EQ (find (menu, "Set end to playhead")->enabled, c.endEnabled) << c.playhead;
    }

    EXPECT_EQ (find (regionMenu (verseAndDrop, 0, -1.0, "", false), "Set start to playhead")->rightText, "0:00");
}

TEST (RegionMenusTest, AStartPointOffersOnlyItsStartAndDeletion)
{
    const auto menu = regionMenu (verseAndDrop, 1, 70.0, "", false);
    EXPECT_EQ (texts (menu).joinIntoString ("|"),
               utf8 ("2 \xc2\xb7 Drop|Rename\xe2\x80\xa6|--|Set start to playhead|--|Delete start point"));
    EXPECT_TRUE (find (menu, "Set start to playhead")->enabled);     // a point moves freely
    // The list holds two regions, so index 2 is past its end and gives an empty menu.
    EXPECT_TRUE (regionMenu (verseAndDrop, 2, 70.0, "", false).empty());
}

TEST (RegionMenusTest, TheAddMenuNeedsAPlayhead)
{
    const auto menu = addRegionMenu (65.0);
    ASSERT_EQ (menu.size(), 4u);
    EXPECT_EQ (menu[0].text, "Start point at playhead");
    EXPECT_EQ (menu[0].rightText, "1:05");
    EXPECT_EQ (menu[1].text, utf8 ("Region from playhead\xe2\x80\xa6"));
    EXPECT_EQ (menu[1].rightText, "then click the end");
    EXPECT_EQ (menu[2].kind, MenuEntry::Kind::separator);
    EXPECT_FALSE (menu[3].enabled);

    // A negative playhead disables both entries but leaves them in the menu.
    const auto unknown = addRegionMenu (-1.0);
    EXPECT_FALSE (unknown[0].enabled);
    EXPECT_FALSE (unknown[1].enabled);
}
