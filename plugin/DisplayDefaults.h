#pragma once

#include "plugin/ViewState.h"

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
void applyDisplayDefaults (const juce::var& defaults, ViewState& view);

/** True when a field that new instances take from the settings differs between two Views
    (numbers by more than 1e-9). */
bool displayDefaultsDiffer (const ViewState& a, const ViewState& b);

/** A new display-defaults object: every property of the given one (none when it is not an
    object), then the View's display-default fields written over them. Message thread. */
juce::var displayDefaultsFrom (const juce::var& defaults, const ViewState& view);

} // namespace quenlis
