/*
 * Drives the settings sheet as a user would, against a real LibraryService in a temporary home
 * folder, and checks what reaches the service, the settings file and the processor. Opening fills
 * the form from the service's settings without saving; after that each change in a control applies
 * the form at once. Values that the form can't show exactly, or doesn't show at all, are the
 * delicate part, since a save must not overwrite them by accident. Button clicks and keys in text
 * fields act through the message queue, so the tests call deliverPendingMessages() before they
 * look at the result.
 */
#include "library/LibraryTestSupport.h"
#include "support/RecordingEditorModel.h"

#include "support/UiTestSupport.h"
#include "support/FakeXdgOpen.h"

#include <ui/sheets/SettingsSheet.h>
#include "support/TestValues.h"

namespace quenlis
{
namespace
{
using test::deliverPendingMessages;
using test::mouseAt;

using quenlis::test::minusSign;

/** Counts what the sheet tells the processor. */
struct SettingsModel : test::RecordingEditorModel
{
    // Counts only what comes through the sheet: the tests' own calls to service->setSettings()
    // don't raise it.
    void settingsChanged() override     { ++settingsChanges; }
    WindowFit getWindowFit() override   { return fit; }

    int settingsChanges = 0;
    // Left at its default there is no display to fit, so every window size can be picked.
    WindowFit fit;
};

class SettingsSheetTest : public test::TempHome
{
protected:
    void SetUp() override
    {
        // The temporary home has to be in place before the service is created, because the service
        // and the settings file live in it.
        TempHome::SetUp();
        service = LibraryService::instance();
        model.libraryService = service.get();
        sheet = std::make_unique<SettingsSheet> (model);
        parent.setSize (1000, 700);
        // Adds the sheet without showing it; open() is what makes it visible and gives it the
        // parent's size.
        parent.addChildComponent (*sheet);
        sheet->onClose = [this] { ++closes; };
        sheet->onScaleChanged = [this] { ++scaleChanges; };
    }

    void TearDown() override
    {
        // The sheet goes first because it works on the service through the model's plain pointer.
        // Messages still waiting are then delivered while the service exists, and the temporary
        // home goes last.
        sheet.reset();
        deliverPendingMessages();
        service.reset();
        TempHome::TearDown();
    }

    SettingsSheet::Content& form()  { return *sheet->content; }

    /** The settings as the file holds them now. */
    static Settings saved()         { return Settings::load (Settings::file()); }

