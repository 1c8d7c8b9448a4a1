#pragma once

#include <library/Settings.h>
#include <ui/sheets/SettingsLists.h>
#include <ui/base/WindowFit.h>

#include <vector>

namespace quenlis
{

/** The texts of one streaming-target row as its editors hold them, and the target they were
    filled with or last saved from. */
struct TargetRowText
{
    juce::String name, loudness, truePeak;
    StreamingTarget shown;
};

/** What the settings form's controls hold: list ids (0 = no selection), toggles, the library
    path text and the target rows. A plain value type; any thread. */
struct SettingsFormValues
{
    int limitId = 0;
    int modeId = 0;
    int vuCalibrationId = 0;
    int windowSizeId = 0;
    bool armed = false;
    bool rmsAes17 = false;
    bool scaleTouched = false;
    juce::String libraryPath;
    std::vector<TargetRowText> rows;
};

/** The controls' values that show a settings record, as the sheet fills them when it opens:
    list ids from the stored values (an id may name no item), the window size in effect on the
    display the window is on, untouched. */
SettingsFormValues formValuesFor (const Settings& settings, const WindowFit& fit = {});

/** One row's texts for a stored target. */
TargetRowText targetRowText (const StreamingTarget& target);

/** Whether a value's text is refused: it was changed from the text of the value shown, and
    targetValueProblem finds something wrong with it. A text left as shown is taken as the value
    shown, so a stored value outside the range survives untouched. */
bool targetValueRefused (const juce::String& text, double shown, TargetValueKind kind);

/** A stored target from one row's texts: the name trimmed, the values read as decimals. A
    refused value keeps the value shown, and refusal (when given and still empty) takes the
    reason. */
StreamingTarget targetFromRow (const TargetRowText& row, juce::String* refusal = nullptr);

/** A settings record from a base and the form: every shown setting replaced, every other field
    of the base kept. A list without a valid selection keeps the base's value (so a stored VU
    calibration the list doesn't offer survives); the window size is written only when touched;
    a library path that is not absolute keeps the base's folder. A refused target value keeps
    its row's shown value, and refusal (when given) takes the first refused value's reason. */
Settings collectSettings (const Settings& base, const SettingsFormValues& form, juce::String* refusal = nullptr);

/** The sheet's notice after the settings file could not be written, naming the file (a path in
    the home folder written from "~"). */
juce::String settingsNotSavedText (const juce::File& settingsFile, const juce::File& home);

} // namespace quenlis
