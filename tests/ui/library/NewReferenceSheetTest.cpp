/*
 * Drives a NewReferenceSheet over a LibraryService whose analysis is a function the tests control.
 * setFile checks the file, starts a job and fills in the choices; the sheet's timer then follows
 * the job. A commit puts the choices into the job's request, passes its id to onAdded and hides
 * the sheet, and the service saves the curve once the analysis is done. A sheet that is closed,
 * given another file or destroyed cancels its job instead. triggerClick works through the message
 * queue, so messages are pumped before a click's result is checked.
 */
#include <ui/library/NewReferenceChoices.h>
#include <ui/library/NewReferenceFileCheck.h>
#include <ui/library/NewReferenceSheet.h>
#include <ui/base/Fonts.h>
#include <ui/base/Theme.h>
#include <engine/SourceFingerprint.h>

#include "library/LibraryTestSupport.h"
#include "support/AudioTestFiles.h"
#include "support/FolderLock.h"

#include <atomic>
#include <functional>
#include <map>

namespace quenlis
{
namespace
{

using test::pumpUntil;

/** A plain mouse event at a position in the component. */
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time::getCurrentTime(), pos, juce::Time::getCurrentTime(), 1, false);
}

const juce::String makeActiveText { "Make it the active reference when ready" };

/** A sheet over a fresh library service in a temporary home, with a job body the test steers:
    it reports progress with a small curve, then waits until released or cancelled. */
class NewReferenceSheetTest : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        libraryRoot().createDirectory();
        LibraryService::Options options;
        // Runs beside the test, not inside setFile, since it waits for a flag the test sets later.
        // It captures the fixture, so the service must be gone before the fixture's members are.
        options.analyse = [this] (const juce::String&, const AnalysisProgress& progress, const AnalysisCancelled& cancelled)
        {
            ++started;
            auto curve = test::makeCurve ("new-id", "Analysed");
            curve.windowLoudness = { -14.0f, -15.0f };
            curve.windows.resize (2);
            // Reported before the wait, so that a test can see a partial curve while the job is
            // still unfinished.
            progress (0.5, curve);

            // Polls both flags once a millisecond. Without the second one a cancelled job would
            // hold its thread until TearDown sets release.
            while (! release && ! cancelled())
                juce::Thread::sleep (1);

            // Cancellation is looked at first, so a job that was both released and cancelled still
            // ends as cancelled.
            if (cancelled())
                return AnalysisResult { AnalysisOutcome::cancelled, std::nullopt };

            // Only a success carries a curve; the other outcomes return none.
            return AnalysisResult { outcome, outcome == AnalysisOutcome::success ? std::optional<ReferenceCurve> (curve) : std::nullopt };
        };
        service = std::make_shared<LibraryService> (options);

        sheet = std::make_unique<NewReferenceSheet> (*service, makeActiveText);
        sheet->setBounds (0, 0, 1220, 760);
        // The sheet starts hidden, so a test that finds it visible knows that setFile has shown
        // it.
        sheet->setVisible (false);
        sheet->onAdded = [this] (int id, bool makeActive)
        {
            added.push_back (id);
            makeActiveFor[id] = makeActive;
        };
    }

    void TearDown() override
    {
        // The order matters. Releasing first lets a waiting analysis end, the sheet goes before
        // the service it refers to, and the base class clears up after both are gone.
        release = true;
        sheet.reset();
        service.reset();
        TempHome::TearDown();
    }

    // The default of 12 s is above the ten-second limit, so a file is accepted unless a test asks
    // for a shorter one.
    juce::File audio (const juce::String& name, double seconds = 12.0)
    {
        const auto f = files.file (name);
        EXPECT_TRUE (test::writeAudio (f, test::musicLike (seconds, 8000.0), 8000.0, 16));
        return f;
    }

    // Saves a curve under a fresh id, at the top level if the folder name is empty, and rescans so
    // that the service lists it. The rescan also makes folders known that a test has created just
    // before.
    void addLibraryCurve (const juce::String& folder, const juce::String& name, const juce::String& colourText)
    {
        auto curve = test::makeCurve (juce::Uuid().toString(), name);
        curve.colour = colourText;
        auto dir = folder.isEmpty() ? libraryRoot() : libraryRoot().getChildFile (folder);
        dir.createDirectory();
        ASSERT_TRUE (saveCurveFile (curve, dir.getChildFile (name + ".qncurve")));
        service->rescanLibrary();
    }

    // The service forgets a cancelled job, so an id without progress means that the job is gone.
    bool jobKnown (int id) const   { return service->jobProgress (id).has_value(); }

    std::shared_ptr<LibraryService> service;
    std::unique_ptr<NewReferenceSheet> sheet;
    test::TestFolder files;
    std::vector<int> added;
    std::map<int, bool> makeActiveFor;      // job id to the choice handed on with it
    // Set by the test and read by the running analysis, hence atomic. It is declared after the
    // service and so would be destroyed before it, which is why TearDown resets the service
    // explicitly.
    std::atomic<bool> release { false };
    std::atomic<int> started { 0 };
    // Not atomic: a test that wants another outcome sets it before setFile starts the job.
    AnalysisOutcome outcome = AnalysisOutcome::success;
};

