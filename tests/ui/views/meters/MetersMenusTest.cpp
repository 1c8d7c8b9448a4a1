/*
 * Checks the data behind the meters' two menus and the stereo chevron without opening a popup or
 * building a view. Options and a View go in, a flat list of entries comes out, and the entries'
 * action numbers are what ties a tick or a click to a setting. The same numbers are then fed to
 * applyMetersOption, so menu building and applying must agree on them.
 */
#include "ui/views/meters/MetersOptions.h"
#include "ui/views/meters/ScaleOption.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quenlis;

namespace
{

using quenlis::test::utf8;

const std::vector<StreamingTarget> twoTargets { { "Spotify", -14.0, -1.0 }, { "Apple Music", -16.0, -1.0 } };

int countKind (const std::vector<MenuEntry>& entries, MenuEntry::Kind kind)
{
    return (int) std::count_if (entries.begin(), entries.end(), [kind] (const MenuEntry& e) { return e.kind == kind; });
}

// Returns the actions in menu order, so comparing with a whole vector checks which entries are
// ticked and also that no other entry is.
std::vector<int> tickedActions (const std::vector<MenuEntry>& entries)
{
    std::vector<int> ticked;

    for (const auto& e : entries)
        if (e.ticked)
            ticked.push_back (e.action);

    return ticked;
}

} // namespace

TEST (MetersScaleTest, ListsTheFixedScalesThenEveryStreamingTarget)
{
    const auto plain = scaleOptions ({});
    ASSERT_EQ (plain.size(), 4u);
    EXPECT_EQ (plain[0].label, "dBFS");
    EXPECT_EQ (plain[0].description, "Full scale, 0 = digital maximum");
    // NaN means the scale has no zero offset of its own; the K scales carry a number here, as K-12
    // does with -12. Since NaN compares unequal even to itself, it needs isnan.
    EXPECT_TRUE (std::isnan (plain[0].zeroDbfs));
    EXPECT_EQ (plain[1].description, utf8 ("0 = \xe2\x88\x92" "20 dBFS \xc2\xb7 film, classical"));
    EXPECT_EQ (plain[3].label, "K-12");
    EXPECT_EQ (plain[3].zeroDbfs, -12.0f);
    EXPECT_EQ (plain[3].group, "K-System");

    const auto options = scaleOptions (twoTargets);
    ASSERT_EQ (options.size(), 6u);
    EXPECT_EQ (options[4].label, "Spotify");
    EXPECT_EQ (options[4].group, "Streaming targets");
    EXPECT_EQ (options[4].description, utf8 ("\xe2\x88\x92" "14.0 LUFS \xc2\xb7 \xe2\x88\x92" "1.0 dBTP"));
    EXPECT_EQ (options[5].targetLufs, -16.0f);
    EXPECT_EQ (options[5].targetTruePeak, -1.0f);
    EXPECT_TRUE (std::isnan (options[5].zeroDbfs));

    // An item's action is its index in the options, not its row in the menu: index 2 is ticked
    // although header rows shift the rows below them. Six options in three groups give three
    // headers.
    const auto menu = scaleMenu (options, 2);
    EXPECT_EQ (countKind (menu, MenuEntry::Kind::header), 3);
    EXPECT_EQ (menu[0].text, "Peak and RMS");
    EXPECT_EQ (menu[1].text, "dBFS\nFull scale, 0 = digital maximum");
    EXPECT_EQ (tickedActions (menu), std::vector<int> { 2 });
}

TEST (MetersScaleTest, AStoredScaleBeyondTheListShowsTheLastEntryAndTicksNone)
{
    const auto options = scaleOptions (twoTargets);

    // Six options end at index 5, so 7 is clamped to the last and -3 to the first. The menu
    // compares the stored index unclamped, which is why 7 ticks nothing below.
    EXPECT_EQ (scaleButtonText (currentScale (options, 7)), "Scale: Apple Music");
    EXPECT_EQ (scaleButtonText (currentScale (options, -3)), "Scale: dBFS");
    EXPECT_TRUE (tickedActions (scaleMenu (options, 7)).empty());
    EXPECT_EQ (clampedScaleIndex (3, 0), 0);
}

TEST (MetersOptionsTest, MenuReadsTheDisplayStateInItsOrder)
{
    EditorModel::View view;
    view.combinedBars = true;
    view.vuLongTerm = false;
    const auto menu = metersOptionsMenu (view, -18.0f);

    ASSERT_EQ (menu.size(), 16u);
    EXPECT_EQ (countKind (menu, MenuEntry::Kind::header), 3);
    EXPECT_EQ (menu[6].text, "VU calibration (0 VU =)");
    EXPECT_EQ (menu[7].text, utf8 ("\xe2\x88\x92" "20 dBFS"));
    EXPECT_EQ (menu[12].text, "0 dBFS");
    EXPECT_EQ (menu[13].kind, MenuEntry::Kind::separator);
    EXPECT_EQ (menu[15].text, "Reset integrated loudness");

    for (const auto& entry : menu)
    {
        if (entry.kind == MenuEntry::Kind::item)
        {
            EXPECT_TRUE (entry.enabled) << entry.text;
        }
    }

    // The second calibration choice, -18 dBFS, is ticked because it matches the settings value
    // passed in. The long-term VU item has no tick since the flag was turned off above.
    EXPECT_EQ (tickedActions (menu), (std::vector<int> { actionOf (MetersOption::combinedBars),
                                                         actionOf (MetersOption::peakHoldTwoSeconds),
                                                         actionOf (MetersOption::calibrateFirst) + 1 }));
}

