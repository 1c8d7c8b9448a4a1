/*
 * Turns the view's region setting into a choice of whole track or one region, tells whether that
 * choice differs from the one last stored, and builds the curve to show for it. An empty region id
 * means the whole track throughout.
 */
#include "ReferenceSync.h"

#include "engine/RegionCurve.h"

namespace quenlis
{

ReferenceChoice chooseReference (const ReferenceCurve* active, const EditorModel::View& view)
{
    ReferenceChoice choice;

    if (active == nullptr || ! view.compareRegion || active->regions.empty())
        return choice;

    const auto index = findRegionIndex (active->regions, view.listenRegion);

    // An id that matches no region falls back to the whole track.
    if (index < 0)
        return choice;

    const auto& region = active->regions[(size_t) index];
    const auto label = regionLabel (region);
    choice.regionId = region.id;
    choice.start = region.start;
    // A start point has no end of its own, so it runs to the track's end: one at 30 s in a 200 s
    // track gives 30 to 200.
    choice.end = region.isStartPoint() ? active->durationSeconds : region.end;
    choice.caption = "Reference: " + region.name + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + label;
    choice.description = "Reference values come from " + region.name + " only (" + label + ")";
    return choice;
}

bool ReferenceSyncState::needsRebuild (const std::shared_ptr<const ReferenceCurve>& active, const ReferenceChoice& choice) const noexcept
{
    // Exact comparisons: a NaN bound never equals itself and so always rebuilds.
    const bool sameCurve = ! curve.owner_before (active) && ! active.owner_before (curve);
    // With no curve before or now, the owners count as equal, so only force or a changed choice
    // rebuilds.
    return force || ! sameCurve || choice.regionId != regionId
        || ! (choice.start == start) || ! (choice.end == end);
}

void ReferenceSyncState::store (const std::shared_ptr<const ReferenceCurve>& active, const ReferenceChoice& choice)
{
    force = false;
    // Takes the active curve, not shownReference's result: a region copy has a new owner each call
    // and would never match.
    curve = active;
    regionId = choice.regionId;
    start = choice.start;
    end = choice.end;
}

std::shared_ptr<const ReferenceCurve> shownReference (const std::shared_ptr<const ReferenceCurve>& active,
                                                      const ReferenceChoice& choice)
{
    if (active == nullptr || choice.regionId.isEmpty())
        return active;

    return std::make_shared<const ReferenceCurve> (buildRegionCurve (*active, choice.start, choice.end));
}

} // namespace quenlis
