/*
 * Drives a LibraryService through its settings watch, curve cache, imports, analysis jobs and
 * library edits inside a temporary home folder. The base fixture holds the service by shared
 * pointer, counts its announcements in changes and supplies the work of its jobs through jobBody.
 * Watch results, job results and announcements arrive through the message loop, so tests pump
 * messages until a condition holds, and then compare counts, files and records. Releasing the
 * service is a tested step too: it stops jobs and writes pending display defaults. The second
 * fixture runs tables of edits, each row on a rebuilt library, and checks for one announcement or
 * for a refusal that changes nothing.
 */
#include "LibraryTestSupport.h"
#include "library/FileStatus.h"
#include "library/Trash.h"
#include "support/FolderLock.h"

#include <sys/stat.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace quenlis
{
namespace
{

using test::pumpMessages;
using test::pumpUntil;

// Base fixture. A test first writes the files the service should find at its start, then calls
// start() or startShared(), and may release the service itself to check what the release does.
class LibraryServiceTest : public test::TempHome
{
protected:
    // Takes the service down before the temporary home. The null check covers tests that have
    // already released the service and removed the listener themselves.
    void TearDown() override
    {
        if (service != nullptr)
            service->removeChangeListener (&changes);

        // Must come before the base tear-down: the release may still write pending display
        // defaults and wait for jobs, and both belong to this test's home.
        service.reset();
        TempHome::TearDown();
    }

    /** Starts the process's shared service. */
    void startShared()
    {
        // Files meant for the first load must be written before this call. The fixture then holds
        // one strong reference, so an instance taken elsewhere has to go too before the service
        // ends.
        service = LibraryService::instance();
        service->addChangeListener (&changes);
    }

    /** Starts a service of its own whose jobs run jobBody, which a test may set before it starts
        a job, and which waits jobStopTimeoutMs for its jobs at the end. */
    void start()
    {
        // Both fixture values enter through the options. The timeout is copied here, so a test
        // that shortens it must do so before calling start().
        LibraryService::Options options;
        // Looks jobBody up when a job runs rather than capturing its present value, which is why
        // tests can assign it after start(). The lambda holds the fixture's address and runs on a
        // job thread, so the fixture must outlive the jobs, and jobBody must not be replaced while
        // a job may be reading it.
        options.analyse = [this] (const juce::String& path, const AnalysisProgress& progress, const AnalysisCancelled& cancelled)
        {
            return jobBody (path, progress, cancelled);
        };
        options.jobStopTimeoutMs = jobStopTimeoutMs;
        service = std::make_shared<LibraryService> (options);
        service->addChangeListener (&changes);
    }

    // Uses name twice, as the file name and as the name stored in the curve, while id goes into
    // the curve alone. "Song" with id "1" gives Song.qncurve at the top level.
    juce::File writeInLibrary (const juce::String& name, const juce::String& id)
    {
        return test::writeCurve (libraryRoot().getChildFile (name + ".qncurve"), id, name);
    }

    /** A job body that returns a small analysed curve, or a given outcome. */
    static AnalysisFunction finishWith (AnalysisOutcome outcome, const juce::String& id = "job-curve")
    {
        // Captures by value, since the returned function runs after the arguments of finishWith
        // are gone.
        return [outcome, id] (const juce::String&, const AnalysisProgress&, const AnalysisCancelled&)
        {
            AnalysisResult result;
            result.outcome = outcome;

            // Other outcomes leave the curve empty, so a failed analysis has nothing that could be
            // saved.
            if (outcome == AnalysisOutcome::success)
            {
                auto curve = test::makeCurve (id, "Analysed Title");
                curve.integrated = -10.0;
                // With the usual loudness gates, -80 falls below the absolute limit of -70 and -25
                // lies more than 10 below the integrated -10. That leaves -15 and -9, the 2
                // windows used that FinishedJobIsCommittedIntoTheLibrary expects.
                curve.windowLoudness = { -80.0f, -25.0f, -15.0f, -9.0f };   // two pass both gates
                // Matches the four loudness values above, and gives the job record its window
                // count of 4.
                curve.windows.resize (4);
                result.curve = curve;
            }

            return result;
        };
    }

    /** A job body that runs until it is asked to stop, then notes that it saw the request; it
        counts the jobs that started in running, when given. */
    static AnalysisFunction runUntilCancelled (std::atomic<bool>& sawCancel, std::atomic<int>* running = nullptr)
    {
        // Keeps a reference and a pointer to the caller's atomics, so these must live until the
        // body has returned. A test with such a job has to cancel it or release the service;
        // nothing else ends the loop.
        return [&sawCancel, running] (const juce::String&, const AnalysisProgress&, const AnalysisCancelled& cancelled)
        {
            if (running != nullptr)
                ++*running;

            // Asks again about every millisecond, so a cancel is noticed soon after it is made.
            while (! cancelled())
                juce::Thread::sleep (1);

            sawCancel = true;
            return AnalysisResult { AnalysisOutcome::cancelled, std::nullopt };
        };
    }

    // False for a job that has no record as well as for one still running. A wait built on this
    // can therefore not tell a cancelled job from an unfinished one.
    bool finished (int id) const
    {
        const auto job = service->jobProgress (id);
        return job && job->finished;
    }

    // Starts as the library's own analyseFile; StandInAnalysisReportsUndecodable relies on this
    // default, while the other job tests put their own body here.
    AnalysisFunction jobBody = analyseFile;
    // Read once, in start(); a later change has no effect on a service already running.
    int jobStopTimeoutMs = LibraryService::defaultJobStopTimeoutMs;
    // Normally the one strong reference, so resetting it destroys the service on the spot and the
    // following lines can check what that left behind.
    std::shared_ptr<LibraryService> service;
    // Counts announcements from the service. Tests set it back to 0 after the start or a set-up
    // step, so that what they assert counts the step under test alone.
    test::ChangeCounter changes;
};

// Checks that a second request for the instance gives the same object without another scan, and
// that the service goes with its last reference.
TEST_F (LibraryServiceTest, OneSharedInstanceLoadsAndScansOnce)
{
    writeInLibrary ("Song", "1");
    test::writeSettingsText (R"({"uiScale": 1.5})");
    startShared();

    EXPECT_EQ (service->getSettings().uiScale, 1.5f);
    EXPECT_EQ (service->getLibrary().root, libraryRoot());
    EXPECT_EQ (service->getLibrary().entries.size(), 1u);
    EXPECT_EQ (service->getSharedFolder(), home.getChildFile (".config/Quenlis"));
    EXPECT_TRUE (service->isTimerRunning());

    // The header read count stands for scanning work: if asking for the instance again scanned the
    // folder afresh, the new service would show it here or in the pointer check.
    const auto reads = service->getLibrary().headerReads;
    auto second = LibraryService::instance();
    EXPECT_EQ (second.get(), service.get());
    EXPECT_EQ (service->getLibrary().headerReads, reads);

    // This second strong reference has to go first, or the weak pointer below could not expire.
    second.reset();
    std::weak_ptr<LibraryService> weak = service;
    service->removeChangeListener (&changes);
    service.reset();
    EXPECT_TRUE (weak.expired()) << "the last release destroys it";

    startShared();
    // One curve file, read once by the new service. A count carried over from the earlier service
    // would be higher.
    EXPECT_EQ (service->getLibrary().headerReads, 1) << "a new service after the last release";
}

// The service starts before the file is written, so the values can reach it only through its
// watch.
TEST_F (LibraryServiceTest, WatchReloadsSettingsWrittenElsewhere)
{
    start();
    test::writeSettingsText (R"({"uiScale": 1.0})");

    ASSERT_TRUE (pumpUntil ([this] { return changes.count > 0; }));
    EXPECT_EQ (changes.count, 1);
    // The scale written here matches the value already in force, so comparing settings could not
    // prove a reload. A parsed JSON object can: the home had no settings file when the service
    // started.
    EXPECT_NE (service->getSettings().rawJson.getDynamicObject(), nullptr) << "reloaded, though no value changed";

    // Pumps well past the first notice, leaving time for a repeated reload to show up as a second
    // count.
    pumpMessages (2300);
    EXPECT_EQ (changes.count, 1) << "read once per change";

    // A new library folder in the file moves the library there.
    const auto other = home.getChildFile ("Other");
    // The curve is in place before the settings name its folder, so the scan that follows the move
    // already finds it.
    test::writeCurve (other.getChildFile ("a.qncurve"), "a", "A");
    test::writeSettingsText ("{\"libraryFolder\": \"" + other.getFullPathName() + "\"}");
    ASSERT_TRUE (pumpUntil ([this] { return changes.count > 1; }));
    EXPECT_EQ (service->getLibrary().root, other);
    ASSERT_EQ (service->getLibrary().entries.size(), 1u);
    EXPECT_EQ (service->getLibrary().entries[0].id, "a");
}

// Covers a curve file that appears in the library folder without the service's help.
TEST_F (LibraryServiceTest, WatchNoticesLibraryChanges)
{
    start();
    // Lets announcements that belong to the start arrive, then drops them, so the wait below can
    // end only on the new file.
    pumpMessages (50);
    changes.count = 0;

    writeInLibrary ("New", "n");
    ASSERT_TRUE (pumpUntil ([this] { return changes.count > 0; }));
    EXPECT_NE (service->getLibrary().findEntry ("n"), nullptr);

    // Taken after the new file has been read. If later looks at the folder opened unchanged files
    // again, this number would grow during the pump.
    const auto reads = service->getLibrary().headerReads;
    pumpMessages (2300);
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (service->getLibrary().headerReads, reads) << "the warm rescan reads no curve file";
}

// A save through the service must reach disk and listeners, yet neither rescan an unchanged folder
// nor come back through the watch as a foreign change.
TEST_F (LibraryServiceTest, SetSettingsSavesAndAnnouncesWithoutReload)
{
    writeInLibrary ("Song", "1");
    start();
    const auto reads = service->getLibrary().headerReads;

    auto s = service->getSettings();
    s.uiScale = 1.25f;
    service->setSettings (s);

    // Loads a separate copy from disk, which proves the write; the service's own settings would
    // show the new scale even without one.
    EXPECT_EQ (Settings::load (Settings::file()).uiScale, 1.25f);
    EXPECT_EQ (service->getLibrary().headerReads, reads) << "same folder, no rescan";
    pumpMessages (2300);
    EXPECT_EQ (changes.count, 1) << "the watch does not read back the service's own write";

    // A folder that differs only in letter case is another folder on this file system.
    s.libraryFolder = home.getChildFile ("Music/QUENLIS");
    service->setSettings (s);
    EXPECT_EQ (service->getLibrary().root, s.libraryFolder);
    // The emptiness proves that names are compared with their case: had the two been taken for one
    // folder, "Song" would still be listed.
    EXPECT_TRUE (service->getLibrary().entries.empty());
}

// A file where the settings folder should be stops the superuser too.
TEST_F (LibraryServiceTest, SettingsThatCannotBeSavedHoldForTheSessionAndAreSavedWithTheNextChange)
{
    // A failed save returns false but keeps the new value in memory, and the next save that works
    // writes it along with the newer change.
    start();
    const auto folder = Settings::file().getParentDirectory();
    // Removes the settings folder but makes sure its parent exists, so that a plain file can take
    // the folder's name on the next line.
    ASSERT_TRUE (folder.deleteRecursively() && folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    auto s = service->getSettings();
    s.rmsAes17 = false;
    EXPECT_FALSE (service->setSettings (s));
    EXPECT_FALSE (service->getSettings().rmsAes17);
    // Gives the watch time to look at the missing settings file. Reloading from it would put
    // rmsAes17 back to what it was before.
    pumpMessages (2300);
    EXPECT_FALSE (service->getSettings().rmsAes17) << "the watch keeps the unsaved change";

    // With the obstacle gone the service can make its folder again. The local copy s still has
    // rmsAes17 off, so this one save carries both changes.
    ASSERT_TRUE (folder.deleteFile());
    s.uiScale = 1.5f;
    EXPECT_TRUE (service->setSettings (s));
    EXPECT_FALSE (Settings::load (Settings::file()).rmsAes17);
    EXPECT_EQ (Settings::load (Settings::file()).uiScale, 1.5f);
}

// Display defaults are written after a pause rather than at once, so that a run of quick changes
// ends in a single write that holds the last value.
TEST_F (LibraryServiceTest, DisplayDefaultsAreWrittenOnce400msAfterTheLastChange)
{
    // A key this service does not use; it must still be in the file after the delayed write.
    test::writeSettingsText (R"({"fromAnotherBuild": 7})");
    start();
    const auto file = Settings::file();
    // Signature before any change. A differing signature later is how the test learns of a write,
    // as no announcement is awaited for it.
    const auto original = fileSignature (file.getFullPathName());

    // Three changes 100 ms apart, then wait for the write. A write never comes sooner than
    // 400 ms after the change before it; on a machine slow enough to stretch a gap past that,
    // a write inside the burst is right, so "once" is asked only of a burst that stayed short.
    std::vector<double> changedAt, writtenAt;
    auto seen = original;

    // Records a write when it is noticed, not when it is made, so times can be late but not early.
    // Two writes between two looks would count as one, which is why it is called from inside the
    // pumping conditions.
    const auto noteWrites = [&]
    {
        if (const auto now = fileSignature (file.getFullPathName()); now != seen)
        {
            seen = now;
            writtenAt.push_back (juce::Time::getMillisecondCounterHiRes());
        }
    };

    for (int i = 0; i < 3; ++i)
    {
        // The var made from this pointer below takes shared ownership of the object, so nothing
        // here deletes it.
        auto defaults = new juce::DynamicObject();
        defaults->setProperty ("tilt", i);
        // Noted before the call, so the service's 400 ms begin at or after this time and the
        // measured gap can't come out too short because of the call itself.
        changedAt.push_back (juce::Time::getMillisecondCounterHiRes());
        service->setDisplayDefaults (juce::var (defaults));
        const auto until = changedAt.back() + 100.0;
        // Pumps for the rest of the 100 ms instead of sleeping: the service needs the message loop
        // to act, and writes are looked for meanwhile.
        pumpUntil ([&] { noteWrites(); return juce::Time::getMillisecondCounterHiRes() >= until; });
    }

    // Waits for a write later than the last change. A write from inside a stretched burst does not
    // satisfy it.
    ASSERT_TRUE (pumpUntil ([&]
    {
        noteWrites();
        return ! writtenAt.empty() && writtenAt.back() > changedAt.back();
    }));

    for (const auto at : writtenAt)
    {
        // Searches backwards for the latest change before the write. With changes at 0, 100 and
        // 200 and a write at 610, it finds 200 and the gap is 410, which passes; a write at 450
        // would leave 250 and fail.
        const auto before = std::find_if (changedAt.rbegin(), changedAt.rend(), [at] (double c) { return c < at; });
        ASSERT_NE (before, changedAt.rend());
        // Allows 20 ms less than the nominal 400 for differences between clocks and timers.
        EXPECT_GE (at - *before, 380.0) << "written too soon after a change";
    }

    // Uses the same 380 as the check above: if both gaps stayed under it, no write was due inside
    // the burst, and exactly one may be demanded.
    const auto burstStayedShort = changedAt[1] - changedAt[0] < 380.0 && changedAt[2] - changedAt[1] < 380.0;

    EXPECT_TRUE (! burstStayedShort || writtenAt.size() == 1u) << "once, after the last change";

    // Nothing more follows the last write.
    pumpMessages (600);
    noteWrites();
    EXPECT_GT (writtenAt.back(), changedAt.back());
    EXPECT_TRUE (! burstStayedShort || writtenAt.size() == 1u);

    const auto json = juce::JSON::parse (file);
    // The loop's last value is 2; 0 or 1 here would mean that an earlier change had been written
    // over the final one.
    EXPECT_EQ ((int) json["displayDefaults"]["tilt"], 2);
    EXPECT_EQ ((int) json["fromAnotherBuild"], 7);
    EXPECT_EQ ((int) service->getSettings().displayDefaults["tilt"], 2);
}

// Text that does not parse may be a user's edit in progress. The delayed, flushed and final writes
// must leave it as it is, and an explicit save may replace it after keeping a copy.
TEST_F (LibraryServiceTest, AutomaticWritesNeverReplaceAnUnreadableSettingsFile)
{
    const juce::String broken = "{\"uiScale\": 1.5, \"mine\": [1, 2,  <- half edited";
    test::writeSettingsText (broken);
    start();

    auto defaults = new juce::DynamicObject();
    defaults->setProperty ("tilt", 1);
    service->setDisplayDefaults (juce::var (defaults));
    // Asks for the write at once instead of waiting out the delay, so the comparison tests the
    // refusal and not merely a write that is still to come.
    service->flushDisplayDefaults();
    EXPECT_EQ (Settings::file().loadFileAsString(), broken);

    // A pending write at destruction is held back the same way.
    service->setDisplayDefaults (juce::var (defaults));
    service->removeChangeListener (&changes);
    service.reset();
    EXPECT_EQ (Settings::file().loadFileAsString(), broken);

    // The user's own save replaces it, keeping a copy of what was there.
    start();
    // Saves the settings unchanged: it is the explicit call that permits replacing the file, not a
    // difference in values.
    service->setSettings (service->getSettings());
    EXPECT_NE (Settings::load (Settings::file()).rawJson.getDynamicObject(), nullptr);
    EXPECT_EQ (Settings::file().getSiblingFile ("settings.json.unreadable").loadFileAsString(), broken);
}

// Compares pointers: the same pointer means the cached curve was handed out, another one means the
// file was loaded again.
TEST_F (LibraryServiceTest, CurveCacheFollowsTheFileModificationTime)
{
    const auto file = writeInLibrary ("Song", "1");
    start();

    const auto first = service->getCurve ("1");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (service->getCurve ("1"), first);

    test::writeCurve (file, "1", "Song");
    // Moves the time 3 seconds on, because a rewrite straight after the first could carry the same
    // modification time and look unchanged.
    file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (3));
    const auto second = service->getCurve ("1");
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);

    // The file is untouched since the last load, so the new pointer comes from dropping the cached
    // curve alone.
    service->dropCachedCurve ("1");
    EXPECT_NE (service->getCurve ("1"), second);

    EXPECT_EQ (service->getCurve ("missing"), nullptr);
    // A file that no longer loads must give null, not the last good curve from the cache.
    file.replaceWithText ("broken");
    EXPECT_EQ (service->getCurve ("1"), nullptr);
}

// Runs one import that works, then one refusal for each kind of bad input, with the error text a
// user would see.
TEST_F (LibraryServiceTest, ImportRefusesKnownIdsAndBadInput)
{
    const auto outside = test::writeCurve (home.getChildFile ("Downloads/shared.qncurve"), "ext", "Shared Mix");
    start();
    pumpMessages (20);
    changes.count = 0;

    juce::String error;
    auto imported = service->importCurveFile (outside, "Imports", error);
    ASSERT_TRUE (imported);
    // The file is named after the curve's stored name, "Shared Mix", and not after shared.qncurve.
    EXPECT_EQ (*imported, libraryRoot().getChildFile ("Imports/Shared Mix.qncurve"));
    EXPECT_EQ (service->getLibrary().findEntry ("ext")->colour, "#112233");
    pumpMessages (20);
    EXPECT_EQ (changes.count, 1);

    // The same file again, into the same folder: refused by id, nothing written.
    EXPECT_FALSE (service->importCurveFile (outside, "Imports", error));
    EXPECT_EQ (error, "\"Shared Mix\" is already in the library.");
    // A clash of names would have led to a numbered copy; its absence shows that the id was
    // checked before anything was written.
    EXPECT_FALSE (libraryRoot().getChildFile ("Imports/Shared Mix (2).qncurve").exists());

    // Another name and another target folder but the same id "ext". The id decides, and the
    // message quotes the name in the incoming file.
    const auto renamed = test::writeCurve (home.getChildFile ("Downloads/renamed.qncurve"), "ext", "Another Name");
    EXPECT_FALSE (service->importCurveFile (renamed, "", error));
    EXPECT_EQ (error, "\"Another Name\" is already in the library.");

    // Has an id the library does not know, so the folder leading outside is the one reason left to
    // refuse it.
    const auto fresh = test::writeCurve (home.getChildFile ("Downloads/fresh.qncurve"), "fresh", "Fresh");
    EXPECT_FALSE (service->importCurveFile (fresh, "../../outside", error));
    EXPECT_TRUE (error.contains (".."));

    home.getChildFile ("Downloads/junk.qncurve").replaceWithText ("junk");
    EXPECT_FALSE (service->importCurveFile (home.getChildFile ("Downloads/junk.qncurve"), "", error));
    EXPECT_EQ (error, "not a Quenlis curve file");

    // A file that can't be opened gets another message than one that opens but holds no curve, as
    // junk.qncurve did above.
    EXPECT_FALSE (service->importCurveFile (home.getChildFile ("Downloads/none.qncurve"), "", error));
    EXPECT_TRUE (error.startsWith ("can't read "));

    const auto pipe = home.getChildFile ("Downloads/pipe.qncurve");
    // Opening a pipe for reading normally blocks until a writer comes, and none will. The import
    // has to refuse it by its kind, or this test would hang.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (service->importCurveFile (pipe, "", error));
    EXPECT_EQ (error, "can't read " + pipe.getFullPathName());
}

// Follows one job from start to library entry: first its record, then the result in the record,
// then the save made by a commit after the end.
TEST_F (LibraryServiceTest, FinishedJobIsCommittedIntoTheLibrary)
{
    start();
    jobBody = finishWith (AnalysisOutcome::success);

    // The audio file does not exist; the body ignores its path. The job's title comes from the
    // file name without its extension.
    const int id = service->startAnalysis (home.getChildFile ("Audio/track one.wav"));
    EXPECT_EQ (id, 1);
    auto job = service->jobProgress (id);
    ASSERT_TRUE (job);
    EXPECT_EQ (job->title, "track one");
    EXPECT_EQ (job->file, home.getChildFile ("Audio/track one.wav").getFullPathName());

    ASSERT_TRUE (pumpUntil ([&] { return finished (id); }));
    job = service->jobProgress (id);
    EXPECT_EQ (job->message, "");
    EXPECT_EQ (job->progress, 1.0);
    EXPECT_EQ (job->integrated, -10.0);
    EXPECT_EQ (job->windowCount, 4);
    EXPECT_EQ (job->windowsUsed, 2);
    ASSERT_NE (job->curve, nullptr);

    // The padded name shows two treatments: the job's title keeps the text as given, while the
    // library entry gets it trimmed.
    SaveRequest request;
    request.name = "  My Reference ";
    request.folder = "Refs";
    request.colour = "#FF0000";
    // The job has already finished, so the commit saves during the call and the checks below need
    // no pumping.
    service->commitAnalysis (id, request);

    job = service->jobProgress (id);
    EXPECT_TRUE (job->saved);
    EXPECT_EQ (job->savedId, "job-curve");
    EXPECT_EQ (job->title, "  My Reference ");
    const auto* entry = service->getLibrary().findEntry ("job-curve");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->name, "My Reference");
    EXPECT_EQ (entry->folder, "Refs");
    EXPECT_EQ (entry->colour, "#FF0000");

    // Ids go on counting from the first job, and the finished record of job 1 is still there.
    EXPECT_EQ (service->startAnalysis (home.getChildFile ("b.wav")), 2);
    EXPECT_FALSE (service->jobProgress (99));
}

