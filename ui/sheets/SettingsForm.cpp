/*
 * Translates between a stored settings record and what the form's controls hold, in both
 * directions. formValuesFor() turns stored values into list ids and row texts; collectSettings()
 * copies a base record and overwrites its list choices and folder only where the control holds a
 * usable value. Each target row carries the target it was filled from, so text left unedited gives
 * back the exact stored number.
 */
#include "SettingsForm.h"

#include "SettingsLists.h"
#include "ui/base/DialogHelpers.h"

#include <algorithm>

namespace quenlis
{

namespace
{
    bool isVuCalibrationId (int id)
    {
        return std::find (vuCalibrationChoicesDb.begin(), vuCalibrationChoicesDb.end(), id - vuCalibrationIdOffset)
                   != vuCalibrationChoicesDb.end();
    }

    bool isWindowSizeId (int id)
    {
        return std::find (windowSizePercentages.begin(), windowSizePercentages.end(), id) != windowSizePercentages.end();
    }
}

TargetRowText targetRowText (const StreamingTarget& target)
{
    return { target.name, targetValueText (target.loudness), targetValueText (target.truePeak), target };
}

bool targetValueRefused (const juce::String& text, double shown, TargetValueKind kind)
{
    return text != targetValueText (shown) && targetValueProblem (text, kind) != TargetValueProblem::none;
}

StreamingTarget targetFromRow (const TargetRowText& row, juce::String* refusal)
{
    // Starts from the values shown, so a path below that reads nothing leaves them in place.
    StreamingTarget target { row.name.trim(), row.shown.loudness, row.shown.truePeak };

    const auto read = [&] (const juce::String& text, double& value, TargetValueKind kind)
    {
        // A stored -14.04 is displayed with one decimal; parsing that text back would turn it into
        // -14.0.
        if (text == targetValueText (value))
            return;     // as shown: the value itself, not its rounded text

        if (const auto problem = targetValueProblem (text, kind); problem == TargetValueProblem::none)
            value = parseTargetValue (text);
        else if (refusal != nullptr && refusal->isEmpty())
            *refusal = targetValueRefusal (problem, kind, text, target.name, value);
    };

    // Loudness is read before the ceiling, so when both are refused its reason is the one
    // reported.
    read (row.loudness, target.loudness, TargetValueKind::loudness);
    read (row.truePeak, target.truePeak, TargetValueKind::ceiling);
    return target;
}

SettingsFormValues formValuesFor (const Settings& settings, const WindowFit& fit)
{
    SettingsFormValues form;
    form.limitId = limitItemId (settings.protectionLimitDb);
    form.modeId = modeItemId (settings.protectionLookahead, settings.lookaheadMs);
    form.armed = settings.protectionArmedByDefault;
    form.rmsAes17 = settings.rmsAes17;
    form.vuCalibrationId = vuCalibrationItemId (settings.vuCalibrationDb);
    form.windowSizeId = windowSizeItemId (settings.uiScale, fit);
    form.scaleTouched = false;
    form.libraryPath = settings.libraryFolder.getFullPathName();

    for (const auto& target : settings.streamingTargets)
        form.rows.push_back (targetRowText (target));

    return form;
}

Settings collectSettings (const Settings& base, const SettingsFormValues& form, juce::String* refusal)
{
    auto s = base;

    // Id 0, no selection, fails this check and the base's limit stays.
    if (form.limitId >= 1 && form.limitId <= limitItemCount)
        s.protectionLimitDb = limitForItemId (form.limitId);

    if (form.modeId >= 1 && form.modeId <= modeItemCount)
    {
        s.protectionLookahead = form.modeId > zeroLatencyItemId;

        // The inverse of modeItemId(): id 4 means 3 ms. Zero latency leaves the stored length
        // alone, ready for when lookahead is chosen again.
        if (s.protectionLookahead)
            s.lookaheadMs = form.modeId - 1;
    }

    s.protectionArmedByDefault = form.armed;
    s.rmsAes17 = form.rmsAes17;

    if (isVuCalibrationId (form.vuCalibrationId))
        s.vuCalibrationDb = (float) (form.vuCalibrationId - vuCalibrationIdOffset);

    // The list shows the size as limited by the display. Writing it back untouched would replace a
    // larger stored scale with the one that fits this screen.
    if (form.scaleTouched && isWindowSizeId (form.windowSizeId))
        s.uiScale = (float) form.windowSizeId / 100.0f;

    if (juce::File::isAbsolutePath (form.libraryPath))
        s.libraryFolder = juce::File (form.libraryPath);

    s.streamingTargets.clear();

    // The rows share one refusal string, and targetFromRow() fills it only while empty, so the
    // first refused value in row order wins.
    for (const auto& row : form.rows)
        s.streamingTargets.push_back (targetFromRow (row, refusal));

    return s;
}

juce::String settingsNotSavedText (const juce::File& settingsFile, const juce::File& home)
{
    const auto path = pathFromHome (settingsFile.getFullPathName(), home.getFullPathName());

    return "Couldn't save the settings to \"" + path + "\". Your changes hold until the host quits; "
           "the next change tries again to save them.";
}

} // namespace quenlis
