/*
 * Builds the options menu from the display state and turns a chosen action number back into a
 * change of that state. Both directions share one numbering: the fixed options have small numbers,
 * and a calibration is 100 plus its index in vuCalibrationChoices. Separate helpers pick the
 * calibration in force and supply the stereo toggle's tooltip and icon.
 */
#include "MetersOptions.h"

#include "MeterFormat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iterator>

namespace quenlis
{

float effectiveVuCalibration (float viewCalibrationDb, float settingsCalibrationDb) noexcept
{
    // NaN in the view means that it has no calibration of its own; an infinity is treated the same
    // way.
    return std::isfinite (viewCalibrationDb) ? viewCalibrationDb : settingsCalibrationDb;
}

std::vector<MenuEntry> metersOptionsMenu (const EditorModel::View& view, float settingsCalibrationDb)
{
    const auto calibration = effectiveVuCalibration (view.vuCalibrationDb, settingsCalibrationDb);

    std::vector<MenuEntry> entries {
        MenuEntry::header ("Bar style"),
        MenuEntry::item ("Split (RMS outside, peak inside)", actionOf (MetersOption::splitBars), ! view.combinedBars),
        MenuEntry::item ("Combined", actionOf (MetersOption::combinedBars), view.combinedBars),
        MenuEntry::header ("Peak hold"),
        MenuEntry::item ("2 seconds", actionOf (MetersOption::peakHoldTwoSeconds), ! view.peakHoldForever),
        MenuEntry::item ("Hold (until reset)", actionOf (MetersOption::peakHoldUntilReset), view.peakHoldForever),
        MenuEntry::header ("VU calibration (0 VU =)"),
    };

    // The index becomes part of the action: -14 dBFS at index 2 gets 102. Reordering the choices
    // changes what a number means. A NaN calibration fails the comparison, so no item is ticked.
    for (int i = 0; i < (int) std::size (vuCalibrationChoices); ++i)
    {
        const auto level = vuCalibrationChoices[i];
        entries.push_back (MenuEntry::item (formatMeterValue (level, 0, false) + " dBFS", actionOf (MetersOption::calibrateFirst) + i,
                                            std::abs (calibration - level) < vuCalibrationTickTolerance));
    }

    entries.push_back (MenuEntry::separator());
    entries.push_back (MenuEntry::item ("VU long-term needle", actionOf (MetersOption::toggleVuLongTerm), view.vuLongTerm));
    entries.push_back (MenuEntry::item ("Reset integrated loudness", actionOf (MetersOption::resetIntegratedLoudness), false));
    return entries;
}

bool applyMetersOption (EditorModel::View& view, int action)
{
    switch (action)
    {
        case actionOf (MetersOption::splitBars):             view.combinedBars = false; return true;
        case actionOf (MetersOption::combinedBars):          view.combinedBars = true; return true;
        case actionOf (MetersOption::peakHoldTwoSeconds):    view.peakHoldForever = false; return true;
        case actionOf (MetersOption::peakHoldUntilReset):    view.peakHoldForever = true; return true;
        case actionOf (MetersOption::toggleVuLongTerm):      view.vuLongTerm = ! view.vuLongTerm; return true;
        default: break;
    }

    // Action 102 gives 2, the -14 dBFS choice. The reset's 6 gives -94, fails the range check and
    // ends in false.
    const int choice = action - actionOf (MetersOption::calibrateFirst);

    if (choice >= 0 && choice < (int) std::size (vuCalibrationChoices))
    {
        view.vuCalibrationDb = vuCalibrationChoices[choice];
        return true;
    }

    return false;
}

juce::String stereoToggleTooltip (bool stereoCollapsed)
{
    return stereoCollapsed ? "Expand Stereo" : "Collapse Stereo";
}

juce::Path stereoToggleIcon (bool stereoCollapsed)
{
    auto chevron = juce::Drawable::parseSVGPath ("M6 3.5 10.5 8 6 12.5");

    if (! stereoCollapsed)
    {
        // The tip at (10.5, 8) turns about the bounds' centre (8.25, 8) to (8.25, 10.25). With y
        // growing downwards, a positive quarter turn is clockwise.
        const auto centre = chevron.getBounds().getCentre();
        chevron.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, centre.x, centre.y));
    }

    return chevron;
}

} // namespace quenlis
