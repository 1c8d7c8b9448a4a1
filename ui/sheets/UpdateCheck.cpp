/*
 * Fetches a JSON manifest from a host, compares the version it names with the running one and
 * reports the outcome in an alert window. maybeCheckForUpdates decides by a stamp file whether an
 * automatic check goes ahead; runUpdateCheck then claims updateCheckRunning and launches a job
 * that downloads and parses away from the message thread. The job posts its result back to
 * showUpdateResult, which may open the dialog. One UpdateCheckResult makes the whole trip, first
 * holding the request and later the findings as well. Each way a check can end has to clear the
 * flag, or later checks would be refused.
 */
#include "UpdateCheck.h"

#include "ui/base/OpenWebPage.h"
#include "engine/OutsideJson.h"
#include "library/FileStatus.h"
#include "library/Settings.h"
#include "ui/base/DialogHelpers.h"
#include "ui/base/Theme.h"

#include <cstring>
#include <limits>

namespace quenlis
{

std::atomic<bool> updateCheckRunning { false };

namespace
{
    constexpr const char* httpsScheme = "https://";
    constexpr const char* httpScheme = "http://";

    /** A JSON object (the framework takes arrays for objects too). */
    juce::DynamicObject* asObject (const juce::var& value)
    {
        return value.isArray() ? nullptr : value.getDynamicObject();
    }

    // Limited to ASCII so that c - '0' in leadingNumber is always 0 to 9.
    bool isAsciiDigit (juce::juce_wchar c)  { return c >= '0' && c <= '9'; }

    /** A plain http address whose host is this machine, without user information. */
    bool isLoopbackHttp (const juce::String& address)
    {
        if (! address.startsWith (httpScheme))
            return false;

        const auto rest = address.substring ((int) std::strlen (httpScheme));
        const auto authority = rest.upToFirstOccurrenceOf ("/", false, false)
                                   .upToFirstOccurrenceOf ("?", false, false)
                                   .upToFirstOccurrenceOf ("#", false, false);

        // Text before an '@' is user information and the real host follows it. In
        // "localhost:1@other" the host is "other", yet cutting at the colon would yield
        // "localhost".
        if (authority.containsChar ('@'))
            return false;

        const auto host = authority.upToFirstOccurrenceOf (":", false, false);
        // The whole host must match, so a longer name that merely begins with "localhost" is
        // refused.
        return host == "127.0.0.1" || host == "localhost";
    }

    /** The scheme and authority of an absolute address: "https://host:port". */
    juce::String originOf (const juce::String& address)
    {
        const auto schemeEnd = address.indexOf ("://");

        if (schemeEnd < 0)
            return {};

        const auto pathStart = address.indexOfChar (schemeEnd + 3, '/');
        return pathStart < 0 ? address : address.substring (0, pathStart);
    }

    /** Where a redirect's Location header points, seen from the address that answered. */
    juce::String resolveLocation (const juce::String& base, const juce::String& location)
    {
        if (location.contains ("://"))
            return location;

        if (location.startsWith ("//"))
            return base.upToFirstOccurrenceOf ("//", false, false) + location;

        if (location.startsWithChar ('/'))
            return originOf (base) + location;

        // The query goes first, since a slash inside it would otherwise count as the last one of
        // the path.
        const auto path = base.upToFirstOccurrenceOf ("?", false, false);
        return path.upToLastOccurrenceOf ("/", true, false) + location;
    }

    /** The whole body, or empty when it is longer than the manifest may be. */
    juce::String readBounded (juce::InputStream& stream)
    {
        juce::MemoryOutputStream body;

        // Asking for one byte over the limit tells a body of exactly 1048576 bytes, which is
        // accepted, from a longer one, and it bounds the memory used however much the server
        // sends.
        if (body.writeFromInputStream (stream, maxUpdateManifestBytes + 1) > maxUpdateManifestBytes)
            return {};

        return body.toString();
    }

    /** The leading digits of the first bytes of a regular file, as text. */
    juce::String stampDigits (const juce::File& stamp)
    {
        juce::FileInputStream in (stamp);

        if (! in.openedOk())
            return {};

        // 32 bytes are enough for any int64, which has at most 19 digits, and keep the read short
        // whatever the file's size. A failed or empty read yields no digits, which leadingNumber
        // turns into 0.
        char bytes[32] = {};
        const auto count = in.read (bytes, (int) sizeof (bytes));
        juce::String digits;

        for (int i = 0; i < count && isAsciiDigit ((juce::juce_wchar) bytes[i]); ++i)
            digits += bytes[i];

        return digits;
    }

