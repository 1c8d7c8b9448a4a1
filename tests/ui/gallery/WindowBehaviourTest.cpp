#include "support/LocalHttpServer.h"
#include "library/LibraryTestSupport.h"
#include "tests/ui/library/PanelTestSupport.h"
#include "tests/ui/shell/MainViewTestSupport.h"

#include <plugin/QuenlisProcessor.h>
#include <ui/sheets/TourMarker.h>
#include <ui/sheets/UpdateDialog.h>
#include <ui/shell/QuenlisEditor.h>
#include <ui/base/SlateAuroraLookAndFeel.h>

#include <gtest/gtest.h>

#include <functional>

// Behaviour that needs a window on screen (showing, keyboard focus, the mouse source of a
// drag): runs under the X server with the rest of the gallery.
namespace quenlis
{
namespace
{

using test::pumpUntil;
constexpr int generousMs = 30000;

/** A main view on the desktop, over a service in a temporary home. */
class ShownMainView : public test::MainViewFixture
{
protected:
    MainView& show()
    {
        auto& v = view != nullptr ? *view : build();
        v.addToDesktop (0);
        v.setVisible (true);
        return v;
    }

    void addReference()
    {
        test::writeCurve (libraryRoot().getChildFile ("Alpha.qncurve"), "a", "Alpha");
        service->rescanLibrary();
    }
};

//==============================================================================
TEST_F (ShownMainView, TourWaitsUntilNoSheetOrModalComponentIsInFront)
{
    auto& v = show();
    const auto missing = home.getChildFile ("missing.wav");
    juce::Component dialog;

    struct Blocker { const char* name; std::function<void()> open, close; };
    const Blocker blockers[] {
        { "settings sheet", [&] { v.toolbar.onSettingsClicked(); }, [&] { v.settingsSheet.onClose(); } },
        { "about sheet", [&] { v.toolbar.onLogoClicked(); }, [&] { v.aboutSheet.close(); } },
        { "new-reference sheet", [&] { v.referencesPanel.onAudioFile (missing); }, [&] { v.newReferenceSheet.close(); } },
        { "modal component", [&] { dialog.enterModalState (false); }, [&] { dialog.exitModalState (0); } },
    };

    for (const auto& b : blockers)
    {
        b.open();
        v.timerCallback();
        v.timerCallback();
        EXPECT_TRUE (v.tourPending) << b.name;
        EXPECT_FALSE (v.tourOverlay.isRunning()) << b.name;
        b.close();
    }

    test::deliverPendingMessages();
    ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    v.timerCallback();
    EXPECT_FALSE (v.tourPending);
    EXPECT_TRUE (v.tourOverlay.isRunning());

    // Offered once per window: after it ends, ticks do not bring it back.
    v.tourOverlay.finish();
    v.timerCallback();
    EXPECT_FALSE (v.tourOverlay.isRunning());
}

TEST_F (ShownMainView, TourStartsOnTheExampleOnlyWithAnEmptyLibraryAndNotOnceItsMarkerExists)
{
    struct Case { const char* name; bool reference, markerMeanwhile, runs, example; const char* lastTitle; };
    const Case cases[] {
        { "empty library", false, false, true, true, "Add Your First Reference" },
        { "a reference", true, false, true, false, "Choose A Reference" },
        { "marker written by another window", false, true, false, false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        libraryRoot().deleteRecursively();
        tourMarkerFile (service->getSharedFolder(), pluginTourKey).deleteFile();

        if (c.reference)
            addReference();
        else
            service->rescanLibrary();

        view.reset();
        auto& v = show();
        ASSERT_TRUE (v.tourPending);

        if (c.markerMeanwhile)
        {
            ASSERT_TRUE (writeTourMarker (service->getSharedFolder(), pluginTourKey));
        }

        v.timerCallback();
        EXPECT_FALSE (v.tourPending);
        EXPECT_EQ (v.tourOverlay.isRunning(), c.runs);
        EXPECT_EQ (v.tourModel.isDemo(), c.example);

        if (c.runs)
        {
            ASSERT_FALSE (v.tourOverlay.getSteps().empty());
            EXPECT_EQ (v.tourOverlay.getSteps().back().title, c.lastTitle);
            v.tourOverlay.finish();
        }

        view->removeFromDesktop();
    }
}

//==============================================================================
/** The update host pointed at a local server, so the automatic check stays on this machine;
    the check has been sent once its stamp beside settings.json exists. */
class AutomaticUpdateCheck : public ShownMainView
{
protected:
    void SetUp() override
    {
        ShownMainView::SetUp();
        ASSERT_TRUE (server.isListening());
        host = std::make_unique<test::ScopedEnvironment> (updateHostVariable, server.address());
        ASSERT_FALSE (updateCheckRunning.load());
    }

    void TearDown() override
    {
        EXPECT_TRUE (pumpUntil ([] { return ! updateCheckRunning.load(); }, generousMs));
        host.reset();
        ShownMainView::TearDown();
    }

    static bool sent()  { return updateStampFile().existsAsFile(); }

    /** Waits for the check's answer (the server answers 404: an automatic check says nothing). */
    bool answered (int requests)
    {
        return pumpUntil ([&] { return server.requestCount (updateManifestPath) == requests && ! updateCheckRunning.load(); },
                          generousMs);
    }

    test::LocalHttpServer server;
    test::ScopedEnvironment noProxy { "no_proxy", "127.0.0.1,localhost" };
    std::unique_ptr<test::ScopedEnvironment> host;
};

TEST_F (AutomaticUpdateCheck, WithoutAPendingTourTheOpeningPostsOneCheckThatRunsOnlyOnScreen)
{
    struct Case { const char* name; std::function<void()> beforeTheMessage; bool sends; };
    const Case cases[] {
        { "shown", [this] { show(); }, true },
        { "not shown yet", [] {}, false },
        { "closed", [this] { view.reset(); }, false },
    };

    ASSERT_TRUE (writeTourMarker (service->getSharedFolder(), pluginTourKey));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        updateStampFile().deleteFile();
        const auto requests = server.requestCount (updateManifestPath);
        view.reset();
        build();
        EXPECT_FALSE (view->tourPending);
        EXPECT_FALSE (sent()) << "posted, not run in the constructor";

        c.beforeTheMessage();
        test::deliverPendingMessages();
        EXPECT_EQ (sent(), c.sends);
        EXPECT_TRUE (answered (requests + (c.sends ? 1 : 0)));

        // Once per window: showing it later or ticking sends nothing more.
        updateStampFile().deleteFile();

        if (view != nullptr)
        {
            show();
            view->timerCallback();
            test::deliverPendingMessages();
            EXPECT_FALSE (sent());
            view->removeFromDesktop();
        }
    }
}

TEST_F (AutomaticUpdateCheck, APendingTourHoldsTheCheckUntilItEndsOnScreen)
{
    for (const bool hiddenAtTheEnd : { false, true })
    {
        SCOPED_TRACE (hiddenAtTheEnd ? "hidden at the end" : "shown at the end");
        updateStampFile().deleteFile();
        tourMarkerFile (service->getSharedFolder(), pluginTourKey).deleteFile();
        const auto requests = server.requestCount (updateManifestPath);
        view.reset();

        auto& v = show();
        ASSERT_TRUE (v.tourPending);
        test::deliverPendingMessages();
        EXPECT_FALSE (sent()) << "no check at the opening while the tour is pending";

        v.timerCallback();
        ASSERT_TRUE (v.tourOverlay.isRunning());
        test::deliverPendingMessages();
        EXPECT_FALSE (sent()) << "nor while it runs";

        if (hiddenAtTheEnd)
            v.setVisible (false);

        v.tourOverlay.finish();
        EXPECT_EQ (sent(), ! hiddenAtTheEnd);
        EXPECT_TRUE (answered (requests + (hiddenAtTheEnd ? 0 : 1)));
        v.removeFromDesktop();
    }
}

//==============================================================================
/** The plug-in window over a real processor, on the desktop. */
class ShownEditor : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();

