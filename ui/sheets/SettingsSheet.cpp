/*
 * Shows the global settings and stores changes as they are made. open() copies the stored settings
 * into the form's controls; a change then runs apply(), which collects the controls into a record,
 * saves it through the library service and tells the model. For streaming targets, the targets
 * list is what the next rebuild turns into rows, while the row editors hold what was typed since,
 * so adding or removing a row first reads the editors back into that list. The two layouts meet in
 * SettingsSheet::resized(), which sizes the form by the height that Content::resized() works out.
 */
#include "SettingsSheet.h"

#include "ui/base/OpenWebPage.h"
#include "SettingsForm.h"
#include "SettingsLayout.h"
#include "SettingsLists.h"
#include "ui/base/SheetCard.h"

#include <library/AnalysisJob.h>
#include <library/LibraryService.h>
#include <ui/base/DialogHelpers.h>
#include <ui/base/Fonts.h>
#include <ui/base/Theme.h>
#include <ui/base/Version.h>

#include <cmath>

namespace quenlis
{

namespace
{

    constexpr const char* protectionNote =
        "Protection mutes the output when a sample (or, with lookahead, the true peak) goes over the limit. "
        "It can't protect against anything after the plugin.";
    constexpr const char* libraryNote =
        "The VST3, LV2 and the Quenlis app share this folder. "
        "Copy it to another computer to move your references with their folders.";

    juce::Font settingsTitleFont()      { return Fonts::font (700, 15.0f, 0.01f); }
    juce::Font headingFont()    { return Fonts::font (700, 11.0f, 0.12f); }
    juce::Font settingsLabelFont()      { return Fonts::font (600, 12.0f); }
    juce::Font noteFont()       { return settingsNoteFont(); }
    juce::Font aboutFont()      { return Fonts::font (500, 11.5f); }
    juce::Font settingsEditorFont()     { return Fonts::font (500, 12.0f); }

    /** The three lines of the ABOUT section. */
    juce::String aboutText (const juce::String& host)
    {
        // The middle dot is made from its code point because a juce::String built from a plain
        // char literal takes ASCII only.
        return juce::String ("Quenlis ") + quenlisVersionText + "   " + juce::String::charToString ((juce::juce_wchar) 0xb7)
             + "   analysis version " + juce::String (currentAnalysisVersion) + "\n"
             + "Host: " + host + "\n"
             + "Settings file: " + Settings::file().getFullPathName();
    }