TEST_F (NewReferenceSheetTest, ConstructedHiddenWithItsControls)
{
    NewReferenceSheet fresh (*service, makeActiveText);
    EXPECT_FALSE (fresh.isVisible());
    EXPECT_FALSE (fresh.isTimerRunning());
    // 0 means that the sheet holds no job.
    EXPECT_EQ (fresh.jobId, 0);
    EXPECT_TRUE (fresh.makeActive);
    EXPECT_FALSE (fresh.replaceExisting);
    EXPECT_EQ (fresh.makeActiveToggle.getButtonText(), makeActiveText);
    EXPECT_EQ (fresh.closeButton.getTooltip(), "Cancel");
    EXPECT_EQ (fresh.changeButton.getButtonText(), "Change...");
    EXPECT_TRUE ((bool) fresh.replaceButton.getProperties()["link"]);
    EXPECT_EQ (fresh.addButton.findColour (juce::TextButton::buttonColourId), Theme::accent);
    EXPECT_FALSE (fresh.newFolderEditor.isVisible());
    EXPECT_EQ (fresh.newFolderEditor.getTextToShowWhenEmpty(), "Folder name, e.g. Trailer");
}

TEST_F (NewReferenceSheetTest, SetFileStartsTheJobAndPreparesTheChoices)
{
    libraryRoot().getChildFile ("Film").createDirectory();
    libraryRoot().getChildFile ("Ads").createDirectory();
    // Takes the first palette colour, written in lower case, so that the second one must be
    // proposed. The rescan inside also brings in the two empty folders made above.
    addLibraryCurve ("", "Other", "#7d9cff");
    const auto f = audio ("My Track.wav");

    sheet->setFile (f);
    EXPECT_TRUE (sheet->isVisible());
    EXPECT_TRUE (sheet->isTimerRunning());
    EXPECT_NE (sheet->jobId, 0);
    EXPECT_EQ (sheet->fileError, "");
    EXPECT_EQ (sheet->nameEditor.getText(), "My Track");
    EXPECT_EQ (sheet->colour, "#5FC8B5");   // Periwinkle is taken
    EXPECT_EQ (sheet->sourceSize, f.getSize());
    EXPECT_EQ (sheet->sourceHash.length(), 64);
    EXPECT_EQ (sheet->addButton.getButtonText(), addWhileAnalysingText);
    EXPECT_TRUE (sheet->addButton.isEnabled());

    auto& box = sheet->folderBox;
    // The top level, the two folders and the entry for a new folder.
    ASSERT_EQ (box.getNumItems(), 4);
    EXPECT_EQ (box.getItemText (0), "Top level");
    EXPECT_EQ (box.getItemId (0), topLevelFolderId);
    // Compared with the library's own list, so the test does not depend on the order of the two
    // folders.
    EXPECT_EQ (box.getItemText (1), service->getLibrary().folders[0]);
    EXPECT_EQ (box.getItemId (1), firstFolderId);
    EXPECT_EQ (box.getItemId (3), newFolderId);
    EXPECT_EQ (box.getSelectedId(), topLevelFolderId);
    EXPECT_EQ (sheet->chosenFolderName(), "");

    // The timer picks up the partial curve.
    ASSERT_TRUE (pumpUntil ([&] { return sheet->job.has_value() && sheet->job->curve != nullptr; }));
    // A partial curve leaves the button's text alone; only a finished job changes it.
    EXPECT_EQ (sheet->addButton.getButtonText(), addWhileAnalysingText);

    // The analysis finishes: the commit button says so.
    release = true;
    ASSERT_TRUE (pumpUntil ([&] { return sheet->job.has_value() && sheet->job->finished; }));
    // The result of this wait is not tested, since the check after it reports the text that was
    // actually there.
    pumpUntil ([&] { return sheet->addButton.getButtonText() == addReferenceText; });
    EXPECT_EQ (sheet->addButton.getButtonText(), addReferenceText);
    EXPECT_TRUE (sheet->addButton.isEnabled());
}