        // No tour in front of the window, no update check from it.
        ASSERT_TRUE (writeTourMarker (Settings::productFolder(), pluginTourKey));
        ASSERT_TRUE (updateStampFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (updateStampFile().replaceWithText (juce::String (juce::Time::currentTimeMillis())));

        processor = std::make_unique<QuenlisProcessor>();
        editor = std::make_unique<QuenlisEditor> (*processor);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        TempHome::TearDown();
    }

    /** Gives the component the keyboard focus and waits until the window has it. */
    static bool focus (juce::Component& c)
    {
        return pumpUntil ([&] { c.grabKeyboardFocus(); return c.hasKeyboardFocus (false); }, generousMs);
    }

    /** Presses a key as the window's native peer delivers it; true when a component used it. */
    bool press (const juce::KeyPress& key)
    {
        auto* peer = editor->getPeer();
        return peer != nullptr && peer->handleKeyPress (key);
    }

    static juce::TextEditor* firstShownTextEditor (juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && field->isShowing())
                return field;

            if (auto* found = firstShownTextEditor (*child))
                return found;
        }

        return nullptr;
    }

    std::unique_ptr<QuenlisProcessor> processor;
    std::unique_ptr<QuenlisEditor> editor;
};

TEST_F (ShownEditor, BTypedIntoATextFieldIsTextAndSwitchesNothing)
{
    auto& listenB = processor->getListenBParameter();
    auto& v = editor->getMainView();
    const juce::KeyPress b ('b', {}, 'b');

    // Anywhere else a plain "b" reaches the window and switches, both ways.
    ASSERT_TRUE (focus (v.referencesPanel));
    EXPECT_TRUE (press (b));
    EXPECT_TRUE (listenB.get());
    EXPECT_TRUE (press (b));
    EXPECT_FALSE (listenB.get());

    // A text field of the settings sheet has the focus: the letter is typed, B stays off.
    v.toolbar.onSettingsClicked();
    auto* field = firstShownTextEditor (v.settingsSheet);
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (focus (*field));
    const auto before = field->getText();

    EXPECT_TRUE (press (b));
    EXPECT_FALSE (listenB.get());
    EXPECT_EQ (field->getText().length(), before.length() + 1);
    EXPECT_EQ (field->getText().removeCharacters ("b"), before.removeCharacters ("b"));
    EXPECT_FALSE (editor->keyPressed (b)) << "the window leaves it to the field";
    EXPECT_FALSE (listenB.get());

    // The sheet closes, the focus goes back to the list: "b" switches again.
    v.settingsSheet.onClose();
    ASSERT_TRUE (focus (v.referencesPanel));
    EXPECT_TRUE (press (b));
    EXPECT_TRUE (listenB.get());
}

