#include "UpdateCheck.h"

#include "engine/NumberText.h"
#include "engine/OutsideJson.h"
#include "library/FileStatus.h"
#include "library/Settings.h"

#include <juce_events/juce_events.h>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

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

        if (authority.containsChar ('@'))
            return false;

        const auto host = authority.upToFirstOccurrenceOf (":", false, false);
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

        const auto path = base.upToFirstOccurrenceOf ("?", false, false);
        return path.upToLastOccurrenceOf ("/", true, false) + location;
    }

    /** The leading digits of the first bytes of a regular file, as text. */
    juce::String stampDigits (const juce::File& stamp)
    {
        juce::FileInputStream in (stamp);

        if (! in.openedOk())
            return {};

        char bytes[32] = {};
        const auto count = in.read (bytes, (int) sizeof (bytes));
        juce::String digits;

        for (int i = 0; i < count && isAsciiDigit ((juce::juce_wchar) bytes[i]); ++i)
            digits += bytes[i];

        return digits;
    }

    //==============================================================================
    /** libcurl's process-wide set-up, done once by whichever check's thread comes first; never
        undone, as other code in the host's process may use libcurl too. */
    bool initialiseCurl()
    {
        static std::once_flag once;
        static bool ok = false;
        std::call_once (once, [] { ok = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK; });
        return ok;
    }

    struct CurlDeleter
    {
        void operator() (CURL* curl) const  { curl_easy_cleanup (curl); }
    };

    /** One request's answer as libcurl hands it over: the Location header of its head and the
        body of a 2xx answer, up to maxUpdateManifestBytes. */
    struct Answer
    {
        CURL* curl = nullptr;
        juce::String location;
        std::string body;
        bool bodySkipped = false;   // the transfer stopped at the body of an answer not 2xx

        long status() const
        {
            long code = 0;
            curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &code);
            return code;
        }

        static size_t onHeader (char* data, size_t size, size_t count, void* user)
        {
            auto& answer = *static_cast<Answer*> (user);
            const auto bytes = size * count;
            const juce::String line (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + bytes));

            // A new head (after an interim 1xx answer) starts with its status line.
            if (! line.contains (":") && line.startsWithIgnoreCase ("HTTP/"))
                answer.location = {};
            else if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase ("Location"))
                answer.location = line.fromFirstOccurrenceOf (":", false, false).trim();

            return bytes;
        }

        // Returning less than given stops the transfer.
        static size_t onBody (char* data, size_t size, size_t count, void* user)
        {
            auto& answer = *static_cast<Answer*> (user);
            const auto bytes = size * count;
            const auto status = answer.status();

            if (status < 200 || status >= 300)
            {
                answer.bodySkipped = true;
                return 0;
            }

            if (answer.body.size() + bytes > (size_t) maxUpdateManifestBytes)
                return 0;

            answer.body.append (data, bytes);
            return bytes;
        }
    };

    /** Requests one address without following redirects. The answer's head counts when it came
        in whole; a 2xx body only when it did too. False when nothing usable came. */
    bool requestOnce (const juce::String& address, Answer& answer)
    {
        if (! initialiseCurl())
            return false;

        const std::unique_ptr<CURL, CurlDeleter> curl (curl_easy_init());

        if (curl == nullptr)
            return false;

        answer.curl = curl.get();
        const auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;
        // Stalls count as failures as connections that do not come do: at under 100 bytes per
        // second for the time-out, rounded up to seconds.
        const long stallSeconds = (updateConnectionTimeoutMs + 999) / 1000;
        auto* handle = curl.get();

        const bool set = curl_easy_setopt (handle, CURLOPT_URL, address.toRawUTF8()) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, (long) updateConnectionTimeoutMs) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_LOW_SPEED_LIMIT, 100L) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_LOW_SPEED_TIME, stallSeconds) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_USERAGENT, userAgent.toRawUTF8()) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_HEADERFUNCTION, &Answer::onHeader) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_HEADERDATA, &answer) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, &Answer::onBody) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_WRITEDATA, &answer) == CURLE_OK;

        if (! set)
            return false;

        const auto result = curl_easy_perform (handle);
        return result == CURLE_OK || (result == CURLE_WRITE_ERROR && answer.bodySkipped);
    }
}

bool isNewerVersion (const juce::String& latest, const juce::String& running)
{
    const auto latestParts = juce::StringArray::fromTokens (latest, ".", {});
    const auto runningParts = juce::StringArray::fromTokens (running, ".", {});
    const auto count = std::max (latestParts.size(), runningParts.size());

    for (int i = 0; i < count; ++i)
    {
        const auto a = leadingDigits (latestParts[i]);
        const auto b = leadingDigits (runningParts[i]);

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
    result.ok = false;
    result.updateAvailable = false;
    result.latestVersion = {};
    result.downloadPage = defaultDownloadPage;

    const auto json = parseOutsideJson (manifestText.toRawUTF8(), manifestText.getNumBytesAsUTF8());
    auto* root = asObject (json);
    auto* releases = root != nullptr ? asObject (root->getProperty ("releases")) : nullptr;
    auto* release = releases != nullptr ? asObject (releases->getProperty (updatePlatformKey)) : nullptr;

    if (release == nullptr)
        return result;

    const auto version = release->getProperty ("version").toString().trim();

    if (version.isEmpty())
        return result;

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

    // Redirects are followed here rather than by libcurl, so that none can lead the request
    // off https.
    for (int hop = 0; hop <= maxUpdateRedirects; ++hop)
    {
        if (! isPermittedUpdateAddress (address, host))
            return {};

        Answer answer;

        if (! requestOnce (address, answer))
            return {};

        const auto status = answer.status();

        if (status >= 300 && status < 400)
        {
            if (answer.location.isEmpty())
                return {};

            address = resolveLocation (address, answer.location);
            continue;
        }

        return status >= 200 && status < 300 ? juce::String::fromUTF8 (answer.body.data(), (int) answer.body.size())
                                             : juce::String();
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

    const auto last = leadingDigits (stampDigits (stamp));
    return nowMs < last || nowMs - last >= updateCheckIntervalMs;
}

bool stampDueUpdateCheck()
{
    const auto stamp = updateStampFile();
    const auto now = juce::Time::currentTimeMillis();

    if (! isUpdateCheckDue (stamp, now))
        return false;

    stamp.getParentDirectory().createDirectory();
    stamp.replaceWithText (juce::String (now));
    return true;
}

bool launchUpdateThread (std::function<void()> job)
{
    return juce::Thread::launch ([job = std::move (job)]
    {
        juce::Thread::setCurrentThreadName ("Quenlis update");
        job();
    });
}

bool startUpdateCheck (const UpdateCheckResult& request, const ThreadLauncher& launch,
                       std::function<void (const UpdateCheckResult&)> onResult)
{
    if (updateCheckRunning.exchange (true))
        return false;

    auto fetch = [request, onResult = std::move (onResult)]
    {
        auto result = readUpdateManifest (fetchUpdateManifest (updateHost()), request);

        const auto posted = juce::MessageManager::callAsync ([result, onResult]
        {
            updateCheckRunning = false;

            if (onResult)
                onResult (result);
        });

        if (! posted)
            updateCheckRunning = false;
    };

    // Without a thread no result would ever clear the flag, and no check could run again.
    if (! launch || ! launch (std::move (fetch)))
    {
        updateCheckRunning = false;
        return false;
    }

    return true;
}

} // namespace quenlis