// A commit made while the job runs is remembered on its record; when the analysis then fails, the
// remembered request must not produce a file.
TEST_F (LibraryServiceTest, EarlyCommitWaitsAndFailedAnalysisWritesNothing)
{
    start();
    std::atomic<bool> release { false };
    jobBody = [&] (const juce::String&, const AnalysisProgress&, const AnalysisCancelled&)
    {
        // Holds the job until the test lets it go, so the commit below is certain to arrive before
        // the end.
        while (! release)
            juce::Thread::sleep (1);

        return AnalysisResult { AnalysisOutcome::mostlySilent, std::nullopt };
    };

    const int id = service->startAnalysis (home.getChildFile ("quiet.wav"));
    service->commitAnalysis (id, SaveRequest {});
    EXPECT_TRUE (service->jobProgress (id)->saveWhenDone);

    release = true;
    ASSERT_TRUE (pumpUntil ([&] { return finished (id); }));
    const auto job = service->jobProgress (id);
    // The outcome reaches the record as readable text, and this failure, not the waiting save,
    // decides how the job ends.
    EXPECT_EQ (job->message, "This file is mostly silent.");
    EXPECT_FALSE (job->saved);
    EXPECT_TRUE (service->getLibrary().entries.empty());

    // Committing again after the failure marks the request and writes nothing.
    service->commitAnalysis (id, SaveRequest {});
    EXPECT_TRUE (service->getLibrary().entries.empty());
}

