/*
 * Checks the update check's dialogs from three sides: how they are built, what showing a result
 * does, and a whole check against a local HTTP server. The fixture supplies a window with a view
 * inside it as the dialogs' parent, and finds an open dialog as the currently modal component.
 * Dialogs close through the message loop, so a test that dismisses one pumps messages before it
 * goes on. The global running flag is shared by the tests, which check that it is cleared whether
 * or not a dialog appears.
 */
#include "support/LocalHttpServer.h"
#include "library/LibraryTestSupport.h"

#include <ui/sheets/UpdateDialog.h>
#include <ui/base/SlateAuroraLookAndFeel.h>
#include <ui/base/Theme.h>

#include <gtest/gtest.h>

// The update check's dialogs are alert windows, which live on the desktop: these run under
// the X server.
namespace quenlis
{
namespace
{

struct UpdateDialogFixture : testing::Test
{
    SlateAuroraLookAndFeel lnf;
    std::unique_ptr<juce::Component> window = std::make_unique<juce::Component>();
    juce::Component view;
    std::vector<juce::String> opened;

    // Only the window gets the look and feel; the view inherits it as a child, which is what the
    // dialog's look is later compared with.
    UpdateDialogFixture()
    {
        window->setLookAndFeel (&lnf);
        window->setSize (800, 600);
        view.setBounds (window->getLocalBounds());
        window->addAndMakeVisible (view);
    }

    ~UpdateDialogFixture() override
    {
        // A failed assertion can leave a dialog open. It is dismissed and its callback pumped
        // through here, while the members that callback may use still exist.
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);

        test::pumpMessages (20);
        window->setLookAndFeel (nullptr);
    }

    std::function<void (const juce::String&)> recordOpened()
    {
        // Captures the fixture, so the callback must not run after the fixture is gone.
        return [this] (const juce::String& page) { opened.push_back (page); };
    }

    // Without an update the latest version equals the running one, 1.0.2. A failed check gets the
    // same versions, so only the ok flag tells it from "up to date".
    UpdateDialogResult result (bool manual, bool ok, bool update)
    {
        UpdateDialogResult r;
        r.parent = &view;
        r.runningVersion = "1.0.2";
        r.manual = manual;
        r.ok = ok;
        r.updateAvailable = update;
        r.latestVersion = update ? "1.0.3" : "1.0.2";
        r.downloadPage = "https://brellow.audio/get";
        return r;
    }

    // Looks at direct children only and keeps their order, which the tests rely on when they index
    // the buttons.
    static std::vector<juce::TextButton*> buttonsOf (juce::Component& dialog)
    {
        std::vector<juce::TextButton*> buttons;

        for (auto* c : dialog.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c))
                buttons.push_back (b);

        return buttons;
    }

    static juce::AlertWindow* shownDialog()
    {
        // Null both when nothing is modal and when the modal component is no alert window.
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }
};

TEST_F (UpdateDialogFixture, ButtonsAndLookOfEachDialog)
{
    const auto available = createUpdateDialog (result (true, true, true), &view);
    EXPECT_EQ (available->getName(), "Quenlis 1.0.3 is available");
    // Compared by address: the dialog must use the window's own object, not the default look and
    // feel.
    EXPECT_EQ (&available->getLookAndFeel(), &lnf);
    EXPECT_FALSE (available->isOpaque());

    auto buttons = buttonsOf (*available);
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0]->getName(), "Cancel");
    EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (buttons[1]->getName(), "Download");
    EXPECT_TRUE (buttons[1]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (buttons[1]->findColour (juce::TextButton::buttonColourId), Theme::accent);
    EXPECT_EQ (buttons[1]->findColour (juce::TextButton::textColourOffId), juce::Colour (0xffffffff));

    for (const bool ok : { true, false })
    {
        const auto dialog = createUpdateDialog (result (true, ok, false), &view);
        EXPECT_EQ (dialog->getName(), ok ? "Quenlis is up to date" : "Couldn't check for updates");
        buttons = buttonsOf (*dialog);
        ASSERT_EQ (buttons.size(), 1u);
        EXPECT_EQ (buttons[0]->getName(), "OK");
        EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_EQ (buttons[0]->findColour (juce::TextButton::buttonColourId), Theme::accent);
        EXPECT_EQ (buttons[0]->findColour (juce::TextButton::textColourOffId), juce::Colour (0xffffffff));
    }
}