TEST_F (NewReferenceSheetTest, CommitWhileAnalysingHandsTheJobOnAndSavesLater)
{
    sheet->setFile (audio ("Track.wav"));
    // Read before the commit, which sets the sheet's jobId back to 0.
    const auto id = sheet->jobId;
    // The surrounding spaces must be gone from the name in the request.
    sheet->nameEditor.setText ("  Mastered  ", false);
    sheet->colour = "#E48FD6";
    // The toggle starts switched on, so one click turns the choice off.
    sheet->makeActiveToggle.triggerClick();
    test::pumpMessages (20);
    EXPECT_FALSE (sheet->makeActive);

    sheet->addButton.triggerClick();
    test::pumpMessages (20);
    ASSERT_EQ (added, std::vector<int> { id });
    EXPECT_FALSE (sheet->isVisible());
    EXPECT_FALSE (sheet->isTimerRunning());
    // The sheet has let go of the job without cancelling it: the service still knows the id below.
    EXPECT_EQ (sheet->jobId, 0);

    const auto job = service->jobProgress (id);
    ASSERT_TRUE (job.has_value());
    EXPECT_EQ (job->request.name, "Mastered");
    EXPECT_EQ (job->request.folder, "");
    EXPECT_EQ (job->request.colour, "#E48FD6");
    EXPECT_FALSE (makeActiveFor.at (id));
    EXPECT_FALSE (job->request.replaceExisting);

    // Only now can the analysis finish, so the save happens with the sheet already closed.
    release = true;
    ASSERT_TRUE (pumpUntil ([&] { auto j = service->jobProgress (id); return j && j->saved; }));
    EXPECT_TRUE (libraryRoot().getChildFile ("Mastered.qncurve").existsAsFile());
}

TEST_F (NewReferenceSheetTest, RefusedFilesStartNothingAndCannotBeCommitted)
{
    const auto broken = files.file ("Broken.wav");
    ASSERT_TRUE (broken.replaceWithText ("not audio"));
    sheet->setFile (broken);
    EXPECT_TRUE (sheet->isVisible());
    EXPECT_EQ (sheet->jobId, 0);
    EXPECT_EQ (sheet->fileError, juce::String (unreadableAudioText));
    EXPECT_FALSE (sheet->addButton.isEnabled());
    EXPECT_EQ (sheet->addButton.getButtonText(), addReferenceText);
    EXPECT_TRUE (sheet->curveBox.isEmpty());
    EXPECT_FALSE (sheet->errorBox.isEmpty());
    // The error box replaces the curve box: 486 - 118 + 70 = 438.
    EXPECT_EQ (sheet->cardBounds.getHeight(), 438);

    // Return in the name field does nothing.
    sheet->nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    test::pumpMessages (20);
    EXPECT_TRUE (added.empty());
    EXPECT_TRUE (sheet->isVisible());

    // A short file is refused but still gets its colour and folders.
    sheet->setFile (audio ("Short.wav", 9.9));
    EXPECT_EQ (sheet->fileError, juce::String (tooShortAudioText));
    EXPECT_EQ (sheet->jobId, 0);
    EXPECT_EQ (sheet->colour, "#7D9CFF");
    EXPECT_EQ (sheet->folderBox.getSelectedId(), topLevelFolderId);
    // The count shows that the analysis was not entered for either of the two refused files.
    EXPECT_EQ (started.load(), 0);
}

TEST_F (NewReferenceSheetTest, FailedAnalysisDisablesTheCommit)
{
    outcome = AnalysisOutcome::mostlySilent;
    sheet->setFile (audio ("Quiet.wav"));
    release = true;
    // Waits for the button as well as for the job, because the button only follows when the sheet
    // refreshes it.
    ASSERT_TRUE (pumpUntil ([&] { return sheet->job.has_value() && sheet->job->finished && ! sheet->addButton.isEnabled(); }));
    EXPECT_EQ (sheet->job->message, "This file is mostly silent.");
    EXPECT_FALSE (sheet->addButton.isEnabled());
    EXPECT_EQ (sheet->addButton.getButtonText(), addReferenceText);
}

