/*
 * Runs the dialog that takes one audio file from picking to a saved library reference. setFile
 * cancels any earlier job, checks the file, resets the choices and starts an analysis; its
 * progress arrives through changeListenerCallback, while a timer refreshes the sheet and rechecks
 * a blocked folder. updateButtons derives the warning and the add button from that state and asks
 * for a new layout when the message changes size. A nonzero jobId means the sheet owns a running
 * or finished job, which it must either commit or cancel.
 */
#include "NewReferenceSheet.h"

#include "NewReferenceChoices.h"
#include "NewReferenceFileCheck.h"
#include "NewReferencePreview.h"

#include <library/AudioFormats.h>
#include <ui/base/SheetCard.h>
#include <ui/base/Fonts.h>
#include <ui/base/SymbolText.h>
#include <ui/base/Theme.h>

namespace quenlis
{

namespace
{
    constexpr int pollIntervalMs = 50;              // 20 Hz
    constexpr float progressCorner = 2.0f;
    constexpr float swatchRingGrowth = 3.5f;
    constexpr float placeholderClearance = 8.0f;   // px of grid left out beside the preview's placeholder text

    const char* const waveformIconPath = "M2 8h1.5M5 5v6M8 2.5v11M11 5v6M14 8h-1";
    constexpr float iconViewBox = 16.0f;
    constexpr float closeIconStroke = 1.8f;
    constexpr float waveformStroke = 1.6f;

    const juce::String changeText { "Change..." };
    const juce::String replaceText { "replace the existing one" };
    const juce::String emptyPreviewText { "The curve appears here as the file is analyzed" };
    const juce::String errorSuffix { " Use Change... to pick another file." };

    /** The frequency labels in the preview plot's bottom corners, and the room the curve leaves
        each of them so that it never runs through one. */
    struct AxisLabel
    {
        const char* text;
        bool right;
    };

    constexpr AxisLabel axisLabels[] { { "20 Hz", false }, { "20 kHz", true } };
    constexpr int axisLabelHeight = 12, axisLabelClearance = 3;     // px

    juce::Font axisLabelFont()   { return Fonts::font (500, 9.0f); }

    juce::Rectangle<int> axisLabelRow (juce::Rectangle<int> plot)
    {
        return { plot.getX(), plot.getBottom() - axisLabelHeight, plot.getWidth(), axisLabelHeight };
    }

    // Takes the text's width from the label's end of the row, widens it by 3 px on each side and 3
    // px upwards (the negative trim raises the top), then cuts it back to the plot. A 25 px label
    // on the left thus clears 28 x 15 px, because the widening beyond the plot's edge is lost.
    juce::Rectangle<int> axisLabelClearing (juce::Rectangle<int> plot, const AxisLabel& label)
    {
        auto row = axisLabelRow (plot);
        const auto width = std::min (row.getWidth(), (int) std::ceil (textWidth (axisLabelFont(), label.text)));
        return (label.right ? row.removeFromRight (width) : row.removeFromLeft (width)).expanded (axisLabelClearance, 0)
                   .withTrimmedTop (-axisLabelClearance).getIntersection (plot);
    }

    juce::Font fieldFont()   { return Fonts::font (600, 13.0f); }
    juce::Font fieldLabelFont()    { return Fonts::font (600, 11.0f, 0.04f); }
    juce::Font messageFont()  { return Fonts::font (500, 11.0f); }

    void styleEditor (juce::TextEditor& editor)
    {
        editor.setFont (fieldFont());
        // The framework centres the text below the top indent: any top indent would set it
        // lower than the row's label.
        editor.setIndents (10, 0);
        editor.setJustification (juce::Justification::centredLeft);
    }

    void styleLink (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::textColourOffId, Theme::lilac);
        button.setColour (juce::TextButton::textColourOnId, Theme::lilac);
        button.getProperties().set ("link", true);
    }

    // The fill covers the whole box, while the outline runs on the half-pixel inset and so stays
    // within it.
    void drawBox (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour fill, juce::Colour outline)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (box.toFloat(), newReferenceBoxCorner);
        g.setColour (outline);
        g.drawRoundedRectangle (outlineRect (box), newReferenceBoxCorner, 1.0f);
    }
}

