/*
 * Covers the update check from the request to the dialog, and the opening of web pages. The first
 * two tests need no server: they feed hand-made results to the functions that choose the dialog's
 * words and decide whether it appears at all. The fixture tests serve a manifest from a test
 * server, start checks and pump messages until updateCheckRunning clears, then count requests to
 * see which calls really went out.
 */
#include "library/UpdateCheckTestSupport.h"
#include "support/FakeXdgOpen.h"

#include <ui/base/OpenWebPage.h>
#include <ui/sheets/UpdateDialog.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

using test::running;
using test::UpdateCheckFixture;

//==============================================================================
TEST (UpdateDialog, TextsForEachOutcome)
{
    auto available = running ("1.0.2");
    available.ok = available.updateAvailable = true;
    available.latestVersion = "1.0.3";
    auto current = running ("1.0.2");
    current.ok = true;
    current.latestVersion = "1.0.2";

    const auto a = updateDialogTexts (available);
    EXPECT_EQ (a.title, "Quenlis 1.0.3 is available");
    EXPECT_EQ (a.message, "You have version 1.0.2. Download the new version from the Brellow website.");
    EXPECT_TRUE (a.offersDownload);

    const auto c = updateDialogTexts (current);
    EXPECT_EQ (c.title, "Quenlis is up to date");
    EXPECT_EQ (c.message, "You have the latest version (1.0.2).");
    EXPECT_FALSE (c.offersDownload);

    // Used just as running returns it: ok was never set, so the result counts as a failed check.
    const auto f = updateDialogTexts (running ("1.0.2"));
    EXPECT_EQ (f.title, "Couldn't check for updates");
    EXPECT_EQ (f.message, "Check your internet connection and try again later.");
    EXPECT_FALSE (f.offersDownload);
}

TEST (UpdateDialog, AutomaticChecksSpeakOnlyOfUpdates)
{
    juce::Component parent;

    // Runs through all four combinations. Without a parent none of them shows a dialog; with one,
    // either a manual check or an available update is enough.
    for (const bool manual : { false, true })
    {
        for (const bool update : { false, true })
        {
            UpdateDialogResult r { running ("1.0.2", manual), {} };
            r.ok = true;
            r.updateAvailable = update;
            EXPECT_FALSE (showsUpdateDialog (r));      // no parent
            r.parent = &parent;
            EXPECT_EQ (showsUpdateDialog (r), manual || update) << manual << update;
        }
    }

    // Here ok stays false, so an automatic check that fails is silent even though it has a parent.
    UpdateDialogResult failed { running ("1.0.2", false), {} };
    failed.parent = &parent;
    EXPECT_FALSE (showsUpdateDialog (failed));

    // The parent is destroyed at the closing brace below while the result still refers to it. The
    // result has to notice that and behave as if it had no parent.
    UpdateDialogResult gone { running ("1.0.2"), {} };
    {
        juce::Component deleted;
        gone.parent = &deleted;
    }
    EXPECT_FALSE (showsUpdateDialog (gone));
}

//==============================================================================
TEST_F (UpdateCheckFixture, OneCheckAtATimeAndTheFlagClearsAtTheResult)
{
    serveManifest ("1.0.3");
    int opened = 0;
    const auto openPage = [&opened] (const juce::String&) { ++opened; };

    // Holding the job instead of running it leaves the check in flight for as long as the test
    // wants, so the second call surely arrives while the first is running.
    std::function<void()> held;
    int launches = 0;
    const ThreadLauncher holdJob = [&] (std::function<void()> job) { ++launches; held = std::move (job); return true; };

    runUpdateCheck (nullptr, "1.0.2", true, holdJob, openPage);
    EXPECT_TRUE (updateCheckRunning.load());
    runUpdateCheck (nullptr, "1.0.2", true, holdJob, openPage);     // ignored while one runs
    EXPECT_EQ (launches, 1);

    held();     // the fetch, here on the message thread
    // Running the job does not end the check. The flag stays set until the result is handled in
    // the message loop, which pumpUntil drives.
    EXPECT_TRUE (updateCheckRunning.load());
    EXPECT_TRUE (test::pumpUntil ([] { return ! updateCheckRunning.load(); }));
    EXPECT_EQ (manifestRequests(), 1);
    EXPECT_EQ (opened, 0);      // no parent: nothing shown

    // On a thread of its own, to the end.
    runUpdateCheck (nullptr, "1.0.2", true);
    // A flag left set by the first check would make this call do nothing, and the request count
    // would stay at 1.
    EXPECT_TRUE (test::pumpUntil ([] { return ! updateCheckRunning.load(); }));
    EXPECT_EQ (manifestRequests(), 2);
}

TEST_F (UpdateCheckFixture, AutomaticCheckWritesTheStampFirstAndWaits)
{
    // The folder is missing too, so writing the stamp has to create it.
    const auto stamp = updateStampFile();
    ASSERT_FALSE (stamp.getParentDirectory().exists());
    serveManifest ("1.0.2");

    const auto before = juce::Time::currentTimeMillis();
    maybeCheckForUpdates (nullptr, "1.0.2");
    ASSERT_TRUE (stamp.existsAsFile());
    const auto written = stamp.loadFileAsString();
    // An empty text would pass this line as well, but it reads as 0 and then fails the comparison
    // with the time taken before the call.
    EXPECT_TRUE (written.containsOnly ("0123456789")) << written;
    EXPECT_GE (written.getLargeIntValue(), before);
    EXPECT_LE (written.getLargeIntValue(), juce::Time::currentTimeMillis());

    EXPECT_TRUE (test::pumpUntil ([] { return ! updateCheckRunning.load(); }));
    EXPECT_EQ (manifestRequests(), 1);

    maybeCheckForUpdates (nullptr, "1.0.2");        // within 20 hours
    // A started check sets the flag before the call returns, so finding it clear right away means
    // that none was started.
    EXPECT_FALSE (updateCheckRunning.load());
    EXPECT_EQ (stamp.loadFileAsString(), written);

    // A failed check is not retried either: the stamp was written before it ran.
    ASSERT_TRUE (stamp.replaceWithText (juce::String (juce::Time::currentTimeMillis() - updateCheckIntervalMs)));
    // The stamp is now at least one full interval old, so the next check is due. The server
    // answers it with status 500 to make it fail.
    server.setReply (updateManifestPath, { 500, {}, {} });
    maybeCheckForUpdates (nullptr, "1.0.2");
    EXPECT_TRUE (test::pumpUntil ([] { return ! updateCheckRunning.load(); }));
    EXPECT_EQ (manifestRequests(), 2);
    maybeCheckForUpdates (nullptr, "1.0.2");
    EXPECT_FALSE (updateCheckRunning.load());
    EXPECT_EQ (manifestRequests(), 2);
}

//==============================================================================
TEST_F (UpdateCheckFixture, WebPagesOpenWithoutAShell)
{
    test::FakeXdgOpen xdgOpen (home);

    // The address is full of characters a shell would act on: an ampersand, a substitution,
    // quotes, a semicolon and backticks. It has to arrive as one unchanged argument, so the whole
    // text is compared.
    const juce::String page = "https://brellow.audio/get?a=1&b=$(touch x) 'q\";ls`id`";
    ASSERT_TRUE (openWebPage (page));
    EXPECT_EQ (xdgOpen.takeOpened(), page + "\n");

    EXPECT_FALSE (openWebPage ({}));
    // Text that starts with dashes would reach xdg-open as an option instead of a page, so it is
    // refused before anything is launched.
    EXPECT_FALSE (openWebPage ("--help"));
}

} // namespace
} // namespace quenlis