// The counterpart of the failed case: the waiting request is carried out once the job succeeds,
// without a second commit.
TEST_F (LibraryServiceTest, EarlyCommitSavesWhenTheJobSucceeds)
{
    start();
    std::atomic<bool> release { false };
    const auto body = finishWith (AnalysisOutcome::success);
    jobBody = [&] (const juce::String& path, const AnalysisProgress& progress, const AnalysisCancelled& cancelled)
    {
        auto partial = test::makeCurve ("p", "Partial");
        // Ten windows go into the partial curve so that their absence from the job's record below
        // proves they were left out on the way.
        partial.windows.resize (10);
        progress (0.5, partial);

        while (! release)
            juce::Thread::sleep (1);

        return body (path, progress, cancelled);
    };

    const int id = service->startAnalysis (home.getChildFile ("song.wav"));
    // 0.5 has an exact binary form, so comparing with == is reliable here.
    ASSERT_TRUE (pumpUntil ([&] { return service->jobProgress (id)->progress == 0.5; }));
    const auto running = service->jobProgress (id);
    ASSERT_NE (running->curve, nullptr);
    EXPECT_TRUE (running->curve->windows.empty()) << "partial curves travel without their windows";
    EXPECT_FALSE (running->finished);

    SaveRequest request;
    request.replaceId = "gone";         // no longer in the library: added under the request's name
    request.name = "Added";
    service->commitAnalysis (id, request);
    EXPECT_FALSE (service->jobProgress (id)->saved);

    release = true;
    // Waits for saved rather than for finished, since the file and the entry checked next exist
    // only after the save.
    ASSERT_TRUE (pumpUntil ([&] { return service->jobProgress (id)->saved; }));
    ASSERT_NE (service->getLibrary().findEntry ("job-curve"), nullptr);
    EXPECT_EQ (service->getLibrary().findEntry ("job-curve")->name, "Added");
}

