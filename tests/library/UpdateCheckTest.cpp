/*
 * Covers the update check from its parts up to the complete run: comparing versions, reading the
 * manifest, choosing the host, fetching over HTTP and reporting on the message thread. The fetch
 * tests talk to a local server whose replies they set beforehand. A failed fetch gives an empty
 * string, which the manifest reader turns into a result that is not ok, so errors need no path of
 * their own. The flag updateCheckRunning admits one check at a time and has to fall again on every
 * outcome, including a thread that does not start.
 */
#include "library/UpdateCheckTestSupport.h"

#include <functional>
#include <vector>

namespace quenlis
{
namespace
{

using test::manifest;
using test::running;
using test::UpdateCheckFixture;

//==============================================================================
TEST (UpdateVersions, PartsCompareAsNumbersFromTheLeft)
{
    const std::tuple<const char*, const char*, bool> cases[] {
        { "1.0.10", "1.0.2", true },  { "1.1", "1.0.2", true },    { "1.0.2.0", "1.0.2", false },
        { "1.0.1", "1.0.2", false },  { "1.0.3-beta", "1.0.2", true }, { "1.0.2-beta", "1.0.2", false },
        { "2", "1.9.9", true },       { "1.0.2", "1.0.2", false }, { "1..1", "1.0.2", false },
        { "1.0.2.1", "1.0.2", true }, { "v2", "1.0.2", false },    { "99999999999999999999999", "1.0.2", true },
    };

    for (const auto& [latest, current, newer] : cases)
        EXPECT_EQ (isNewerVersion (latest, current), newer) << latest << " against " << current;
}

//==============================================================================
TEST (UpdateManifest, ReadsTheReleaseOfThisPlatform)
{
    // The argument is raw JSON, including its quotes, so a test can pass other types than text.
    // The spaces inside the quotes are trimmed from the version.
    const auto r = readUpdateManifest (manifest ("\" 1.0.10 \""), running ("1.0.2"));
    EXPECT_TRUE (r.ok);
    EXPECT_TRUE (r.updateAvailable);
    EXPECT_EQ (r.latestVersion, "1.0.10");
    EXPECT_EQ (r.downloadPage, "https://example.com/get");
    EXPECT_EQ (r.runningVersion, "1.0.2");
    EXPECT_TRUE (r.manual);

    const auto current = readUpdateManifest (manifest ("\"1.0.2\""), running ("1.0.2"));
    // A manifest without news is still ok; the two flags answer different questions.
    EXPECT_TRUE (current.ok);
    EXPECT_FALSE (current.updateAvailable);

    const auto number = readUpdateManifest (manifest ("1.1"), running ("1.0.2"));   // any value as its text
    EXPECT_EQ (number.latestVersion, "1.1");
    EXPECT_TRUE (number.updateAvailable);
}

TEST (UpdateManifest, AnythingElseIsNotOk)
{
    // These cover text that is not JSON, arrays or text where an object belongs, a release for
    // another platform only, a version that is missing or blank, and a last case that lacks its
    // closing brace. A version of "2" or "2.0" appears in several, so a reader that was too
    // lenient would report an update.
    const char* broken[] {
        "", "not json", "[]", "{}", R"({"releases": []})", R"({"releases": [{"linux": {"version": "2"}}]})",
        R"({"releases": {"linux": []}})", R"({"releases": {"linux": "2.0"}})", R"([{"releases": {"linux": {"version": "2"}}}])",
        R"({"releases": {"macos": {"version": "2.0"}}})", R"({"releases": {"linux": {"download_page": "https://x"}}})",
        R"({"releases": {"linux": {"version": "  "}}})", R"({"releases": {"linux": {"version": ""}}})",
        R"({"releases": {"linux": {"version": "2.0"}})",
    };

    for (const auto* text : broken)
    {
        const auto r = readUpdateManifest (text, running ("1.0.2"));
        EXPECT_FALSE (r.ok) << text;
        EXPECT_FALSE (r.updateAvailable) << text;
    }

    // Nesting this deep must be refused without using up the stack.
    const auto deep = std::string (100000, '[') + std::string (100000, ']');
    EXPECT_FALSE (readUpdateManifest (deep, running ("1.0.2")).ok);
}

TEST (UpdateManifest, DownloadPageMustBeHttps)
{
    // The first value is raw JSON again. Surrounding spaces are trimmed, but the scheme must be
    // lower-case https, so even "HTTPS" gets the default page. An unusable page does not spoil the
    // result; it is only replaced.
    const std::pair<const char*, const char*> cases[] {
        { "\"https://brellow.audio/get\"", "https://brellow.audio/get" },
        { "\"  https://brellow.audio/get \"", "https://brellow.audio/get" },
        { "\"http://brellow.audio/get\"", defaultDownloadPage },
        { "\"HTTPS://brellow.audio/get\"", defaultDownloadPage },
        { "\"javascript:alert(1)\"", defaultDownloadPage },
        { "\"\"", defaultDownloadPage },
        { "null", defaultDownloadPage },
        { "[\"https://a\"]", defaultDownloadPage },
    };

    for (const auto& [page, expected] : cases)
        EXPECT_EQ (readUpdateManifest (manifest ("\"2.0\"", page), running ("1.0.2")).downloadPage, expected) << page;

    // Here the key is absent altogether, as opposed to null above.
    EXPECT_EQ (readUpdateManifest (R"({"releases": {"linux": {"version": "2.0"}}})", running ("1.0.2")).downloadPage,
               defaultDownloadPage);
    // The built-in fallbacks have to meet the same rule as the values they replace.
    EXPECT_TRUE (juce::String (defaultDownloadPage).startsWith ("https://"));
    EXPECT_TRUE (juce::String (defaultUpdateHost).startsWith ("https://"));
}

//==============================================================================
TEST (UpdateHost, TheVariableMayNameHttpsOrALocalTestServer)
{
    // A trailing slash is dropped, so that a path can be appended. Two of the refused addresses
    // begin like the local one but lead elsewhere: in one it is just the start of a longer host
    // name, in the other it is the user part before the @. Comparing the beginning of the text
    // would accept both.
    const std::pair<const char*, const char*> cases[] {
        { "", defaultUpdateHost },
        { "https://updates.example.com/", "https://updates.example.com" },
        { "http://127.0.0.1:8123", "http://127.0.0.1:8123" },
        { "http://localhost:80/", "http://localhost:80" },
        { "http://example.com", defaultUpdateHost },
        { "http://127.0.0.1.example.com", defaultUpdateHost },
        { "http://127.0.0.1@example.com", defaultUpdateHost },
        { "file:///etc", defaultUpdateHost },
        { "https://", defaultUpdateHost },
        { "ftp://127.0.0.1", defaultUpdateHost },
    };

    for (const auto& [value, expected] : cases)
    {
        // Made anew in each round, so the variable holds this case's value when updateHost() reads
        // it.
        test::ScopedEnvironment env (updateHostVariable, value);
        EXPECT_EQ (updateHost(), expected) << value;
    }
}

TEST (UpdateHost, PlainHttpOnlyOnTheTestServerItself)
{
    const juce::String local = "http://127.0.0.1:8123";

    EXPECT_TRUE (isPermittedUpdateAddress ("https://brellow.audio/updates/quenlis_latest.json", defaultUpdateHost));
    // Any https address is permitted, even when the check started at the local server.
    EXPECT_TRUE (isPermittedUpdateAddress ("https://elsewhere.example/x", local));
    EXPECT_TRUE (isPermittedUpdateAddress (local + "/updates/quenlis_latest.json", local));
    EXPECT_FALSE (isPermittedUpdateAddress ("http://brellow.audio/updates/quenlis_latest.json", defaultUpdateHost));
    // A local address gets no exception by itself; plain http is allowed only if the configured
    // host is that same server.
    EXPECT_FALSE (isPermittedUpdateAddress ("http://127.0.0.1:8123/x", defaultUpdateHost));
    // Port 81234 begins with 8123, so the comparison must not stop in the middle of the port
    // number.
    EXPECT_FALSE (isPermittedUpdateAddress ("http://127.0.0.1:81234/x", local));
    EXPECT_FALSE (isPermittedUpdateAddress ("http://example.com/x", local));
    EXPECT_FALSE (isPermittedUpdateAddress ("file:///etc/passwd", local));
}

//==============================================================================
TEST_F (UpdateCheckFixture, FetchesTheManifest)
{
    serveManifest ("1.0.3");
    const auto r = readUpdateManifest (fetchUpdateManifest (updateHost()), running ("1.0.2"));
    EXPECT_TRUE (r.ok);
    EXPECT_TRUE (r.updateAvailable);
    EXPECT_EQ (r.latestVersion, "1.0.3");
}

TEST_F (UpdateCheckFixture, FollowsRedirectsThatStayPermitted)
{
    const juce::String path = updateManifestPath;
    // The first redirect gives an absolute path. The second gives only "two.json", which is
    // resolved against /moved/one.json and leads to /moved/two.json.
    server.setReply (path, { 302, "Location: /moved/one.json\r\n", {} });
    server.setReply ("/moved/one.json", { 301, "Location: two.json\r\n", {} });
    server.setReply ("/moved/two.json", { 200, {}, manifest ("\"1.0.4\"").toStdString() });
    EXPECT_EQ (readUpdateManifest (fetchUpdateManifest (updateHost()), running ("1.0.2")).latestVersion, "1.0.4");

    // Off https to another server: refused without asking it.
    server.setReply (path, { 302, "Location: http://example.invalid/latest.json\r\n", {} });
    EXPECT_EQ (fetchUpdateManifest (updateHost()), "");

    // A redirect without a Location has nowhere to go and counts as a failure.
    server.setReply (path, { 302, {}, {} });
    EXPECT_EQ (fetchUpdateManifest (updateHost()), "");

    // The reply points back to itself, so only the redirect limit ends the chain.
    server.setReply (path, { 302, "Location: " + path + "\r\n", {} });
    const auto before = manifestRequests();
    EXPECT_EQ (fetchUpdateManifest (updateHost()), "");
    // The first request plus one for each redirect that may be followed.
    EXPECT_EQ (manifestRequests() - before, maxUpdateRedirects + 1);
}

TEST_F (UpdateCheckFixture, ErrorAnswersAndOversizedBodiesGiveNothing)
{
    // The body is a valid manifest for a newer version, so this shows that the status alone makes
    // the fetch fail.
    server.setReply (updateManifestPath, { 500, {}, manifest ("\"9.0\"").toStdString() });
    EXPECT_EQ (fetchUpdateManifest (updateHost()), "");

    server.setReply (updateManifestPath, { 404, {}, "<html>gone</html>" });
    EXPECT_EQ (fetchUpdateManifest (updateHost()), "");

    // Spaces after the manifest leave it valid JSON. Together they are longer than the limit by
    // the length of the manifest, so size is the only reason to refuse the body.
    const auto padding = std::string ((size_t) maxUpdateManifestBytes, ' ');
    server.setReply (updateManifestPath, { 200, {}, manifest ("\"9.0\"").toStdString() + padding });
    EXPECT_EQ (fetchUpdateManifest (updateHost()).length(), 0);

    // Nothing listens on port 1: the connection is refused at once.
    EXPECT_EQ (fetchUpdateManifest ("http://127.0.0.1:1"), "");
}

TEST_F (UpdateCheckFixture, OneCheckAtATimeAndTheResultComesAfterTheFlagClears)
{
    serveManifest ("1.0.3");
    std::vector<UpdateCheckResult> results;
    // Runs when a result is delivered. The flag must already be down by then, so a listener could
    // start the next check from here.
    const auto onResult = [&results] (const UpdateCheckResult& r)
    {
        EXPECT_FALSE (updateCheckRunning.load());
        results.push_back (r);
    };

    std::function<void()> held;
    int launches = 0;
    // Keeps the job instead of running it and reports success, which holds the check between its
    // start and its fetch for as long as the test needs.
    const ThreadLauncher holdJob = [&] (std::function<void()> job) { ++launches; held = std::move (job); return true; };

    EXPECT_TRUE (startUpdateCheck (running ("1.0.2"), holdJob, onResult));
    EXPECT_TRUE (updateCheckRunning.load());
    EXPECT_FALSE (startUpdateCheck (running ("1.0.2"), holdJob, onResult));     // ignored while one runs
    EXPECT_EQ (launches, 1);

    held();     // the fetch, here on the message thread
    // The fetch is done, but its result still waits as a message. The flag stays up until the
    // message loop delivers it.
    EXPECT_TRUE (updateCheckRunning.load());
    EXPECT_TRUE (results.empty());
    EXPECT_TRUE (test::pumpUntil ([] { return ! updateCheckRunning.load(); }));
    // The wait ends as soon as the flag is down, so the flag must fall and the result arrive
    // within the same message.
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].latestVersion, "1.0.3");
    EXPECT_TRUE (results[0].updateAvailable);
    // The second start was ignored, so it sent no request either.
    EXPECT_EQ (manifestRequests(), 1);

