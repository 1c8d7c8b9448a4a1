/*
 * Checks the round trip between stored settings and the settings form, without opening any window.
 * formValuesFor turns a Settings record into list ids and texts, a test edits some of them, and
 * collectSettings merges the form back over the base record. Whatever the form does not show, was
 * not touched or cannot be used must come out of that merge as it was stored. The tests start from
 * one record whose values partly fall between the choices offered by the lists.
 */
#include <ui/sheets/SettingsForm.h>
#include <ui/sheets/SettingsLists.h>
#include "support/TestValues.h"

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{
using quenlis::test::minusSign;

/** A record with every field away from its default. */
Settings storedSettings()
{
    Settings s;
    s.libraryFolder = juce::File ("/music/refs");
    s.keepCapturedAudio = true;
    s.capturesFolder = juce::File ("/music/captures");
    s.captureTrimThreshold = -45.0;
    s.streamingReminder = false;
    // Falls between two list entries on purpose, as do the lookahead of 2.6 ms and the scale of
    // 1.1, so that rounding to the list becomes visible.
    s.protectionLimitDb = 1.3f;
    s.protectionArmedByDefault = false;
    s.protectionLookahead = true;
    s.lookaheadMs = 2.6;
    s.streamingTargets = { { "Radio", -23.0, -3.0 } };
    s.rmsAes17 = false;
    s.vuCalibrationDb = -14.0f;
    s.uiScale = 1.1f;
    auto* defaults = new juce::DynamicObject();
    defaults->setProperty ("tilt", 3.0);
    // The var takes shared ownership of the new object, so nothing here deletes it.
    s.displayDefaults = juce::var (defaults);
    auto* raw = new juce::DynamicObject();
    raw->setProperty ("otherBuildKey", 7);
    s.rawJson = juce::var (raw);
    return s;
}

TEST (SettingsForm, OpeningShowsTheStoredValues)
{
    const auto form = formValuesFor (storedSettings());
    // 1.3 dB selects the entry that is collected as 1.5, and 2.6 ms the one collected as 3.0. The
    // scale of 1.1 likewise shows as 100, which alone would lose the stored value; scaleTouched
    // prevents that.
    EXPECT_EQ (form.limitId, 16);
    EXPECT_EQ (form.modeId, 4);
    EXPECT_FALSE (form.armed);
    EXPECT_FALSE (form.rmsAes17);
    EXPECT_EQ (form.vuCalibrationId, 86);
    EXPECT_EQ (form.windowSizeId, 100);
    EXPECT_FALSE (form.scaleTouched);
    EXPECT_EQ (form.libraryPath, "/music/refs");
    ASSERT_EQ (form.rows.size(), 1u);
    EXPECT_EQ (form.rows[0].name, "Radio");
    EXPECT_EQ (form.rows[0].loudness, minusSign + "23.0");
    EXPECT_EQ (form.rows[0].truePeak, minusSign + "3.0");
}

TEST (SettingsForm, CollectingKeepsWhatTheFormDoesNotShow)
{
    const auto base = storedSettings();
    const auto s = collectSettings (base, formValuesFor (base));

    // Shown values come back as the lists hold them.
    EXPECT_FLOAT_EQ (s.protectionLimitDb, 1.5f);
    EXPECT_TRUE (s.protectionLookahead);
    EXPECT_DOUBLE_EQ (s.lookaheadMs, 3.0);
    EXPECT_FLOAT_EQ (s.vuCalibrationDb, -14.0f);

    // Untouched window size and every field the form doesn't show pass through.
    EXPECT_FLOAT_EQ (s.uiScale, 1.1f);
    EXPECT_TRUE (s.keepCapturedAudio);
    EXPECT_EQ (s.capturesFolder, base.capturesFolder);
    EXPECT_DOUBLE_EQ (s.captureTrimThreshold, -45.0);
    EXPECT_FALSE (s.streamingReminder);
    // Compares addresses: the result must share the same object with the base record, not hold an
    // equal or empty one.
    EXPECT_EQ (s.displayDefaults.getDynamicObject(), base.displayDefaults.getDynamicObject());
    EXPECT_EQ (s.rawJson.getDynamicObject(), base.rawJson.getDynamicObject());
    EXPECT_EQ (s.libraryFolder, base.libraryFolder);
    ASSERT_EQ (s.streamingTargets.size(), 1u);
    EXPECT_DOUBLE_EQ (s.streamingTargets[0].loudness, -23.0);
}

TEST (SettingsForm, CollectingControls)
{
    const auto base = storedSettings();
    auto form = formValuesFor (base);

    form.modeId = zeroLatencyItemId;
    form.windowSizeId = 150;
    form.armed = true;
    form.rmsAes17 = true;
    form.libraryPath = "/elsewhere/Refs";
    // The name is trimmed, and both the typographic minus and the plain hyphen are read as a sign.
    // A lone "-" or "." is not a number, and with no earlier value in the row it becomes 0.0.
    form.rows = { { "  Club  ", minusSign + "9.5", "-0.5", {} }, { "", "-", ".", {} } };

    auto s = collectSettings (base, form);
    EXPECT_FALSE (s.protectionLookahead);
    EXPECT_DOUBLE_EQ (s.lookaheadMs, 2.6);          // zero latency keeps the stored time
    EXPECT_FLOAT_EQ (s.uiScale, 1.1f);              // not touched: not written
    EXPECT_TRUE (s.protectionArmedByDefault);
    EXPECT_TRUE (s.rmsAes17);
    EXPECT_EQ (s.libraryFolder, juce::File ("/elsewhere/Refs"));
    ASSERT_EQ (s.streamingTargets.size(), 2u);
    EXPECT_EQ (s.streamingTargets[0].name, "Club");
    EXPECT_DOUBLE_EQ (s.streamingTargets[0].loudness, -9.5);
    EXPECT_DOUBLE_EQ (s.streamingTargets[0].truePeak, -0.5);
    EXPECT_EQ (s.streamingTargets[1].name, "");
    EXPECT_DOUBLE_EQ (s.streamingTargets[1].loudness, 0.0);
    EXPECT_DOUBLE_EQ (s.streamingTargets[1].truePeak, 0.0);

    // The id of 150 was set above but had no effect; only this flag lets it be written, as 1.5.
    form.scaleTouched = true;
    EXPECT_FLOAT_EQ (collectSettings (base, form).uiScale, 1.5f);

    form.rows.clear();
    EXPECT_TRUE (collectSettings (base, form).streamingTargets.empty());
}

// A value typed outside its range, or not as a number, keeps the value the row showed and says
// why; one left as shown is taken as it is stored, even outside the range.
TEST (SettingsForm, ARefusedTargetValueKeepsTheValueShown)
{
    auto base = storedSettings();
    // "Old" lies outside the accepted range and "Fine" has more decimals than the form shows. Both
    // must survive a save in which nobody edited them.
    base.streamingTargets = { { "Radio", -23.0, -3.0 }, { "Old", -999.0, 5.0 }, { "Fine", -14.25, -1.0 } };
    auto form = formValuesFor (base);

    juce::String refusal;
    auto s = collectSettings (base, form, &refusal);
    EXPECT_EQ (refusal, "");
    EXPECT_EQ (s.streamingTargets, base.streamingTargets);      // -14.25 shown as "-14.3" stays -14.25

    // Two values are refused here, but the message speaks only of the first, the loudness. The
    // valid edit in the third row is still taken.
    form.rows[0].loudness = "-999";
    form.rows[0].truePeak = "abc";
    form.rows[2].truePeak = "-2";
    s = collectSettings (base, form, &refusal);
    EXPECT_TRUE (refusal.startsWith (minusSign + "999 LUFS is out of range")) << refusal;
    EXPECT_TRUE (refusal.endsWith ("\"Radio\" keeps its loudness of " + minusSign + "23.0 LUFS.")) << refusal;
    EXPECT_DOUBLE_EQ (s.streamingTargets[0].loudness, -23.0);
    EXPECT_DOUBLE_EQ (s.streamingTargets[0].truePeak, -3.0);
    EXPECT_DOUBLE_EQ (s.streamingTargets[2].truePeak, -2.0);

    EXPECT_TRUE (targetValueRefused ("-999", -23.0, TargetValueKind::loudness));
    // The text equals what the row shows for the stored -999.0, so it counts as unedited and is
    // accepted, while the same number typed over -23.0 is refused.
    EXPECT_FALSE (targetValueRefused (minusSign + "999.0", -999.0, TargetValueKind::loudness));
    EXPECT_FALSE (targetValueRefused ("-22", -23.0, TargetValueKind::loudness));
}

TEST (SettingsForm, ListsWithoutAValidSelectionKeepTheStoredValue)
{
    auto base = storedSettings();
    base.vuCalibrationDb = -15.0f;                  // not offered by the list
    auto form = formValuesFor (base);
    // The id follows from the value, 100 - 15 = 85, even though the list has no such entry.
    // Collecting then keeps -15.0 and does not move to a neighbour.
    EXPECT_EQ (form.vuCalibrationId, 85);

    // An id of 0 stands for no selection and keeps the stored value, even for the window size with
    // its touched flag set.
    form.limitId = 0;
    form.modeId = 0;
    form.windowSizeId = 0;
    form.scaleTouched = true;
    // A relative path does not name a definite folder, so the stored library folder stays.
    form.libraryPath = "relative/path";

    const auto s = collectSettings (base, form);
    EXPECT_FLOAT_EQ (s.vuCalibrationDb, -15.0f);
    EXPECT_FLOAT_EQ (s.protectionLimitDb, 1.3f);
    EXPECT_TRUE (s.protectionLookahead);
    EXPECT_DOUBLE_EQ (s.lookaheadMs, 2.6);
    EXPECT_FLOAT_EQ (s.uiScale, 1.1f);
    EXPECT_EQ (s.libraryFolder, base.libraryFolder);

    form.vuCalibrationId = 0;
    EXPECT_FLOAT_EQ (collectSettings (base, form).vuCalibrationDb, -15.0f);
}

} // namespace
} // namespace quenlis
