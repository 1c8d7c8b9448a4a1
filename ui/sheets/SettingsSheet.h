#pragma once

#include <library/Settings.h>
#include <ui/base/EditorModel.h>
#include <ui/base/IconButton.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace quenlis
{

/** The global settings page: a full-window overlay inside the main view with a centred card
    holding the title, a close button and the scrolling form. Every change on the form is
    applied at once (stored through the LibraryService, then the processor is told); there is
    no OK or Cancel.

    Message thread only.
*/
class SettingsSheet : public juce::Component
{
public:
    /** The form inside the card's viewport: every control, the section headings, labels and
        paragraphs, and the turning of the controls into a Settings record. */
    class Content : public juce::Component
    {
    public:
        /** One streaming target's editors and remove button; children of the content. */
        struct TargetRow
        {
            TargetRow();

            juce::TextEditor name, loudness, truePeak;
            IconButton remove;
            StreamingTarget shown;      // the target the editors were filled with or last saved from
        };

        explicit Content (SettingsSheet& owner);
        ~Content() override;

        SettingsSheet& sheet;
        Settings settings;                  // the copy collecting starts from
        bool scaleTouched = false;          // the user picked a window size since opening
        std::vector<StreamingTarget> targets;

        juce::ComboBox limitBox, modeBox, vuCalibrationBox, windowSizeBox;
        juce::ToggleButton armedToggle, rmsToggle;
        juce::Label libraryPath;
        juce::TextButton changeButton, showButton, rescanButton, addTargetButton, resetTargetsButton;

        std::vector<std::unique_ptr<TargetRow>> rows;

        juce::Rectangle<int> protectionNoteArea, libraryNoteArea, aboutArea;
        int targetsTop = 0;
        int contentHeight = 800;

        std::unique_ptr<juce::FileChooser> chooser;

        /** Refills every control from a settings record without notification: the opening of
            the sheet. Window sizes that don't fit the display are shown but can't be chosen. */
        void fill (const Settings& source, const WindowFit& fit = {});

        /** A Settings record built from settings and the controls. A target value the form
            refuses keeps its row's shown value; refusal, when given, takes the reason. */
        Settings collect (juce::String* refusal = nullptr) const;

        /** Rebuilds one row per entry of targets, then lays the form and the sheet out again. */
        void rebuildTargets();

        /** Opens the folder chooser; a chosen folder becomes the library folder and is applied. */
        void chooseLibrary();

        /** The targets as the rows show them now, unapplied edits included (refused ones as
            collect takes them). */
        std::vector<StreamingTarget> collectTargets (juce::String* refusal = nullptr) const;

        /** Puts each refused value's text back to its row's shown value. */
        void revertRefusedValues();

        /** The rows' targets as just saved become what they show. */
        void takeSavedTargets (const std::vector<StreamingTarget>& saved);

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        void addTarget();
        void resetTargets();
        void removeTarget (size_t index);
        void rescanLibrary();
        void showLibraryFolder();
        void detachRows();

        std::vector<std::unique_ptr<TargetRow>> retiredRows;   // rows replaced by the last rebuild

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    explicit SettingsSheet (EditorModel& modelToUse);
    ~SettingsSheet() override;

    /** Hides the sheet; set by the main view. */
    std::function<void()> onClose;
    /** Called after a new window scale has been stored; set by the main view. */
    std::function<void()> onScaleChanged;

    EditorModel& model;
    IconButton closeButton;
    juce::Viewport viewport;
    std::unique_ptr<Content> content;
    juce::Rectangle<int> card;
    /** Why the last change could not be saved, or why a target value was refused; a refusal
        stays until the targets change or the sheet opens again, a save failure until a save
        succeeds. */
    juce::String notice;

    /** Covers the parent, refills the form from the current settings, lays out, shows itself in
        front and takes the keyboard focus. */
    void open();

    /** Stores the form's settings through the LibraryService and tells the processor; a changed
        window scale is announced through onScaleChanged. A file that can't be written is told
        in the notice; the settings hold for this session all the same. A target value that is
        refused saves nothing: its text goes back to the value the row showed, and the notice
        says why. */
    void apply();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;
    /** Escape without modifiers closes the sheet, as the close button does. */
    bool keyPressed (const juce::KeyPress&) override;

private:
    void close();
    void showNotice (const juce::String& text, bool isRefusal);

    bool noticeIsRefusal = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsSheet)
};

} // namespace quenlis