// Job listeners hear every change of a job's record once it is made, so that a view reading
// jobProgress when told sees it; the service's change listeners hear no progress.
TEST_F (LibraryServiceTest, JobListenersHearProgressEndCancelAndSave)
{
    start();
    std::atomic<bool> release { false };
    std::atomic<int> reports { 0 };
    const auto body = finishWith (AnalysisOutcome::success);
    jobBody = [&] (const juce::String& path, const AnalysisProgress& progress, const AnalysisCancelled& cancelled)
    {
        // A burst of reports, as fast as the thread can make them, then the last one.
        for (int i = 1; i <= 1000; ++i, ++reports)
            progress (i / 2000.0, test::makeCurve ("p", "Partial"));

        // Also ends on a cancel, because the second job below is cancelled while release is false.
        while (! release && ! cancelled())
            juce::Thread::sleep (1);

        return body (path, progress, cancelled);
    };

    // Acts as a view would: it takes nothing from the notice itself and reads the job's record
    // anew. An empty lastProgress after a notice means the record is gone.
    struct Seen final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            lastProgress = service->jobProgress (id);
        }

        LibraryService* service = nullptr;
        int id = 0;
        std::optional<JobState> lastProgress;
    } seen;

    // Set before the listener is added, as the callback goes through this pointer without a check.
    seen.service = service.get();
    service->addJobListener (&seen);
    seen.id = service->startAnalysis (home.getChildFile ("song.wav"));

    ASSERT_TRUE (pumpUntil ([&] { return seen.lastProgress && seen.lastProgress->progress == 0.5; }))
        << "the last report reaches a listener";
    EXPECT_EQ (reports.load(), 1000);
    pumpMessages (20);
    EXPECT_EQ (changes.count, 0) << "progress is no library change";

    // Committed while the body is still held, so end and save both follow from setting release,
    // and the last record seen shows both.
    SaveRequest request;
    request.name = "Added";
    service->commitAnalysis (seen.id, request);
    release = true;
    ASSERT_TRUE (pumpUntil ([&] { return seen.lastProgress && seen.lastProgress->saved; }));
    EXPECT_TRUE (seen.lastProgress->finished);

    // A cancel is told too: the listener finds the record gone.
    release = false;
    seen.id = service->startAnalysis (home.getChildFile ("other.wav"));
    // The test for an unfinished record makes sure that this is the new job and not the first
    // job's final state.
    ASSERT_TRUE (pumpUntil ([&] { return seen.lastProgress && seen.lastProgress->progress == 0.5 && ! seen.lastProgress->finished; }));
    service->cancelJob (seen.id);
    ASSERT_TRUE (pumpUntil ([&] { return ! seen.lastProgress.has_value(); }));

    // The cancelled body may still run on its thread: the service waits for it before the
    // locals it uses go.
    service->removeJobListener (&seen);
    service->removeChangeListener (&changes);
    service.reset();
}

