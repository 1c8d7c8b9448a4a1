#pragma once

#include "ui/base/EditorModel.h"

#include <memory>

namespace quenlis
{

/** Which part of the active reference the tonal and meters views compare against: the whole
    track, or one region while the View's region comparison is on, with the texts that say so. */
struct ReferenceChoice
{
    juce::String regionId;          // "" = the whole track
    double start = 0.0, end = 0.0;  // seconds; 0 and 0 for the whole track
    juce::String caption;           // the tonal view's caption
    juce::String description;       // the meters view's region tag tooltip
};

/** The label the meters view's region tag shows while a region is compared. */
inline const char* const regionTagLabel = "Region";

ReferenceChoice chooseReference (const ReferenceCurve* active, const EditorModel::View& view);

/** What the views were last given, so that the 30 Hz synchronisation rebuilds only on a
    change. Message thread. */
struct ReferenceSyncState
{
    // Identity of the active curve, compared by owner: a freed record's address may come back
    // for a new one, its weak reference's owner cannot.
    std::weak_ptr<const ReferenceCurve> curve;
    juce::String regionId;
    double start = 0.0, end = 0.0;
    bool force = false;                         // rebuild once even without a change

    /** True when the choice for that active curve differs from the last one applied. */
    bool needsRebuild (const std::shared_ptr<const ReferenceCurve>& active, const ReferenceChoice& choice) const noexcept;

    /** Records the choice as applied and clears force. */
    void store (const std::shared_ptr<const ReferenceCurve>& active, const ReferenceChoice& choice);
};

/** The record the views show for a choice: the active curve itself, or a new record
    restricted to the region's time range. */
std::shared_ptr<const ReferenceCurve> shownReference (const std::shared_ptr<const ReferenceCurve>& active,
                                                      const ReferenceChoice& choice);

} // namespace quenlis
