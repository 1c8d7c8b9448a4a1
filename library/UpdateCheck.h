#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace quenlis
{

/** The update check's service: asks the maker's update host which version is current for this
    platform and compares it with the running version. The automatic check runs at most once per
    updateCheckIntervalMs for every instance and build on the machine (a stamp file beside
    settings.json). The editor reports the result in a dialog.

    The fetch runs on a short-lived thread of its own and speaks HTTP through libcurl, linked by
    this library alone; its result reaches the message thread. The free functions below without
    a thread are pure and callable from any thread.
*/

/** The maker's update host; QUENLIS_UPDATE_HOST may name another (see updateHost). */
inline constexpr const char* defaultUpdateHost = "https://brellow.audio";
inline constexpr const char* updateHostVariable = "QUENLIS_UPDATE_HOST";
inline constexpr const char* updateManifestPath = "/updates/quenlis_latest.json";
inline constexpr const char* updatePlatformKey = "linux";
inline constexpr const char* defaultDownloadPage = "https://brellow.audio/quenlis/download";
inline constexpr const char* updateStampName = ".update-check";

inline constexpr juce::int64 updateCheckIntervalMs = 72000000;      // 20 hours
inline constexpr int updateConnectionTimeoutMs = 5000;
inline constexpr int maxUpdateRedirects = 5;
inline constexpr int maxUpdateManifestBytes = 1 << 20;

/** True from the start of a check until its result reaches the message thread: at most one
    check runs at a time in the process. */
extern std::atomic<bool> updateCheckRunning;

/** What one check found, handed from the check's thread to the message thread. */
struct UpdateCheckResult
{
    juce::String runningVersion;
    bool manual = false;
    bool ok = false;                // a version was read
    bool updateAvailable = false;
    juce::String latestVersion;
    juce::String downloadPage;
};

/** True when latest is a later version than running: the dot-separated parts compared as
    leadingDigits from the left, missing parts counting as 0. */
bool isNewerVersion (const juce::String& latest, const juce::String& running);

/** The page to open: the trimmed text when it is an https address, else defaultDownloadPage. */
juce::String downloadPageOrDefault (const juce::String& page);

/** Reads a manifest text (outside JSON) into a result's ok, updateAvailable, latestVersion and
    downloadPage against the running version; the other fields stay as given. */
UpdateCheckResult readUpdateManifest (const juce::String& manifestText, UpdateCheckResult result);

/** The update host: QUENLIS_UPDATE_HOST when it holds an https address, or a plain http
    address on this machine (127.0.0.1 or localhost) for a test server; else
    defaultUpdateHost. Without a trailing slash. */
juce::String updateHost();

/** True when the check may request this address from that host: any https address, or, when
    the host itself is a plain http test server, an address on that same server. */
bool isPermittedUpdateAddress (const juce::String& address, const juce::String& host);

/** Requests the manifest from the host with the connection time-out, following at most
    maxUpdateRedirects redirects that stay permitted, and returns the body of a 2xx answer;
    empty on any failure or when the body exceeds maxUpdateManifestBytes. Verifies https peers.
    Blocks: the check's thread. */
juce::String fetchUpdateManifest (const juce::String& host);

/** The stamp file of the automatic check: ".update-check" beside settings.json. */
juce::File updateStampFile();

/** Whether the automatic check is due at nowMs (milliseconds since 1970): when the stamp is not
    a file, holds a time later than now (the clock went back), or one at least
    updateCheckIntervalMs old. A stamp that cannot be read counts as very old. */
bool isUpdateCheckDue (const juce::File& stamp, juce::int64 nowMs);

/** A function that runs a job on a new thread and says whether that thread started. */
using ThreadLauncher = std::function<bool (std::function<void()>)>;

/** Runs each job on a new thread named "Quenlis update". */
bool launchUpdateThread (std::function<void()> job);

/** When isUpdateCheckDue now, rewrites the stamp with the current time, before the check and
    whatever its outcome, and returns true: a failing check waits its interval too. Message
    thread. */
bool stampDueUpdateCheck();

/** Starts one check of the request's running version on a thread from launch, returns at once
    and says whether it started: never while another runs. The result (readUpdateManifest of the
    fetch from updateHost) reaches onResult on the message thread after updateCheckRunning has
    cleared; without a thread or a message loop the flag clears and onResult is not called.
    Message thread. */
bool startUpdateCheck (const UpdateCheckResult& request, const ThreadLauncher& launch,
                       std::function<void (const UpdateCheckResult&)> onResult);

} // namespace quenlis
