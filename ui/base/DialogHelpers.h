#pragma once

#include "engine/ReferenceCurve.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace quenlis
{

/** Where a shortened text was drawn, in its owner's coordinates, and the full text that the
    owner's tooltip shows there. */
struct TooltipSpot
{
    juce::Rectangle<float> area;
    juce::String text;
};


/** A path shown to the user with a leading home folder written as "~" (only a whole folder:
    "/home/ann" does not shorten "/home/anna"). */
juce::String pathFromHome (const juce::String& path, const juce::String& homePath);

/** The file-chooser pattern list of the audio formats: "*.wav;*.aif;..." */
juce::String audioFileWildcard();

/** The folder an open panel starts in for a wanted folder: that folder, or the nearest of its
    parents that exists (the home folder when none does). A panel given a missing folder would
    open in its parent with the folder's name typed as the file name. */
juce::File existingFolderFor (const juce::File& wanted);

/** True when a dialog's text is usable as a new value: not blank, and not the initial text
    again (white space around either ignored). */
bool isUsableNewText (const juce::String& text, const juce::String& initialText);

/** Tells why a dialog's text can't be taken, or returns empty when it can. */
using DialogTextProblem = std::function<juce::String (const juce::String& text)>;

/** Gives an alert window its "Cancel" (Escape, result 0) and confirming (Return, result 1)
    buttons; with an editor name, the confirming button is enabled only for a usable new text
    in that field. With problemOf, a line under the field tells why its text is refused (a blank
    one too), and the confirming button stays disabled for it. Message thread. */
void addDialogButtons (juce::AlertWindow& window, const juce::String& confirmLabel,
                       const juce::String& editorName, const juce::String& initialText,
                       DialogTextProblem problemOf = {});

/** Name of the line under a dialog's field that addDialogButtons adds for problemOf. */
inline constexpr const char* dialogProblemLabelName = "problem";

/** Gives the window's text field of that name the plug-in's font, indents and size, and the
    placeholder (when not empty). Message thread. */
void styleDialogTextEditor (juce::AlertWindow& window, const juce::String& editorName,
                            const juce::String& placeholder);

/** Runs the dialog modally over the top-level component of parent (where it already is when
    parent is null), centred and at the parent's scale, with the window's look-and-feel; the
    framework deletes it after calling onResult. When the window or parent is deleted first,
    the dialog is deleted with it and onResult is not called.

    The dialog keeps the keyboard to itself: it opens with the keyboard in its first text field
    (or its first button), and Tab moves between its fields and buttons only. Message thread. */
void showModalOver (juce::Component* dialog, juce::Component* parent, std::function<void (int)> onResult);

/** The spot to record for a text of that measured width drawn shortened in the area, if any. */
std::optional<TooltipSpot> tooltipSpotFor (const juce::String& text, const juce::String& tooltip,
                                           juce::Rectangle<float> area, float measuredWidth);

/** Draws the text in the area, shortened with an ellipsis when it does not fit, and records a
    TooltipSpot with the tooltip (or the full text) when it was shortened. Message thread. */
void drawTextWithTooltipSpot (std::vector<TooltipSpot>& spots, juce::Graphics& g, const juce::String& text,
                              juce::Justification justification, const juce::String& tooltip,
                              juce::Rectangle<float> area);

/** The text of the last spot containing the point, or empty. */
juce::String tooltipAt (const std::vector<TooltipSpot>& spots, juce::Point<float> position);

} // namespace quenlis