// The analysis itself succeeds; only the target folder is wrong. The refusal appears in the job's
// message and the record stays unsaved.
TEST_F (LibraryServiceTest, SaveToAFolderOutsideTheLibraryIsRefused)
{
    start();
    jobBody = finishWith (AnalysisOutcome::success);
    const int id = service->startAnalysis (home.getChildFile ("song.wav"));
    ASSERT_TRUE (pumpUntil ([&] { return finished (id); }));

    SaveRequest request;
    request.folder = "/tmp";
    service->commitAnalysis (id, request);

    const auto job = service->jobProgress (id);
    EXPECT_FALSE (job->saved);
    EXPECT_EQ (job->message, "A library folder must lie inside the library.");
    EXPECT_TRUE (service->getLibrary().entries.empty());
}

// Replacing a reference takes the measurements from the new analysis but keeps what identifies the
// old one: id, name, colour, creation time, source path and regions.
TEST_F (LibraryServiceTest, ReanalysisKeepsIdentityAndRegions)
{
    // The values set here differ from those the analysis returns, so each check at the end shows
    // which of the two curves a field came from.
    auto old = test::makeCurve ("keep", "Old Name");
    old.colour = "#00FF00";
    old.created = "2020-01-01T00:00:00Z";
    old.regions = { { "1", "Verse", 5.0, 15.0, true } };
    old.sourcePath = "/old/place.wav";
    ASSERT_TRUE (libraryRoot().createDirectory());
    ASSERT_TRUE (saveCurveFile (old, libraryRoot().getChildFile ("Old Name.qncurve")));
    start();
    // Loads the old curve into the cache, so that the pointer comparison below can show it was
    // replaced there too.
    const auto cached = service->getCurve ("keep");

    jobBody = finishWith (AnalysisOutcome::success, "brand-new");
    const int id = service->startAnalysis (home.getChildFile ("place.wav"));
    ASSERT_TRUE (pumpUntil ([&] { return finished (id); }));

    // With a replaceId found in the library, the name in the request has no effect. Compare
    // EarlyCommitSavesWhenTheJobSucceeds, where the id is unknown and the name is used.
    SaveRequest request;
    request.replaceId = "keep";
    request.name = "Ignored";
    service->commitAnalysis (id, request);

    EXPECT_EQ (service->jobProgress (id)->savedId, "keep");
    const auto curve = service->getCurve ("keep");
    ASSERT_NE (curve, nullptr);
    EXPECT_NE (curve, cached);
    EXPECT_EQ (curve->name, "Old Name");
    EXPECT_EQ (curve->colour, "#00FF00");
    EXPECT_EQ (curve->created, "2020-01-01T00:00:00Z");
    EXPECT_EQ (curve->sourcePath, "/old/place.wav");
    ASSERT_EQ (curve->regions.size(), 1u);
    EXPECT_EQ (curve->regions[0].name, "Verse");
    // Four values, as finishWith supplies: proof that the new measurements did arrive.
    EXPECT_EQ (curve->windowLoudness.size(), 4u);
    // Still one entry, so the old file was replaced and no second one stands beside it.
    EXPECT_EQ (service->getLibrary().entries.size(), 1u);
}