NewReferenceSheet::NewReferenceSheet (LibraryService& service, const juce::String& makeActiveText)
    : library (service),
      closeButton ("Cancel", sheetCrossIcon(), iconViewBox, closeIconStroke),
      changeButton (changeText),
      cancelButton ("Cancel"),
      addButton (addReferenceText),
      replaceButton (replaceText),
      makeActiveToggle (makeActiveText)
{
    styleLink (changeButton);
    styleLink (replaceButton);
    addButton.setColour (juce::TextButton::buttonColourId, Theme::accent);
    addButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    styleEditor (nameEditor);
    styleEditor (newFolderEditor);
    newFolderEditor.setTextToShowWhenEmpty ("Folder name, e.g. Trailer", Theme::textMuted);
    makeActiveToggle.setToggleState (true, juce::dontSendNotification);

    for (auto* c : std::initializer_list<juce::Component*> { &closeButton, &changeButton, &cancelButton, &addButton,
                                                             &replaceButton, &nameEditor, &folderBox, &makeActiveToggle })
        addAndMakeVisible (c);

    // Added hidden, because resized shows it only in new-folder mode.
    addChildComponent (newFolderEditor);

    // Escape cancels as Cancel does, also from the fields, which keep the key to themselves.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);    // a click on the card leaves the keyboard in the field
    closeButton.onClick = [this] { close(); };
    cancelButton.onClick = [this] { close(); };
    nameEditor.onEscapeKey = [this] { close(); };
    newFolderEditor.onEscapeKey = [this] { close(); };
    changeButton.onClick = [this] { chooseFile(); };
    addButton.onClick = [this] { commit(); };
    nameEditor.onReturnKey = [this] { commit(); };

    // Setting the flag makes updateButtons hide this link, as the warning is shown only until the
    // replacement is agreed to.
    replaceButton.onClick = [this]
    {
        replaceExisting = true;
        updateButtons();
    };

    // Agreement to replace holds for one name in one folder. Typing another name or choosing
    // another folder withdraws it.
    nameEditor.onTextChange = [this]
    {
        replaceExisting = false;
        updateButtons();
    };

    newFolderEditor.onTextChange = [this] { updateButtons(); };

    // The order matters: checkWritable needs the new mode, resized needs the write error it leaves
    // behind, and the folder field can take the focus only after resized has made it visible.
    folderBox.onChange = [this]
    {
        newFolderMode = folderBox.getSelectedId() == newFolderId;
        replaceExisting = false;
        checkWritable();
        resized();
        updateButtons();

        if (newFolderMode && newFolderEditor.isShowing())
            newFolderEditor.grabKeyboardFocus();
    };

    makeActiveToggle.onClick = [this] { makeActive = makeActiveToggle.getToggleState(); };
    library.addJobListener (this);
}

NewReferenceSheet::~NewReferenceSheet()
{
    stopTimer();
    // Deregistered before the job is cancelled, so that no notice of the cancellation can reach a
    // sheet that is being destroyed.
    library.removeJobListener (this);

    // Nobody else knows an uncommitted job: left running it would hold a pool thread and its
    // curve for the rest of the process.
    if (jobId != 0)
        library.cancelJob (jobId);
}

juce::File NewReferenceSheet::chooserStart() const
{
    // Reopens at the current file while it still exists, otherwise at a folder derived from the
    // user's music directory.
    return file.getFullPathName().isNotEmpty() && file.exists()
               ? file
               : existingFolderFor (juce::File::getSpecialLocation (juce::File::userMusicDirectory));
}

void NewReferenceSheet::chooseFile()
{
    // Held in a member because launchAsync returns at once and the chooser must outlive this call.
    chooser = std::make_unique<juce::FileChooser> ("Choose a reference track", chooserStart(), audioFileWildcard());

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [weak = juce::WeakReference<NewReferenceSheet> (this)] (const juce::FileChooser& fc)
                          {
                              const auto result = fc.getResult();

                              // The sheet may be gone by the time the dialog closes, hence the
                              // weak reference. A cancelled dialog yields an empty path and leaves
                              // the current file and its job as they were.
                              if (auto* sheet = weak.get(); sheet != nullptr && result.getFullPathName().isNotEmpty())
                                  sheet->setFile (result);
                          });
}

