/*
 * Small stateless decisions that turn solo, listening, pulse and tour state into what the main
 * view shows.
 */
#include "MainViewRefresh.h"

#include "engine/BandNames.h"

#include <cmath>

namespace quenlis
{

juce::String soloTextFor (int soloBand, const EditorModel::View& view)
{
    if (soloBand < 0)
        return {};

    // N crossovers split the range into N + 1 bands.
    const auto names = bandNamesFor ((int) view.crossovers.size() + 1);
    const auto name = soloBand < names.size() ? names[soloBand] : juce::String (soloBand + 1);
    return "SOLO " + name.toUpperCase();
}

ABSwitchState abSwitchStateFor (const ListenState& listen) noexcept
{
    ABSwitchState s;
    s.available = listen.state == ListenStatus::ready;
    // B does not show as selected until listening is ready.
    s.selected = listen.bSelected && s.available;
    return s;
}

float advancePhase (float phase, float step) noexcept
{
    // From 0.98 a step of 0.030303 gives 1.010303, which wraps to 0.010303.
    const auto next = phase + step;
    return next - std::floor (next);
}

bool tourMayStart (bool showing, bool anySheetVisible, bool anyModal) noexcept
{
    return showing && ! anySheetVisible && ! anyModal;
}

} // namespace quenlis
