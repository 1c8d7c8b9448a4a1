/*
 * Drives a references panel over a curve library on disk and a model that records activations and
 * view settings. A test adds curves, builds the panel, sends it clicks, keys, drags or ticks, and
 * then reads the row kinds, the model's records and the library. Analysis is replaced by a held
 * body, assigned before a job starts, so a test decides when the job ends. Finished jobs and
 * library changes reach the panel through the message loop, so tests pump messages before they
 * look at the result.
 */
#include "PanelTestSupport.h"

#include "library/Trash.h"

#include <gtest/gtest.h>

namespace quenlis::test
{
namespace
{

// Short names let an expected list read from top to bottom: { M, R } is a missing active reference
// above one listed reference.
constexpr int H = ReferenceRow::folderHeader, R = ReferenceRow::reference, A = ReferenceRow::analysing,
              M = ReferenceRow::missingActive;

using test::pumpUntil;

/** A job body that waits until released, then returns a small curve or an outcome. */
struct HeldJob
{
    // Shared because the returned body keeps its own pointer to the flag and may outlive this
    // object, as it does where body() is called on a temporary. Atomic because the test sets it
    // while the job polls it.
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>> (false);

    AnalysisFunction body (AnalysisOutcome outcome = AnalysisOutcome::success) const
    {
        return [flag = release, outcome] (const juce::String&, const AnalysisProgress&, const AnalysisCancelled& cancelled)
        {
            // Cancelling ends the wait as well, so a job that is never released can still be
            // stopped.
            while (! flag->load() && ! cancelled())
                juce::Thread::sleep (1);

            AnalysisResult result;
            result.outcome = outcome;

            // Only a success carries a curve; any other outcome leaves the result without one.
            if (outcome == AnalysisOutcome::success)
            {
                // Every new reference made by this body has the id "fresh", which is how the tests
                // find it in the library.
                auto curve = test::makeCurve ("fresh", "Analysed");
                curve.windowLoudness = { -25.0f, -15.0f, -9.0f };
                // Keeps one window for each of the three loudness values.
                curve.windows.resize (3);
                result.curve = curve;
            }

            return result;
        };
    }
};

struct ReferencesPanelTest : PanelTest
{
    /** Starts the analysis of a stand-in audio file and commits it under a name; the job id. */
    int startAndCommit (const juce::File& audio, const juce::String& name)
    {
        // The content is no audio and need not be, since the held body ignores the file it is
        // given.
        EXPECT_TRUE (audio.replaceWithText ("x"));
        const auto job = service->startAnalysis (audio);
        SaveRequest request;
        request.name = name;
        // A job may be committed while it is still running; the service then saves the curve once
        // the body returns.
        service->commitAnalysis (job, request);
        return job;
    }
};

TEST_F (ReferencesPanelTest, RefreshHandsOnTheActiveCurveOrNothing)
{
    addCurve ("a", "Alpha");
    model.referenceId = "a";
    makePanel();
    ASSERT_EQ (curves.size(), 1u);
    ASSERT_NE (curves[0], nullptr);
    EXPECT_EQ (curves[0]->id, "a");
    EXPECT_EQ (rowKinds(), (std::vector<int> { R }));

    // The active reference was deleted: a missing row leads and the curve is null.
    model.referenceId = "gone";
    panel->refresh();
    // The callback runs again even though there is no curve to hand on, so its receiver can drop
    // the curve it had.
    ASSERT_EQ (curves.size(), 2u);
    EXPECT_EQ (curves[1], nullptr);
    EXPECT_EQ (rowKinds(), (std::vector<int> { M, R }));

    // An empty id means no reference was chosen, so unlike the deleted one it gets no missing row.
    model.referenceId = {};
    panel->refresh();
    EXPECT_EQ (curves.back(), nullptr);
    EXPECT_EQ (rowKinds(), (std::vector<int> { R }));
}

TEST_F (ReferencesPanelTest, ClicksActivateReferencesAndToggleFolders)
{
    addCurve ("a", "Alpha");
    addCurve ("b", "Beta", "Pop");
    makePanel();
    // Folders start closed: Beta is represented only by its folder's header.
    EXPECT_EQ (rowKinds(), (std::vector<int> { R, H }));

    click (rowCentre (R));
    ASSERT_EQ (model.activations.size(), 1u);
    EXPECT_EQ (model.activations[0], std::make_pair (juce::String ("a"), juce::String ("Alpha")));
    EXPECT_EQ (panel->getHighlightIndex(), indexOf ("a"));
    EXPECT_EQ (curves.back()->id, "a");

    click (rowCentre (H));
    EXPECT_EQ (model.view.openFolders, juce::StringArray ("Pop"));
    EXPECT_EQ (rowKinds(), (std::vector<int> { R, H, R }));

    click (rowCentre (H));
    EXPECT_TRUE (model.view.openFolders.isEmpty());

    // Collapsed: a right click on a chip activates it as well.
    panel->setCollapsed (true);
    EXPECT_TRUE (model.view.referencesCollapsed);
    // The second header click closed "Pop", yet "b" can be clicked here: the collapsed list shows
    // references whatever folders are open.
    click (rowCentre (R, indexOf ("b")), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (model.activations.size(), 2u);
    EXPECT_EQ (model.activations[1].first, "b");
}

TEST_F (ReferencesPanelTest, PressAndMoveFewerThanSixPixelsStillActivates)
{
    addCurve ("a", "Alpha");
    makePanel();
    const auto p = rowCentre (R);
    auto& content = panel->content;
    // The three events are sent one by one because the distance between press and release is what
    // decides between click and drag.
    content.mouseDown (mouseAt (content, p, juce::ModifierKeys::leftButtonModifier));
    // 5.3 px rounds to 5: below the drag threshold, so the release is a click.
    content.mouseDrag (mouseAt (content, p + juce::Point<float> (3.0f, 4.4f), juce::ModifierKeys::leftButtonModifier));
    content.mouseUp (mouseAt (content, p + juce::Point<float> (3.0f, 4.4f), juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (model.activations.size(), 1u);
}

TEST_F (ReferencesPanelTest, ArrowKeysMoveTheHighlightAndReturnActivates)
{
    addCurve ("a", "Alpha");
    addCurve ("b", "Beta");
    addCurve ("c", "Gamma", "Closed");
    makePanel();

    const juce::KeyPress ret (juce::KeyPress::returnKey), up (juce::KeyPress::upKey), down (juce::KeyPress::downKey);

    EXPECT_TRUE (panel->keyPressed (ret));            // consumed, nothing to activate
    EXPECT_TRUE (model.activations.empty());

    EXPECT_TRUE (panel->keyPressed (up));             // no highlight: the first reference
    EXPECT_EQ (panel->getHighlightIndex(), indexOf ("a"));
    // The highlight stops at the first reference and does not wrap round to the last.
    EXPECT_TRUE (panel->keyPressed (up));
    EXPECT_EQ (panel->getHighlightIndex(), indexOf ("a"));
    EXPECT_TRUE (panel->keyPressed (down));
    EXPECT_TRUE (panel->keyPressed (down));           // the closed folder's reference is not listed
    EXPECT_EQ (panel->getHighlightIndex(), indexOf ("b"));
    // Moving the highlight never activates by itself; only Return does.
    EXPECT_TRUE (model.activations.empty());

    // Keys with a modifier and keys of no use to the list are refused, which leaves them to other
    // components.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('x')));

    EXPECT_TRUE (panel->keyPressed (ret));
    ASSERT_EQ (model.activations.size(), 1u);
    EXPECT_EQ (model.activations[0].first, "b");
}

TEST_F (ReferencesPanelTest, KeysAreNotHandledWithoutReferences)
{
    makePanel();
    // With an empty library Return is refused, whereas with references present it is consumed even
    // when nothing is highlighted.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST_F (ReferencesPanelTest, FinishedJobsTintActivateOrReport)
{
    HeldJob held;
    analyse = held.body();
    makePanel();

    const auto audio = home.getChildFile ("Song Title.wav");
    const auto job = startAndCommit (audio, "My Song");
    panel->status = "old error";
    panel->addPendingJob (job, true);
    // Adding a job clears the message left by earlier work, so an old error is not read as the new
    // job's.
    EXPECT_TRUE (panel->status.isEmpty());
    EXPECT_EQ (rowKinds(), (std::vector<int> { A }));

    // A tick while the body is still held keeps the job pending and only advances the spinner.
    panel->tick();
    EXPECT_EQ (panel->pendingJobIds, std::vector<int> { job });
    EXPECT_GT (panel->spinnerPhase, 0.0f);

    // The panel takes the saved job when the service announces it.
    const auto tickFrom = juce::Time::getMillisecondCounterHiRes();
    held.release->store (true);
    ASSERT_TRUE (pumpUntil ([&] { return panel->pendingJobIds.empty(); }));
    const auto tickTo = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (service->jobProgress (job)->saved);
    const auto savedId = service->jobProgress (job)->savedId;
    ASSERT_EQ (panel->justAdded.count (savedId), 1u);
    EXPECT_GE (panel->justAdded[savedId], tickFrom + 1600.0);
    EXPECT_LE (panel->justAdded[savedId], tickTo + 1600.0);
    ASSERT_EQ (model.activations.size(), 1u);
    EXPECT_EQ (model.activations[0], std::make_pair (savedId, juce::String ("My Song")));
    EXPECT_EQ (rowKinds(), (std::vector<int> { R }));

    // A job that fails reports its title and message; an unknown job is dropped.
    analyse = HeldJob { std::make_shared<std::atomic<bool>> (true) }.body (AnalysisOutcome::tooShort);
    const auto failing = service->startAnalysis (audio);
    service->commitAnalysis (failing, {});
    panel->addPendingJob (failing, true);
    // The service never gave out this id. The panel must drop it without a message, or the failure
    // reported for the other job would be overwritten.
    panel->addPendingJob (9999, true);
    ASSERT_TRUE (pumpUntil ([&] { return panel->pendingJobIds.empty(); }));
    EXPECT_TRUE (service->jobProgress (failing)->finished);
    // Both jobs had asked to become active; the request has to go together with the job even when
    // nothing was saved.
    EXPECT_TRUE (panel->jobsToMakeActive.empty());
    // The title comes from the audio file's name, as the commit gave no name.
    EXPECT_EQ (panel->status, "Song Title: " + outcomeMessage (AnalysisOutcome::tooShort));
}

// A new reference saved under a unique name is made active under that name, so that once its
// file is gone the missing row names it and not the reference whose name it shared.
TEST_F (ReferencesPanelTest, ACollisionCopyIsActivatedAndMissedUnderItsOwnName)
{
    addCurve ("first", "Summer Anthem");
    HeldJob held;
    held.release->store (true);
    analyse = held.body();
    makePanel();

    // The name is already taken by "first", so the library saves the new curve as "Summer Anthem
    // (2)".
    const auto job = startAndCommit (home.getChildFile ("Summer Anthem.wav"), "Summer Anthem");
    panel->addPendingJob (job, true);
    ASSERT_TRUE (pumpUntil ([&] { return panel->pendingJobIds.empty(); }));
    EXPECT_TRUE (service->jobProgress (job)->saved);

    ASSERT_NE (service->getLibrary().findEntry ("fresh"), nullptr);
    EXPECT_EQ (service->getLibrary().findEntry ("fresh")->name, "Summer Anthem (2)");
    ASSERT_EQ (model.activations.size(), 1u);
    EXPECT_EQ (model.activations[0], std::make_pair (juce::String ("fresh"), juce::String ("Summer Anthem (2)")));

    // The file is removed behind the library's back. The rescan notices this, and the pumping lets
    // the panel hear of it.
    ASSERT_TRUE (service->getLibrary().findEntry ("fresh")->file.deleteFile());
    service->rescanLibrary();
    test::pumpMessages (50);
    EXPECT_EQ (rowKinds(), (std::vector<int> { M, R }));
    // The entry has gone from the library, so the name can only come from what the model stored at
    // activation.
    EXPECT_EQ (model.getReferenceName(), "Summer Anthem (2)");
}

TEST_F (ReferencesPanelTest, ReanalysisKeepsTheRowAndTintsIt)
{
    const auto source = home.getChildFile ("source.wav");
    ASSERT_TRUE (source.replaceWithText ("x"));
    auto curve = test::makeCurve ("a", "Alpha");
    curve.sourcePath = source.getFullPathName();
    curve.colour = "#E48FD6";
    libraryRoot().createDirectory();
    ASSERT_TRUE (saveCurveFile (curve, libraryRoot().getChildFile ("Alpha.qncurve")));
    // The curve file was written directly, so the service does not know it until it rescans.
    service->rescanLibrary();

    HeldJob held;
    analyse = held.body();
    makePanel();
    panel->reanalyseEntry ("a");
    ASSERT_EQ (panel->pendingJobIds.size(), 1u);
    const auto job = panel->pendingJobIds[0];
    const auto state = service->jobProgress (job);
    ASSERT_TRUE (state.has_value());
    EXPECT_EQ (state->request.replaceId, "a");
    EXPECT_EQ (state->request.name, "Alpha");
    EXPECT_EQ (panel->jobsToMakeActive.count (job), 0u) << "a re-analysis leaves the active reference";
    // The request carries a colour other than the entry's. The check after the save shows that a
    // replacement keeps the stored colour.
    EXPECT_EQ (state->request.colour, "#7D86FF");
    // The entry keeps its own row while it is re-analysed, so no separate analysing row appears.
    EXPECT_EQ (rowKinds(), (std::vector<int> { R }));

    held.release->store (true);
    ASSERT_TRUE (pumpUntil ([&] { return panel->pendingJobIds.empty(); }));
    EXPECT_TRUE (service->jobProgress (job)->saved);
    EXPECT_EQ (panel->justAdded.count ("a"), 1u);
    EXPECT_TRUE (model.activations.empty());
    // The body returned a curve with the id "fresh", but replacing keeps the id "a", so whatever
    // refers to the reference still finds it.
    ASSERT_NE (service->getLibrary().findEntry ("a"), nullptr);
    EXPECT_EQ (service->getLibrary().findEntry ("a")->colour, "#E48FD6");

    // Without any source left there is nothing to analyse.
    ASSERT_TRUE (source.deleteFile());
    panel->reanalyseEntry ("a");
    EXPECT_TRUE (panel->pendingJobIds.empty());
}

TEST_F (ReferencesPanelTest, RowDropsMoveToTheFolderUnderThePoint)
{
    addCurve ("a", "Alpha");
    addCurve ("b", "Beta", "Pop");
    makePanel();
    auto& p = *panel;

    // Row centres are in the list's coordinates, while the drop functions take points of the
    // panel.
    const auto inPanel = [&] (juce::Point<float> listPoint) { return p.getLocalPoint (&p.content, listPoint.toInt()); };
    const auto header = inPanel (rowCentre (H));
    const auto alphaRow = inPanel (rowCentre (R));
    const auto heading = p.getHeaderArea().getCentre();

    EXPECT_EQ (p.dropFolderAt (header), juce::String ("Pop"));
    // An empty string and no value differ here: the first means the top level, the second means
    // there is no drop target at all.
    EXPECT_EQ (p.dropFolderAt (alphaRow), juce::String());
    // The header area takes drops up to 6 px above its top edge; at 7 px there is no target.
    EXPECT_EQ (p.dropFolderAt (heading.withY (p.getHeaderArea().getY() - 6)), juce::String());
    EXPECT_FALSE (p.dropFolderAt (heading.withY (p.getHeaderArea().getY() - 7)).has_value());
    EXPECT_FALSE (p.dropFolderAt ({ 100, 590 }).has_value());
    EXPECT_EQ (p.referenceIdAt (alphaRow), juce::String ("a"));
    // Over a folder header this gives the folder's name, so a result that is not empty does not
    // prove there is a reference under the point.
    EXPECT_EQ (p.referenceIdAt (header), juce::String ("Pop"));

    const juce::var description ("quenlis-ref:a");
    EXPECT_TRUE (p.isInterestedInDragSource ({ description, &p.content, header }));
    EXPECT_FALSE (p.isInterestedInDragSource ({ juce::var ("other:a"), &p.content, header }));

    // Hovering only marks the target; the library is not changed until the drop.
    p.itemDragMove ({ description, &p.content, header });
    EXPECT_TRUE (p.dragHovering);
    EXPECT_EQ (p.dropTarget, juce::String ("Pop"));
    p.itemDragMove ({ description, &p.content, heading });
    EXPECT_EQ (p.dropTarget, juce::String());
    p.itemDragExit ({ description, &p.content, heading });
    EXPECT_FALSE (p.dragHovering);
    EXPECT_FALSE (p.dropTarget.has_value());

    p.itemDropped ({ description, &p.content, header });
    ASSERT_NE (service->getLibrary().findEntry ("a"), nullptr);
    EXPECT_EQ (service->getLibrary().findEntry ("a")->folder, "Pop");
    EXPECT_FALSE (p.dropTarget.has_value());

    test::pumpMessages (50);     // the change broadcast refreshes the panel
    // Dropping on the heading takes the reference out of its folder and back to the top level.
    p.itemDropped ({ description, &p.content, heading });
    EXPECT_EQ (service->getLibrary().findEntry ("a")->folder, "");

    // Outside the header and the list nothing moves.
    p.itemDropped ({ juce::var ("quenlis-ref:b"), &p.content, { 100, 590 } });
    EXPECT_EQ (service->getLibrary().findEntry ("b")->folder, "Pop");
}

TEST_F (ReferencesPanelTest, DroppedFilesImportCurvesAndHandOnTheFirstAudioFile)
{
    addCurve ("a", "Alpha");
    makePanel();

    const auto outside = home.getChildFile ("elsewhere");
    const auto fresh = test::writeCurve (outside.getChildFile ("Fresh.qncurve"), "f", "Fresh");
    // Shares the id "a" with Alpha under another name, so it is the id that makes it a duplicate.
    const auto duplicate = test::writeCurve (outside.getChildFile ("Again.qncurve"), "a", "Again");
    const auto late = test::writeCurve (outside.getChildFile ("Late.qncurve"), "l", "Late");

    std::vector<juce::File> handed;
    panel->onAudioFile = [&] (const juce::File& f) { handed.push_back (f); };

    EXPECT_TRUE (panel->isInterestedInFileDrag ({ "/x/a.txt", "/x/b.M4A" }));
    EXPECT_FALSE (panel->isInterestedInFileDrag ({ "/x/a.txt" }));

    // The first audio file ends the import: "Late" comes after one.wav and stays out, and two.wav
    // is not handed on. The audio paths do not exist, so the panel passes them on without looking
    // at the disk.
    panel->filesDropped ({ fresh.getFullPathName(), duplicate.getFullPathName(), "/x/one.wav", "/x/two.wav",
                           late.getFullPathName() }, 0, 0);
    EXPECT_NE (service->getLibrary().findEntry ("f"), nullptr);
    EXPECT_EQ (service->getLibrary().findEntry ("f")->folder, "");
    EXPECT_EQ (service->getLibrary().findEntry ("l"), nullptr);
    // The message names the dropped curve, not the entry "Alpha" that already has its id. The
    // duplicate does not stop the rest of the drop.
    EXPECT_EQ (panel->status, "\"Again\" is already in the library.");
    ASSERT_EQ (handed.size(), 1u);
    EXPECT_EQ (handed[0].getFileName(), "one.wav");
}

TEST_F (ReferencesPanelTest, DeleteMovesTheCurveToTheTrash)
{
    const auto file = addCurve ("a", "Alpha");
    model.referenceId = "a";
    makePanel();

    panel->deleteEntry ("a");
    // The file moves during the call itself; pumping is needed only for the panel to hear of the
    // change.
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (trashFolder().getChildFile ("files/Alpha.qncurve").existsAsFile());
    test::pumpMessages (50);

    // The panel shows what the model holds: dropping the choice is the processor's, which every
    // instance hears of (the window's tests).
    EXPECT_EQ (model.referenceId, "a");
    EXPECT_EQ (rowKinds(), (std::vector<int> { M }));
}

TEST_F (ReferencesPanelTest, ClosedFoldersAreConvertedAtLayout)
{
    addCurve ("a", "Alpha", "One");
    addCurve ("b", "Beta", "Two");
    model.view.closedFolders = juce::StringArray ("One");
    makePanel();
    // The layout turns the closed list into an open one by taking all folders except those closed:
    // One and Two without One leaves Two. The old value is then cleared, so there is nothing left
    // to convert a second time.
    EXPECT_FALSE (model.view.closedFolders.has_value());
    EXPECT_EQ (model.view.openFolders, juce::StringArray ("Two"));
    EXPECT_EQ (rowKinds(), (std::vector<int> { H, H, R }));
}

TEST_F (ReferencesPanelTest, CollapsingSwapsTheButtons)
{
    makePanel (248, 600);
    int changes = 0;
    panel->onCollapsedChanged = [&] { ++changes; };
    EXPECT_TRUE (panel->addButton.isVisible());
    EXPECT_FALSE (panel->plusButton.isVisible());
    // The button spans the panel less 12 px on each side: 248 - 24 = 224.
    EXPECT_EQ (panel->addButton.getBounds(), juce::Rectangle<int> (12, 48, 224, 36));
    EXPECT_EQ (panel->addButton.getProperties()["leadingColour"].toString(), "ff7d86ff");
    EXPECT_EQ (panel->addButton.getProperties()["leadingGlyph"].toString(), "+");
    EXPECT_EQ (panel->collapseButton.getTooltip(), "Collapse the References list");
    EXPECT_EQ (panel->expandButton.getTooltip(), "Expand References");
    EXPECT_EQ (panel->plusButton.getTooltip(), "Add reference");
    EXPECT_TRUE (panel->getWantsKeyboardFocus());
    // The viewport must not take the focus, or it could use the arrow keys for scrolling before
    // the panel moves its highlight.
    EXPECT_FALSE (panel->viewport.getWantsKeyboardFocus());

    panel->setSize (52, 600);
    panel->setCollapsed (true);
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (panel->isCollapsed());
    EXPECT_TRUE (panel->plusButton.isVisible());
    EXPECT_TRUE (panel->expandButton.isVisible());
    EXPECT_FALSE (panel->addButton.isVisible());
    // Centred in the collapsed width: (52 - 30) / 2 = 11.
    EXPECT_EQ (panel->plusButton.getBounds(), juce::Rectangle<int> (11, 51, 30, 30));
}

TEST_F (ReferencesPanelTest, GlowRunsUntilTheLibraryHasAReference)
{
    makePanel();
    panel->startGlow();
    panel->tick();
    panel->tick();
    EXPECT_TRUE (panel->glow);
    // Each tick adds a thirtieth, so two ticks give 2/30; the tolerance covers float rounding.
    EXPECT_NEAR (panel->glowPhase, 2.0f / 30.0f, 1.0e-5f);

    // The next tick finds a reference in the library, ends the glow and sets its phase back to
    // zero.
    addCurve ("a", "Alpha");
    panel->tick();
    EXPECT_FALSE (panel->glow);
    EXPECT_EQ (panel->glowPhase, 0.0f);
}

TEST_F (ReferencesPanelTest, TintsExpire)
{
    makePanel();
    panel->justAdded["x"] = juce::Time::getMillisecondCounterHiRes() - 1.0;
    // Ten seconds ahead leaves enough margin that a slow run does not expire this tint as well.
    panel->justAdded["y"] = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    panel->tick();
    EXPECT_EQ (panel->justAdded.count ("x"), 0u);
    EXPECT_EQ (panel->justAdded.count ("y"), 1u);
}

} // namespace
} // namespace quenlis::test