TEST_F (NewReferenceSheetTest, NameCollisionAndReplace)
{
    // The library has "Song" and the file proposes "song", so the collision is found whatever the
    // case.
    addLibraryCurve ("", "Song", "#112233");
    sheet->setFile (audio ("song.wav"));
    EXPECT_TRUE (sheet->replaceButton.isVisible());
    // The message line adds 30 px to the plain card of 486.
    EXPECT_EQ (sheet->cardBounds.getHeight(), 516);
    EXPECT_EQ (sheet->nameEditor.findColour (juce::TextEditor::outlineColourId), Theme::yellow);
    EXPECT_EQ (sheet->nameEditor.findColour (juce::TextEditor::focusedOutlineColourId), Theme::yellow);

    sheet->replaceButton.triggerClick();
    test::pumpMessages (20);
    EXPECT_TRUE (sheet->replaceExisting);
    // Once replacing is chosen there is nothing left to warn about: the link goes, the card
    // shrinks back and the outline colours are reset.
    EXPECT_FALSE (sheet->replaceButton.isVisible());
    EXPECT_EQ (sheet->cardBounds.getHeight(), 486);
    EXPECT_EQ (sheet->nameEditor.findColour (juce::TextEditor::outlineColourId), faintOutline());
    EXPECT_FALSE (sheet->nameEditor.isColourSpecified (juce::TextEditor::focusedOutlineColourId));

    // The next keystroke clears the choice.
    sheet->nameEditor.insertTextAtCaret ("s");
    test::pumpMessages (50);
    EXPECT_FALSE (sheet->replaceExisting);
    EXPECT_FALSE (sheet->replaceButton.isVisible());   // "songs" is free

    // The link comes back for a taken name, which shows that the earlier choice to replace was
    // dropped and has to be made again.
    sheet->nameEditor.setText ("SONG", true);
    test::pumpMessages (50);
    EXPECT_TRUE (sheet->replaceButton.isVisible());

    sheet->replaceButton.triggerClick();
    test::pumpMessages (20);
    const auto id = sheet->jobId;
    sheet->nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));   // Return commits
    test::pumpMessages (50);
    ASSERT_EQ (added, std::vector<int> { id });
    EXPECT_TRUE (service->jobProgress (id)->request.replaceExisting);
}

TEST_F (NewReferenceSheetTest, TheCollisionLineShowsTheNewNameWholeAndTheCardGrowsForIt)
{
    addLibraryCurve ("", "Night Drive", "#112233");
    sheet->setFile (audio ("Night Drive.wav"));
    ASSERT_TRUE (sheet->replaceButton.isVisible());

    const auto lines = sheet->messageLines();
    const auto font = Fonts::font (500, 11.0f);
    ASSERT_GE (lines.size(), 2);
    EXPECT_TRUE (lines.joinIntoString (" ").contains ("It will be saved as \"Night Drive (2)\", or"));

    for (const auto& line : lines)
        EXPECT_LE (textWidth (font, line), (float) sheet->messageArea.getWidth()) << line;

    // The link that completes the sentence sits under its last line; the card grows by the lines.
    const auto extraLines = lines.size() - 1;
    // With one line the link sits 20 px below the top of the message area; each further line moves
    // it down by one step.
    EXPECT_EQ (sheet->replaceButton.getY(), sheet->messageArea.getY() + 20 + newReferenceMessageLineStep * extraLines);
    EXPECT_EQ (sheet->cardBounds.getHeight(), 516 + newReferenceMessageLineStep * extraLines);

    // A name that fits one line takes the card back to its one-line height.
    sheet->nameEditor.setText ("Night", true);
    // The name was still free when it was typed. The curve appears only now, so updateButtons is
    // called directly to make the sheet look again.
    addLibraryCurve ("", "Night", "#112233");
    sheet->updateButtons();
    EXPECT_EQ (sheet->messageLines().size(), 1);
    EXPECT_EQ (sheet->cardBounds.getHeight(), 516);
}

TEST_F (NewReferenceSheetTest, TheFirstOpenPanelStartsInAFolderWithAnEmptyName)
{
    // The panel given the start: a missing folder would open in its parent with its name typed
    // as the file name.
    const auto typedName = [] (const juce::File& start)
    {
        juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                            start, nullptr, nullptr);
        // With nothing typed the browser returns its root as the selected file, which is turned
        // into an empty name here.
        return browser.getSelectedFile (0) == browser.getRoot() ? juce::String() : browser.getSelectedFile (0).getFileName();
    };

    // No Music folder yet: the home folder, with nothing typed.
    home.getChildFile ("Music").deleteRecursively();
    EXPECT_EQ (sheet->chooserStart(), home);
    EXPECT_EQ (typedName (sheet->chooserStart()), "");

    // The Music folder once it exists, then the file the sheet holds.
    ASSERT_TRUE (home.getChildFile ("Music").createDirectory());
    EXPECT_EQ (sheet->chooserStart(), home.getChildFile ("Music"));
    EXPECT_EQ (typedName (sheet->chooserStart()), "");

    const auto song = audio ("song.wav");
    sheet->setFile (song);
    // The file held by the sheet wins over the Music folder, although that folder exists.
    EXPECT_EQ (sheet->chooserStart(), song);
}

