/*
 * Works out how the pointer picks, drags, adds and removes the frequencies that split the bands.
 * Picking compares positions in pixels, while limits and snapping work in Hz, with the plot
 * mapping converting between the two. The list has to stay in ascending order, because a drag
 * takes its limits from the entries on either side.
 */
#include "TonalSplits.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

double snapSplitFrequency (double hz) noexcept
{
    // 123 Hz becomes 125 on the fine grid, and 1030 Hz becomes 1050 on the coarse one.
    const double step = hz < SplitRules::coarseFromHz ? SplitRules::fineStepHz : SplitRules::coarseStepHz;
    return step * std::round (hz / step);
}

bool splitsAnswerAt (const TonalLayout& layout, bool bandsView, size_t splitCount, float y) noexcept
{
    return ! bandsView && splitCount > 0 && y >= (float) layout.contentArea.getY() && y <= layout.plotArea.getBottom();
}

int nearestSplit (const PlotMapping& mapping, const std::vector<double>& crossovers, float x) noexcept
{
    int best = -1;
    float bestDistance = SplitRules::reachPx;

    for (size_t i = 0; i < crossovers.size(); ++i)
    {
        const float distance = std::abs (mapping.xForFrequency (crossovers[i]) - x);

        // The strict comparison against an initial 9 px leaves out a split exactly 9 px away.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = (int) i;
        }
    }

    return best;
}

int splitAt (const TonalLayout& layout, const PlotMapping& mapping, bool bandsView,
             const std::vector<double>& crossovers, juce::Point<float> position) noexcept
{
    if (! splitsAnswerAt (layout, bandsView, crossovers.size(), position.y))
        return -1;

    return nearestSplit (mapping, crossovers, position.x);
}

float dragTargetX (const PlotMapping& mapping, double startHz, float startX, float mouseX, bool fine) noexcept
{
    // In fine mode 50 px of mouse movement shift the split by 10 px. Otherwise the split goes
    // straight to the mouse, dropping the offset at which it was grabbed.
    return fine ? mapping.xForFrequency (startHz) + SplitRules::fineFactor * (mouseX - startX) : mouseX;
}

void dragSplitTo (std::vector<double>& crossovers, int index, const PlotMapping& mapping, float x)
{
    if (index < 0 || (size_t) index >= crossovers.size())
        return;

    const auto i = (size_t) index;
    // Between neighbours at 100 and 1000 Hz the split may move from 130 to about 769 Hz. An end
    // split has a fixed limit on its open side.
    const double lower = i > 0 ? crossovers[i - 1] * SplitRules::minimumRatio : SplitRules::lowestHz;
    const double upper = i + 1 < crossovers.size() ? crossovers[i + 1] / SplitRules::minimumRatio
                                                   : SplitRules::highestHz;
    // Neighbours closer than the ratio leave no room: the lower bound wins, as a clamp would.
    const double f = std::max (lower, std::min (upper, mapping.frequencyForX (x)));
    crossovers[i] = snapSplitFrequency (f);
}

juce::Rectangle<float> splitEditArea (const TonalLayout& layout) noexcept
{
    const auto& plot = layout.plotArea;
    const auto reach = (float) TonalLayout::pillsHeight;
    return { plot.getX(), plot.getY() - reach, plot.getWidth(), plot.getHeight() + 2.0f * reach };
}

bool editSplitsByDoubleClick (std::vector<double>& crossovers, int near, const PlotMapping& mapping, float x)
{
    // The last remaining split is kept, so there are at least two bands after a removal.
    if (near >= 0)
    {
        if (crossovers.size() <= (size_t) SplitRules::minimumSplits || (size_t) near >= crossovers.size())
            return false;

        crossovers.erase (crossovers.begin() + near);
        return true;
    }

    if (crossovers.size() >= (size_t) SplitRules::maximumSplits)
        return false;

    const double f = snapSplitFrequency (mapping.frequencyForX (x));

    if (! (f > SplitRules::lowestHz && f < SplitRules::highestHz))
        return false;

    // The ratio must be exceeded: next to a split at 100 Hz, 130 is refused and 135 accepted.
    for (const double c : crossovers)
        if (! (std::max (f, c) / std::min (f, c) > SplitRules::minimumRatio))
            return false;

    // Appending breaks the ascending order that dragSplitTo relies on, so the list is sorted
    // again.
    crossovers.push_back (f);
    std::sort (crossovers.begin(), crossovers.end());
    return true;
}

} // namespace quenlis
