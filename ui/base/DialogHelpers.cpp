#include "DialogHelpers.h"

#include "Fonts.h"
#include "Theme.h"

namespace quenlis
{

namespace
{
    juce::TextButton* findButton (juce::AlertWindow& window, const juce::String& name)
    {
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getName() == name)
                return button;

        return nullptr;
    }

    float horizontalScale (const juce::AffineTransform& t)
    {
        return std::hypot (t.mat00, t.mat10);
    }

    /** Scale of a component's content as seen in an ancestor's coordinates. */
    float scaleWithin (const juce::Component& component, const juce::Component& ancestor)
    {
        float scale = 1.0f;

        for (auto* c = &component; c != nullptr && c != &ancestor; c = c->getParentComponent())
            scale *= horizontalScale (c->getTransform());

        return scale;
    }

    /** Deletes a modal dialog when the window it was shown over, or the component it was shown
        for, is deleted first: without it the framework stops tracking the dialog and it lives
        on, hidden, and may call back into a closed window. Owns itself; goes with the dialog. */
    class DialogGuard : private juce::ComponentListener
    {
    public:
        DialogGuard (juce::Component& d, juce::Component& owner, juce::Component& window)
            : dialog (&d), parent (&owner), top (&window)
        {
            for (auto* c : watched())
                if (c != nullptr)
                    c->addComponentListener (this);
        }

        const std::shared_ptr<bool> cancelled = std::make_shared<bool> (false);

    private:
        juce::Component::SafePointer<juce::Component> dialog, parent, top;

        std::array<juce::Component*, 3> watched() const
        {
            return { dialog.getComponent(), parent.getComponent(),
                     top.getComponent() != parent.getComponent() ? top.getComponent() : nullptr };
        }

        void componentBeingDeleted (juce::Component& component) override
        {
            auto* orphan = &component == dialog.getComponent() ? nullptr : dialog.getComponent();

            for (auto* c : watched())
                if (c != nullptr)
                    c->removeComponentListener (this);

            if (orphan != nullptr)
                *cancelled = true;

            delete this;
            delete orphan;
        }
    };

    /** Keeps Tab inside the dialog and puts its text fields first: the framework gives an alert
        window's buttons the first places in the order, so the keyboard went to "Cancel". */
    void keepKeyboardInside (juce::Component& dialog)
    {
        dialog.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

        for (auto* child : dialog.getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && ! field->isReadOnly())
                field->setExplicitFocusOrder (1);    // as the buttons: their places on screen decide
    }

    void applyWindowLook (juce::Component& dialog)
    {
        // An alert window sized its buttons with the look-and-feel it had when they were added.
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (&dialog))
        {
            juce::Array<juce::TextButton*> buttons;

            for (auto* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    buttons.add (button);

            auto& lf = alert->getLookAndFeel();
            const auto widths = lf.getWidthsForTextButtons (*alert, buttons);
            const auto height = lf.getAlertWindowButtonHeight();

            for (int i = 0; i < buttons.size(); ++i)
                buttons[i]->setSize (widths[i], height);
        }

        dialog.sendLookAndFeelChange();
    }
}

juce::String audioFileWildcard()
{
    return "*." + juce::String (audioFileExtensions).replace (";", ";*.");
}