    // Passing false to setText keeps the editor from announcing a text change while it is being
    // filled.
    void fillRowEditor (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setFont (settingsEditorFont());
        editor.setIndents (8, 5);
        editor.setText (text, false);
    }
}

//==============================================================================
SettingsSheet::Content::TargetRow::TargetRow()
    : remove ("Remove", sheetCrossIcon(), sheetIconViewBox, sheetIconStroke)
{
}

SettingsSheet::Content::Content (SettingsSheet& owner)
    : sheet (owner),
      armedToggle ("Armed in new instances"),
      rmsToggle ("RMS reads a full-scale sine as 0 dBFS (AES17)"),
      changeButton ("Change..."),
      showButton ("Show in Folder"),
      rescanButton ("Rescan"),
      addTargetButton ("+ Add target"),
      resetTargetsButton ("Reset to defaults")
{
    // Ids start at 1 because a ComboBox uses 0 for "nothing selected". Id 13, for example, is (13
    // - 1) * 0.5 - 6 = 0 dBFS.
    for (int id = 1; id <= limitItemCount; ++id)
        limitBox.addItem (limitItemText (id), id);

    for (int id = 1; id <= modeItemCount; ++id)
        modeBox.addItem (modeItemText (id), id);

    // The calibration can't be its own id: 0 dB would collide with the ComboBox's "nothing
    // selected". With the offset, -18 dB gets id 82 and 0 dB gets id 100.
    for (auto db : vuCalibrationChoicesDb)
        vuCalibrationBox.addItem (vuCalibrationItemText (db), db + vuCalibrationIdOffset);

    for (auto percent : windowSizePercentages)
        windowSizeBox.addItem (windowSizeItemText (percent), percent);

    libraryPath.setFont (Fonts::font (500, 11.5f));
    libraryPath.setColour (juce::Label::textColourId, Theme::textSecondary);
    // A long path is squeezed to as little as 70% of its width before it is cut off.
    libraryPath.setMinimumHorizontalScale (0.7f);
    libraryPath.setBorderSize ({});

    const auto applySheet = [this] { sheet.apply(); };
    limitBox.onChange = applySheet;
    modeBox.onChange = applySheet;
    vuCalibrationBox.onChange = applySheet;
    windowSizeBox.onChange = [this]
    {
        // Set before apply(), which reads it while collecting. The list shows a rounded or limited
        // size, so the flag is what tells a picked size from a displayed one: a stored scale of
        // 1.1 shows as 100%, and that alone is no request to store 1.0.
        scaleTouched = true;
        sheet.apply();
    };
    armedToggle.onClick = applySheet;
    rmsToggle.onClick = applySheet;

    changeButton.onClick = [this] { chooseLibrary(); };
    showButton.onClick = [this] { showLibraryFolder(); };
    rescanButton.onClick = [this] { rescanLibrary(); };
    addTargetButton.onClick = [this] { addTarget(); };
    resetTargetsButton.onClick = [this] { resetTargets(); };

    for (auto* c : std::initializer_list<juce::Component*> { &limitBox, &modeBox, &armedToggle, &libraryPath,
                                                             &changeButton, &showButton, &rescanButton,
                                                             &addTargetButton, &resetTargetsButton, &rmsToggle,
                                                             &vuCalibrationBox, &windowSizeBox })
        addAndMakeVisible (c);
}

SettingsSheet::Content::~Content()
{
    // Removing an editor that has the keyboard focus makes it lose that focus; with its callbacks
    // cleared first, this can't call sheet.apply() on a form that is being destroyed.
    detachRows();
}

// Nothing here may notify: a control that did would run apply() with the form half filled and
// store the values left in the remaining controls. The rows come last, since rebuildTargets() also
// lays out the form and the sheet.
void SettingsSheet::Content::fill (const Settings& source, const WindowFit& fit)
{
    settings = source;
    const auto form = formValuesFor (source, fit);

    // The percentage is also the item's id, so it addresses the item directly.
    for (auto percent : windowSizePercentages)
        windowSizeBox.setItemEnabled (percent, windowSizeItemFits (percent, fit));

    limitBox.setSelectedId (form.limitId, juce::dontSendNotification);
    modeBox.setSelectedId (form.modeId, juce::dontSendNotification);
    armedToggle.setToggleState (form.armed, juce::dontSendNotification);
    rmsToggle.setToggleState (form.rmsAes17, juce::dontSendNotification);
    vuCalibrationBox.setSelectedId (form.vuCalibrationId, juce::dontSendNotification);
    windowSizeBox.setSelectedId (form.windowSizeId, juce::dontSendNotification);
    // The selection just made came from the stored scale, not from the user.
    scaleTouched = false;
    libraryPath.setText (form.libraryPath, juce::dontSendNotification);
    targets = source.streamingTargets;
    rebuildTargets();
}

// Only reads the controls and changes nothing, so callers decide what to do about a refusal:
// apply() stops, while adding or removing a target carries on with the values that were kept.
Settings SettingsSheet::Content::collect (juce::String* refusal) const
{
    SettingsFormValues form;
    form.limitId = limitBox.getSelectedId();
    form.modeId = modeBox.getSelectedId();
    form.vuCalibrationId = vuCalibrationBox.getSelectedId();
    form.windowSizeId = windowSizeBox.getSelectedId();
    form.armed = armedToggle.getToggleState();
    form.rmsAes17 = rmsToggle.getToggleState();
    form.scaleTouched = scaleTouched;
    form.libraryPath = libraryPath.getText();

    // Each row's shown target travels with its texts as the value to keep when a text is refused.
    for (const auto& row : rows)
        form.rows.push_back ({ row->name.getText(), row->loudness.getText(), row->truePeak.getText(), row->shown });

    return collectSettings (settings, form, refusal);
}

std::vector<StreamingTarget> SettingsSheet::Content::collectTargets (juce::String* refusal) const
{
    return collect (refusal).streamingTargets;
}

// Checks loudness and ceiling separately, so a good value typed beside a refused one stays in its
// editor and is collected by the next apply().
void SettingsSheet::Content::revertRefusedValues()
{
    for (auto& row : rows)
    {
        if (targetValueRefused (row->loudness.getText(), row->shown.loudness, TargetValueKind::loudness))
            row->loudness.setText (targetValueText (row->shown.loudness), false);

        if (targetValueRefused (row->truePeak.getText(), row->shown.truePeak, TargetValueKind::ceiling))
            row->truePeak.setText (targetValueText (row->shown.truePeak), false);
    }
}

// Pairs rows and targets by position and stops at the shorter list. Moving shown forward matters
// for later refusals: after a row goes from -14.0 to -16.0 and is saved, a refused entry falls
// back to -16.0, not to the value the sheet opened with.
void SettingsSheet::Content::takeSavedTargets (const std::vector<StreamingTarget>& saved)
{
    for (size_t i = 0; i < rows.size() && i < saved.size(); ++i)
        rows[i]->shown = saved[i];
}

// The callbacks go before the editor is removed, because removing a focused editor triggers
// onFocusLost, which would run apply() in the middle of a rebuild. The remove button keeps its
// onClick, as that function may be the one running now.
void SettingsSheet::Content::detachRows()
{
    for (auto& row : rows)
    {
        for (auto* editor : { &row->name, &row->loudness, &row->truePeak })
        {
            editor->onReturnKey = nullptr;
            editor->onFocusLost = nullptr;
            editor->onEscapeKey = nullptr;
            removeChildComponent (editor);
        }

        removeChildComponent (&row->remove);
    }
}

void SettingsSheet::Content::rebuildTargets()
{
    // The rows may be rebuilt from a click on one of their own remove buttons: the old rows wait
    // until the next rebuild (or the end of the form) before they are deleted.
    retiredRows.clear();
    detachRows();

    for (auto& row : rows)
        retiredRows.push_back (std::move (row));

    rows.clear();

    // Reads targets, not the old rows, so callers that want to keep unapplied edits must put them
    // into targets first.
    for (size_t i = 0; i < targets.size(); ++i)
    {
        auto row = std::make_unique<TargetRow>();
        row->shown = targets[i];
        fillRowEditor (row->name, targets[i].name);

        const auto values = targetRowText (targets[i]);
        fillRowEditor (row->loudness, values.loudness);
        fillRowEditor (row->truePeak, values.truePeak);

        for (auto* editor : { &row->name, &row->loudness, &row->truePeak })
        {
            editor->onReturnKey = [this] { sheet.apply(); };
            editor->onFocusLost = [this] { sheet.apply(); };
            // The editors keep Escape to themselves: it closes the sheet from them too.
            editor->onEscapeKey = [this] { sheet.close(); };
            addAndMakeVisible (editor);
        }

        // Six characters leave room for the longest value in range as it is displayed, such as
        // "−60.0" with five.
        for (auto* editor : { &row->loudness, &row->truePeak })
            editor->setInputRestrictions (targetValueMaxLength, targetValueCharacters());

        // The index is the row's position at this rebuild. It stays right because adding, removing
        // and resetting targets all rebuild the rows.
        row->remove.onClick = [this, i] { removeTarget (i); };
        addAndMakeVisible (row->remove);
        rows.push_back (std::move (row));
    }

    // The row count may have changed the form's height, so the form is laid out first and the
    // sheet then resizes it inside the viewport.
    resized();
    sheet.resized();
}

void SettingsSheet::Content::addTarget()
{
    juce::String refusal;
    // Takes in edits not yet applied, which the rebuild would otherwise discard. A refused value
    // is replaced here by the one its row showed.
    targets = collectTargets (&refusal);
    targets.push_back ({ "New target", -14.0, -1.0 });
    rebuildTargets();
    sheet.apply();

    // Shown after apply(), not before: the rebuilt rows hold only accepted values, so apply() sees
    // changed targets and would clear the notice again.
    if (refusal.isNotEmpty())
        sheet.showNotice (refusal, true);
}

void SettingsSheet::Content::resetTargets()
{
    // Takes the list a default-constructed Settings carries; unapplied edits in the rows are
    // dropped on purpose by not collecting them.
    targets = Settings().streamingTargets;
    rebuildTargets();
    sheet.apply();
}

void SettingsSheet::Content::removeTarget (size_t index)
{
    // What the row removed holds goes with it, refused or not.
    if (index < rows.size())
    {
        auto& removed = *rows[index];
        removed.loudness.setText (targetValueText (removed.shown.loudness), false);
        removed.truePeak.setText (targetValueText (removed.shown.truePeak), false);
    }

    juce::String refusal;
    // Collected while the row is still there, so that index means the same position in the editors
    // and in the list. The erase comes afterwards.
    targets = collectTargets (&refusal);

    if (index < targets.size())
        targets.erase (targets.begin() + (std::ptrdiff_t) index);

    rebuildTargets();
    sheet.apply();

    if (refusal.isNotEmpty())
        sheet.showNotice (refusal, true);
}

void SettingsSheet::Content::rescanLibrary()
{
    sheet.model.getLibraryService().rescanLibrary();
}

void SettingsSheet::Content::showLibraryFolder()
{
    showFolder (sheet.model.getLibraryService().getLibrary().root);
}

void SettingsSheet::Content::chooseLibrary()
{
    const auto shown = libraryPath.getText();
    // The chooser is a member because it has to outlive this call while its dialog is open. A text
    // that isn't an absolute path can't be made into a juce::File, so the dialog then gets no
    // starting folder.
    chooser = std::make_unique<juce::FileChooser> ("Choose the library folder",
                                                   juce::File::isAbsolutePath (shown) ? existingFolderFor (juce::File (shown)) : juce::File(),
                                                   juce::String());

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safe = juce::Component::SafePointer<Content> (this)] (const juce::FileChooser& fc)
                          {
                              const auto path = fc.getResult().getFullPathName();

                              // The dialog may finish after the form is gone, hence the safe
                              // pointer. An empty path means that it was cancelled.
                              if (safe == nullptr || path.isEmpty())
                                  return;

                              safe->libraryPath.setText (path, juce::dontSendNotification);
                              safe->sheet.apply();
                          });
}

