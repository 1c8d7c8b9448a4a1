#pragma once

#include "ui/base/MenuModel.h"
#include "library/Settings.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quenlis
{

/** One entry of the meter-scale list: plain dBFS, a K-System scale or a streaming target.
    Built on demand from the settings, never stored. Any thread. */
struct ScaleOption
{
    juce::String label;         // on the scale button and the menu item's first line
    juce::String group;         // the menu section
    juce::String description;   // the menu item's second line
    float zeroDbfs;             // dBFS that reads 0 on a K-scale; NaN otherwise
    float targetLufs;           // a streaming target's integrated loudness, LUFS; NaN otherwise
    float targetTruePeak;       // a streaming target's true-peak ceiling, dBTP; NaN otherwise
};

/** dBFS, K-20, K-14, K-12, then one entry per streaming target in stored order. */
std::vector<ScaleOption> scaleOptions (const std::vector<StreamingTarget>& streamingTargets);

/** The index shown for a stored meter scale: clamped to the list (0 for an empty one). */
int clampedScaleIndex (int meterScale, int count) noexcept;

/** The entry shown for a stored meter scale; the list is never empty. */
ScaleOption currentScale (const std::vector<ScaleOption>& options, int meterScale);

/** "Scale: " and the label. */
juce::String scaleButtonText (const ScaleOption& option);

/** The scale menu: a section header wherever the group changes, then one item per entry
    (label, line break, description) whose action is its index; the item at the stored, unclamped
    meterScale is ticked. */
std::vector<MenuEntry> scaleMenu (const std::vector<ScaleOption>& options, int meterScale);

} // namespace quenlis