// Starts the sheet afresh for a file; nothing chosen for the previous one carries over. A refused
// file is shown too, with its error, but gets no job.
void NewReferenceSheet::setFile (const juce::File& newFile)
{
    // Has to come before jobId is overwritten below, since the id is the only handle the sheet has
    // on the earlier job.
    if (jobId != 0)
        library.cancelJob (jobId);

    file = newFile;

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    const auto check = checkReferenceFile (file, formats);

    fileError = check.error;
    fileInfo = check.info;
    fileNote = check.note;
    defaultName = check.name;
    sourceHash = check.hash;
    sourceSize = check.size;

    // With a refused file jobId is 0, which makes commit and the timer do nothing. Resetting job
    // drops the previous file's progress, so its curve is not painted under the new name.
    jobId = fileError.isEmpty() ? library.startAnalysis (file) : 0;
    job.reset();
    replaceExisting = false;

    // Passing false keeps onTextChange from running updateButtons while the sheet is still half
    // reset.
    nameEditor.setText (defaultName, false);
    colour = proposeReferenceColour (library.getLibrary().entries);

    folderBox.clear (juce::dontSendNotification);
    folderBox.addItem ("Top level", topLevelFolderId);

    // Ids follow the index in the library's list even where an empty name is skipped, so they may
    // have gaps. chosenFolderName reads the item's text, so the gaps do no harm.
    for (int i = 0; i < library.getLibrary().folders.size(); ++i)
        if (library.getLibrary().folders[i].isNotEmpty())
            folderBox.addItem (library.getLibrary().folders[i], firstFolderId + i);

    folderBox.addSeparator();
    folderBox.addItem ("New folder...", newFolderId);
    // Selected without a notification, so onChange does not run; the mode, the write check and the
    // layout are therefore brought up to date by hand below.
    folderBox.setSelectedId (topLevelFolderId, juce::dontSendNotification);
    newFolderMode = false;
    newFolderEditor.clear();

    makeActive = true;
    makeActiveToggle.setToggleState (true, juce::dontSendNotification);
    // Needs the folder choice reset above, and has to precede resized, which reserves room for the
    // message it may set.
    checkWritable();

    setVisible (true);
    toFront (true);
    resized();
    updateButtons();

    // Only a component that is on screen can take the keyboard focus, so this follows setVisible.
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();

    nameEditor.selectAll();

    startTimer (pollIntervalMs);
}

// An empty result stands for the top level. In new-folder mode a blank field gives
// newFolderFallbackName, so the text, the footer and the save all use the same name.
juce::String NewReferenceSheet::chosenFolderName() const
{
    if (newFolderMode)
    {
        const auto typed = newFolderEditor.getText().trim();
        return typed.isNotEmpty() ? typed : juce::String (newFolderFallbackName);
    }

    return folderBox.getSelectedId() > topLevelFolderId ? folderBox.getText() : juce::String();
}

// The match rests on the hash and size found by checkReferenceFile, not on name or path. The
// result is null when there is no match; callers use the pointer at once and do not keep it.
const LibraryEntry* NewReferenceSheet::duplicateEntry() const
{
    return findDuplicateEntry (library.getLibrary(), sourceHash, sourceSize);
}

// Kept apart from messageLines so that paintRows can tell how many lines belong to a write error
// and paint those red.
juce::StringArray NewReferenceSheet::writeErrorLines() const
{
    if (writeError.isEmpty())
        return {};

    const auto font = messageFont();
    return wrapToWidth (writeError, (float) newReferenceFieldWidth,
                        [&font] (const juce::String& text) { return textWidth (font, text); });
}

