#pragma once

#include "library/UpdateCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quenlis
{

/** The update check as the editor shows it: starts the service's check (library/UpdateCheck)
    for a parent component and reports the outcome in a dialog over it. An automatic check
    speaks only when an update exists; a manual check reports every outcome.

    Message thread.
*/

/** A check's result with the component its dialog shows over, which may go while the check
    runs. */
struct UpdateDialogResult : UpdateCheckResult
{
    juce::WeakReference<juce::Component> parent;
};

/** Title, message and buttons of the dialog that reports a result. */
struct UpdateDialogTexts
{
    juce::String title, message;
    bool offersDownload = false;    // "Cancel" and "Download"; else one "OK"
};

UpdateDialogTexts updateDialogTexts (const UpdateCheckResult& result);

/** Whether a result that reached the message thread shows a dialog: only with a living parent,
    and for an automatic check only when an update exists. */
bool showsUpdateDialog (const UpdateDialogResult& result);

/** The result dialog, associated with the parent and using its look-and-feel, not opaque. */
std::unique_ptr<juce::AlertWindow> createUpdateDialog (const UpdateCheckResult& result, juce::Component* parent);

/** The automatic check: when stampDueUpdateCheck, starts runUpdateCheck with manual false. */
void maybeCheckForUpdates (juce::Component* parent, const juce::String& version);

/** Starts one check and returns at once; does nothing while another runs. */
void runUpdateCheck (juce::Component* parent, const juce::String& version, bool manual);

/** runUpdateCheck with the thread start and the page opener supplied: tests stand in for them. */
void runUpdateCheck (juce::Component* parent, const juce::String& version, bool manual,
                     const ThreadLauncher& launch, std::function<void (const juce::String&)> openPage);

/** The message thread's part: clears updateCheckRunning, then shows the dialog when
    showsUpdateDialog and opens the download page when it closes with "Download". */
void showUpdateResult (const UpdateDialogResult& result, std::function<void (const juce::String&)> openPage);

} // namespace quenlis