    void openPageQuietly (const juce::String& page)
    {
        openWebPage (page);
    }
}

juce::int64 leadingNumber (const juce::String& text)
{
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;

    for (auto c : text)
    {
        if (! isAsciiDigit (c))
            break;

        const auto digit = (juce::int64) (c - '0');

        // Tests for overflow before it can happen. With value 922337203685477580, a digit 7 still
        // fits and gives exactly the largest int64, while a digit 8 returns the largest at once.
        if (value > (largest - digit) / 10)
            return largest;

        value = value * 10 + digit;
    }

    return value;
}

bool isNewerVersion (const juce::String& latest, const juce::String& running)
{
    const auto latestParts = juce::StringArray::fromTokens (latest, ".", {});
    const auto runningParts = juce::StringArray::fromTokens (running, ".", {});
    const auto count = std::max (latestParts.size(), runningParts.size());

    for (int i = 0; i < count; ++i)
    {
        // Reading past the end of a StringArray gives an empty string, hence 0, so "1.2" equals
        // "1.2.0". Parts compare as numbers: "1.10" is later than "1.9". A suffix is ignored, so
        // "0-beta" counts as 0.
        const auto a = leadingNumber (latestParts[i]);
        const auto b = leadingNumber (runningParts[i]);

        if (a != b)
            return a > b;
    }

    return false;
}

juce::String downloadPageOrDefault (const juce::String& page)
{
    const auto trimmed = page.trim();
    return trimmed.startsWith (httpsScheme) ? trimmed : juce::String (defaultDownloadPage);
}

UpdateCheckResult readUpdateManifest (const juce::String& manifestText, UpdateCheckResult result)
{
    // The findings are reset before anything is parsed, so each early return below reports a
    // failed check with the default page, whatever the caller passed in.
    result.ok = false;
    result.updateAvailable = false;
    result.latestVersion = {};
    result.downloadPage = defaultDownloadPage;

    const auto json = parseOutsideJson (manifestText.toRawUTF8(), manifestText.getNumBytesAsUTF8());
    // Each lookup gives null when the level above is missing or is not an object, so the single
    // test of release covers all three. The raw pointers belong to json, which must stay in scope
    // while they are used.
    auto* root = asObject (json);
    auto* releases = root != nullptr ? asObject (root->getProperty ("releases")) : nullptr;
    auto* release = releases != nullptr ? asObject (releases->getProperty (updatePlatformKey)) : nullptr;

    if (release == nullptr)
        return result;

    const auto version = release->getProperty ("version").toString().trim();

    if (version.isEmpty())
        return result;

    // An absent download_page reads as empty text and so falls back to the default page; only a
    // missing version makes the check fail.
    result.downloadPage = downloadPageOrDefault (release->getProperty ("download_page").toString());
    result.ok = true;
    result.latestVersion = version;
    result.updateAvailable = isNewerVersion (version, result.runningVersion);
    return result;
}

juce::String updateHost()
{
    auto host = juce::SystemStats::getEnvironmentVariable (updateHostVariable, {}).trim();

    while (host.endsWithChar ('/'))
        host = host.dropLastCharacters (1);

    const bool https = host.startsWith (httpsScheme) && host.length() > (int) std::strlen (httpsScheme);
    return https || isLoopbackHttp (host) ? host : juce::String (defaultUpdateHost);
}

bool isPermittedUpdateAddress (const juce::String& address, const juce::String& host)
{
    if (address.startsWith (httpsScheme))
        return true;

    return isLoopbackHttp (host) && (address == host || address.startsWith (host + "/"));
}

juce::String fetchUpdateManifest (const juce::String& host)
{
    auto address = host + updateManifestPath;

    // Redirects are followed here rather than by the client, so that none can lead the
    // request off https.
    for (int hop = 0; hop <= maxUpdateRedirects; ++hop)
    {
        // Checked on each pass, so the first address and each redirect target meet the same rule,
        // measured against the original host rather than the previous hop. Hop 0 is the first
        // request, which allows six requests in all; a redirect from the sixth ends the loop with
        // an empty result.
        if (! isPermittedUpdateAddress (address, host))
            return {};

        juce::StringPairArray headers;
        int status = 0;
        const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                 .withConnectionTimeoutMs (updateConnectionTimeoutMs)
                                 .withNumRedirectsToFollow (0)
                                 .withResponseHeaders (&headers)
                                 .withStatusCode (&status);
        const auto stream = juce::URL (address).createInputStream (options);

        if (stream == nullptr)
            return {};

        if (status >= 300 && status < 400)
        {
            // StringPairArray ignores case in its keys by default, so a "location" header is found
            // too.
            const auto location = headers["Location"].trim();

            if (location.isEmpty())
                return {};

            address = resolveLocation (address, location);
            continue;
        }

        return status >= 200 && status < 300 ? readBounded (*stream) : juce::String();
    }

    return {};
}

juce::File updateStampFile()
{
    return Settings::file().getSiblingFile (updateStampName);
}

bool isUpdateCheckDue (const juce::File& stamp, juce::int64 nowMs)
{
    // Only a regular file is read: a pipe in its place would block.
    if (! FileStatus::of (stamp).isRegularFile)
        return true;

    const auto last = leadingNumber (stampDigits (stamp));
    // The first test also keeps the difference from going negative. A stamp of 1000 is due again
    // at 72001000, but not at 72000999.
    return nowMs < last || nowMs - last >= updateCheckIntervalMs;
}

UpdateDialogTexts updateDialogTexts (const UpdateCheckResult& result)
{
    // Tested before ok, because readUpdateManifest sets ok for a found update as well. The last
    // return covers each kind of failure, including a manifest without a usable version.
    if (result.updateAvailable)
        return { "Quenlis " + result.latestVersion + " is available",
                 "You have version " + result.runningVersion + ". Download the new version from the Brellow website.",
                 true };

    if (result.ok)
        return { "Quenlis is up to date", "You have the latest version (" + result.runningVersion + ").", false };

    return { "Couldn't check for updates", "Check your internet connection and try again later.", false };
}

bool showsUpdateDialog (const UpdateCheckResult& result)
{
    return result.parent != nullptr && (result.manual || result.updateAvailable);
}

std::unique_ptr<juce::AlertWindow> createUpdateDialog (const UpdateCheckResult& result, juce::Component* parent)
{
    const auto texts = updateDialogTexts (result);
    auto window = std::make_unique<juce::AlertWindow> (texts.title, texts.message,
                                                       juce::MessageBoxIconType::NoIcon, parent);

    // Before the buttons: they are sized with the look-and-feel they are added under.
    if (parent != nullptr)
        window->setLookAndFeel (&parent->getLookAndFeel());

    window->setOpaque (false);

    if (texts.offersDownload)
    {
        addDialogButtons (*window, "Download", {}, {});
    }
    else
    {
        // Returns 0, which showUpdateResult does not treat as a download; only the choice 1 opens
        // the page.
        window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));