// Picks a single message by rank: write error, name collision, duplicate, then the file's note.
// Whether there is a collision is read from the link's visibility, so updateButtons sets that
// before it counts lines. Wrapping uses the constant field width, so the result does not depend on
// a layout having been made.
juce::StringArray NewReferenceSheet::messageLines() const
{
    const auto font = messageFont();
    const auto widthOf = [&font] (const juce::String& text) { return textWidth (font, text); };
    auto lines = writeErrorLines();

    if (! lines.isEmpty())
        return lines;

    if (replaceButton.isVisible())
    {
        const auto name = nameEditor.getText().trim();
        const auto folder = chosenFolderName();
        lines.addArray (collisionLines (folder, name, library.getLibrary().uniqueName (folder, name), (float) newReferenceFieldWidth, widthOf));
    }
    else if (const auto* duplicate = duplicateEntry())
    {
        lines.addArray (wrapToWidth (duplicateText (duplicate->name), (float) newReferenceFieldWidth, widthOf));
    }
    else if (fileNote.isNotEmpty())
    {
        lines.addArray (wrapToWidth (fileNote, (float) newReferenceFieldWidth, widthOf));
    }

    return lines;
}

juce::String NewReferenceSheet::footerText() const
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    // While saving is blocked, the footer names the folder that refused instead of the chosen
    // destination.
    if (writeError.isNotEmpty())
        return unsavedFooterText (savedLocationText (unwritable.getFullPathName(), {}, home));

    return "Saved as a curve file in " + savedLocationText (library.getLibrary().root.getFullPathName(), chosenFolderName(), home) + "/.";
}

// Brings the warning, the layout and the add button in line with the current state. It is called
// after each change of input and on each timer tick, so work that is not needed every time is
// guarded by a comparison.
void NewReferenceSheet::updateButtons()
{
    const auto name = nameEditor.getText().trim();
    const auto collision = ! newFolderMode && name.isNotEmpty()
                        && referenceNameTaken (library.getLibrary(), name, chosenFolderName());
    // A write error outranks the collision: as long as nothing can be saved, the link stays
    // hidden.
    const auto show = collision && ! replaceExisting && writeError.isEmpty();

    // Showing or hiding the link changes the message, and with it the card's height. Otherwise
    // only the line count matters. The test for lines > 0 is needed because resized stores at
    // least 1: without it, an empty message would differ from the stored count and cause a new
    // layout on every tick.
    if (show != replaceButton.isVisible())
    {
        replaceButton.setVisible (show);
        resized();
    }
    else if (const auto lines = messageLines().size(); lines > 0 && lines != laidOutMessageLines)
    {
        resized();     // the message wraps onto more or fewer lines
    }

    nameEditor.setColour (juce::TextEditor::outlineColourId, show ? Theme::yellow : faintOutline());

    // The field usually has the focus while the name is typed: the warning shows there too.
    if (show)
        nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, Theme::yellow);
    else
        nameEditor.removeColour (juce::TextEditor::focusedOutlineColourId);

    // The text and state come from the file error, the job's progress and the name; a write error
    // disables the button on top of that.
    const auto state = commitStateFor (fileError.isNotEmpty(), job, name);
    addButton.setEnabled (state.enabled && writeError.isEmpty());

    if (addButton.getButtonText() != state.text)
        addButton.setButtonText (state.text);

    repaint();
}

// Hands the analysis to the library with the choices made, then hides the sheet. If the folder
// cannot be written, the sheet stays open with its job intact, so another folder can be chosen.
void NewReferenceSheet::commit()
{
    // Return in the name field calls this directly, so the button's state is tested here as well.
    if (! addButton.isEnabled() || jobId == 0)
        return;

    SaveRequest request;
    request.name = nameEditor.getText().trim();
    request.folder = chosenFolderName();
    request.colour = colour;
    request.replaceExisting = replaceExisting;

    // Checked again here, while the choices are still on screen: once the sheet has closed, a
    // save that fails has nothing left to show them in.
    checkWritable();

    if (writeError.isNotEmpty())
    {
        // Disables the add button and shows the new error.
        updateButtons();
        return;
    }

    if (newFolderMode)
        library.createFolder (request.folder);

    // The callback below needs the id after jobId has been cleared.
    const auto id = jobId;
    library.commitAnalysis (id, request);
    // From here on the sheet no longer owns the job, so neither close nor the destructor cancels
    // it. Clearing the id before onAdded also protects the job if the callback closes the sheet.
    jobId = 0;

    if (onAdded)
        onAdded (id, makeActive);

    stopTimer();
    setVisible (false);
}