// Cancelling removes the record during the call, although the body may need longer to stop. The
// save requested before must be dropped with it.
TEST_F (LibraryServiceTest, CancelForgetsTheJobAtOnce)
{
    start();
    std::atomic<bool> sawCancel { false };
    jobBody = runUntilCancelled (sawCancel);

    const int id = service->startAnalysis (home.getChildFile ("long.wav"));
    service->commitAnalysis (id, SaveRequest {});
    service->cancelJob (id);
    EXPECT_FALSE (service->jobProgress (id));

    // Waits until the body has seen the request, then pumps on, so a late result has its chance to
    // bring the job back or save something.
    ASSERT_TRUE (pumpUntil ([&] { return sawCancel.load(); }));
    pumpMessages (50);
    EXPECT_FALSE (service->jobProgress (id));
    EXPECT_TRUE (service->getLibrary().entries.empty());
}

// Releases the service with two jobs running, one more waiting and a change of defaults not yet
// written.
TEST_F (LibraryServiceTest, LastReleaseStopsRunningJobsAndFlushesDefaults)
{
    start();
    std::atomic<bool> sawCancel { false };
    std::atomic<int> running { 0 };
    jobBody = runUntilCancelled (sawCancel, &running);

    service->startAnalysis (home.getChildFile ("a.wav"));
    service->startAnalysis (home.getChildFile ("b.wav"));
    // Both bodies must really be running, or the release would only be dropping queued work and
    // prove nothing about stopping.
    ASSERT_TRUE (pumpUntil ([&] { return running.load() == 2; }));
    service->startAnalysis (home.getChildFile ("c.wav"));     // still queued

    auto defaults = new juce::DynamicObject();
    defaults->setProperty ("tilt", 4);
    // The release follows well within the 400 ms delay, so the value found on disk afterwards must
    // come from a flush at the end.
    service->setDisplayDefaults (juce::var (defaults));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    service->removeChangeListener (&changes);
    service.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, LibraryService::defaultJobStopTimeoutMs / 2.0)
        << "the running jobs stop when asked, long before the service would give up on them";
    EXPECT_TRUE (sawCancel);
    EXPECT_EQ ((int) juce::JSON::parse (Settings::file())["displayDefaults"]["tilt"], 4);

    pumpMessages (50);    // results already posted find no service
}

// Covers a body that does not react to a cancel and reports progress while its service is being
// destroyed.
TEST_F (LibraryServiceTest, AJobOutlivingTheWaitTouchesOnlyLiveRecords)
{
    // Set before start(), which copies it. The body sleeps 300 ms, so a wait of 20 ms is sure to
    // run out first.
    jobStopTimeoutMs = 20;
    start();
    std::atomic<bool> started { false }, done { false };
    jobBody = [&] (const juce::String&, const AnalysisProgress& progress, const AnalysisCancelled&)
    {
        // Ignores the cancel request for a while, then reports progress after the service's
        // own wait has given up.
        started = true;
        juce::Thread::sleep (300);
        progress (0.9, test::makeCurve ("late", "Late"));
        done = true;
        return AnalysisResult { AnalysisOutcome::undecodable, std::nullopt };
    };

    service->startAnalysis (home.getChildFile ("slow.wav"));
    // Without this wait the job might still be queued at the release, and its body would not run
    // at all.
    ASSERT_TRUE (pumpUntil ([&] { return started.load(); }));
    service->removeChangeListener (&changes);
    service.reset();

    // Already true when the release returns: although the 20 ms wait has passed, the release lasts
    // until the body ends. The locals the body refers to thus stay valid for it.
    EXPECT_TRUE (done);
    // Delivers what the late job may have posted, now that its service is gone.
    pumpMessages (50);
}

// Leaves jobBody at analyseFile, so the library's own function runs through a whole job. The
// song.wav it is given was never written.
TEST_F (LibraryServiceTest, StandInAnalysisReportsUndecodable)
{
    start();
    const int id = service->startAnalysis (home.getChildFile ("song.wav"));
    ASSERT_TRUE (pumpUntil ([&] { return finished (id); }));
    EXPECT_EQ (service->jobProgress (id)->message, "This file can't be decoded.");
    EXPECT_EQ (outcomeMessage (AnalysisOutcome::tooShort), "This file is shorter than 10 seconds.");
    EXPECT_EQ (outcomeMessage (AnalysisOutcome::cancelled), "Cancelled.");
}

//==============================================================================
// The edits views make through the service, on a library of "Song" (1, top level), "Other"
// (2, Pop) and "Song" (3, Pop).