        // The window's only button.
        for (auto* child : window->getChildren())
        {
            if (auto* ok = dynamic_cast<juce::TextButton*> (child))
            {
                ok->setColour (juce::TextButton::buttonColourId, Theme::accent);
                ok->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
            }
        }
    }

    return window;
}

void showUpdateResult (const UpdateCheckResult& result, std::function<void (const juce::String&)> openPage)
{
    // Cleared ahead of the early return, so a silent automatic check frees the flag too, and ahead
    // of the dialog, so an open dialog does not hold up the next check.
    updateCheckRunning = false;

    if (! showsUpdateDialog (result))
        return;

    auto* parent = result.parent.get();
    // Keeps its own copy of the page, so it does not depend on result still existing when the
    // dialog closes.
    auto onClose = [page = result.downloadPage, openPage = std::move (openPage)] (int choice)
    {
        if (choice == 1 && openPage)
            openPage (page);
    };

    showModalOver (createUpdateDialog (result, parent).release(), parent, std::move (onClose));
}

void runUpdateCheck (juce::Component* parent, const juce::String& version, bool manual,
                     const ThreadLauncher& launch, std::function<void (const juce::String&)> openPage)
{
    // The exchange tests and claims the flag in one atomic step, so two callers cannot both start.
    // A call that finds it set is dropped, not queued, even a manual one.
    if (updateCheckRunning.exchange (true))
        return;

    UpdateCheckResult request;
    request.parent = parent;
    request.runningVersion = version;
    request.manual = manual;

    // Captures by value, because the job runs on after this function returns. The parent is only
    // carried along here and first looked at on the message thread, where a deleted one reads as
    // null.
    auto fetch = [request, openPage = std::move (openPage)]
    {
        auto result = readUpdateManifest (fetchUpdateManifest (updateHost()), request);

        // callAsync returns false when the message could not be posted; showUpdateResult will then
        // not run, so the flag is cleared here.
        if (! juce::MessageManager::callAsync ([result, openPage] { showUpdateResult (result, openPage); }))
            updateCheckRunning = false;
    };

    // Without a thread no result would ever clear the flag, and no check could run again.
    if (! launch || ! launch (std::move (fetch)))
        updateCheckRunning = false;
}

void runUpdateCheck (juce::Component* parent, const juce::String& version, bool manual)
{
    runUpdateCheck (parent, version, manual,
                    [] (std::function<void()> job)
                    {
                        // The returned bool says whether the thread started, which is the answer
                        // runUpdateCheck needs to decide whether to release the flag.
                        return juce::Thread::launch ([job = std::move (job)]
                        {
                            juce::Thread::setCurrentThreadName ("Quenlis update");
                            job();
                        });
                    },
                    openPageQuietly);
}

void maybeCheckForUpdates (juce::Component* parent, const juce::String& version)
{
    const auto stamp = updateStampFile();
    // One reading of the clock serves both the due test and the new stamp.
    const auto now = juce::Time::currentTimeMillis();

    if (! isUpdateCheckDue (stamp, now))
        return;

    // Written before the check, whatever its outcome: a failing check waits its 20 hours too.
    stamp.getParentDirectory().createDirectory();
    // Written as plain decimal text, the form stampDigits reads back.
    stamp.replaceWithText (juce::String (now));
    runUpdateCheck (parent, version, false);
}

} // namespace quenlis