juce::File existingFolderFor (const juce::File& wanted)
{
    for (auto folder = wanted; folder != juce::File(); folder = folder.getParentDirectory())
    {
        if (folder.isDirectory())
            return folder;

        if (folder.getParentDirectory() == folder)
            break;
    }

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::String pathFromHome (const juce::String& path, const juce::String& homePath)
{
    const auto home = homePath.trimCharactersAtEnd ("/");

    if (home.isNotEmpty() && (path == home || path.startsWith (home + "/")))
        return "~" + path.substring (home.length());

    return path;
}

bool isUsableNewText (const juce::String& text, const juce::String& initialText)
{
    const auto trimmed = text.trim();
    return trimmed.isNotEmpty() && trimmed != initialText.trim();
}

void addDialogButtons (juce::AlertWindow& window, const juce::String& confirmLabel,
                       const juce::String& editorName, const juce::String& initialText,
                       DialogTextProblem problemOf)
{
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window.addButton (confirmLabel, 1, juce::KeyPress (juce::KeyPress::returnKey));

    auto* confirm = findButton (window, confirmLabel);

    if (confirm == nullptr)
        return;

    confirm->setColour (juce::TextButton::buttonColourId, Theme::accent);
    confirm->setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    if (editorName.isEmpty())
        return;

    auto* editor = window.getTextEditor (editorName);

    if (editor == nullptr)
        return;

    // The line is owned by the field's callback, which goes with the field, after the window
    // has let go of its children.
    std::shared_ptr<juce::Label> line;

    if (problemOf)
    {
        line = std::make_shared<juce::Label>();     // unnamed: the window gives it no caption
        line->setComponentID (dialogProblemLabelName);
        line->setFont (Fonts::font (500, 11.0f));
        line->setColour (juce::Label::textColourId, Theme::yellow);
        line->setJustificationType (juce::Justification::centredLeft);
        line->setBorderSize ({});
        line->setSize (std::max (editor->getWidth(), 300), 16);
        window.addCustomComponent (line.get());
    }

    // A blank text is told about too, from the start: a field with the keyboard shows no
    // placeholder, so nothing else would say why the button is off.
    auto validate = [field = juce::Component::SafePointer<juce::TextEditor> (editor),
                     button = juce::Component::SafePointer<juce::TextButton> (confirm), initialText, problemOf, line]
    {
        if (field == nullptr || button == nullptr)
            return;

        const auto text = field->getText();
        const auto problem = problemOf ? problemOf (text) : juce::String();

        if (line != nullptr)
            line->setText (problem, juce::dontSendNotification);

        button->setEnabled (isUsableNewText (text, initialText) && problem.isEmpty());
    };

    editor->onTextChange = validate;
    validate();
}

void styleDialogTextEditor (juce::AlertWindow& window, const juce::String& editorName,
                            const juce::String& placeholder)
{
    auto* editor = window.getTextEditor (editorName);

    if (editor == nullptr)
        return;

    const auto font = Fonts::font (600, 13.0f);
    editor->setFont (font);
    editor->setIndents (10, 0);
    editor->setJustification (juce::Justification::centredLeft);
    editor->setSize (std::max (editor->getWidth(), 300), 32);

    if (placeholder.isNotEmpty())
        editor->setTextToShowWhenEmpty (placeholder, Theme::textMuted);

    editor->applyFontToAllText (font);
}

void showModalOver (juce::Component* dialog, juce::Component* parent, std::function<void (int)> onResult)
{
    if (dialog == nullptr)
        return;

    std::shared_ptr<bool> cancelled;

    // Before it shows: a window showing in front takes the keyboard for its first component.
    keepKeyboardInside (*dialog);

    if (parent != nullptr)
    {
        auto* top = parent->getTopLevelComponent();
        const auto scale = scaleWithin (*parent, *top);

        // Shown only once it is inside the window and in its place: an alert window starts as a
        // hidden window of its own, and showing it there first put it on screen for a moment,
        // which left a black block and a stale menu in a host's window without a compositor.
        top->addChildComponent (dialog);
        applyWindowLook (*dialog);

        if (! dialog->isTransformed() && std::abs (scale - 1.0f) > 1.0e-4f)
            dialog->setTransform (juce::AffineTransform::scale (scale));

        // The framework takes the centre through the inverse of the dialog's transform.
        dialog->setCentrePosition (top->getWidth() / 2, top->getHeight() / 2);
        dialog->setVisible (true);
        cancelled = (new DialogGuard (*dialog, *parent, *top))->cancelled;
    }

    auto callback = [cancelled, onResult = std::move (onResult)] (int result)
    {
        if ((cancelled == nullptr || ! *cancelled) && onResult)
            onResult (result);
    };

    // Only a dialog on screen or in a window of its own can take the keys: the parent's window
    // can be hidden or minimised.
    const auto takeFocus = dialog->isShowing() || dialog->isOnDesktop();
    dialog->enterModalState (takeFocus, juce::ModalCallbackFunction::create (std::move (callback)), true);
}

std::optional<TooltipSpot> tooltipSpotFor (const juce::String& text, const juce::String& tooltip,
                                           juce::Rectangle<float> area, float measuredWidth)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || measuredWidth <= area.getWidth() + 0.5f)
        return {};

    const auto spotText = tooltip.isNotEmpty() ? tooltip : text;

    if (spotText.isEmpty())
        return {};

    return TooltipSpot { area, spotText };
}

void drawTextWithTooltipSpot (std::vector<TooltipSpot>& spots, juce::Graphics& g, const juce::String& text,
                              juce::Justification justification, const juce::String& tooltip,
                              juce::Rectangle<float> area)
{
    g.drawText (text, area, justification, true);

    if (auto spot = tooltipSpotFor (text, tooltip, area, textWidth (g.getCurrentFont(), text)))
        spots.push_back (std::move (*spot));
}

juce::String tooltipAt (const std::vector<TooltipSpot>& spots, juce::Point<float> position)
{
    for (auto it = spots.rbegin(); it != spots.rend(); ++it)
        if (it->area.contains (position))
            return it->text;

    return {};
}

} // namespace quenlis