TEST (MetersOptionsTest, CalibrationTickFollowsTheEffectiveCalibrationWithinATenth)
{
    struct Case { float viewDb; float settingsDb; int tickedChoice; };
    // A view value that is not finite falls back to the settings value: NaN with -18 ticks choice
    // 1. A finite one wins, so -17.95 ticks -18 despite settings of -20, while -17.85 lies 0.15
    // away and ticks nothing.
    const Case cases[] {
        { std::numeric_limits<float>::quiet_NaN(), -18.0f, 1 },
        { std::numeric_limits<float>::infinity(), -14.0f, 2 },
        { -17.95f, -20.0f, 1 },
        { -17.85f, -18.0f, -1 },
        { 0.05f, -18.0f, 5 },
    };

    for (const auto& c : cases)
    {
        EditorModel::View view;
        view.vuCalibrationDb = c.viewDb;
        std::vector<int> calibrationTicks;

        // Calibration actions are numbered from calibrateFirst upwards, above the other ticked
        // options, so subtracting it leaves the index of the choice.
        for (auto action : tickedActions (metersOptionsMenu (view, c.settingsDb)))
            if (action >= actionOf (MetersOption::calibrateFirst))
                calibrationTicks.push_back (action - actionOf (MetersOption::calibrateFirst));

        EXPECT_EQ (calibrationTicks, c.tickedChoice < 0 ? std::vector<int>() : std::vector<int> { c.tickedChoice }) << c.viewDb;
    }
}

TEST (MetersOptionsTest, ApplyingAnItemChangesOnlyItsField)
{
    EditorModel::View view;

    EXPECT_TRUE (applyMetersOption (view, actionOf (MetersOption::combinedBars)));
    EXPECT_TRUE (view.combinedBars);
    EXPECT_TRUE (applyMetersOption (view, actionOf (MetersOption::peakHoldUntilReset)));
    EXPECT_TRUE (view.peakHoldForever);
    EXPECT_TRUE (applyMetersOption (view, actionOf (MetersOption::toggleVuLongTerm)));
    EXPECT_FALSE (view.vuLongTerm);
    EXPECT_TRUE (applyMetersOption (view, actionOf (MetersOption::calibrateFirst) + 4));
    EXPECT_EQ (view.vuCalibrationDb, -8.0f);

    const auto before = view.vuCalibrationDb;
    // False means that no View field was set. The reset is no display setting, and calibrateFirst
    // + 6 lies one past the six choices, so neither may alter the stored calibration.
    EXPECT_FALSE (applyMetersOption (view, actionOf (MetersOption::resetIntegratedLoudness)));
    EXPECT_FALSE (applyMetersOption (view, actionOf (MetersOption::calibrateFirst) + 6));
    EXPECT_EQ (view.vuCalibrationDb, before);
}

TEST (MetersOptionsTest, StereoChevronPointsRightWhileCollapsedAndDownWhileExpanded)
{
    EXPECT_EQ (stereoToggleTooltip (true), "Expand Stereo");
    EXPECT_EQ (stereoToggleTooltip (false), "Collapse Stereo");

    const auto right = stereoToggleIcon (true).getBounds();
    const auto down = stereoToggleIcon (false).getBounds();

    EXPECT_NEAR (right.getWidth(), 4.5f, 1e-3f);
    EXPECT_NEAR (right.getHeight(), 9.0f, 1e-3f);
    EXPECT_NEAR (down.getWidth(), 9.0f, 1e-3f);
    EXPECT_NEAR (down.getHeight(), 4.5f, 1e-3f);
    EXPECT_NEAR (down.getCentreX(), right.getCentreX(), 1e-3f);
    EXPECT_NEAR (down.getCentreY(), right.getCentreY(), 1e-3f);

    // Pointing down: the tip (halfway along the path) lies at the bottom.
    const auto icon = stereoToggleIcon (false);
    // Both strokes of the chevron are equally long, so half the path's length is the corner where
    // they meet.
    const auto tip = icon.getPointAlongPath (icon.getLength() / 2.0f);
    EXPECT_NEAR (tip.x, 8.25f, 1e-3f);
    EXPECT_NEAR (tip.y, down.getBottom(), 1e-3f);
}