    // On a thread of its own, to the end.
    serveManifest ("1.0.2");
    EXPECT_TRUE (startUpdateCheck (running ("1.0.2", false), launchUpdateThread, onResult));
    EXPECT_TRUE (test::pumpUntil ([] { return ! updateCheckRunning.load(); }));
    ASSERT_EQ (results.size(), 2u);
    EXPECT_TRUE (results[1].ok);
    EXPECT_FALSE (results[1].updateAvailable);
    // The manual flag passed at the start comes back in the result, so the receiver can tell an
    // automatic check from a requested one.
    EXPECT_FALSE (results[1].manual);
    EXPECT_EQ (manifestRequests(), 2);
}

TEST_F (UpdateCheckFixture, AThreadThatCannotStartLeavesNoCheckRunning)
{
    // The flag is raised before the launcher is asked, so it has to be taken back when the
    // launcher returns false. Otherwise every later check would be ignored.
    EXPECT_FALSE (startUpdateCheck (running ("1.0.2"), [] (std::function<void()>) { return false; }, {}));
    EXPECT_FALSE (updateCheckRunning.load());

    // An empty launcher counts as one that could not start, and must not be called.
    EXPECT_FALSE (startUpdateCheck (running ("1.0.2"), ThreadLauncher(), {}));
    EXPECT_FALSE (updateCheckRunning.load());
}

