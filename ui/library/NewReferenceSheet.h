#pragma once

#include "NewReferenceLayout.h"

#include <library/LibraryService.h>
#include <ui/base/DialogHelpers.h>
#include <ui/base/IconButton.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quenlis
{

/** The overlay card that turns one audio file into a new library reference: it checks the file,
    starts its analysis at once, shows progress and the partial curve, proposes a name, folder
    and colour, warns about a taken name or a file already in the library, and hands the job with
    the user's choices to the library service, which writes the curve file when the analysis is
    done. Owned hidden by the main view; shown only through setFile.

    Message thread. Takes its job's record when the service announces a job change; while shown,
    a 20 Hz timer follows the library and the chosen folder's writability.
*/
class NewReferenceSheet : public juce::Component,
                          public juce::TooltipClient,
                          public juce::Timer,
                          public juce::ChangeListener
{
public:
    NewReferenceSheet (LibraryService& service, const juce::String& makeActiveText);
    ~NewReferenceSheet() override;

    /** Receives the job id after a commit, and whether its reference should become the active
        one once saved (the main view acts on that; the job does not keep it). */
    std::function<void (int jobId, bool makeActive)> onAdded;

    std::vector<TooltipSpot> tooltipSpots;      // texts shortened at the last paint
    LibraryService& library;
    int jobId = 0;                              // the uncommitted job of the current file; 0 = none
    juce::File file;
    juce::String fileError;                     // empty when the file passed its checks
    juce::String fileInfo;                      // format, rate, depth, channels, duration
    juce::String fileNote;                      // what a file that ends early is made of; else empty
    juce::String defaultName;
    juce::String sourceHash;                    // SHA-256 of the file's head; empty when unreadable
    std::int64_t sourceSize = 0;                // bytes
    juce::String colour;                        // "#RRGGBB", upper case
    bool makeActive = true;
    bool replaceExisting = false;
    bool newFolderMode = false;
    juce::File unwritable;                      // the folder the chosen one's curve file cannot go into; none when it can
    juce::String writeError;                    // why, and what to do; empty when the file can be written
    int ticksSinceWriteCheck = 0;
    int laidOutMessageLines = 1;                // the message's lines at the last layout

    IconButton closeButton;
    juce::TextButton changeButton;
    juce::TextButton cancelButton;
    juce::TextButton addButton;
    juce::TextButton replaceButton;
    juce::TextEditor nameEditor;
    juce::TextEditor newFolderEditor;
    juce::ComboBox folderBox;
    juce::ToggleButton makeActiveToggle;

    std::array<juce::Rectangle<int>, newReferenceSwatchCount> swatchBounds;
    juce::Rectangle<int> cardBounds, fileBox, curveBox, plotBounds, errorBox, nameRow, messageArea,
                         folderRow, newFolderRow, colourRow, footerArea;

    std::unique_ptr<juce::FileChooser> chooser;
    std::optional<JobState> job;                // the latest copy of the job's record

    /** Where the open panel starts: the sheet's file while it exists, else the Music folder, or
        the nearest folder above it that exists. */
    juce::File chooserStart() const;

    /** Opens the open panel for one audio file; a chosen file goes to setFile. */
    void chooseFile();

    /** Takes a new file (cancelling the current job), checks it, starts its analysis when it
        passes, prepares name, colour and folder and shows the sheet in front. */
    void setFile (const juce::File& newFile);

    /** Recomputes the collision line, the name field's outline and the commit button. */
    void updateButtons();

    /** The library folder the reference goes to; "" for the top level. */
    juce::String chosenFolderName() const;

    /** Finds out whether the chosen folder takes a curve file, and says so when it does not.
        Made when the sheet opens, when another folder is chosen, at commit and, while the folder
        cannot be written, every writeRecheckTicks timer ticks (the user may mend it meanwhile). */
    void checkWritable();
    static constexpr int writeRecheckTicks = 20;

    /** Hands the job and the choices to the service and hides the sheet; when the chosen folder
        cannot be written, keeps the sheet open with every choice and says so. */
    void commit();

    /** Cancels the job and hides the sheet. */
    void close();

    /** The message as drawn under the name field, one text per line: the write failure's lines
        while the folder cannot be written (nothing is saved then, so no collision or duplicate
        line), else the collision or duplicate lines, else the note on a file that ends early;
        empty when none shows. */
    juce::StringArray messageLines() const;
    juce::StringArray writeErrorLines() const;

    /** The footer: where the curve file is saved, or that nothing is while it cannot be. */
    juce::String footerText() const;

    /** The failure text and its hint, wrapped to a width in px, at most errorTextMaxLines lines
        (the last one holding the rest). */
    static constexpr int errorTextMaxLines = 4;
    juce::StringArray errorTextLines (const juce::String& failure, int width) const;

    /** True when the sheet's file is already in the library; the first such entry in entry. */
    const LibraryEntry* duplicateEntry() const;

    /** Escape without modifiers cancels, as the Cancel button does. */
    bool keyPressed (const juce::KeyPress&) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    void paintFileBox (juce::Graphics&);
    void paintErrorBox (juce::Graphics&, juce::Rectangle<int> box, const juce::String& failure);
    void paintPreview (juce::Graphics&);
    void paintRows (juce::Graphics&);

    JUCE_DECLARE_WEAK_REFERENCEABLE (NewReferenceSheet)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewReferenceSheet)
};

} // namespace quenlis
