/*
 * Checks the small decisions made when the main view refreshes: the solo text, the state of the
 * A/B switch, the animation phases and whether the tour may start. They are free functions of
 * their arguments, so each test calls them directly without building a view.
 */
#include <ui/shell/MainViewRefresh.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace quenlis
{
namespace
{

EditorModel::View withCrossovers (std::vector<double> hz)
{
    EditorModel::View v;
    v.crossovers = std::move (hz);
    return v;
}

TEST (MainViewRefresh, SoloTextNamesTheBandOrItsNumber)
{
    // Four crossovers make five bands, so index 3 is the second from the top.
    const auto five = withCrossovers ({ 60.0, 250.0, 2000.0, 6000.0 });

    EXPECT_EQ (soloTextFor (3, five), "SOLO HIGH-MID");
    EXPECT_EQ (soloTextFor (0, five), "SOLO SUB");
    EXPECT_EQ (soloTextFor (-1, five), "");
    // An index beyond the names falls back to a number counted from 1, so index 2 reads as 3.
    EXPECT_EQ (soloTextFor (2, withCrossovers ({ 500.0 })), "SOLO 3");        // two names only
    EXPECT_EQ (soloTextFor (7, withCrossovers ({})), "SOLO 8");              // six names by default
}

TEST (MainViewRefresh, ABSwitchIsAvailableOnlyWhenReady)
{
    ListenState s;
    s.bSelected = true;

    s.state = ListenStatus::ready;
    EXPECT_TRUE (abSwitchStateFor (s).available);
    EXPECT_TRUE (abSwitchStateFor (s).selected);

    for (auto state : { ListenStatus::idle, ListenStatus::loading, ListenStatus::fileMissing,
                        ListenStatus::unreadable, ListenStatus::capture, ListenStatus::noPermission })
    {
        // bSelected stays true throughout, so the switch shows as unselected because of the state
        // alone.
        s.state = state;
        EXPECT_FALSE (abSwitchStateFor (s).available);
        EXPECT_FALSE (abSwitchStateFor (s).selected);
    }
}

TEST (MainViewRefresh, PhasesWrapIntoUnitRange)
{
    EXPECT_FLOAT_EQ (advancePhase (0.5f, 0.25f), 0.75f);
    EXPECT_NEAR (advancePhase (0.98f, 0.05f), 0.03f, 1e-6f);

    float phase = 0.0f;

    for (int i = 0; i < 33; ++i)
        phase = advancePhase (phase, pillPulseStep);

    // Rounding may leave the phase just above 0 or just below 1, so the distance to the nearer end
    // is measured.
    EXPECT_LT (std::min (phase, 1.0f - phase), 1e-4f);      // one pulse in 33 ticks
}

TEST (MainViewRefresh, TourWaitsForSheetsAndModalComponents)
{
    EXPECT_TRUE (tourMayStart (true, false, false));
    // Each of these lines changes one argument of the case that allows the tour.
    EXPECT_FALSE (tourMayStart (false, false, false));
    EXPECT_FALSE (tourMayStart (true, true, false));
    EXPECT_FALSE (tourMayStart (true, false, true));
}

} // namespace
} // namespace quenlis
