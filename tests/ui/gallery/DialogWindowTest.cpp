/*
 * Drives modal dialogs from creation to deletion: buttons and a text field are added, the dialog
 * is shown over an owner component, and its result comes back through a callback. The first
 * fixture checks an alert window that is never shown; the second builds a scaled window with a
 * view and a panel to show dialogs over. Results and text changes arrive as messages, so the tests
 * deliver pending messages before they look at the outcome. Once shown, a dialog is no longer the
 * test's to delete, and safe pointers watch for its end.
 */
#include "support/UiTestSupport.h"
#include "library/LibraryTestSupport.h"

#include <ui/base/DialogHelpers.h>
#include <ui/base/SlateAuroraLookAndFeel.h>
#include <ui/base/Theme.h>

#include <gtest/gtest.h>

// Alert windows live on the desktop, so these run under the X server.
namespace quenlis
{
namespace
{

// Members are destroyed in reverse order, so the alert window goes before the look-and-feel it
// draws with.
struct DialogFixture : testing::Test
{
    SlateAuroraLookAndFeel lnf;
    std::unique_ptr<juce::AlertWindow> window = std::make_unique<juce::AlertWindow> ("Rename", "", juce::MessageBoxIconType::NoIcon);

    // Searches the direct children only and gives null when no text button has that name, so
    // callers assert before they use the result.
    juce::TextButton* button (const juce::String& name)
    {
        for (auto* c : window->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getName() == name)
                return b;

        return nullptr;
    }
};

TEST_F (DialogFixture, ConfirmIsEnabledOnlyForAUsableNewName)
{
    window->addTextEditor ("name", "Drums");
    addDialogButtons (*window, "Rename", "name", "Drums");

    auto* confirm = button ("Rename");
    ASSERT_NE (confirm, nullptr);
    ASSERT_NE (button ("Cancel"), nullptr);
    EXPECT_EQ (confirm->findColour (juce::TextButton::buttonColourId), Theme::accent);
    EXPECT_TRUE (confirm->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (button ("Cancel")->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The field still holds the current name "Drums", so there is nothing to confirm yet.
    EXPECT_FALSE (confirm->isEnabled());

    auto* editor = window->getTextEditor ("name");

    // The text is trimmed before it is judged: blanks count as empty, and " Drums " is still the
    // old name.
    for (const auto& [text, enabled] : { std::pair { "Bass", true }, { "   ", false }, { " Drums ", false }, { "Drums 2", true } })
    {
        // The editor reports its change by a posted message, so the button follows only once that
        // is delivered.
        editor->setText (text, true);
        test::deliverPendingMessages();
        EXPECT_EQ (confirm->isEnabled(), enabled) << text;
    }
}

TEST_F (DialogFixture, WithoutEditorTheConfirmStaysEnabled)
{
    // With no editor name there is no text to judge, so nothing switches the button off.
    addDialogButtons (*window, "Download", {}, {});
    ASSERT_NE (button ("Download"), nullptr);
    EXPECT_TRUE (button ("Download")->isEnabled());
}

TEST_F (DialogFixture, StyledTextField)
{
    window->addTextEditor ("name", "");
    auto* editor = window->getTextEditor ("name");
    editor->setSize (200, 24);

    // A name that matches no editor changes nothing: the width set above stays.
    styleDialogTextEditor (*window, "other", "Folder name");
    EXPECT_EQ (editor->getWidth(), 200);

    styleDialogTextEditor (*window, "name", "Folder name");
    EXPECT_EQ (editor->getWidth(), 300);
    EXPECT_EQ (editor->getHeight(), 32);
    EXPECT_EQ (editor->getTextToShowWhenEmpty(), "Folder name");
    EXPECT_EQ (editor->getFont().getTypefaceStyle(), "SemiBold");
    EXPECT_EQ (editor->getLeftIndent(), 10);
}

//==============================================================================
struct ModalFixture : testing::Test
{
    SlateAuroraLookAndFeel lnf;
    // Held by pointer so that a test can close the window before the fixture ends.
    std::unique_ptr<juce::Component> window = std::make_unique<juce::Component>();
    juce::Component view, panel;
    std::vector<int> results;

    ModalFixture()
    {
        window->setLookAndFeel (&lnf);
        window->setSize (800, 600);
        view.setBounds (0, 0, 400, 300);
        // 400 x 300 at twice the size fills the 800 x 600 window.
        view.setTransform (juce::AffineTransform::scale (2.0f));   // the window at twice its natural size
        panel.setBounds (10, 10, 200, 100);
        window->addAndMakeVisible (view);
        view.addAndMakeVisible (panel);
    }

    ~ModalFixture() override
    {
        // Dialogs that are still finishing must be done while the window and the look-and-feel
        // exist. The look-and-feel is then detached, as it must not be destroyed while a component
        // uses it.
        test::deliverPendingMessages();

        if (window != nullptr)
            window->setLookAndFeel (nullptr);
    }

    // The callback keeps a pointer to the fixture and appends, so `results` also shows the order
    // and number of calls.
    std::function<void (int)> record()   { return [this] (int r) { results.push_back (r); }; }
};

/** Notes whether a component was ever shown as a window of its own. */
struct ShownOnDesktop : juce::ComponentListener
{
    // Latches: one moment of being visible and on the desktop together is enough, even if it is
    // over before the test looks.
    void componentVisibilityChanged (juce::Component& c) override    { seen = seen || (c.isVisible() && c.isOnDesktop()); }
    bool seen = false;
};

TEST_F (ModalFixture, DialogSitsCentredOverTheWindowAtItsScale)
{
    auto* dialog = new juce::AlertWindow ("Delete", "Move it to the Trash?", juce::MessageBoxIconType::NoIcon);
    addDialogButtons (*dialog, "Delete", {}, {});
    juce::Component::SafePointer<juce::Component> watch (dialog);

    // An alert window starts as a hidden window of its own: shown there for a moment, it left a
    // black block in a host's window.
    ASSERT_TRUE (dialog->isOnDesktop());
    ShownOnDesktop onDesktop;
    dialog->addComponentListener (&onDesktop);

    showModalOver (dialog, &panel, record());
    // The listener lives on this test's stack, so it comes off before the dialog can outlast it.
    dialog->removeComponentListener (&onDesktop);
    EXPECT_FALSE (onDesktop.seen);

    // The dialog becomes a child of the top window, outside the scaled view, so it needs a
    // transform of its own to match the view's scale of 2.
    EXPECT_EQ (dialog->getParentComponent(), window.get());
    EXPECT_EQ (&dialog->getLookAndFeel(), &lnf);
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_FLOAT_EQ (dialog->getTransform().mat00, 2.0f);
    EXPECT_FLOAT_EQ (dialog->getTransform().mat11, 2.0f);

    // Converted to window coordinates, the centre should be 800 / 2 and 600 / 2. One dialog pixel
    // is two window pixels here, hence the tolerance.
    const auto shown = window->getLocalArea (dialog, dialog->getLocalBounds()).getCentre();
    EXPECT_NEAR (shown.x, 400, 2);
    EXPECT_NEAR (shown.y, 300, 2);

    // Buttons were sized again with the window's look-and-feel.
    for (auto* c : dialog->getChildren())
    {
        if (auto* b = dynamic_cast<juce::TextButton*> (c))
        {
            EXPECT_EQ (b->getHeight(), 30);
        }
    }

    // This only ends the modal state; the callback and the deletion follow with the messages.
    dialog->exitModalState (1);
    test::deliverPendingMessages();
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_EQ (watch.getComponent(), nullptr);
}

// A name dialog in a window on the desktop: what the user types goes into its field at once,
// Tab goes round the field and the enabled buttons, Return confirms and Escape cancels.
TEST_F (ModalFixture, TheKeyboardGoesToTheFieldAndStaysInTheDialog)
{
    window->addToDesktop (0);
    window->setVisible (true);
    window->toFront (true);
    // The window system grants focus in its own time, and the field cannot take the keyboard until
    // the window has it.
    ASSERT_TRUE (test::pumpUntil ([&] { return window->getPeer()->isFocused(); }, 10000));

    // Keys enter at the window's peer, as real ones do, and so reach whichever component has the
    // focus.
    auto keys = [&] (const juce::KeyPress& key) { window->getPeer()->handleKeyPress (key); };
    const juce::KeyPress tab (juce::KeyPress::tabKey), escape (juce::KeyPress::escapeKey), ret (juce::KeyPress::returnKey);

    // Builds a new dialog for each round, since a dismissed one is deleted.
    auto open = [&]
    {
        auto* dialog = new juce::AlertWindow ("Rename", "", juce::MessageBoxIconType::NoIcon);
        dialog->addTextEditor ("name", "Drums");
        addDialogButtons (*dialog, "Rename", "name", "Drums");
        showModalOver (dialog, &panel, record());
        return dialog;
    };

    auto* dialog = open();
    auto* field = dialog->getTextEditor ("name");
    juce::TextButton* cancel = nullptr;
    juce::TextButton* rename = nullptr;

    for (auto* c : dialog->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c))
            (b->getName() == "Cancel" ? cancel : rename) = b;

    ASSERT_TRUE (field != nullptr && cancel != nullptr && rename != nullptr);
    EXPECT_TRUE (field->hasKeyboardFocus (false));
    EXPECT_EQ (field->getHighlightedText(), "Drums");

    // "Rename" is off for the unchanged name, so Tab skips it. The focused button shows it.
    const auto edge = [] (juce::Component& c)
    {
        // The middle of the top row lies on the button's outline, so this one pixel tells whether
        // the outline is drawn stronger.
        const auto image = c.createComponentSnapshot (c.getLocalBounds());
        return image.getPixelAt (c.getWidth() / 2, 0);
    };

    const auto outlineAtRest = edge (*cancel);
    keys (tab);
    EXPECT_TRUE (cancel->hasKeyboardFocus (false));
    EXPECT_GT (edge (*cancel).getAlpha(), outlineAtRest.getAlpha());    // lilac, not the faint outline
    keys (tab);
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    // Typing at once, before the window has gone through its messages, replaces the selected
    // name; Tab then reaches "Rename" too and comes back.
    keys (juce::KeyPress ('B', {}, 'B'));
    test::deliverPendingMessages();
    EXPECT_EQ (field->getText(), "B");
    EXPECT_TRUE (rename->isEnabled());

    // Starting from the field, three Tabs visit both buttons and wrap round to where they began.
    for (auto* expected : std::initializer_list<juce::Component*> { cancel, rename, field })
    {
        keys (tab);
        EXPECT_TRUE (expected->hasKeyboardFocus (false)) << expected->getName();
    }

    keys (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (rename->hasKeyboardFocus (false));
    // Back to the field, so that Return is pressed there and not on the focused button.
    keys (tab);

    keys (ret);
    test::deliverPendingMessages();
    EXPECT_EQ (results, std::vector<int> { 1 });

    open();
    keys (escape);
    test::deliverPendingMessages();
    // Escape adds 0 after the 1 from Return; neither dialog reports twice.
    EXPECT_EQ (results, (std::vector<int> { 1, 0 }));

    window->removeFromDesktop();
}

TEST_F (ModalFixture, ClosingTheWindowTakesTheDialogWithIt)
{
    auto* dialog = new juce::AlertWindow ("Rename", "", juce::MessageBoxIconType::NoIcon);
    juce::Component::SafePointer<juce::Component> watch (dialog);
    showModalOver (dialog, &panel, record());

    // The view and the panel are fixture members and outlive the window, so they are taken out of
    // it first.
    view.removeChildComponent (&panel);
    window->removeChildComponent (&view);
    // The fixture's destructor skips this step once `window` is null, so it is done here.
    window->setLookAndFeel (nullptr);
    window.reset();

    // The dialog is gone at once, before messages are delivered. Nobody answered it, so the
    // callback is not called, and no modal entry stays behind to block input.
    EXPECT_EQ (watch.getComponent(), nullptr);
    test::deliverPendingMessages();
    EXPECT_TRUE (results.empty());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (ModalFixture, DeletingTheOwnerTakesTheDialogWithIt)
{
    auto owner = std::make_unique<juce::Component>();
    view.addAndMakeVisible (*owner);
    auto* dialog = new juce::AlertWindow ("Rename", "", juce::MessageBoxIconType::NoIcon);
    juce::Component::SafePointer<juce::Component> watch (dialog);
    showModalOver (dialog, owner.get(), record());

    // The window stays open and the dialog is not a child of the owner, so its end has to come
    // from the owner's deletion itself.
    owner.reset();
    EXPECT_EQ (watch.getComponent(), nullptr);
    test::deliverPendingMessages();
    EXPECT_TRUE (results.empty());
}

TEST_F (ModalFixture, WithoutParentTheDialogStaysWhereItIs)
{
    auto* dialog = new juce::Component();
    dialog->setBounds (5, 6, 50, 40);
    juce::Component::SafePointer<juce::Component> watch (dialog);
    // Without an owner there is no window to move into or centre over; the modal state, the
    // callback and the deletion work as before.
    showModalOver (dialog, nullptr, record());

    EXPECT_EQ (dialog->getParentComponent(), nullptr);
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (5, 6));
    EXPECT_TRUE (dialog->isCurrentlyModal());

    dialog->exitModalState (0);
    test::deliverPendingMessages();
    EXPECT_EQ (results, std::vector<int> { 0 });
    EXPECT_EQ (watch.getComponent(), nullptr);
}

} // namespace
} // namespace quenlis