TEST_F (UpdateDialogFixture, DownloadOpensThePageAndCancelDoesNothing)
{
    for (const int choice : { 0, 1 })
    {
        // Set by hand, as no real check runs here, to see that delivering the result clears it.
        updateCheckRunning = true;
        // An automatic check, so this also shows that an available update is announced without
        // being asked for.
        showUpdateResult (result (false, true, true), recordOpened());
        EXPECT_FALSE (updateCheckRunning.load());

        auto* dialog = shownDialog();
        ASSERT_NE (dialog, nullptr);
        // The result names the view as parent, yet the dialog belongs to the window around it.
        EXPECT_EQ (dialog->getParentComponent(), window.get());
        dialog->exitModalState (choice);
        // The modal callback runs from the message loop, so the choice has no effect until
        // messages are pumped.
        test::pumpMessages (20);
    }

    // Both rounds share one list: a single entry means that choice 1 opened the page once and
    // choice 0 added nothing.
    EXPECT_EQ (opened, std::vector<juce::String> { "https://brellow.audio/get" });
}

TEST_F (UpdateDialogFixture, SilentUnlessThereIsSomeoneToTell)
{
    updateCheckRunning = true;
    showUpdateResult (result (false, true, false), recordOpened());     // automatic, up to date
    EXPECT_FALSE (updateCheckRunning.load());
    EXPECT_EQ (shownDialog(), nullptr);

    showUpdateResult (result (false, false, false), recordOpened());    // automatic, failed
    EXPECT_EQ (shownDialog(), nullptr);

    // Manual and with an update, a result that does show a dialog when its parent lives. Here the
    // parent is destroyed first, so its absence alone explains the silence.
    auto orphan = result (true, true, true);
    {
        juce::Component gone;
        orphan.parent = &gone;
    }
    updateCheckRunning = true;
    showUpdateResult (orphan, recordOpened());
    EXPECT_FALSE (updateCheckRunning.load());
    EXPECT_EQ (shownDialog(), nullptr);
}

TEST_F (UpdateDialogFixture, ManualCheckReportsWhatTheServerSaid)
{
    test::LocalHttpServer server;
    ASSERT_TRUE (server.isListening());
    // Keeps a proxy configured in the environment from taking the requests meant for this machine.
    test::ScopedEnvironment noProxy ("no_proxy", "127.0.0.1,localhost");
    test::ScopedEnvironment host (updateHostVariable, server.address());

    // 1.0.10 must count as newer than 1.0.2: as text it would sort before it, but the last part
    // compares as 10 against 2. The "<html>" reply comes with status 200, so that failure is due
    // to the body alone.
    const std::pair<std::string, const char*> cases[] {
        { R"({"releases": {"linux": {"version": "1.0.2"}}})", "Quenlis is up to date" },
        { R"({"releases": {"linux": {"version": "1.0.10"}}})", "Quenlis 1.0.10 is available" },
        { "<html>", "Couldn't check for updates" },
    };

    for (const auto& [body, title] : cases)
    {
        server.setReply (updateManifestPath, { 200, {}, body });
        runUpdateCheck (&view, "1.0.2", true);
        // The answer arrives through the message loop, so the dialog is waited for rather than
        // expected at once.
        ASSERT_TRUE (test::pumpUntil ([] { return shownDialog() != nullptr; })) << title;
        EXPECT_EQ (shownDialog()->getName(), title);
        EXPECT_FALSE (updateCheckRunning.load());
        shownDialog()->exitModalState (0);
        // Lets the old dialog go, or the next round's wait could end on it.
        test::pumpMessages (20);
    }

    // The window closed while the request ran: nothing is shown, and the next check can start.
    auto closing = std::make_unique<juce::Component>();
    window->addAndMakeVisible (*closing);
    // The server still replies "<html>", which brought up a dialog in the last round, so silence
    // here comes from the closed component.
    runUpdateCheck (closing.get(), "1.0.2", true);
    closing.reset();
    // With no dialog to wait for, the cleared flag is the sign that the check is over.
    EXPECT_TRUE (test::pumpUntil ([] { return ! updateCheckRunning.load(); }));
    EXPECT_EQ (shownDialog(), nullptr);
    // Three rounds and the closed one: 3 + 1 = 4, so the last request did reach the server.
    EXPECT_EQ (server.requestCount (updateManifestPath), 4);
}

} // namespace
} // namespace quenlis