TEST_F (NewReferenceSheetTest, TypedTextSitsOnTheLineOfItsLabel)
{
    sheet->setFile (audio ("song.wav"));
    // New-folder mode gives the second editor its row; in the other modes that row has no height
    // and there would be nothing to measure.
    sheet->folderBox.setSelectedId (newFolderId, juce::sendNotificationSync);

    for (auto* editor : { &sheet->nameEditor, &sheet->newFolderEditor })
    {
        editor->setText ("Song", false);
        const auto caret = editor->getCaretRectangle().toFloat();
        // The labels are centred in rows of the field's height and top.
        EXPECT_NEAR (caret.getCentreY(), (float) editor->getHeight() / 2.0f, 1.0f);
        EXPECT_GE (caret.getX(), 10.0f);
    }
}

TEST_F (NewReferenceSheetTest, ARefusedFilesTextUsesTheWidthOfItsBox)
{
    sheet->setFile (audio ("short.wav", 4.0));
    ASSERT_FALSE (sheet->errorBox.isEmpty());
    // Uses the same function that divides the box for the layout, so the text is tested against
    // the width it really gets.
    const auto width = newReferenceErrorBoxParts (sheet->errorBox).text.getWidth();
    const auto font = Fonts::font (500, 12.0f);

    const auto lines = sheet->errorTextLines (sheet->fileError, width);
    ASSERT_EQ (lines.size(), 2);
    // The sheet adds the hint about Change... to the error itself, and wrapping must not lose a
    // word of either.
    EXPECT_EQ (lines.joinIntoString (" "), sheet->fileError + " Use Change... to pick another file.");
    EXPECT_LE (textWidth (font, lines[0]), (float) width);
    // The first line breaks only where the next word would not fit.
    const auto nextWord = lines[1].upToFirstOccurrenceOf (" ", false, false);
    EXPECT_GT (textWidth (font, lines[0] + " " + nextWord), (float) width);

    // A long text keeps four lines, the last one holding the rest.
    const auto many = sheet->errorTextLines (juce::String::repeatedString ("word ", 80).trim(), width);
    // Index 3 below is the last line, so this test relies on the maximum being four.
    EXPECT_EQ (many.size(), NewReferenceSheet::errorTextMaxLines);
    EXPECT_TRUE (many[3].endsWith ("pick another file."));
}

TEST_F (NewReferenceSheetTest, NewFolderModeCreatesTheFolderAndShowsNoCollision)
{
    libraryRoot().getChildFile ("Film").createDirectory();
    addLibraryCurve ("Film", "Cue", "#112233");
    sheet->setFile (audio ("Cue.wav"));
    // "Cue" exists only in Film, and the sheet opens on the top level, where the name is free.
    EXPECT_FALSE (sheet->replaceButton.isVisible());

    sheet->folderBox.setSelectedId (firstFolderId, juce::sendNotificationSync);
    EXPECT_EQ (sheet->chosenFolderName(), "Film");
    EXPECT_TRUE (sheet->replaceButton.isVisible());

    sheet->folderBox.setSelectedId (newFolderId, juce::sendNotificationSync);
    EXPECT_TRUE (sheet->newFolderMode);
    EXPECT_TRUE (sheet->newFolderEditor.isVisible());
    EXPECT_FALSE (sheet->replaceButton.isVisible());
    EXPECT_EQ (sheet->cardBounds.getHeight(), 528);
    // While the field for the new folder is empty, a fallback name is used.
    EXPECT_EQ (sheet->chosenFolderName(), juce::String (newFolderFallbackName));

    sheet->newFolderEditor.setText ("Film", true);    // exists, holds "Cue": still no line
    test::pumpMessages (50);
    EXPECT_FALSE (sheet->replaceButton.isVisible());

    sheet->newFolderEditor.setText ("", true);
    const auto id = sheet->jobId;
    sheet->commit();
    // The folder is made by the commit itself: release is not set here, so the analysis is still
    // waiting.
    EXPECT_TRUE (libraryRoot().getChildFile (newFolderFallbackName).isDirectory());
    EXPECT_EQ (service->jobProgress (id)->request.folder, juce::String (newFolderFallbackName));
}

