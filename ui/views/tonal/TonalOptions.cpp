/*
 * Turns the view's settings into menu entries, button texts and tooltips, and applies the chosen
 * option back to the view. One table of smoothing choices serves both building the menu and
 * applying a pick, so the two cannot disagree about a width. The tooltip text relies on the chip
 * geometry for what lies under the mouse and on the band figures for what to say about it.
 */
#include "TonalOptions.h"

#include "TonalDrawing.h"
#include "TonalMapping.h"
#include "engine/BandNames.h"
#include "engine/SpectrumFrame.h"
#include "ui/base/TextSigns.h"

#include <cmath>
#include <cstring>

namespace quenlis
{

namespace
{
    // Lets a stored width that is not exactly 1/3 still tick its entry. It is far smaller than the
    // distance between two choices, so at most one entry is ticked.
    constexpr double smoothingTolerance = 0.01;     // octaves

    struct SmoothingChoice
    {
        const char* text;
        double octaves;
        TonalOption option;
    };

    constexpr SmoothingChoice smoothingChoices[] {
        { "1/3 octave", 1.0 / 3.0, TonalOption::smoothThirdOctave },
        { "1 octave",   1.0,       TonalOption::smoothOneOctave },
        { "2 octaves",  2.0,       TonalOption::smoothTwoOctaves },
        { "3 octaves",  3.0,       TonalOption::smoothThreeOctaves },
    };
}

double tiltForSegment (int segment) noexcept
{
    // Any segment other than 0 and 1 gets the last tilt.
    return segment == 0 ? tiltChoices[0] : segment == 1 ? tiltChoices[1] : tiltChoices[2];
}

int segmentForTilt (double tilt) noexcept
{
    // Limits rather than equality, so a tilt that matches no choice still selects a segment: 3.0
    // gives 1, while exactly 4.0 gives 2.
    return tilt < 1.0 ? 0 : tilt < 4.0 ? 1 : 2;
}

std::vector<double> defaultCrossovers()
{
    // Read from a freshly constructed view, so the defaults are kept in one place and a reset
    // follows any change made there.
    return EditorModel::View().crossovers;
}

std::vector<MenuEntry> tonalOptionsMenu (const EditorModel::View& view)
{
    std::vector<MenuEntry> entries { MenuEntry::header ("Smoothing") };

    for (const auto& choice : smoothingChoices)
        entries.push_back (MenuEntry::item (choice.text, (int) choice.option,
                                            std::abs (view.smoothingOctaves - choice.octaves) < smoothingTolerance));

    entries.push_back (MenuEntry::separator());
    entries.push_back (MenuEntry::item ("Show mix range", (int) TonalOption::toggleMixRange, view.showMixRange));
    entries.push_back (MenuEntry::item ("Show reference median", (int) TonalOption::toggleReferenceMedian,
                                        view.showReferenceMedian));
    entries.push_back (MenuEntry::item ("Show delta area", (int) TonalOption::toggleDeltaArea, view.showDeltaArea));
    entries.push_back (MenuEntry::separator());
    // The last argument is true only while the splits differ from the defaults, compared exactly,
    // so even a tiny move of one split counts.
    entries.push_back (MenuEntry::item ("Reset bands to default", (int) TonalOption::resetBands, false,
                                        crossoversDiffer (view.crossovers, defaultCrossovers())));
    return entries;
}

void applyTonalOption (EditorModel::View& view, TonalOption option)
{
    // Handles the four smoothing options; the switch below lists them only to do nothing, so that
    // it names every option handled here.
    for (const auto& choice : smoothingChoices)
        if (choice.option == option)
            view.smoothingOctaves = choice.octaves;

    switch (option)
    {
        case TonalOption::toggleMixRange:           view.showMixRange = ! view.showMixRange; break;
        case TonalOption::toggleReferenceMedian:    view.showReferenceMedian = ! view.showReferenceMedian; break;
        case TonalOption::toggleDeltaArea:          view.showDeltaArea = ! view.showDeltaArea; break;
        case TonalOption::resetBands:               view.crossovers = defaultCrossovers(); break;
        case TonalOption::smoothThirdOctave:
        case TonalOption::smoothOneOctave:
        case TonalOption::smoothTwoOctaves:
        case TonalOption::smoothThreeOctaves:       break;
    }
}

void applyFreeze (EditorModel::View& view, bool frozen, const SpectrumFrame& frame)
{
    // The copy below takes its byte count from the destination, so both arrays must have the same
    // size; a change to either one stops the build here.
    static_assert (sizeof (frame.curves[SpectrumFrame::currentBlock]) == sizeof (view.frozenCurve),
                   "the frozen curve holds one block of the frame");
    view.frozen = frozen;

    // Clearing the freeze leaves the old copy in place, so frozenCurve has meaning only while
    // frozen is set. Freezing again overwrites it with the given frame's current block.
    if (frozen)
        std::memcpy (view.frozenCurve, frame.curves[SpectrumFrame::currentBlock], sizeof (view.frozenCurve));
}

juce::String freezeButtonText (bool frozen)
{
    return frozen ? "Frozen" : "Freeze";
}

juce::String freezeButtonTooltip (bool frozen)
{
    return frozen ? "Click again to clear the frozen curve" : "Keep a copy of the current curve to compare against";
}

juce::String signedDbText (double db)
{
    return TextSigns::signedNumber (db, 1);
}

juce::String tonalTooltip (const TonalTooltipState& state, juce::Point<float> position)
{
    // Solo buttons lie inside the chips, so they must be tested first, or the chip's text would
    // hide theirs. They also answer in the bands view, where the chips themselves give no tooltip.
    if (const int j = soloButtonAt (state.chips, state.bandSoloAreas, position); j >= 0)
        return j == state.soloBand
                 ? "Solo on: you hear only this band. Click to hear everything again."
                 : "Solo: hear only this band (one band at a time; meters still read everything).";

    if (state.bandsView)
        return {};

    for (int d = 0; d < state.chips.count; ++d)
    {
        if (! state.chips.chip (d).contains (position))
            continue;

        const auto name = bandNamesFor (state.chips.count)[d];
        const auto* stats = state.bandStatistics;
        const auto* mix = state.mixBandLevels;

        // The null checks must come before the dereferences, and bandHasMixLevel before the index
        // into the statistics, since it confirms that the band's three figures exist. The median
        // can still be NaN when no reference window passed the gates, which leads to the general
        // text below.
        if (stats != nullptr && mix != nullptr && bandHasMixLevel (state.hasFrame, *mix, *stats, d)
            && std::isfinite ((*stats)[(size_t) d * 3 + 1]))
        {
            const auto p10 = (double) (*stats)[(size_t) d * 3];
            const auto median = (double) (*stats)[(size_t) d * 3 + 1];
            const auto p90 = (double) (*stats)[(size_t) d * 3 + 2];
            // All three figures are given relative to the median. With a mix of -20, a median of
            // -21.5 and a p10 of -24, the mix is 1.5 dB above and the usual range starts 2.5 dB
            // below.
            return name + ": your mix is " + signedDbText ((double) (*mix)[(size_t) d] - median)
                 + " dB from the reference's median in this band. The reference itself usually stays between "
                 + signedDbText (p10 - median) + " and " + signedDbText (p90 - median) + " dB of that median.";
        }

        return name + ": your mix against the reference in this band, once both are there.";
    }

    // Reached in the gaps between chips and anywhere outside them.
    return {};
}

} // namespace quenlis
