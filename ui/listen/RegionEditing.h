#pragma once

#include "ListenLayout.h"
#include "engine/RegionCurve.h"

namespace quenlis
{

/** Editing of a reference's regions and start points as the listen bar does it: hit testing on
    the waveform, adding with the shortest range, new ids and default names, and the bounds that
    edge and move drags produce. Free functions over plain values; any thread. */

/** The shortest range, in seconds; a shorter one becomes a start point. */
constexpr double minimumRegionSeconds = 1.0;

/** Pointer distance (px) below which an edge is hit. */
constexpr float edgeHitDistance = 5.0f;

/** Longest region name kept, in characters. */
constexpr int maximumRegionNameLength = 64;

/** What lies under an x position of the waveform. */
struct RegionHit
{
    int index = -1;         // region, -1 for none
    int edge = 0;           // -1 start edge, +1 end edge, 0 the body
    double seconds = 0.0;   // the time under the position
};

/** Edges first (the last region first, its start edge before its end edge), then the last range
    whose span holds the time. */
RegionHit regionHitAt (const RegionList& regions, const WaveformMapping& map, float x);

/** The id after the largest numeric id ("1" for none; non-numeric ids count as 0). */
juce::String nextRegionId (const RegionList& regions);

/** "Start n" or "Region n", n being the region's position number (index + 1). */
juce::String defaultRegionName (const ReferenceCurve::Region& region, int index);

/** Sorts by start, keeping the order of equal starts. */
void sortRegionsByStart (RegionList& regions);

/** Adds a region cleaned up for a track of that length: the start within the track, a range
    shorter than a second made a start point, the name trimmed and shortened, a new id, a default
    name when it has none. Returns its index after sorting by start. */
int insertRegion (RegionList& regions, ReferenceCurve::Region region, double trackSeconds);

/** The start edge dragged to a time: a range keeps at least a second; a start point moves freely. */
void dragStartEdge (ReferenceCurve::Region& region, double seconds);

/** The end edge dragged to a time, kept at least a second after the start. */
void dragEndEdge (ReferenceCurve::Region& region, double seconds);

/** The region moved with the pointer, keeping its length and staying within the track. */
void dragRegion (ReferenceCurve::Region& region, double seconds, double pressSeconds,
                 double originalStart, double originalEnd, double trackSeconds);

/** The selected id when it names one of the regions, else empty. */
juce::String selectedRegionId (const RegionList& regions, const juce::String& listenRegion);

} // namespace quenlis