TEST_F (NewReferenceSheetTest, CloseAndNewFileCancelTheJob)
{
    sheet->setFile (audio ("One.wav"));
    const auto first = sheet->jobId;
    ASSERT_TRUE (jobKnown (first));

    sheet->setFile (audio ("Two.wav"));
    const auto second = sheet->jobId;
    EXPECT_NE (second, first);
    // The first job is gone as soon as setFile returns, without any messages being pumped.
    EXPECT_FALSE (jobKnown (first));
    EXPECT_TRUE (jobKnown (second));

    sheet->closeButton.triggerClick();
    test::pumpMessages (20);
    EXPECT_FALSE (sheet->isVisible());
    EXPECT_FALSE (sheet->isTimerRunning());
    EXPECT_EQ (sheet->jobId, 0);
    EXPECT_FALSE (jobKnown (second));
    // A cancelled job is not announced through onAdded.
    EXPECT_TRUE (added.empty());
}

// Escape cancels as Cancel does, wherever the keyboard is: the name field, the new-folder field
// (both keep the key to themselves) or the sheet and its other controls.
TEST_F (NewReferenceSheetTest, EscapeCancelsAsCancelDoes)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    const std::pair<const char*, std::function<bool()>> presses[] {
        { "name field", [&] { return sheet->nameEditor.keyPressed (escape); } },
        { "new-folder field", [&] { return sheet->newFolderEditor.keyPressed (escape); } },
        { "sheet", [&] { return sheet->keyPressed (escape); } },
    };

    for (const auto& [where, press] : presses)
    {
        // The previous round closed the sheet, so each round opens it again with a job of its own.
        sheet->setFile (audio ("One.wav"));
        const auto id = sheet->jobId;
        ASSERT_TRUE (jobKnown (id)) << where;

        // True means that the key was consumed, so it does not travel on to the window.
        EXPECT_TRUE (press()) << where;
        test::pumpMessages (20);
        EXPECT_FALSE (sheet->isVisible()) << where;
        EXPECT_EQ (sheet->jobId, 0) << where;
        EXPECT_FALSE (jobKnown (id)) << where;
    }

    EXPECT_TRUE (added.empty());

    // Other keys are left to the window ("b" switches A and B there).
    sheet->setFile (audio ("One.wav"));
    EXPECT_FALSE (sheet->keyPressed (juce::KeyPress ('b')));
    // Escape together with Shift is a different key press and does not close the sheet.
    EXPECT_FALSE (sheet->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (sheet->isVisible());
}

// An uncommitted job can never be committed once its sheet is gone, so it is not left running.
TEST_F (NewReferenceSheetTest, DestroyingTheSheetCancelsItsUncommittedJob)
{
    sheet->setFile (audio ("One.wav"));
    const auto id = sheet->jobId;
    // The service outlives the sheet and can still be asked. TearDown resets the sheet again,
    // which does nothing on an empty pointer.
    sheet.reset();
    EXPECT_FALSE (jobKnown (id));
}

TEST_F (NewReferenceSheetTest, SwatchClicksChooseTheColour)
{
    sheet->setFile (audio ("One.wav"));
    // The library is empty, so the sheet has proposed colour 0. Choosing swatch 3 therefore shows
    // a real change.
    const auto swatch = sheet->swatchBounds[3].getCentre().toFloat();
    sheet->mouseUp (mouseAt (*sheet, swatch));
    EXPECT_EQ (sheet->colour, referenceColourText (Theme::referencePalette[3]));

    sheet->mouseUp (mouseAt (*sheet, { 2.0f, 2.0f }));   // the backdrop: nothing
    EXPECT_EQ (sheet->colour, referenceColourText (Theme::referencePalette[3]));
    EXPECT_TRUE (sheet->isVisible());
}

