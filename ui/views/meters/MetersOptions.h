#pragma once

#include "ui/base/MenuModel.h"
#include "ui/base/EditorModel.h"

#include <vector>

namespace quenlis
{

/** How the meters view's options menu reads and changes the display state. Pure functions over
    EditorModel::View; any thread. */

/** The dBFS levels that may read 0 VU, in menu order. */
constexpr float vuCalibrationChoices[] { -20.0f, -18.0f, -14.0f, -12.0f, -8.0f, 0.0f };

/** A calibration item is ticked while the effective calibration is nearer than this (dB). */
constexpr float vuCalibrationTickTolerance = 0.1f;

/** What an options menu item does; the calibration items are calibrateFirst + their index. */
enum class MetersOption : int
{
    splitBars = 1,
    combinedBars,
    peakHoldTwoSeconds,
    peakHoldUntilReset,
    toggleVuLongTerm,
    resetIntegratedLoudness,
    calibrateFirst = 100
};

/** The dBFS that reads 0 VU: the view's own calibration, or the global one when it is not finite. */
float effectiveVuCalibration (float viewCalibrationDb, float settingsCalibrationDb) noexcept;

/** The options menu: bar style, peak hold, VU calibration, the long-term needle and the reset. */
std::vector<MenuEntry> metersOptionsMenu (const EditorModel::View& view, float settingsCalibrationDb);

/** Applies an options item that changes the display state; false (nothing changed) for the reset
    and for an unknown action. */
bool applyMetersOption (EditorModel::View& view, int action);

/** The stereo section toggle's tooltip: "Expand Stereo" while collapsed, else "Collapse Stereo". */
juce::String stereoToggleTooltip (bool stereoCollapsed);

/** The stereo section toggle's chevron in a 16-unit view box: pointing right while collapsed,
    turned a quarter to point down while expanded. */
juce::Path stereoToggleIcon (bool stereoCollapsed);

/** The menu action of an option. */
constexpr int actionOf (MetersOption option) noexcept   { return (int) option; }

} // namespace quenlis