//==============================================================================
/** A window holding a references panel, where rows are dragged (the main view's role), that
    notes the drags it starts. */
struct DragHost : juce::Component, juce::DragAndDropContainer
{
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override
    {
        started.add (details.description.toString());
    }

    juce::StringArray started;
};

class RowDrag : public test::PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        host.setLookAndFeel (&lnf);
        host.setBounds (0, 0, 400, 640);
        addCurve ("a", "Alpha");
        addCurve ("b", "Beta", "Pop");
        host.addAndMakeVisible (makePanel());
        host.addToDesktop (0);
        host.setVisible (true);
    }

    void TearDown() override
    {
        if (buttonDown)
            mouse (last, {});

        host.removeFromDesktop();
        host.removeChildComponent (panel.get());
        PanelTest::TearDown();
        host.setLookAndFeel (nullptr);
    }

    /** A mouse event at a point of the list, delivered by the window's native peer. */
    void mouse (juce::Point<float> inList, juce::ModifierKeys buttons)
    {
        auto* peer = host.getPeer();
        ASSERT_NE (peer, nullptr);
        last = inList;
        buttonDown = buttons.isAnyMouseButtonDown();
        const auto p = host.getLocalPoint (&panel->content, inList);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    SlateAuroraLookAndFeel lnf;
    DragHost host;
    juce::Point<float> last;
    bool buttonDown = false;
};

TEST_F (RowDrag, SixPixelsStartTheDragAndARowDroppedOnAFolderMovesThere)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto start = rowCentre (ReferenceRow::reference, indexOf ("a"));
    const auto header = rowCentre (ReferenceRow::folderHeader);

    mouse (start, left);
    mouse (start + juce::Point<float> (3.0f, 4.5f), left);      // 5.4 px: rounds to 5
    EXPECT_FALSE (host.isDragAndDropActive());
    EXPECT_TRUE (host.started.isEmpty());

    mouse (start + juce::Point<float> (3.0f, 5.4f), left);      // 6.2 px: rounds to 6
    EXPECT_TRUE (host.isDragAndDropActive());
    EXPECT_EQ (host.started, juce::StringArray ("quenlis-ref:a"));
    EXPECT_EQ (host.getCurrentDragDescription().toString(), "quenlis-ref:a");

    // Over the folder's header the panel shows where the row would go.
    for (int i = 1; i <= 4; ++i)
        mouse (start + (header - start) * (float) i / 4.0f, left);

    EXPECT_TRUE (panel->dragHovering);
    EXPECT_EQ (panel->dropTarget, juce::String ("Pop"));

    mouse (header, {});
    EXPECT_TRUE (pumpUntil ([this] { return ! host.isDragAndDropActive(); })) << "the drag image goes";
    ASSERT_NE (service->getLibrary().findEntry ("a"), nullptr);
    EXPECT_EQ (service->getLibrary().findEntry ("a")->folder, "Pop");
    EXPECT_TRUE (model.activations.empty()) << "a drag is no click";
    EXPECT_FALSE (panel->dragHovering);

    // A press released after less than 6 px is a click.
    model.view.openFolders = { "Pop" };
    panel->refresh();
    const auto beta = rowCentre (ReferenceRow::reference, indexOf ("b"));
    mouse (beta, left);
    mouse (beta + juce::Point<float> (0.0f, 5.0f), left);
    mouse (beta + juce::Point<float> (0.0f, 5.0f), {});
    EXPECT_EQ (host.started.size(), 1);
    ASSERT_EQ (model.activations.size(), 1u);
    EXPECT_EQ (model.activations[0].first, "b");
}

} // namespace
} // namespace quenlis