TEST_F (NewReferenceSheetTest, DuplicateFileGetsItsLineAndCanStillBeAdded)
{
    const auto f = audio ("Dup.wav");
    auto curve = test::makeCurve ("d1", "Earlier Copy");
    // Both values come from the file itself, since a duplicate needs the same hash and the same
    // size. The curve's name differs from the file's, so the extra message line can only be the
    // one about the duplicate.
    curve.sourceHash = sha256OfFileHead (f);
    curve.sourceSize = f.getSize();
    ASSERT_TRUE (saveCurveFile (curve, libraryRoot().getChildFile ("Earlier Copy.qncurve")));
    service->rescanLibrary();

    sheet->setFile (f);
    ASSERT_NE (sheet->duplicateEntry(), nullptr);
    EXPECT_EQ (sheet->duplicateEntry()->name, "Earlier Copy");
    EXPECT_EQ (sheet->cardBounds.getHeight(), 516);
    EXPECT_TRUE (sheet->addButton.isEnabled());
}

// A library the curve file cannot go into: the sheet says so as it opens, with a way out the user
// can take from it, promises no save and holds the commit back, keeping every choice, until the
// folder takes the file.
TEST_F (NewReferenceSheetTest, ALibraryFolderThatCannotBeWrittenHoldsTheCommitBackUntilItCan)
{
    const auto music = home.getChildFile ("Music");
    // Kept outside the function that creates it, so that the lock lasts until it is released
    // further down.
    std::unique_ptr<test::FolderLock> lock;
    const std::pair<const char*, std::function<bool()>> blocks[] {
        // Works for every user: a file where the folder would have to be made.
        { "file in the way", [&] { return music.deleteRecursively() && music.replaceWithText ("not a folder"); } },
        // Immutable for the superuser, whom permission bits do not stop.
        { "locked folder", [&] { lock = std::make_unique<test::FolderLock> (libraryRoot()); return lock->isLocked(); } },
    };

    for (const auto& [name, block] : blocks)
    {
        // Also removes the "Kept" curve saved by the previous round, which would otherwise collide
        // with the name used in this one.
        music.deleteRecursively();
        ASSERT_TRUE (libraryRoot().createDirectory()) << name;
        service->rescanLibrary();

        // Where a block cannot be set up the test is skipped, because the sheet would rightly find
        // the folder writable.
        if (! block())
            GTEST_SKIP() << name << ": " << (lock != nullptr ? lock->whyUnlocked() : juce::String ("it could not be set up"));

        added.clear();
        // The analysis may finish at once. With the job done and a name entered, only the folder
        // can hold the commit back.
        release = true;
        sheet->setFile (audio ("Track.wav"));
        const auto id = sheet->jobId;
        ASSERT_TRUE (pumpUntil ([&] { return sheet->job.has_value() && sheet->job->finished; })) << name;
        sheet->nameEditor.setText ("Kept", true);
        sheet->colour = "#E48FD6";
        sheet->makeActiveToggle.triggerClick();

        EXPECT_FALSE (sheet->addButton.isEnabled()) << name;
        EXPECT_EQ (sheet->messageLines().joinIntoString (" "),
                   "The library folder \"~/Music/Quenlis\" can't be written. Make it writable, or cancel and choose another "
                   "library folder in Settings.") << name;
        EXPECT_EQ (sheet->footerText(), "Nothing is saved while ~/Music/Quenlis/ can't be written.") << name;

        // Called directly, past the disabled button: commit has to refuse by itself and keep the
        // sheet open with its job and its timer.
        sheet->commit();        // as the Return key would
        test::pumpMessages (50);
        EXPECT_TRUE (added.empty()) << name;
        EXPECT_TRUE (sheet->isVisible()) << name;
        EXPECT_TRUE (sheet->isTimerRunning()) << name;
        EXPECT_EQ (sheet->jobId, id) << name;
        EXPECT_FALSE (service->jobProgress (id)->saved) << name;

        // Mended while the sheet is open: it finds out by itself, and the same choices go through.
        const auto heightBefore = sheet->cardBounds.getHeight();
        // The lock has to go first, or the locked folder could not be deleted. After that the file
        // or folder in the way is replaced by a writable library folder.
        lock.reset();
        music.deleteRecursively();
        ASSERT_TRUE (libraryRoot().createDirectory()) << name;
        // Nothing is typed, clicked or called here; the sheet, whose timer is still running, has
        // to notice the change itself.
        ASSERT_TRUE (pumpUntil ([&] { return sheet->addButton.isEnabled(); })) << name;
        EXPECT_TRUE (sheet->messageLines().isEmpty()) << name;
        EXPECT_LT (sheet->cardBounds.getHeight(), heightBefore) << name;
        EXPECT_EQ (sheet->footerText(), "Saved as a curve file in ~/Music/Quenlis/.") << name;
        EXPECT_EQ (sheet->nameEditor.getText(), "Kept") << name;
        EXPECT_EQ (sheet->colour, "#E48FD6") << name;
        EXPECT_FALSE (sheet->makeActive) << name;

        sheet->addButton.triggerClick();
        test::pumpMessages (20);
        // It is the same id as before, so the analysis was kept and not started again.
        ASSERT_EQ (added, std::vector<int> { id }) << name;
        EXPECT_FALSE (sheet->isVisible()) << name;
        ASSERT_TRUE (pumpUntil ([&] { auto j = service->jobProgress (id); return j && j->saved; })) << name;
        EXPECT_TRUE (libraryRoot().getChildFile ("Kept.qncurve").existsAsFile()) << name;
        EXPECT_FALSE (makeActiveFor.at (id)) << name;
    }
}

