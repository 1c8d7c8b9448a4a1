#pragma once

#include "CurveStatistics.h"
#include "SpectrumAnalyser.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quenlis
{

/** The values of a chosen subset of window records, kept sorted per cell (row and band) and
    updated by insertion and removal as windows join or leave the subset, so the percentiles of
    a long history cost a few binary searches per second instead of a selection over every
    window. Gives exactly the values a full sort would. Analysis thread, under the worker's
    mutex.
*/
class SortedWindowCells
{
public:
    using Window = std::array<float, spectrum::numValues>;

    /** Forgets everything and frees the cells. */
    void clear();

    /** Makes the subset the windows i with chosen[i] (windows may only have been appended
        since the last call, unless clear() came in between). */
    void update (const std::vector<Window>& windows, const std::vector<std::uint8_t>& chosen);

    size_t size() const noexcept        { return count; }

    /** The 10th, 50th and 90th percentile of one cell; NaN when the subset is empty. */
    Percentiles percentiles (int cell) const noexcept;

private:
    void rebuild (const std::vector<Window>& windows);

    std::vector<std::uint8_t> member;           // per window: in the subset
    std::vector<std::vector<float>> cells;      // per cell: the subset's values, ascending
    size_t count = 0;
};

} // namespace quenlis