// Refreshes the write error for the chosen destination. It changes the layout but not the buttons,
// so callers follow it with updateButtons where the sheet stays open.
void NewReferenceSheet::checkWritable()
{
    // A new folder is made by the save itself: until then only the library's folder must take a
    // file (and checking the typed name would make a folder at every keystroke).
    const auto blocked = library.getLibrary().unwritableFolder (newFolderMode ? juce::String() : chosenFolderName());
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    // An empty File means that nothing is blocked. The library's own folder is told apart from a
    // subfolder in the wording.
    const auto text = blocked == juce::File()
                          ? juce::String()
                          : unwritableFolderText (savedLocationText (blocked.getFullPathName(), {}, home), blocked == library.getLibrary().root);

    unwritable = blocked;
    // Any check restarts the count, so the timer waits a full writeRecheckTicks before it tries
    // again.
    ticksSinceWriteCheck = 0;

    // The message area appears or disappears with this text, so a new layout is made only when the
    // text differs.
    if (text != writeError)
    {
        writeError = text;
        resized();
    }
}

// Cancels the job if there is one and hides the sheet. After a refused file jobId is already 0,
// and only the hiding remains.
void NewReferenceSheet::close()
{
    stopTimer();

    if (jobId != 0)
        library.cancelJob (jobId);

    jobId = 0;
    setVisible (false);
}

bool NewReferenceSheet::keyPressed (const juce::KeyPress& key)
{
    // The comparison includes modifier keys, so Escape with Shift is not taken. Returning false
    // passes other keys on.
    if (key != juce::KeyPress (juce::KeyPress::escapeKey))
        return false;

    close();
    return true;
}

void NewReferenceSheet::timerCallback()
{
    if (jobId == 0)
        return;

    // Lets the error clear by itself once the folder accepts files again. The count advances only
    // while there is an error; at 50 ms a tick, 20 ticks would be one second.
    if (writeError.isNotEmpty() && ++ticksSinceWriteCheck >= writeRecheckTicks)
        checkWritable();

    updateButtons();
}

// Copies the job's progress into job, from which paint and updateButtons work. A notice that
// arrives after close or commit finds jobId 0 and is ignored.
void NewReferenceSheet::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (jobId == 0)
        return;

    job = library.jobProgress (jobId);
    updateButtons();
}

void NewReferenceSheet::resized()
{
    // Counted before the layout, because the card's height depends on it. The minimum of 1 matches
    // the layout's idea of a message without further lines.
    laidOutMessageLines = std::max (messageLines().size(), 1);

    // The first flag lists the same four cases as messageLines. A new kind of message has to be
    // added in both places, or its text gets only the 10 px gap instead of a message area.
    const auto l = newReferenceLayout (getWidth(), getHeight(),
                                       { replaceButton.isVisible() || duplicateEntry() != nullptr || writeError.isNotEmpty()
                                             || fileNote.isNotEmpty(),
                                         fileError.isNotEmpty(), newFolderMode, laidOutMessageLines });

    // Copied for the parts without a component of their own: painting and the swatch clicks work
    // from these rectangles.
    cardBounds = l.card;
    fileBox = l.fileBox;
    curveBox = l.curveBox;
    plotBounds = l.plotBounds;
    errorBox = l.errorBox;
    nameRow = l.nameRow;
    messageArea = l.messageArea;
    folderRow = l.folderRow;
    newFolderRow = l.newFolderRow;
    colourRow = l.colourRow;
    swatchBounds = l.swatches;
    footerArea = l.footerArea;

    closeButton.setBounds (l.closeButton);
    changeButton.setBounds (l.changeButton);
    nameEditor.setBounds (l.nameEditor);
    replaceButton.setBounds (l.replaceButton);
    folderBox.setBounds (l.folderBox);
    makeActiveToggle.setBounds (l.toggle);
    addButton.setBounds (l.addButton);
    cancelButton.setBounds (l.cancelButton);

    newFolderEditor.setVisible (newFolderMode);

    if (newFolderMode)
        newFolderEditor.setBounds (l.newFolderEditor);
}

