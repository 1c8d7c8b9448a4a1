/*
 * Carries an update check from its request to the dialog that reports the outcome. runUpdateCheck
 * packs the version and the manual flag into a request and gives startUpdateCheck a callback. That
 * callback joins the result with a weak reference to the parent and hands both to
 * showUpdateResult, which decides whether to speak and builds the window. The wording, that
 * decision and the window's construction depend only on the values passed in, so each can be
 * called without running a check.
 */
#include "UpdateDialog.h"

#include "ui/base/OpenWebPage.h"
#include "ui/base/DialogHelpers.h"
#include "ui/base/Theme.h"

namespace quenlis
{

namespace
{
    void openPageQuietly (const juce::String& page)
    {
        openWebPage (page);
    }
}

UpdateDialogTexts updateDialogTexts (const UpdateCheckResult& result)
{
    // Tested before ok, so an available update decides the text whatever ok says; a result with
    // neither flag set counts as a failed check.
    if (result.updateAvailable)
        return { "Quenlis " + result.latestVersion + " is available",
                 "You have version " + result.runningVersion + ". Download the new version from the Brellow website.",
                 true };

    if (result.ok)
        return { "Quenlis is up to date", "You have the latest version (" + result.runningVersion + ").", false };

    return { "Couldn't check for updates", "Check your internet connection and try again later.", false };
}

bool showsUpdateDialog (const UpdateDialogResult& result)
{
    // An automatic check that fails or finds nothing has both flags false and stays silent.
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
        // Returns 0, so closing with OK never matches the choice of 1 that opens the download
        // page.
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

void showUpdateResult (const UpdateDialogResult& result, std::function<void (const juce::String&)> openPage)
{
    // Cleared before the early return, because a check that shows no dialog must still let the
    // next one start.
    updateCheckRunning = false;

    if (! showsUpdateDialog (result))
        return;

    auto* parent = result.parent.get();
    // Page and opener are held by value: the dialog closes after this function has returned, when
    // result may be gone.
    auto onClose = [page = result.downloadPage, openPage = std::move (openPage)] (int choice)
    {
        if (choice == 1 && openPage)
            openPage (page);
    };

    // release() gives up ownership here, so from this call on showModalOver answers for the
    // window's lifetime.
    showModalOver (createUpdateDialog (result, parent).release(), parent, std::move (onClose));
}

void runUpdateCheck (juce::Component* parent, const juce::String& version, bool manual,
                     const ThreadLauncher& launch, std::function<void (const juce::String&)> openPage)
{
    UpdateCheckResult request;
    request.runningVersion = version;
    request.manual = manual;

    startUpdateCheck (request, launch,
                      [parent = juce::WeakReference<juce::Component> (parent), openPage = std::move (openPage)]
                      (const UpdateCheckResult& result)
                      {
                          showUpdateResult ({ result, parent }, openPage);
                      });
}

void runUpdateCheck (juce::Component* parent, const juce::String& version, bool manual)
{
    runUpdateCheck (parent, version, manual, launchUpdateThread, openPageQuietly);
}

void maybeCheckForUpdates (juce::Component* parent, const juce::String& version)
{
    if (stampDueUpdateCheck())
        runUpdateCheck (parent, version, false);
}

} // namespace quenlis
