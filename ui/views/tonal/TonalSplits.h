#pragma once

#include "TonalLayout.h"
#include "TonalMapping.h"

#include <vector>

namespace quenlis
{

/** How the mouse edits the band splits: which split a pointer is near, where a dragged split
    lands, and what a double-click adds or removes. Pure functions over the split list (Hz,
    ascending) and the view's geometry; any thread. */
struct SplitRules
{
    static constexpr double lowestHz = 30.0;
    static constexpr double highestHz = 16000.0;
    static constexpr double minimumRatio = 1.3;     // between neighbouring splits
    static constexpr int maximumSplits = 5;
    static constexpr int minimumSplits = 1;
    static constexpr float reachPx = 9.0f;          // a split answers closer than this
    static constexpr float fineFactor = 0.2f;       // share of the mouse movement with Shift
    static constexpr double fineStepHz = 5.0, coarseStepHz = 50.0, coarseFromHz = 1000.0;
};

/** A frequency on the split grid: 5 Hz steps below 1 kHz, else 50 Hz (halves away from zero). */
double snapSplitFrequency (double hz) noexcept;

/** True when a pointer at that height may pick a split: Spectrum mode, at least one split,
    between the content area's top and the plot's bottom (both included). */
bool splitsAnswerAt (const TonalLayout& layout, bool bandsView, size_t splitCount, float y) noexcept;

/** The split nearest a pointer x, closer than 9 px (the first on a tie), or -1. */
int nearestSplit (const PlotMapping& mapping, const std::vector<double>& crossovers, float x) noexcept;

/** The split a pointer picks up: nearestSplit where splitsAnswerAt allows, else -1. */
int splitAt (const TonalLayout& layout, const PlotMapping& mapping, bool bandsView,
             const std::vector<double>& crossovers, juce::Point<float> position) noexcept;

/** Where a dragged split follows the mouse: the mouse x, or with fine true a fifth of the
    movement since the drag began, from the split's starting position. */
float dragTargetX (const PlotMapping& mapping, double startHz, float startX, float mouseX, bool fine) noexcept;

/** Moves split index to the frequency under x, held 1.3 times clear of its neighbours and within
    30 Hz .. 16000 Hz, then snapped. */
void dragSplitTo (std::vector<double>& crossovers, int index, const PlotMapping& mapping, float x);

/** The area a double-click edits splits in: the plot grown by the pill and label rows above
    and below (left and top edges included). */
juce::Rectangle<float> splitEditArea (const TonalLayout& layout) noexcept;

/** A double-click's edit: removes split near (when one was picked and at least two exist), else
    adds the snapped frequency under x when it keeps every limit. Returns true when the list
    changed. */
bool editSplitsByDoubleClick (std::vector<double>& crossovers, int near, const PlotMapping& mapping, float x);

} // namespace quenlis
