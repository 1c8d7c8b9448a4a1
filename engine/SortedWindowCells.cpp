#include "SortedWindowCells.h"

#include <algorithm>

namespace quenlis
{

void SortedWindowCells::clear()
{
    std::vector<std::uint8_t>().swap (member);
    std::vector<std::vector<float>>().swap (cells);
    count = 0;
}

void SortedWindowCells::update (const std::vector<Window>& windows, const std::vector<std::uint8_t>& chosen)
{
    jassert (chosen.size() == windows.size() && windows.size() >= member.size());
    member.resize (windows.size(), 0);
    std::vector<size_t> joining, leaving;

    for (size_t i = 0; i < windows.size(); ++i)
    {
        if (chosen[i] != member[i])
        {
            (chosen[i] != 0 ? joining : leaving).push_back (i);
            member[i] = chosen[i];
        }
    }

    const size_t changes = joining.size() + leaving.size();

    if (changes == 0 && cells.size() == (size_t) spectrum::numValues)
        return;

    count = count + joining.size() - leaving.size();

    // Many changes at once (a first call, a large jump of the gate): sorting afresh is cheaper.
    if (cells.size() != (size_t) spectrum::numValues || changes > count / 8 + 8)
    {
        rebuild (windows);
        return;
    }

    for (size_t v = 0; v < cells.size(); ++v)
    {
        auto& cell = cells[v];

        for (auto i : leaving)
        {
            const auto it = std::lower_bound (cell.begin(), cell.end(), windows[i][v], lessWithNaNLast);
            jassert (it != cell.end());
            cell.erase (it);
        }

        for (auto i : joining)
        {
            const float value = windows[i][v];
            cell.insert (std::upper_bound (cell.begin(), cell.end(), value, lessWithNaNLast), value);
        }
    }
}

void SortedWindowCells::rebuild (const std::vector<Window>& windows)
{
    cells.resize ((size_t) spectrum::numValues);

    for (auto& cell : cells)
    {
        cell.clear();
        cell.reserve (count);
    }

    for (size_t i = 0; i < windows.size(); ++i)
        if (member[i] != 0)
            for (size_t v = 0; v < cells.size(); ++v)
                cells[v].push_back (windows[i][v]);

    for (auto& cell : cells)
        std::sort (cell.begin(), cell.end(), lessWithNaNLast);
}

Percentiles SortedWindowCells::percentiles (int cell) const noexcept
{
    const float* values = cells.empty() ? nullptr : cells[(size_t) cell].data();
    return { percentileOfSorted (values, count, 0.1),
             percentileOfSorted (values, count, 0.5),
             percentileOfSorted (values, count, 0.9) };
}

} // namespace quenlis