// A library folder that cannot be written while the library's own can: another folder is the
// way out, and choosing one lets the commit through. The collision line waits meanwhile: nothing
// would be saved under the name it announces.
TEST_F (NewReferenceSheetTest, AFolderThatCannotBeWrittenIsLeftByChoosingAnother)
{
    // "Track" is taken in both places. In Film the collision line would therefore appear too, if
    // the folder's own message did not come first.
    addLibraryCurve ("", "Track", "#7D9CFF");
    addLibraryCurve ("Film", "Track", "#7D9CFF");

    release = true;
    sheet->setFile (audio ("Track.wav"));
    const auto film = libraryRoot().getChildFile ("Film");
    // The service is not told to rescan, so the box still lists Film although a file now has that
    // name.
    ASSERT_TRUE (film.deleteRecursively() && film.replaceWithText ("not a folder"));     // still offered in the box
    ASSERT_TRUE (pumpUntil ([&] { return sheet->job.has_value() && sheet->job->finished; }));
    EXPECT_TRUE (sheet->addButton.isEnabled());
    EXPECT_TRUE (sheet->replaceButton.isVisible()) << "the name is taken at the top level";

    // Ids depend on the position in the list, so Film is looked up by its text. 0 is not a valid
    // item id in a JUCE ComboBox and serves as "not found".
    int filmId = 0;

    for (int i = 0; i < sheet->folderBox.getNumItems(); ++i)
        if (sheet->folderBox.getItemText (i) == "Film")
            filmId = sheet->folderBox.getItemId (i);

    ASSERT_NE (filmId, 0);
    sheet->folderBox.setSelectedId (filmId, juce::sendNotificationSync);
    EXPECT_FALSE (sheet->addButton.isEnabled());
    EXPECT_FALSE (sheet->replaceButton.isVisible());
    EXPECT_EQ (sheet->messageLines().joinIntoString (" "),
               "The folder \"~/Music/Quenlis/Film\" can't be written. Make it writable, or choose another folder below.");
    EXPECT_EQ (sheet->footerText(), "Nothing is saved while ~/Music/Quenlis/Film/ can't be written.");

    sheet->folderBox.setSelectedId (newFolderId, juce::sendNotificationSync);
    EXPECT_TRUE (sheet->addButton.isEnabled()) << "a new folder is made in the library's own";
    EXPECT_TRUE (sheet->messageLines().isEmpty());

    sheet->folderBox.setSelectedId (topLevelFolderId, juce::sendNotificationSync);
    EXPECT_TRUE (sheet->addButton.isEnabled());
    EXPECT_TRUE (sheet->replaceButton.isVisible());
    sheet->addButton.triggerClick();
    test::pumpMessages (20);
    // The name is taken at the top level and replacing was not chosen, but a collision does not
    // block the commit.
    EXPECT_EQ (added.size(), 1u);
}

TEST_F (NewReferenceSheetTest, LongFileNameIsShortenedWithItsTooltip)
{
    // Six repeats, trimmed, with the extension give 153 characters, far more than the name line
    // can show.
    const auto longName = juce::String::repeatedString ("Very long reference name ", 6).trim() + ".wav";
    sheet->setFile (audio (longName));

    juce::Image image (juce::Image::ARGB, sheet->getWidth(), sheet->getHeight(), true);
    juce::Graphics g (image);
    // Painting into an image gives the sheet a full drawing pass without a window; tooltipSpots is
    // read only after it.
    sheet->paintEntireComponent (g, true);

    ASSERT_EQ (sheet->tooltipSpots.size(), 1u);
    EXPECT_EQ (sheet->tooltipSpots[0].text, longName);
    EXPECT_EQ (tooltipAt (sheet->tooltipSpots, sheet->tooltipSpots[0].area.getCentre()), longName);
}

} // namespace
} // namespace quenlis