// Places the controls for the current width and row count, and records the areas that paint()
// draws into. The height needed is only stored in contentHeight; the sheet applies it.
void SettingsSheet::Content::resized()
{
    const auto l = settingsFormLayout (getWidth(), (int) rows.size());

    limitBox.setBounds (l.limitBox);
    modeBox.setBounds (l.modeBox);
    armedToggle.setBounds (l.armedToggle);
    protectionNoteArea = l.protectionNote;
    libraryPath.setBounds (l.libraryPath);
    changeButton.setBounds (l.changeButton);
    showButton.setBounds (l.showButton);
    rescanButton.setBounds (l.rescanButton);
    libraryNoteArea = l.libraryNote;
    targetsTop = l.targetsTop;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        rows[i]->name.setBounds (l.rows[i].name);
        rows[i]->loudness.setBounds (l.rows[i].loudness);
        rows[i]->truePeak.setBounds (l.rows[i].truePeak);
        rows[i]->remove.setBounds (l.rows[i].remove);
    }

    addTargetButton.setBounds (l.addTargetButton);
    resetTargetsButton.setBounds (l.resetTargetsButton);
    rmsToggle.setBounds (l.rmsToggle);
    vuCalibrationBox.setBounds (l.vuCalibrationBox);
    windowSizeBox.setBounds (l.windowSizeBox);
    aboutArea = l.about;
    contentHeight = l.contentHeight;
}