//==============================================================================
TEST_F (UpdateCheckFixture, StampDecidesTheAutomaticCheck)
{
    const auto stamp = updateStampFile();
    EXPECT_EQ (stamp, Settings::file().getSiblingFile (".update-check"));
    // Makes sure that the test writes its stamps inside the temporary home.
    EXPECT_TRUE (stamp.isAChildOf (home));

    // Both are in milliseconds. The time is fixed and passed in, so the limits below can be tested
    // to the millisecond.
    constexpr juce::int64 now = 1800000000000, hour = 3600000;
    EXPECT_TRUE (isUpdateCheckDue (stamp, now));    // missing
    ASSERT_TRUE (stamp.getParentDirectory().createDirectory());

    // A check is due once 20 hours have passed: at exactly 20 hours it is, one millisecond earlier
    // it is not. A stamp from the future is due as well, or a clock set back could put off the
    // check for a long time. Text after the digits is ignored, but a leading space, a minus sign,
    // no digits or a number too large make the stamp worthless, and a worthless stamp means due.
    const std::pair<juce::String, bool> cases[] {
        { juce::String (now - 19 * hour), false },
        { juce::String (now - 20 * hour + 1), false },
        { juce::String (now - 20 * hour), true },
        { juce::String (now - 400 * hour), true },
        { juce::String (now), false },
        { juce::String (now + 1), true },               // the clock went back
        { juce::String (now - hour) + "\n", false },
        { juce::String (now - hour) + "junk", false },
        { "", true }, { "garbage", true }, { "-5", true }, { " " + juce::String (now), true },
        { "99999999999999999999999999", true },
    };

    for (const auto& [text, due] : cases)
    {
        ASSERT_TRUE (stamp.replaceWithText (text));
        EXPECT_EQ (isUpdateCheckDue (stamp, now), due) << text;
    }

    // The file has to go first, since a folder cannot be created under a name that is in use.
    ASSERT_TRUE (stamp.deleteFile());
    ASSERT_TRUE (stamp.createDirectory());
    EXPECT_TRUE (isUpdateCheckDue (stamp, now));    // a folder of that name
}

} // namespace
} // namespace quenlis
