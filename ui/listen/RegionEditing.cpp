/*
 * Finds the region under the pointer and keeps region bounds in range while regions are added or
 * dragged. insertRegion cleans the new region, gives it an id and sorts the list, while the drag
 * functions change one region and leave the list's order alone. A start point is stored with an
 * end of -1.
 */
#include "RegionEditing.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

RegionHit regionHitAt (const RegionList& regions, const WaveformMapping& map, float x)
{
    RegionHit hit;

    if (regions.empty())
        return hit;

    hit.seconds = map.timeAt (x);

    if (! map.present())
    {
        // Every edge sits at the left edge of the area: the last region's start wins.
        if (std::abs (map.x - x) < edgeHitDistance)
            return { (int) regions.size() - 1, -1, hit.seconds };
    }
    else
    {
        // Where a range ends at the x at which the next one begins, the later region is tested
        // first, so the pointer takes its start edge.
        for (int i = (int) regions.size() - 1; i >= 0; --i)
        {
            const auto& r = regions[(size_t) i];

            if (std::abs (map.xOf (r.start) - x) < edgeHitDistance)
                return { i, -1, hit.seconds };

            if (! r.isStartPoint() && std::abs (map.xOf (r.end) - x) < edgeHitDistance)
                return { i, 1, hit.seconds };
        }
    }

    for (int i = (int) regions.size() - 1; i >= 0; --i)
    {
        const auto& r = regions[(size_t) i];

        if (! r.isStartPoint() && r.start <= hit.seconds && hit.seconds <= r.end)
            return { i, 0, hit.seconds };
    }

    return hit;
}

namespace
{
    /** The leading decimal digits of an id, saturating rather than overflowing on long ones
        (ids come from curve files of any origin); 0 when it does not start with a digit. */
    juce::int64 idValue (const juce::String& id)
    {
        // A value below a tenth of the cap can take one more digit and stay below the cap, so
        // neither this loop nor the + 1 in nextRegionId overflows. An id of "12a" counts as 12.
        constexpr juce::int64 cap = 1000000000000000000;
        juce::int64 value = 0;

        for (auto p = id.getCharPointer(); juce::CharacterFunctions::isDigit (*p); ++p)
            value = value >= cap / 10 ? cap : value * 10 + (juce::int64) (*p - '0');

        return value;
    }
}

juce::String nextRegionId (const RegionList& regions)
{
    juce::int64 largest = 0;

    for (const auto& r : regions)
        largest = std::max (largest, idValue (r.id));

    return juce::String (largest + 1);
}

juce::String defaultRegionName (const ReferenceCurve::Region& region, int index)
{
    return (region.isStartPoint() ? "Start " : "Region ") + juce::String (index + 1);
}

void sortRegionsByStart (RegionList& regions)
{
    std::stable_sort (regions.begin(), regions.end(),
                      [] (const ReferenceCurve::Region& a, const ReferenceCurve::Region& b) { return a.start < b.start; });
}

int insertRegion (RegionList& regions, ReferenceCurve::Region r, double trackSeconds)
{
    if (r.isStartPoint() && r.name.isEmpty())
        r.name = "Start " + formatTime (r.start);

    // std::clamp needs an upper bound that is not below the lower one, so a negative or non-finite
    // track length becomes 0 first.
    const double d = std::max (0.0, std::isfinite (trackSeconds) ? trackSeconds : 0.0);
    r.start = std::clamp (std::isfinite (r.start) ? r.start : 0.0, 0.0, d);

    // Compared after the start was clamped. In a 200 s track, 10.0 to 10.4 s becomes a start point
    // at 10.0, and 195 to 230 s becomes 195 to 200.
    if (r.end > r.start)
    {
        r.end = std::clamp (r.end, 0.0, d);

        if (r.end - r.start < minimumRegionSeconds)
            r.end = -1.0;
    }

    // Written as a negation so that an end that is not a number, for which the comparison is
    // false, also gives a start point.
    if (! (r.end > r.start))
        r.end = -1.0;

    r.name = r.name.trim().substring (0, maximumRegionNameLength);
    r.id = nextRegionId (regions);

    // Sorting can move the new region, so its id is copied before the move and used to find it
    // again.
    const auto id = r.id;
    regions.push_back (std::move (r));
    sortRegionsByStart (regions);

    const int index = findRegionIndex (regions, id);
    auto& added = regions[(size_t) index];

    // The numbered name needs the sorted index, so it comes last. It serves ranges without a name,
    // also those just made start points: one landing at index 2 becomes "Start 3".
    if (added.name.isEmpty())
        added.name = defaultRegionName (added, index);

    return index;
}

// The limit is measured from the end, which stays put: a range ending at 20 s whose start is
// dragged to 19.6 s starts at 19 s.
void dragStartEdge (ReferenceCurve::Region& r, double seconds)
{
    if (! r.isStartPoint() && r.end - minimumRegionSeconds < seconds)
        r.start = r.end - minimumRegionSeconds;
    else
        r.start = seconds;
}

void dragEndEdge (ReferenceCurve::Region& r, double seconds)
{
    r.end = std::max (r.start + minimumRegionSeconds, seconds);
}

// Works from the bounds at the press and not from the region's current ones, so repeated calls
// during one drag don't add up. A range of 10 to 14 s pressed at 12 and dragged to 15 becomes 13
// to 17, or 12 to 16 in a 16 s track. A range longer than the track starts at 0.
void dragRegion (ReferenceCurve::Region& r, double seconds, double pressSeconds,
                 double originalStart, double originalEnd, double trackSeconds)
{
    const double length = originalEnd - originalStart;
    const double start = seconds - pressSeconds + originalStart;
    r.start = std::max (0.0, std::min (start, trackSeconds - length));
    r.end = r.start + length;
}

juce::String selectedRegionId (const RegionList& regions, const juce::String& listenRegion)
{
    return findRegionIndex (regions, listenRegion) >= 0 ? listenRegion : juce::String();
}

} // namespace quenlis