void SettingsSheet::Content::paint (juce::Graphics& g)
{
    const auto w = getWidth();

    // Headings and labels take their height from the controls beside them, so they follow when
    // added or removed targets move the lower sections.
    const std::pair<const char*, int> headings[] = {
        { "PROTECTION", limitBox.getY() }, { "LIBRARY", libraryPath.getY() }, { "STREAMING TARGETS", targetsTop },
        { "METERS", rmsToggle.getY() },    { "DISPLAY", windowSizeBox.getY() }, { "ABOUT", aboutArea.getY() }
    };

    for (const auto& [text, y] : headings)
    {
        g.setColour (Theme::textMuted);
        g.setFont (headingFont());
        g.drawText (text, settingsHeadingBox (w, y), juce::Justification::bottomLeft, false);
        g.setColour (Theme::hairline);
        g.fillRect (0, y - 6, w, 1);
    }

    const std::pair<const char*, int> labels[] = {
        { "Limit", limitBox.getY() }, { "Mode", modeBox.getY() },
        { "VU calibration", vuCalibrationBox.getY() }, { "Window size", windowSizeBox.getY() }
    };

    g.setColour (Theme::textSecondary);
    g.setFont (settingsLabelFont());

    for (const auto& [text, y] : labels)
        g.drawText (text, settingsLabelBox (y), juce::Justification::centredLeft, true);

    g.setColour (Theme::textMuted);
    g.setFont (noteFont());
    g.drawFittedText (protectionNote, protectionNoteArea, juce::Justification::topLeft, 3, 1.0f);
    g.drawFittedText (libraryNote, libraryNoteArea, juce::Justification::topLeft, 4, 1.0f);

    const auto columns = settingsColumnHeaders (targetsTop);
    g.drawText ("NAME", columns.name, juce::Justification::centredLeft, true);
    g.drawText ("LOUDNESS (LUFS)", columns.loudness, juce::Justification::centredLeft, true);
    g.drawText ("CEILING (dBTP)", columns.truePeak, juce::Justification::centredLeft, true);

    g.setColour (Theme::textSecondary);
    g.setFont (aboutFont());
    g.drawFittedText (aboutText (sheet.model.getHostDescription()), aboutArea, juce::Justification::topLeft, 3, 1.0f);
}

