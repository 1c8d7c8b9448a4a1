#pragma once

#include "ui/base/MenuModel.h"
#include "TonalLayout.h"
#include "ui/base/EditorModel.h"

#include <vector>

namespace quenlis
{

struct SpectrumFrame;

/** How the tonal view's header controls, options menu, Freeze button and tooltips read and
    change the display state. Pure functions over EditorModel::View; any thread. */

/** The tilt (dB per octave) of each tilt segment: "0", "3", "4.5". */
constexpr double tiltChoices[] { 0.0, 3.0, 4.5 };

/** The tilt for a tilt segment: 0 for segment 0, 3 for segment 1, 4.5 for any other. */
double tiltForSegment (int segment) noexcept;

/** The tilt segment that shows a tilt: 0 below 1, 1 below 4, else 2. */
int segmentForTilt (double tilt) noexcept;

/** The split frequencies (Hz) the bands reset to. */
std::vector<double> defaultCrossovers();

/** What an options menu item does. */
enum class TonalOption
{
    smoothThirdOctave,
    smoothOneOctave,
    smoothTwoOctaves,
    smoothThreeOctaves,
    toggleMixRange,
    toggleReferenceMedian,
    toggleDeltaArea,
    resetBands
};

/** The options menu for a display state: smoothing, what is shown, resetting the bands. */
std::vector<MenuEntry> tonalOptionsMenu (const EditorModel::View& view);

/** Applies an options menu item to a display state; the solo band is not part of it. */
void applyTonalOption (EditorModel::View& view, TonalOption option);

/** Sets the frozen flag; freezing stores the frame's current curve, all three rows as analysed,
    while unfreezing keeps the stored curve. */
void applyFreeze (EditorModel::View& view, bool frozen, const SpectrumFrame& frame);

/** The Freeze button's text and tooltip for a frozen flag. */
juce::String freezeButtonText (bool frozen);
juce::String freezeButtonTooltip (bool frozen);

/** One decimal with a sign: "+" for 0 and above, the minus sign U+2212 below. */
juce::String signedDbText (double db);

/** What the tooltip of the tonal view reads from. */
struct TonalTooltipState
{
    BandChips chips;
    std::vector<juce::Rectangle<float>> bandSoloAreas;
    int soloBand = -1;
    bool bandsView = false;
    bool hasFrame = false;
    const std::vector<float>* bandStatistics = nullptr;    // p10, p50, p90 per band (dB)
    const std::vector<float>* mixBandLevels = nullptr;     // dB per band
};

/** The tooltip at a position: solo buttons first, then (in Spectrum mode) the chip's verdict. */
juce::String tonalTooltip (const TonalTooltipState& state, juce::Point<float> position);

} // namespace quenlis
