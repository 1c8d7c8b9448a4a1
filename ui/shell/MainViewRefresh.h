#pragma once

#include "ui/base/EditorModel.h"

namespace quenlis
{

/** Decisions of the main view's 30 Hz refresh that need no window. */

/** The main view's refresh rate (Hz). */
constexpr int mainViewRefreshHz = 30;

/** The toolbar's band-solo text: "SOLO " and the soloed band's name upper-cased (its 1-based
    number past the names); "" when no band is soloed. */
juce::String soloTextFor (int soloBand, const EditorModel::View& view);

/** What the toolbar's small A/B switch shows for a listening state. */
struct ABSwitchState
{
    bool selected = false;
    bool available = false;
};

ABSwitchState abSwitchStateFor (const ListenState& listen) noexcept;

/** The pill's pulse advance per tick while tripped: one cycle in 33 ticks. */
constexpr float pillPulseStep = 0.030303f;

/** The fractional part of phase + step: a phase in [0, 1) that wraps. */
float advancePhase (float phase, float step) noexcept;

/** Whether a pending tour may start now: the view shows, no sheet is open and nothing is modal. */
bool tourMayStart (bool showing, bool anySheetVisible, bool anyModal) noexcept;

} // namespace quenlis
