#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace quenlis
{

/** The update check: asks the maker's update host which version is current for this platform,
    compares it with the running version and reports the outcome in a dialog over a parent
    component. The automatic check runs at most once per updateCheckIntervalMs for every
    instance and build on the machine (a stamp file beside settings.json) and speaks only when
    an update exists; a manual check reports every outcome.

    The fetch runs on a short-lived thread of its own; everything else on the message thread.
    The free functions below without a parent or thread are pure and callable from any thread.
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
    juce::WeakReference<juce::Component> parent;
    juce::String runningVersion;
    bool manual = false;
    bool ok = false;                // a version was read
    bool updateAvailable = false;
    juce::String latestVersion;
    juce::String downloadPage;
};

/** The leading decimal digits of a text as a number: 0 when it starts with anything else,
    the largest int64 when the digits run past it. */
juce::int64 leadingNumber (const juce::String& text);

/** True when latest is a later version than running: the dot-separated parts compared as
    leadingNumber from the left, missing parts counting as 0. */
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
    empty on any failure or when the body exceeds maxUpdateManifestBytes. Blocks: the check's
    thread. */
juce::String fetchUpdateManifest (const juce::String& host);

/** The stamp file of the automatic check: ".update-check" beside settings.json. */
juce::File updateStampFile();

/** Whether the automatic check is due at nowMs (milliseconds since 1970): when the stamp is not
    a file, holds a time later than now (the clock went back), or one at least
    updateCheckIntervalMs old. A stamp that cannot be read counts as very old. */
bool isUpdateCheckDue (const juce::File& stamp, juce::int64 nowMs);

/** Title, message and buttons of the dialog that reports a result. */
struct UpdateDialogTexts
{
    juce::String title, message;
    bool offersDownload = false;    // "Cancel" and "Download"; else one "OK"
};

UpdateDialogTexts updateDialogTexts (const UpdateCheckResult& result);

/** Whether a result that reached the message thread shows a dialog: only with a living parent,
    and for an automatic check only when an update exists. */
bool showsUpdateDialog (const UpdateCheckResult& result);

/** The result dialog, associated with the parent and using its look-and-feel, not opaque. */
std::unique_ptr<juce::AlertWindow> createUpdateDialog (const UpdateCheckResult& result, juce::Component* parent);

/** The automatic check: when isUpdateCheckDue, rewrites the stamp with the current time (first,
    whatever the outcome) and starts runUpdateCheck with manual false. Message thread. */
void maybeCheckForUpdates (juce::Component* parent, const juce::String& version);

/** Starts one check and returns at once; does nothing while another runs. Message thread. */
void runUpdateCheck (juce::Component* parent, const juce::String& version, bool manual);

/** A function that runs a job on a new thread and says whether that thread started. */
using ThreadLauncher = std::function<bool (std::function<void()>)>;

/** runUpdateCheck with the thread start and the page opener supplied: tests stand in for them. */
void runUpdateCheck (juce::Component* parent, const juce::String& version, bool manual,
                     const ThreadLauncher& launch, std::function<void (const juce::String&)> openPage);

/** The message thread's part: clears updateCheckRunning, then shows the dialog when
    showsUpdateDialog and opens the download page when it closes with "Download". */
void showUpdateResult (const UpdateCheckResult& result, std::function<void (const juce::String&)> openPage);

} // namespace quenlis
