#pragma once

#include "ReferenceCurve.h"

#include <vector>

namespace quenlis
{

/** Region helpers (lookup, removal, time and label texts) and buildRegionCurve, which derives a
    record restricted to a time range from the stored 3 s windows and 100 ms block series,
    without the audio. Free functions without shared state; the callers run them on the message
    thread. */

using RegionList = std::vector<ReferenceCurve::Region>;

/** Index of the first region with exactly this id; -1 when none. */
int findRegionIndex (const RegionList& regions, const juce::String& id);

/** Removes every region with this id; the others keep their order. */
void removeRegion (RegionList& regions, const juce::String& id);

/** "m:ss" below an hour, "h:mm:ss" from an hour on; negative and NaN read as 0. */
juce::String formatTime (double seconds);

/** The time from start to end as formatTime writes it, taken between the whole seconds the two
    bounds read as, so that "0:10–0:20" always lasts "0:10". */
juce::String formatTimeSpan (double start, double end);

/** "from m:ss" for a start point, "m:ss–m:ss" for a range. */
juce::String regionLabel (const ReferenceCurve::Region& region);

/** The source's record recomputed for [start, end] seconds: loudness and peaks from the block
    series, curves and level/stereo percentiles from the windows inside the range. For a start
    point pass the source's durationSeconds as the end. */
ReferenceCurve buildRegionCurve (const ReferenceCurve& source, double start, double end);

} // namespace quenlis
