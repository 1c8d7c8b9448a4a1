#pragma once

#include "ui/shell/EditorModel.h"

#include <optional>
#include <vector>

namespace quenlis
{

/** Crossover lists as stored: values from 25 to 18000 Hz, sorted, without duplicates; empty
    when fewer than 1 or more than 5 remain. */
std::optional<std::vector<double>> usableCrossovers (std::vector<double> hz);

constexpr double minCrossoverHz = 25.0, maxCrossoverHz = 18000.0;
constexpr int maxStoredCrossovers = 5;

/** Copies the settings' display defaults (a JSON object) into a View; keys that are missing,
    of an unsuitable type or not finite leave the View's field as it is. Message thread. */
void applyDisplayDefaults (const juce::var& defaults, EditorModel::View& view);

} // namespace quenlis