class LibraryEditTest : public LibraryServiceTest
{
protected:
    // One row of an edit table. The loops run setUp, run and check in that order, each on a
    // library that resetLibrary has just rebuilt.
    struct Edit
    {
        // Put into the trace, so a failure in a shared loop tells which row it belongs to.
        const char* name;
        std::function<void (const juce::File& root)> setUp;             // before the edit, when given
        std::function<bool (LibraryService&, juce::String& error)> run;
        // Required in EachEditSavesAndAnnouncesOnce, which calls it without a test; rows that must
        // be refused leave it empty, as expectRefused checks them all alike.
        std::function<void (LibraryService&, const juce::File& root)> check;
        // The exact text expected from a refused edit. Empty also serves for refusals that give no
        // reason, such as an unknown id.
        const char* error = "";
    };

    // Held by the fixture so that the lock made in a row's setUp outlasts that function and covers
    // the edit.
    std::unique_ptr<test::FolderLock> lock;     // a folder a case made unwritable

    void TearDown() override
    {
        // Unlocks first, or the base tear-down could not remove the contents of the locked folder.
        lock.reset();
        LibraryServiceTest::TearDown();
    }

    /** A fresh library and trash, scanned and announced, with the change count back at 0. */
    void resetLibrary()
    {
        // A lock left by the previous row would keep the deletions below from working.
        lock.reset();
        libraryRoot().deleteRecursively();
        trashFolder().deleteRecursively();
        writeInLibrary ("Song", "1");
        test::writeCurve (libraryRoot().getChildFile ("Pop/Other.qncurve"), "2", "Other");
        test::writeCurve (libraryRoot().getChildFile ("Pop/Song.qncurve"), "3", "Song");
        // Scans at once instead of waiting for the watch, so the ids 1, 2 and 3 can be looked up
        // when this returns.
        service->rescanLibrary();
        pumpMessages (20);
        changes.count = 0;
    }

    // Looks an entry up for a check. EXPECT is used because ASSERT can't stand in a function that
    // returns a value; an unknown id marks the test as failed and yields an empty entry, so the
    // caller's next comparison has something to read.
    const LibraryEntry& entry (const juce::String& id)
    {
        static const LibraryEntry none;
        const auto* found = service->getLibrary().findEntry (id);
        EXPECT_NE (found, nullptr) << id;
        return found != nullptr ? *found : none;
    }

    /** Runs an edit the library must refuse, on a fresh library: it fails with its error, no
        file changes and nothing is announced. Returns why it could not be run (a folder lock
        that did not take), else empty. */
    juce::String expectRefused (const Edit& edit)
    {
        resetLibrary();

        if (edit.setUp)
            edit.setUp (libraryRoot());

        // Checked before the edit runs: with a lock that did not take, the edit might succeed and
        // look like a failure of the library.
        if (lock != nullptr && ! lock->isLocked())
        {
            // Copied before the reset, which destroys the lock that knows the reason.
            const auto why = lock->whyUnlocked();
            lock.reset();
            return why;
        }

        // Takes in what setUp changed, such as a file named "Blocked", so that the scan text below
        // is a true picture from just before the edit.
        service->rescanLibrary();
        pumpMessages (0);
        changes.count = 0;
        const auto scan = service->getLibrary().scanText;

        juce::String error;
        EXPECT_FALSE (edit.run (*service, error));
        EXPECT_EQ (error, edit.error);
        // Compares the library's picture from before with the one after; the line below adds that
        // "Song" has kept its place.
        EXPECT_EQ (service->getLibrary().scanText, scan) << "no file changed";
        EXPECT_EQ (entry ("1").file, libraryRoot().getChildFile ("Song.qncurve"));
        pumpMessages (20);
        EXPECT_EQ (changes.count, 0);
        return {};
    }
};

TEST_F (LibraryEditTest, EachEditSavesAndAnnouncesOnce)
{
    // These rows must succeed. Each runs one edit on the fresh library and then checks both the
    // entry and the file behind it.
    const Edit edits[] {
        { "rename", {}, [] (LibraryService& s, juce::String&) { return s.renameReference ("1", " Tune "); },
          [this] (LibraryService& s, const juce::File& root)
          {
              // The name was given as " Tune ", so this also shows that the spaces around it are
              // cut off.
              EXPECT_EQ (entry ("1").name, "Tune");
              EXPECT_EQ (entry ("1").file, root.getChildFile ("Tune.qncurve"));
              EXPECT_FALSE (root.getChildFile ("Song.qncurve").exists());
              const auto curve = s.getCurve ("1");
              ASSERT_NE (curve, nullptr);
              EXPECT_EQ (curve->name, "Tune") << "no stale cached curve";
          } },
        { "colour", {}, [] (LibraryService& s, juce::String&) { return s.setReferenceColour ("1", "#ABCDEF"); },
          [this] (LibraryService& s, const juce::File&)
          {
              // Reads the file directly as well as through the service, so a colour changed only
              // in memory or only on disk would fail.
              const auto saved = loadCurveFile (entry ("1").file, nullptr);
              const auto curve = s.getCurve ("1");
              ASSERT_TRUE (saved.has_value() && curve != nullptr);
              EXPECT_EQ (saved->colour, "#ABCDEF");
              EXPECT_EQ (curve->colour, "#ABCDEF") << "no stale cached curve";
          } },
        { "move to the top level", {}, [] (LibraryService& s, juce::String&) { return s.moveReference ("2", ""); },
          [this] (LibraryService&, const juce::File& root) { EXPECT_EQ (entry ("2").file, root.getChildFile ("Other.qncurve")); } },
        { "move beside the same name", {}, [] (LibraryService& s, juce::String&) { return s.moveReference ("1", "Pop"); },
          [this] (LibraryService&, const juce::File& root)
          {
              // Pop already holds a "Song", so the arriving one becomes "Song (2)" in file name
              // and entry name alike, while the resident with id 3 keeps its own.
              EXPECT_EQ (entry ("1").file, root.getChildFile ("Pop/Song (2).qncurve"));
              EXPECT_EQ (entry ("1").name, "Song (2)");
              EXPECT_EQ (entry ("3").name, "Song");
          } },
        { "move into a new folder", {}, [] (LibraryService& s, juce::String&) { return s.moveReference ("1", "Live/2026"); },
          [this] (LibraryService&, const juce::File& root) { EXPECT_EQ (entry ("1").file, root.getChildFile ("Live/2026/Song.qncurve")); } },
        { "new folder", {}, [] (LibraryService& s, juce::String& e) { return s.createFolder (" Rock ", &e); },
          [] (LibraryService& s, const juce::File& root)
          {
              EXPECT_TRUE (root.getChildFile ("Rock").isDirectory());
              EXPECT_TRUE (s.getLibrary().folders.contains ("Rock"));
          } },
        { "delete", {}, [] (LibraryService& s, juce::String& e) { return s.deleteReference ("1", &e); },
          [] (LibraryService& s, const juce::File& root)
          {
              EXPECT_EQ (s.getLibrary().findEntry ("1"), nullptr);
              EXPECT_FALSE (root.getChildFile ("Song.qncurve").exists());
              // The deleted file must turn up in the Trash, which tells a move there from a
              // permanent removal.
              EXPECT_TRUE (trashFolder().getChildFile ("files/Song.qncurve").existsAsFile());
          } },
    };

    start();

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        resetLibrary();
        // Without a cached curve, the checks for stale ones in the rows above would pass even if
        // an edit forgot to drop it.
        ASSERT_NE (service->getCurve ("1"), nullptr);       // cached before the edit

        juce::String error;
        EXPECT_TRUE (edit.run (*service, error));
        EXPECT_EQ (error, "");
        edit.check (*service, libraryRoot());
        pumpMessages (20);
        // One edit, one notice, even where it both writes a file and moves it.
        EXPECT_EQ (changes.count, 1);
    }
}