// Selects the swatch under the pointer. Its index also picks the colour from
// Theme::referencePalette, so the two must keep the same order. A click in the 11 px between
// swatches changes nothing.
void NewReferenceSheet::mouseUp (const juce::MouseEvent& e)
{
    for (size_t i = 0; i < swatchBounds.size(); ++i)
    {
        if (swatchBounds[i].contains (e.getPosition()))
        {
            colour = referenceColourText (Theme::referencePalette[i]);
            repaint (colourRow);
            return;
        }
    }
}

juce::String NewReferenceSheet::getTooltip()
{
    // Looks among the spots recorded by the last paint, so the tooltips match the text as it was
    // last drawn.
    return tooltipAt (tooltipSpots, getMouseXYRelative().toFloat());
}

//==============================================================================
void NewReferenceSheet::paint (juce::Graphics& g)
{
    // Painting records the spots anew; without this they would pile up from one paint to the next.
    tooltipSpots.clear();
    paintSheetCard (g, cardBounds);

    g.setColour (Theme::textPrimary);
    g.setFont (Fonts::font (700, 15.0f, 0.01f));
    // Repeats the layout's insets of 18 and 16 px and its 24 px title row, limited to the height
    // left in a short card.
    g.drawText ("New reference", cardBounds.getX() + 18, cardBounds.getY() + 16, std::max (cardBounds.getWidth() - 36, 0),
                std::min (std::max (cardBounds.getHeight() - 32, 0), 24), juce::Justification::centredLeft, false);

    paintFileBox (g);

    auto failure = fileError;

    // A job's message counts only once the job has finished, and an error from the file check
    // comes first.
    if (failure.isEmpty() && job.has_value() && job->finished)
        failure = job->message;

    // A refused file has its own errorBox. When the analysis fails later, the layout still has the
    // preview, so the error takes over the curve box.
    if (failure.isNotEmpty())
        paintErrorBox (g, ! errorBox.isEmpty() ? errorBox : curveBox, failure);
    else if (! curveBox.isEmpty())
        paintPreview (g);

    paintRows (g);
}

void NewReferenceSheet::paintFileBox (juce::Graphics& g)
{
    drawBox (g, fileBox, Theme::fieldBackground, Theme::hairline);

    const auto parts = newReferenceFileBoxParts (fileBox);
    g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0x29));
    g.fillRoundedRectangle (parts.tile, 8.0f);

    auto glyph = juce::Drawable::parseSVGPath (waveformIconPath);
    // Centres the 16-unit icon on the tile without scaling: a 34 px tile leaves 9 px around it.
    glyph.applyTransform (juce::AffineTransform::translation (parts.tile.getCentreX() - iconViewBox / 2.0f,
                                                              parts.tile.getCentreY() - iconViewBox / 2.0f));
    g.setColour (Theme::lilac);
    g.strokePath (glyph, juce::PathStrokeType (waveformStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (Theme::textPrimary);
    g.setFont (Fonts::font (600, 12.5f));
    drawTextWithTooltipSpot (tooltipSpots, g, file.getFileName(), juce::Justification::centredLeft, {}, parts.nameLine);

    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (500, 10.0f));
    g.drawText (fileInfo, parts.infoLine, juce::Justification::centredLeft, true);
}