//==============================================================================
SettingsSheet::SettingsSheet (EditorModel& modelToUse)
    : model (modelToUse),
      closeButton ("Close", sheetCrossIcon(), sheetIconViewBox, sheetIconStroke)
{
    setWantsKeyboardFocus (true);

    addAndMakeVisible (closeButton);
    closeButton.onClick = [this] { close(); };

    content = std::make_unique<Content> (*this);
    viewport.setViewedComponent (content.get(), false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (settingsScrollBarThickness);
    addAndMakeVisible (viewport);

    // Stays hidden until open() has filled the form.
    setVisible (false);
}

SettingsSheet::~SettingsSheet()
{
    // The viewport does not own the form, which would otherwise go after it.
    viewport.setViewedComponent (nullptr, false);
}

void SettingsSheet::open()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    content->fill (model.getSettings(), model.getWindowFit());

    // Drops an old refusal, but leaves a save failure standing, since reopening the sheet has not
    // saved anything.
    if (noticeIsRefusal)
        showNotice ({}, false);

    resized();
    // Made visible first, because a component can take the keyboard focus only while it is
    // showing.
    setVisible (true);
    toFront (true);
}

void SettingsSheet::apply()
{
    auto& service = model.getLibraryService();
    const auto old = service.getSettings();

    // The fields the form doesn't show come from the settings as they are now, so a change
    // another instance made since the sheet opened isn't written back over.
    content->settings = old;
    juce::String refusal;
    const auto next = content->collect (&refusal);

    // One refused value holds back the whole record. Its text is put back at once, or the next
    // apply(), such as the one when the editor loses focus, would refuse it again.
    if (refusal.isNotEmpty())
    {
        content->revertRefusedValues();
        showNotice (refusal, true);
        return;
    }

    const auto saved = service.setSettings (next);
    // Done even if the file could not be written, because the settings still hold for this
    // session.
    content->takeSavedTargets (next.streamingTargets);

    if (! saved)
        showNotice (settingsNotSavedText (Settings::file(), juce::File::getSpecialLocation (juce::File::userHomeDirectory)),
                    false);
    else if (! noticeIsRefusal || next.streamingTargets != old.streamingTargets)
        showNotice ({}, false);

    model.settingsChanged();

    // A scale that is not a number, on either side, counts as changed.
    const auto scaleChanged = next.uiScale != old.uiScale || std::isnan (next.uiScale) || std::isnan (old.uiScale);

    if (scaleChanged && onScaleChanged)
        onScaleChanged();
}

void SettingsSheet::resized()
{
    const auto l = settingsSheetLayout (getWidth(), getHeight(), notice.isNotEmpty());
    card = l.card;
    closeButton.setBounds (l.closeButton);
    viewport.setBounds (l.viewport);

    // The first setSize gives the form its width, but lays it out only if the size differs. The
    // explicit resized() covers a changed row count at an unchanged size and updates
    // contentHeight, which the last setSize then applies. The height is not an input to the form's
    // layout, so this settles in one pass.
    content->setSize (settingsFormWidth, content->contentHeight);
    content->resized();
    content->setSize (settingsFormWidth, content->contentHeight);
}

void SettingsSheet::mouseUp (const juce::MouseEvent& e)
{
    if (! card.contains (e.getPosition()))
        close();
}

bool SettingsSheet::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false and so remain available to the parent components.
    if (key != juce::KeyPress (juce::KeyPress::escapeKey))
        return false;

    close();
    return true;
}

void SettingsSheet::close()
{
    // The sheet does not hide itself; without a callback, closing does nothing.
    if (onClose)
        onClose();
}

void SettingsSheet::showNotice (const juce::String& text, bool isRefusal)
{
    // Updated before the early return, since the same text could arrive with a different kind. An
    // empty notice never counts as a refusal.
    noticeIsRefusal = isRefusal && text.isNotEmpty();

    if (text == notice)
        return;

    notice = text;
    // The card's layout depends on whether there is a notice, so the viewport has to be placed
    // again.
    resized();
    repaint();
}

void SettingsSheet::paint (juce::Graphics& g)
{
    paintSheetCard (g, card);

    g.setColour (Theme::textPrimary);
    g.setFont (settingsTitleFont());
    // Worked out again from the same inputs as in resized(), which keeps only the card's rectangle
    // and not the title and notice areas.
    const auto l = settingsSheetLayout (getWidth(), getHeight(), notice.isNotEmpty());
    g.drawText ("Settings", l.title, juce::Justification::centredLeft, false);

    if (notice.isNotEmpty())
    {
        g.setColour (Theme::yellow);
        g.setFont (noteFont());
        g.drawFittedText (notice, l.notice, juce::Justification::topLeft, 2, 1.0f);
    }
}

} // namespace quenlis