    std::shared_ptr<LibraryService> service;
    SettingsModel model;
    juce::Component parent;
    std::unique_ptr<SettingsSheet> sheet;
    int closes = 0, scaleChanges = 0;
};

TEST_F (SettingsSheetTest, StartsHiddenWithAnEmptyForm)
{
    EXPECT_FALSE (sheet->isVisible());
    EXPECT_TRUE (form().rows.empty());
    // The lists get their items when the sheet is built, the target rows only when it opens. The
    // 61 limits are -6 to +24 dB in half decibels.
    EXPECT_EQ (form().limitBox.getNumItems(), 61);
    EXPECT_EQ (form().modeBox.getNumItems(), 6);
    EXPECT_EQ (form().vuCalibrationBox.getNumItems(), 6);
    EXPECT_EQ (form().windowSizeBox.getItemId (0), 75);
    EXPECT_EQ (form().windowSizeBox.getItemId (5), 200);
    EXPECT_EQ (form().vuCalibrationBox.getItemId (1), 82);
}

TEST_F (SettingsSheetTest, OpeningFillsTheFormWithoutApplying)
{
    {
        // getSettings() is copied here, so nothing changes until setSettings() hands the copy
        // back. The values lie between list items on purpose: the form has to show the nearest one
        // and leave the stored value alone.
        auto settings = service->getSettings();
        settings.protectionLimitDb = 1.3f;
        settings.lookaheadMs = 2.6;
        settings.protectionArmedByDefault = false;
        settings.uiScale = 1.1f;
        service->setSettings (settings);
    }
    const auto fileBefore = Settings::file().loadFileAsString();
    sheet->open();

    EXPECT_TRUE (sheet->isVisible());
    EXPECT_EQ (sheet->getBounds(), parent.getLocalBounds());
    // 1.3 dB is shown as the item for 1.5, 2.6 ms as the one for 3 ms and a scale of 1.1 as 100 %.
    EXPECT_EQ (form().limitBox.getSelectedId(), 16);
    EXPECT_EQ (form().limitBox.getText(), "+1.5 dBFS");
    EXPECT_EQ (form().modeBox.getSelectedId(), 4);
    EXPECT_FALSE (form().armedToggle.getToggleState());
    EXPECT_TRUE (form().rmsToggle.getToggleState());
    EXPECT_EQ (form().vuCalibrationBox.getSelectedId(), 82);
    EXPECT_EQ (form().windowSizeBox.getSelectedId(), 100);
    EXPECT_EQ (form().libraryPath.getText(), libraryRoot().getFullPathName());
    ASSERT_EQ (form().rows.size(), 5u);
    EXPECT_EQ (form().rows[3]->name.getText(), "Amazon Music");
    EXPECT_EQ (form().rows[3]->truePeak.getText(), minusSign + "2.0");
    // Filling the controls must not count as changing them, or opening the sheet would save the
    // rounded values.
    EXPECT_EQ (model.settingsChanges, 0);
    EXPECT_EQ (Settings::file().loadFileAsString(), fileBefore) << "opening writes nothing";

    // Five rows: the form is 876 px high, the card's viewport shows part of it.
    EXPECT_EQ (form().getBounds(), juce::Rectangle<int> (0, 0, 470, 876));
    EXPECT_EQ (sheet->viewport.getBounds(), juce::Rectangle<int> (260, 98, 480, 536));
}

TEST_F (SettingsSheetTest, EveryChangeIsAppliedAtOnce)
{
    {
        auto settings = service->getSettings();
        settings.protectionLimitDb = 1.3f;
        service->setSettings (settings);
    }
    sheet->open();

    // The synchronous notification runs the sheet's handler before the call returns, so the
    // results can be read without delivering messages.
    form().armedToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (model.settingsChanges, 1);
    EXPECT_FALSE (service->getSettings().protectionArmedByDefault);
    EXPECT_FALSE (saved().protectionArmedByDefault);
    EXPECT_FLOAT_EQ (saved().protectionLimitDb, 1.5f);      // the limit as the list shows it

    form().modeBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (saved().protectionLookahead);
    // Id 1 has no milliseconds of its own, so the stored lookahead stays for when the mode is
    // switched back.
    EXPECT_DOUBLE_EQ (saved().lookaheadMs, 1.0);            // kept

    form().modeBox.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (saved().lookaheadMs, 5.0);

    form().vuCalibrationBox.setSelectedId (80, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (saved().vuCalibrationDb, -20.0f);

    form().rmsToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (saved().rmsAes17);
    // One call for each of the five changes above: armed, mode twice, VU calibration and RMS. None
    // of them touched the window size.
    EXPECT_EQ (model.settingsChanges, 5);
    EXPECT_EQ (scaleChanges, 0);
}

// A settings folder that can't be made (a file in its place stops the superuser too): the
// change holds for the session, the sheet says once that it wasn't saved, and the next change
// after the folder came free saves everything.
TEST_F (SettingsSheetTest, AChangeThatCannotBeSavedIsToldOnTheSheetAndKept)
{
    const auto folder = Settings::file().getParentDirectory();
    // The folder's parent has to exist, or the file that blocks the folder couldn't be written in
    // the next line.
    ASSERT_TRUE (folder.deleteRecursively() && folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder should be"));
    sheet->open();
    // Kept to show below that the notice takes its room from the viewport and gives it back when
    // it goes.
    const auto viewportBefore = sheet->viewport.getBounds();

    form().rmsToggle.setToggleState (false, juce::sendNotificationSync);
    // Read from the service, since no settings file can exist at this point.
    EXPECT_FALSE (service->getSettings().rmsAes17);              // every instance reads the change
    EXPECT_EQ (model.settingsChanges, 1);
    EXPECT_EQ (sheet->notice, "Couldn't save the settings to \"~/.config/Quenlis/settings.json\". Your changes hold "
                              "until the host quits; the next change tries again to save them.");
    EXPECT_LT (sheet->viewport.getHeight(), viewportBefore.getHeight());

    // Another change that can't be saved leaves the one notice as it is.
    const auto notice = sheet->notice;
    form().vuCalibrationBox.setSelectedId (80, juce::sendNotificationSync);
    EXPECT_EQ (sheet->notice, notice);
    EXPECT_FLOAT_EQ (service->getSettings().vuCalibrationDb, -20.0f);

    // Reopened in the same session, the sheet shows the change.
    sheet->setVisible (false);
    sheet->open();
    EXPECT_FALSE (form().rmsToggle.getToggleState());

    // With the blocking file gone the folder can be made again. The toggle below then saves the
    // two earlier changes as well, because the service has held them since.
    ASSERT_TRUE (folder.deleteFile());
    form().armedToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (sheet->notice.isEmpty());
    EXPECT_EQ (sheet->viewport.getBounds(), viewportBefore);
    EXPECT_FALSE (saved().rmsAes17);
    EXPECT_FLOAT_EQ (saved().vuCalibrationDb, -20.0f);
    EXPECT_FALSE (saved().protectionArmedByDefault);
}

TEST_F (SettingsSheetTest, WindowScaleIsWrittenOnlyWhenPicked)
{
    {
        auto settings = service->getSettings();
        settings.uiScale = 1.1f;
        service->setSettings (settings);
    }
    sheet->open();

    form().limitBox.setSelectedId (20, juce::sendNotificationSync);
    // The list shows 100 % for 1.1, yet applying another control must not write that 1.0. The
    // limit differs: it is saved as the list shows it.
    EXPECT_FLOAT_EQ (service->getSettings().uiScale, 1.1f);
    EXPECT_EQ (scaleChanges, 0);

    // Only a pick in this list writes the scale, and it announces it once through onScaleChanged.
    form().windowSizeBox.setSelectedId (125, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (service->getSettings().uiScale, 1.25f);
    EXPECT_FLOAT_EQ (saved().uiScale, 1.25f);
    EXPECT_EQ (scaleChanges, 1);

    // Later changes keep the picked size and announce no new scale.
    form().limitBox.setSelectedId (21, juce::sendNotificationSync);
    EXPECT_EQ (scaleChanges, 1);

    // Opening again forgets the pick.
    {
        auto settings = service->getSettings();
        settings.uiScale = 1.1f;
        service->setSettings (settings);
    }
    // If the pick of 125 % outlived the reopening, the next change would replace the stored 1.1
    // with 1.25.
    sheet->open();
    form().limitBox.setSelectedId (22, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (service->getSettings().uiScale, 1.1f);
    EXPECT_EQ (scaleChanges, 1);
}

TEST_F (SettingsSheetTest, SizesThatDoNotFitTheDisplayCannotBePickedAndTheSavedOneStays)
{
    // The height allows a scale of up to 1.32 on this display, so 125 % is the largest size that
    // fits.
    model.fit = { 1220, 822, { 0, 0, 1920, 1200 } };
    {
        auto settings = service->getSettings();
        settings.uiScale = 2.0f;
        service->setSettings (settings);
    }
    sheet->open();

    // The list's item ids are the percentages themselves.
    for (const auto percent : windowSizePercentages)
        EXPECT_EQ (form().windowSizeBox.isItemEnabled (percent), percent <= 125) << percent;

    // The size in effect is shown; changing something else keeps the saved 200 %.
    EXPECT_EQ (form().windowSizeBox.getSelectedId(), 125);
    form().limitBox.setSelectedId (20, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (service->getSettings().uiScale, 2.0f);
    EXPECT_FLOAT_EQ (saved().uiScale, 2.0f);
    EXPECT_EQ (scaleChanges, 0);

    // On a display where everything fits, every size can be picked again.
    model.fit = {};
    // The fit is read again on opening, so a sheet opened on a larger display offers its sizes.
    // The stored 200 % was never replaced and is shown again.
    sheet->open();

    for (const auto percent : windowSizePercentages)
        EXPECT_TRUE (form().windowSizeBox.isItemEnabled (percent)) << percent;

    EXPECT_EQ (form().windowSizeBox.getSelectedId(), 200);
}

TEST_F (SettingsSheetTest, SettingsTheFormDoesNotShowSurviveOutsideChanges)
{
    sheet->open();

    // Another instance changes the file while the sheet is open; the watch reloads it.
    test::writeSettingsText (R"({"otherBuildKey": 7, "keepCapturedAudio": true, "uiScale": 1.5,
                                "displayDefaults": {"tilt": 3}})");
    // Runs the file watch's check directly instead of waiting for its timer. The assertion below
    // makes sure that the outside change was loaded before the form is used.
    service->timerCallback();
    ASSERT_TRUE (service->getSettings().keepCapturedAudio);

    form().rmsToggle.setToggleState (false, juce::sendNotificationSync);

    // The form is applied on top of the service's current settings, not of a copy taken when the
    // sheet opened. That keeps the outside values, the key that this build doesn't know, and the
    // scale of 1.5, which nobody picked here.
    const auto s = saved();
    EXPECT_TRUE (s.keepCapturedAudio);
    EXPECT_FLOAT_EQ (s.uiScale, 1.5f);
    EXPECT_EQ ((int) s.rawJson["otherBuildKey"], 7);
    EXPECT_EQ ((int) s.displayDefaults["tilt"], 3);
    EXPECT_FALSE (s.rmsAes17);
    EXPECT_EQ (scaleChanges, 0);
}

TEST_F (SettingsSheetTest, VuCalibrationOutsideTheListIsKept)
{
    {
        auto settings = service->getSettings();
        settings.vuCalibrationDb = -15.0f;
        service->setSettings (settings);
    }
    sheet->open();
    // -15 dB would be id 85, which isn't in the list, so the box has no selection. Applying the
    // form must then leave the level alone instead of reading one from id 0.
    EXPECT_EQ (form().vuCalibrationBox.getSelectedId(), 0);

    form().armedToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (saved().vuCalibrationDb, -15.0f);
}

TEST_F (SettingsSheetTest, RowEditorsApplyOnReturnAndTakeOnlyNumbers)
{
    sheet->open();
    auto& row = *form().rows[0];

    deliverPendingMessages();       // the editors' own text updates after being filled
    row.loudness.clear();
    // Inserting at the caret passes the editor's input filter, as typing does: the letters are
    // dropped and the text is cut after its sixth character, the minus sign included.
    row.loudness.insertTextAtCaret ("ab" + minusSign + "12.555");
    EXPECT_EQ (row.loudness.getText(), minusSign + "12.55");

    row.name.setText ("  Spotify loud ");
    // Return in one field applies the whole form, so the loudness typed above is saved together
    // with the name, which loses its outer spaces.
    EXPECT_TRUE (row.name.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    deliverPendingMessages();

    ASSERT_EQ (saved().streamingTargets.size(), 5u);
    EXPECT_EQ (saved().streamingTargets[0].name, "Spotify loud");
    EXPECT_DOUBLE_EQ (saved().streamingTargets[0].loudness, -12.55);

    // The hyphen reads like the minus sign.
    row.truePeak.setText ("-2");
    row.truePeak.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    deliverPendingMessages();
    EXPECT_DOUBLE_EQ (saved().streamingTargets[0].truePeak, -2.0);
}

// A target value that is no number, or out of its range, saves nothing: the editor goes back to
// the value it showed, and the notice says why until the targets change or the sheet opens again.
TEST_F (SettingsSheetTest, ATargetValueThatIsNoNumberOrOutOfRangeIsRefusedWithAReason)
{
    service->setSettings (service->getSettings());
    // Compared after each refused value to show that the file wasn't written.
    const auto fileBefore = Settings::file().loadFileAsString();
    sheet->open();
    deliverPendingMessages();
    auto& row = *form().rows[0];

    // Selecting everything first makes the insertion replace the old value. It passes the input
    // filter, which setText() doesn't, so "abc" leaves the field empty and is refused as empty,
    // not as text that is no number.
    const auto enter = [] (juce::TextEditor& editor, const juce::String& typed)
    {
        editor.selectAll();
        editor.insertTextAtCaret (typed);
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        deliverPendingMessages();
    };

    struct Case { juce::TextEditor* editor; const char* typed; juce::String notice, shown; };

    const Case cases[] = {
        { &row.loudness, "-999", minusSign + "999 LUFS is out of range: loudness targets go from " + minusSign
                                     + "60.0 to 0.0 LUFS. It was not saved: \"Spotify\" keeps its loudness of "
                                     + minusSign + "14.0 LUFS.", minusSign + "14.0" },
        // Letters don't get in: the field is left empty.
        { &row.truePeak, "abc", "Type a number for the ceiling, such as " + minusSign + "1.0. It was not saved: "
                                "\"Spotify\" keeps its ceiling of " + minusSign + "1.0 dBTP.", minusSign + "1.0" },
        { &row.truePeak, "-1,5", "\"-1,5\" has a comma: type a point for decimals, such as " + minusSign
                                 + "1.5. It was not saved: \"Spotify\" keeps its ceiling of " + minusSign + "1.0 dBTP.",
          minusSign + "1.0" },
    };

    for (const auto& c : cases)
    {
        // The cases run one after the other on the same row. Each expects the original value in
        // its refusal, so a value that slipped through would also break the cases after it.
        enter (*c.editor, c.typed);
        EXPECT_EQ (sheet->notice, c.notice) << c.typed;
        EXPECT_EQ (c.editor->getText(), c.shown) << c.typed;
        EXPECT_EQ (Settings::file().loadFileAsString(), fileBefore) << c.typed;
        EXPECT_EQ (model.settingsChanges, 0) << c.typed;
    }

    // Another setting saves and leaves the reason; a target value taken clears it.
    form().armedToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (saved().protectionArmedByDefault);
    EXPECT_EQ (sheet->notice, cases[2].notice);

    enter (row.truePeak, "-1.5");
    EXPECT_DOUBLE_EQ (saved().streamingTargets[0].truePeak, -1.5);
    EXPECT_EQ (sheet->notice, "");

    // A value refused as a row is added: the row comes, the value doesn't, and the notice says why.
    row.loudness.setText ("-70");
    form().addTargetButton.triggerClick();
    deliverPendingMessages();
    ASSERT_EQ (saved().streamingTargets.size(), 6u);
    EXPECT_DOUBLE_EQ (saved().streamingTargets[0].loudness, -14.0);
    // Fetched from the form again, because adding a target changes the list of rows and the
    // reference taken earlier may no longer be valid.
    EXPECT_EQ (form().rows[0]->loudness.getText(), minusSign + "14.0");
    EXPECT_TRUE (sheet->notice.startsWith (minusSign + "70 LUFS is out of range")) << sheet->notice;

    // Opened again, the sheet starts without it.
    sheet->open();
    EXPECT_EQ (sheet->notice, "");
}

TEST_F (SettingsSheetTest, EscapeClosesTheSheetWithOrWithoutAFocusedField)
{
    sheet->open();
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    EXPECT_TRUE (sheet->keyPressed (escape));
    EXPECT_EQ (closes, 1);
    // Only the plain Escape key closes. Any other key has to be reported as not used, so that it
    // can go on to the host.
    EXPECT_FALSE (sheet->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (sheet->keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closes, 1);

    // The lists leave the key to the sheet; the text fields keep it and close the sheet themselves.
    EXPECT_FALSE (form().limitBox.keyPressed (escape));
    EXPECT_TRUE (form().rows[2]->name.keyPressed (escape));
    deliverPendingMessages();
    EXPECT_EQ (closes, 2);
}

TEST_F (SettingsSheetTest, RemovingARowKeepsEditsInTheOthers)
{
    sheet->open();
    // Row 1 becomes row 0 once the first row is gone. Its open edit has to be applied before the
    // rows are filled again, or it would be lost; it then shows as -12.0.
    form().rows[1]->loudness.setText (minusSign + "12");      // not applied yet
    form().rows[0]->remove.triggerClick();
    deliverPendingMessages();

    ASSERT_EQ (form().rows.size(), 4u);
    EXPECT_EQ (form().rows[0]->name.getText(), "Apple Music");
    EXPECT_EQ (form().rows[0]->loudness.getText(), minusSign + "12.0");

    const auto targets = saved().streamingTargets;
    ASSERT_EQ (targets.size(), 4u);
    EXPECT_EQ (targets[0].name, "Apple Music");
    EXPECT_DOUBLE_EQ (targets[0].loudness, -12.0);
    EXPECT_EQ (targets[3].name, "Tidal");
    // Four rows: 716 + 4 * 32 = 844.
    EXPECT_EQ (form().getHeight(), 844);

    // The last row, then the next last: the clicked buttons stay valid through their rebuilds.
    form().rows[3]->remove.triggerClick();
    deliverPendingMessages();
    form().rows[2]->remove.triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (saved().streamingTargets.size(), 2u);
}

TEST_F (SettingsSheetTest, AddingAndResettingTargets)
{
    {
        auto settings = service->getSettings();
        // An empty list is a valid setting and stays empty on opening; the standard targets come
        // back only through the reset button.
        settings.streamingTargets.clear();
        service->setSettings (settings);
    }
    sheet->open();
    EXPECT_EQ (form().getHeight(), 716);
    EXPECT_EQ (form().addTargetButton.getY(), 370);

    form().addTargetButton.triggerClick();
    deliverPendingMessages();
    // The second click has to take over this name before it adds its own row, as removing a row
    // does with edits in the others.
    form().rows[0]->name.setText ("Club");                 // not applied yet
    form().addTargetButton.triggerClick();
    deliverPendingMessages();

    auto targets = saved().streamingTargets;
    ASSERT_EQ (targets.size(), 2u);
    EXPECT_EQ (targets[0].name, "Club");
    EXPECT_EQ (targets[1].name, "New target");
    EXPECT_DOUBLE_EQ (targets[1].loudness, -14.0);
    EXPECT_DOUBLE_EQ (targets[1].truePeak, -1.0);
    EXPECT_EQ (form().rows[1]->loudness.getText(), minusSign + "14.0");

    form().limitBox.setSelectedId (1, juce::sendNotificationSync);
    // An open edit that the reset throws away: the first row is "Spotify" again. The limit picked
    // above is no target and keeps its -6.0 dB.
    form().rows[0]->name.setText ("Edited");
    form().resetTargetsButton.triggerClick();
    deliverPendingMessages();

    targets = saved().streamingTargets;
    ASSERT_EQ (targets.size(), 5u);
    EXPECT_EQ (targets[0].name, "Spotify");
    EXPECT_EQ (targets[4].name, "Tidal");
    EXPECT_FLOAT_EQ (saved().protectionLimitDb, -6.0f);
    EXPECT_EQ (form().getHeight(), 876);
}

TEST_F (SettingsSheetTest, LibraryFolderAndRescan)
{
    test::ChangeCounter changes;
    service->addChangeListener (&changes);
    sheet->open();

    // A curve file copied in from outside shows after "Rescan", announced even without a change.
    test::writeCurve (libraryRoot().getChildFile ("Song.qncurve"), "song", "Song");
    form().rescanButton.triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (service->getLibrary().entries.size(), 1u);
    EXPECT_EQ (changes.count, 1);

    // Nothing in the folder has changed since the first rescan, yet the listeners are told again.
    form().rescanButton.triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (changes.count, 2);

    // A new folder in the path text becomes the library's root when applied.
    const auto other = home.getChildFile ("Other refs");
    ASSERT_TRUE (other.createDirectory());
    // Changes the text without notifying the sheet, so it is apply() below that takes the folder
    // over.
    form().libraryPath.setText (other.getFullPathName(), juce::dontSendNotification);
    sheet->apply();
    EXPECT_EQ (service->getLibrary().root, other);
    EXPECT_EQ (saved().libraryFolder, other);
    // The song lies in the old root, so the new, empty folder has no entries.
    EXPECT_TRUE (service->getLibrary().entries.empty());
    // The counter is a local variable and the service outlives it, so it has to be taken off the
    // list before the test ends.
    service->removeChangeListener (&changes);
}

TEST_F (SettingsSheetTest, ShowInFolderOpensTheNearestExistingFolder)
{
    test::FakeXdgOpen xdgOpen (home);

    // Spaces, quotes and shell syntax in a folder's name have to reach the opener unchanged, as
    // one path.
    const auto root = home.getChildFile ("Refs $(touch x) 'q");
    ASSERT_TRUE (root.createDirectory());
    const auto useLibraryFolder = [this] (const juce::File& folder)
    {
        auto settings = service->getSettings();
        settings.libraryFolder = folder;
        service->setSettings (settings);
    };

    useLibraryFolder (root);
    sheet->open();
    EXPECT_EQ (form().showButton.getButtonText(), "Show in Folder");

    form().showButton.triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (xdgOpen.takeOpened(), root.getFullPathName() + "\n");

    // A root that is gone shows the folder it was in.
    useLibraryFolder (root.getChildFile ("gone/deeper"));
    form().showButton.triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (xdgOpen.takeOpened(), root.getFullPathName() + "\n");
}

TEST_F (SettingsSheetTest, ClosingFromTheButtonOrOutsideTheCard)
{
    sheet->open();
    const auto card = sheet->card;
    ASSERT_EQ (card, juce::Rectangle<int> (240, 50, 520, 600));

    sheet->mouseUp (mouseAt (*sheet, card.getCentre().toFloat()));
    EXPECT_EQ (closes, 0);

    // The card spans x from 240 to 760, so this point lies on the sheet but outside the card. The
    // card's centre, used above, must not close it.
    sheet->mouseUp (mouseAt (*sheet, { 100.0f, 100.0f }));
    EXPECT_EQ (closes, 1);

    sheet->closeButton.triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (closes, 2);

    // The sheet doesn't hide itself: that is the owner's business.
    EXPECT_TRUE (sheet->isVisible());
}

TEST_F (SettingsSheetTest, PaintsAtAnySize)
{
    sheet->open();

    // From the full card to sheets narrower than the card's 520 px and lower than its padding,
    // where the layout has no room left for some of the parts.
    for (auto size : { juce::Point<int> (1000, 700), juce::Point<int> (300, 60), juce::Point<int> (10, 10) })
    {
        sheet->setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, size.x, size.y, true);
        juce::Graphics g (image);
        // Draws the sheet together with its children into the image. No pixels are compared: the
        // painting only has to get through at each size.
        sheet->paintEntireComponent (g, true);
    }

    // Still at the last size, 10 px high, which is below the 72 px where the button and viewport
    // lose their height.
    EXPECT_EQ (sheet->closeButton.getHeight(), 0);
    EXPECT_EQ (sheet->viewport.getHeight(), 0);
}

} // namespace
} // namespace quenlis