void NewReferenceSheet::paintErrorBox (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& failure)
{
    drawBox (g, box, Theme::red.withAlpha ((juce::uint8) 0x1a), Theme::red.withAlpha ((juce::uint8) 0x73));

    const auto parts = newReferenceErrorBoxParts (box);
    const auto icon = parts.icon;
    g.setColour (Theme::red);
    g.drawEllipse (icon.reduced (1.0f), 2.0f);

    // The centre of the ring: 1 + 14 / 2 = 8 px into a 16 px icon. The bar runs from 4 to 10 px
    // down and the dot from 10.5 to 12.7, which forms the exclamation mark.
    const auto cx = icon.getX() + 1.0f + (icon.getWidth() - 2.0f) / 2.0f;
    g.fillRoundedRectangle (cx - 1.0f, icon.getY() + 4.0f, 2.0f, 6.0f, 1.0f);
    g.fillEllipse (cx - 1.1f, icon.getY() + 1.0f + (icon.getHeight() - 2.0f) - 4.5f, 2.2f, 2.2f);

    // Wrapped at the full width of the box (fitting would balance the lines and break early);
    // what does not fit on the last line ends in an ellipsis.
    const auto font = Fonts::font (500, 12.0f);
    const auto lines = errorTextLines (failure, parts.text.getWidth());
    // Rounded to whole pixels, so that the lines are evenly spaced at integer positions.
    const auto lineHeight = juce::roundToInt (font.getHeight());
    g.setColour (Theme::errorText);
    g.setFont (font);

    for (int i = 0; i < lines.size(); ++i)
        g.drawText (lines[i], parts.text.getX(), parts.text.getY() + lineHeight * i, parts.text.getWidth(), lineHeight,
                    juce::Justification::centredLeft, true);
}

// Wraps the failure with the hint to pick another file and returns at most errorTextMaxLines
// lines. It measures with the same font that paintErrorBox draws with; if the two differed, the
// breaks would no longer fit the box.
juce::StringArray NewReferenceSheet::errorTextLines (const juce::String& failure, int width) const
{
    const auto font = Fonts::font (500, 12.0f);
    auto lines = wrapToWidth (failure + errorSuffix, (float) width,
                              [&font] (const juce::String& text) { return textWidth (font, text); });

    if (lines.size() > errorTextMaxLines)
    {
        lines.set (errorTextMaxLines - 1, lines[errorTextMaxLines - 1] + " "
                                          + lines.joinIntoString (" ", errorTextMaxLines));
        lines.removeRange (errorTextMaxLines, lines.size());
    }

    return lines;
}

// Draws from back to front: box, grid, curve or placeholder, axis labels, then progress. Before
// the first curve arrives, the placeholder stands in its place.
void NewReferenceSheet::paintPreview (juce::Graphics& g)
{
    drawBox (g, curveBox, Theme::overlay, Theme::hairline);

    const auto plot = plotBounds;
    const auto hasCurve = job.has_value() && job->curve != nullptr;
    const auto placeholderFont = Fonts::font (500, 10.5f);

    if (plot.getWidth() > 0)
    {
        // Restores the clip at the end of the block, so the hole cut for the placeholder affects
        // the grid alone.
        const juce::Graphics::ScopedSaveState saved (g);

        // The grid stops short of the placeholder's text rather than striking through it.
        if (! hasCurve)
            g.excludeClipRegion (juce::Rectangle<float> (textWidth (placeholderFont, emptyPreviewText) + 2.0f * placeholderClearance,
                                                         placeholderFont.getHeight() + placeholderClearance)
                                     .withCentre (plot.toFloat().getCentre())
                                     .getSmallestIntegerContainer());

        g.setColour (Theme::gridLine);

        // The offsets are cut to whole pixels: 18, 37 and 55 in a 74 px plot.
        for (auto fraction : { 0.25f, 0.5f, 0.75f })
            g.fillRect (plot.getX(), plot.getY() + (int) ((float) plot.getHeight() * fraction), plot.getWidth(), 1);
    }

    if (hasCurve)
    {
        // This clip has to end before the axis labels are drawn, since it excludes the very areas
        // they occupy.
        const juce::Graphics::ScopedSaveState saved (g);

        for (const auto& label : axisLabels)
            g.excludeClipRegion (axisLabelClearing (plot, label));

        const auto preview = NewReferencePreview::fromCurve (*job->curve);
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0x73));
        g.fillPath (preview.rangePath (plot));

        juce::Path dashes;
        const float pattern[] { 4.0f, 3.0f };
        // The result is the outline of the dashes, 4 px on and 3 px off, already 1.2 px wide. It
        // is therefore filled, not stroked again.
        juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (dashes, preview.medianPath (plot), pattern, 2);
        g.setColour (Theme::medianLine);
        g.fillPath (dashes);
    }
    else
    {
        g.setColour (Theme::textMuted);
        g.setFont (placeholderFont);
        g.drawText (emptyPreviewText, plot, juce::Justification::centred, false);
    }

    g.setColour (Theme::textMuted);
    g.setFont (axisLabelFont());

    for (const auto& label : axisLabels)
        g.drawText (label.text, axisLabelRow (plot), label.right ? juce::Justification::bottomRight : juce::Justification::bottomLeft,
                    false);

    // job may still be empty here, before the first progress notice.
    const auto status = statusFor (job);
    const auto parts = newReferenceProgressParts (curveBox, plot);
    g.setColour (Theme::progressTrack);
    g.fillRoundedRectangle (parts.track, progressCorner);

    const auto accent = status.finished ? Theme::green : Theme::lilac;
    g.setColour (accent);
    // The filled part is a share of the track: progress 0.25 covers 96 of 384 px.
    g.fillRoundedRectangle (parts.track.withWidth (parts.track.getWidth() * status.progress), progressCorner);

    const auto textColour = status.finished ? Theme::green : Theme::textMuted;
    g.setColour (textColour);
    g.setFont (Fonts::font (500, 11.0f));
    g.drawText (status.right, parts.status, juce::Justification::centredRight, false);

    g.setColour (textColour);
    drawSymbolText (g, status.left, parts.status);
}

