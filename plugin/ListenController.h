#pragma once

#include "ReferencePlayer.h"
#include "engine/ReferenceCurve.h"
#include "plugin/ViewState.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace quenlis
{

class LibraryService;

/** Keeps the reference player in step with the active reference, the selected listen region and
    the reference's curve in the library, and publishes the reference's loudness and peak
    maxima (for the whole track or the selected region) to the audio thread.

    Message thread, driven by a 4 Hz timer and the editor's listening operations; only
    setPendingPosition may be called from another thread, and the audio thread reads only the
    three level atomics.
*/
class ListenController : public juce::Timer
{
public:
    static constexpr int updateHz = 4;

    ListenController (LibraryService& service, ReferencePlayer& player,
                      std::function<juce::String()> currentReferenceId,
                      std::function<ViewState()> currentView,
                      std::function<void (const ViewState&)> applyView);
    ~ListenController() override;

    std::atomic<float> referenceIntegrated { std::numeric_limits<float>::quiet_NaN() };      // LUFS
    std::atomic<float> referenceTruePeakMax { std::numeric_limits<float>::quiet_NaN() };     // dBTP
    std::atomic<float> referenceSamplePeakMax { std::numeric_limits<float>::quiet_NaN() };   // dBFS

    /** Follows the active reference; runs on every tick. */
    void update();

    /** Plays the region with that id; an empty or unknown id plays the whole track. */
    void selectRegion (const juce::String& id);

    /** Plays on from a time; leaving the selected range clears the selection. */
    void seek (double seconds);

    /** Plays the selected region, or the track, again from its start. */
    void restartRegion();

    /** Stores new regions in the active reference's curve file. */
    void setRegions (const std::vector<ReferenceCurve::Region>& regions);

    /** Points the active reference at its audio file's new place. */
    void relinkSource (const juce::File& file);

    /** A position restored from the session, used by the next change of reference. Any thread. */
    void setPendingPosition (double seconds) noexcept  { pendingPosition.store (seconds); }

    const juce::File& getSourceFile() const noexcept                     { return sourceFile; }
    const std::shared_ptr<const ReferenceCurve>& getCurve() const noexcept  { return curve; }
    const juce::String& getSelectedRegionId() const noexcept             { return selectedRegionId; }

    /** The play request for a region of the curve: the whole track for "" or an unknown id. */
    static PlayRequest regionRequest (const ReferenceCurve* curve, const juce::String& id);

    void timerCallback() override  { update(); }

private:
    PlayRequest regionRequest (const juce::String& id) const  { return regionRequest (curve.get(), id); }
    bool hasRegion (const juce::String& id) const;
    void loadOrClear (const PlayRequest& request);
    void publishReferenceLevels();
    void storeView (ViewState view);
    void dropComparisonWithoutRegion();

    LibraryService& libraryService;
    ReferencePlayer& player;
    std::function<juce::String()> currentReferenceId;
    std::function<ViewState()> currentView;
    std::function<void (const ViewState&)> applyView;

    juce::String lastReferenceId;
    juce::String selectedRegionId;
    std::shared_ptr<const ReferenceCurve> curve;
    juce::File sourceFile;
    PlayRequest lastRequest;
    std::atomic<double> pendingPosition { -1.0 };

    JUCE_DECLARE_NON_COPYABLE (ListenController)
};

} // namespace quenlis