TEST_F (LibraryEditTest, AFailedEditLeavesTheLibraryAndTellsWhy)
{
    // These rows must be refused. They range from bad names and unknown ids to obstacles on disk,
    // and each gives the exact message or none.
    const Edit edits[] {
        { "rename to nothing", {}, [] (LibraryService& s, juce::String&) { return s.renameReference ("1", "  ");  }, {} },
        { "rename of an unknown id", {}, [] (LibraryService& s, juce::String&) { return s.renameReference ("x", "Tune");  }, {} },
        { "colour of an unknown id", {}, [] (LibraryService& s, juce::String&) { return s.setReferenceColour ("x", "#ABCDEF");  }, {} },
        { "move out of the library", {}, [] (LibraryService& s, juce::String& e) { return s.moveReference ("1", "../Out", &e); },
          {}, "A folder name can't contain \"..\"." },
        { "move where a file is in the way", [] (const juce::File& root) { root.getChildFile ("Blocked").replaceWithText ("x"); },
          [] (LibraryService& s, juce::String& e) { return s.moveReference ("1", "Blocked", &e); },
          {}, "Couldn't create the folder \"Blocked\"." },
        { "hidden folder", {}, [] (LibraryService& s, juce::String& e) { return s.createFolder (".hidden", &e); },
          {}, "A folder name can't begin with \".\"." },
        { "folder above the library", {}, [] (LibraryService& s, juce::String& e) { return s.createFolder ("../evil", &e); },
          {}, "A folder name can't contain \"..\"." },
        { "new folder where a file is in the way", [] (const juce::File& root) { root.getChildFile ("Blocked").replaceWithText ("x"); },
          [] (LibraryService& s, juce::String& e) { return s.createFolder ("Blocked", &e); },
          {}, "Couldn't create the folder \"Blocked\"." },
        // 128 three-byte characters make a file name longer than any file system takes.
        { "rename to a name no file can have", {},
          [] (LibraryService& s, juce::String& e)
          {
              // 128 characters of three bytes make 384 bytes, above the usual limit of 255 for a
              // file name, so the name passes as text and fails only at the rename.
              return s.renameReference ("1", juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")), 128), &e);
          },
          {}, "Couldn't rename \"Song\"." },
        { "nameless folder", {}, [] (LibraryService& s, juce::String& e) { return s.createFolder ("  ", &e); },
          {}, "A folder needs a name." },
        { "delete without a Trash", [] (const juce::File&)
          {
              // Puts a plain file where the Trash folder belongs, after making sure its parent
              // exists. resetLibrary clears it away before the next row.
              trashFolder().getParentDirectory().createDirectory();
              trashFolder().replaceWithText ("not a folder");
          },
          [] (LibraryService& s, juce::String& e) { return s.deleteReference ("1", &e); },
          {}, "Couldn't delete \"Song\": the Trash can't be created." },
        { "delete of an unknown id", {}, [] (LibraryService& s, juce::String& e) { return s.deleteReference ("x", &e);  }, {} },
    };

    start();

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        // None of these rows takes a lock, so the returned reason must be empty; the assertions
        // about the refusal are made inside the call.
        EXPECT_EQ (expectRefused (edit), "");
    }
}

// Locked folders: where a lock does not take (a superuser without the capability to make a
// folder immutable, as in many containers) the test says it was skipped and why.
TEST_F (LibraryEditTest, ADeleteFromAFolderThatCantBeWrittenLeavesTheLibraryAndTellsWhy)
{
    // The same refused delete with the lock in three places: the library's top folder, a folder
    // inside it and one part of the Trash. The message has to name the right one.
    const Edit edits[] {
        { "delete from a library folder that can't be written",
          [this] (const juce::File& root) { lock = std::make_unique<test::FolderLock> (root); },
          [] (LibraryService& s, juce::String& e) { return s.deleteReference ("1", &e); },
          {}, "Couldn't delete \"Song\": the library folder can't be written." },
        { "delete from a folder that can't be written",
          [this] (const juce::File& root) { lock = std::make_unique<test::FolderLock> (root.getChildFile ("Pop")); },
          [] (LibraryService& s, juce::String& e) { return s.deleteReference ("3", &e); },
          {}, "Couldn't delete \"Song\": the folder \"Pop\" can't be written." },
        { "delete while the Trash can't be written",
          [this] (const juce::File&)
          {
              // Both folders are made before the lock, so the delete meets an existing Trash that
              // it can't write to, not one that it can't create.
              trashFolder().getChildFile ("files").createDirectory();
              trashFolder().getChildFile ("info").createDirectory();
              lock = std::make_unique<test::FolderLock> (trashFolder().getChildFile ("info"));
          },
          [] (LibraryService& s, juce::String& e) { return s.deleteReference ("1", &e); },
          {}, "Couldn't delete \"Song\": the Trash can't be written." },
    };

    start();

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);

        // Skipping leaves the whole test at the first row whose lock does not take, so later rows
        // are not tried.
        if (const auto why = expectRefused (edit); why.isNotEmpty())
            GTEST_SKIP() << edit.name << ": " << why;
    }
}

} // namespace
} // namespace quenlis