void NewReferenceSheet::paintRows (juce::Graphics& g)
{
    g.setColour (Theme::textMuted);
    g.setFont (fieldLabelFont());
    g.drawText ("NAME", nameRow, juce::Justification::centredLeft, false);
    g.drawText ("FOLDER", folderRow, juce::Justification::centredLeft, false);

    if (newFolderMode)
        g.drawText ("NEW", newFolderRow, juce::Justification::centredLeft, false);

    g.drawText ("COLOR", colourRow, juce::Justification::centredLeft, false);

    const auto message = messageLines();
    // messageLines returns the write error alone when there is one, so the lines come out either
    // all red or all yellow.
    const auto failureLines = writeErrorLines().size();
    g.setFont (messageFont());

    for (int i = 0; i < message.size(); ++i)
    {
        g.setColour (i < failureLines ? Theme::red : Theme::yellow);
        // Each line is centred in a 20 px box while the boxes are only 14 px apart. They overlap,
        // but the text keeps the line step that the layout reserves.
        g.drawText (message[i], messageArea.getX(), messageArea.getY() + 2 + newReferenceMessageLineStep * i,
                    messageArea.getWidth(), 20, juce::Justification::centredLeft, true);
    }

    for (size_t i = 0; i < swatchBounds.size(); ++i)
    {
        const auto p = Theme::referencePalette[i];
        const auto swatch = swatchBounds[i].toFloat();
        g.setColour (p);

        // The choice is kept as text, so it is compared as text, ignoring case. The ring's 2 px
        // line is centred 3.5 px outside the swatch, which leaves 2.5 px clear between them.
        if (referenceColourText (p).equalsIgnoreCase (colour))
            g.drawEllipse (swatch.expanded (swatchRingGrowth), 2.0f);

        g.fillEllipse (swatch);
    }

    g.setColour (Theme::hairline);
    // The rule runs along the footer's top edge, and the text starts 8 px below it.
    g.fillRect (footerArea.getX(), footerArea.getY(), footerArea.getWidth(), 1);

    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (500, 10.5f));
    // Allows two lines, and a minimum scale of 1.0 keeps a long path from being squeezed
    // horizontally.
    g.drawFittedText (footerText(),
                      { footerArea.getX(), footerArea.getY() + 8, footerArea.getWidth(), std::max (footerArea.getHeight() - 8, 0) },
                      juce::Justification::topLeft, 2, 1.0f);
}

} // namespace quenlis
