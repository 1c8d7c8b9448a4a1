#include "ListenController.h"

#include "engine/RegionCurve.h"
#include "engine/SourceFingerprint.h"
#include "library/LibraryPaths.h"
#include "library/LibraryService.h"

#include <cmath>

namespace quenlis
{

namespace
{
    float levelOrNaN (double value) noexcept
    {
        const auto f = (float) value;
        return std::isfinite (f) ? f : std::numeric_limits<float>::quiet_NaN();
    }
}

ListenController::ListenController (LibraryService& service, ReferencePlayer& playerToUse,
                                    std::function<juce::String()> referenceId,
                                    std::function<ViewState()> view,
                                    std::function<void (const ViewState&)> apply)
    : libraryService (service),
      player (playerToUse),
      currentReferenceId (std::move (referenceId)),
      currentView (std::move (view)),
      applyView (std::move (apply))
{
    startTimerHz (updateHz);
}

ListenController::~ListenController()
{
    stopTimer();
}

PlayRequest ListenController::regionRequest (const ReferenceCurve* source, const juce::String& id)
{
    if (source == nullptr || id.isEmpty())
        return {};

    const auto index = findRegionIndex (source->regions, id);
    if (index < 0)
        return {};

    const auto& region = source->regions[(size_t) index];
    PlayRequest request;
    request.start = request.regionStart = region.start;
    if (region.end > region.start)
    {
        request.regionEnd = region.end;
        request.loop = region.loop;
    }
    return request;
}

bool ListenController::hasRegion (const juce::String& id) const
{
    return curve != nullptr && id.isNotEmpty() && findRegionIndex (curve->regions, id) >= 0;
}

void ListenController::loadOrClear (const PlayRequest& request)
{
    // A captured reference has no audio of its own unless a file was kept for it.
    if (curve->sourceType != "capture" || sourceFile != juce::File())
        player.load (sourceFile, request);
    else
        player.clear();
}

void ListenController::update()
{
    const auto id = currentReferenceId();
    std::shared_ptr<const ReferenceCurve> newCurve;
    if (id.isNotEmpty() && libraryService.getLibrary().findEntry (id) != nullptr)
        newCurve = libraryService.getCurve (id);

    auto view = currentView();
    const bool sameId = id == lastReferenceId;
    const bool changed = ! sameId || ((newCurve == nullptr) != (curve == nullptr));

    if (changed)
    {
        lastReferenceId = id;
        curve = newCurve;

        if (curve == nullptr)
        {
            player.clear();
            sourceFile = juce::File();
            selectedRegionId = {};
            publishReferenceLevels();
            return;
        }

        selectedRegionId = hasRegion (view.listenRegion) ? view.listenRegion : juce::String();

        // A region of another reference does not carry over.
        if (! sameId && view.listenRegion.isNotEmpty() && view.listenRegion != selectedRegionId)
        {
            view.listenRegion = selectedRegionId;
            storeView (view);
        }

        sourceFile = curve->sourceFile();
        auto request = regionRequest (selectedRegionId);

        const auto restored = pendingPosition.exchange (-1.0);
        const auto end = request.regionEnd > request.regionStart ? request.regionEnd : curve->durationSeconds;
        if (restored >= 0.0 && restored >= request.regionStart && restored < end)
            request.start = restored;

        loadOrClear (request);
        lastRequest = request;
        publishReferenceLevels();
        dropComparisonWithoutRegion();
        return;
    }

    if (newCurve != nullptr && newCurve != curve)
    {
        // The service read the file again: an edit here or elsewhere, or an outside change.
        curve = newCurve;
        const auto newFile = curve->sourceFile();

        if (selectedRegionId.isNotEmpty() && ! hasRegion (selectedRegionId))
        {
            selectedRegionId = {};
            view.listenRegion = {};
            storeView (view);
        }

        const auto request = regionRequest (selectedRegionId);

        if (newFile != sourceFile)
        {
            sourceFile = newFile;
            loadOrClear (request);
        }
        else if (request != lastRequest)
        {
            player.updateRange (request);
        }

        lastRequest = request;
        publishReferenceLevels();
    }

    // A missing file that comes back plays again within a tick.
    if (curve != nullptr && player.getState() == ReferencePlayer::fileMissing
        && isRegularAudioFile (sourceFile))
        player.load (sourceFile, regionRequest (selectedRegionId));

    // A region chosen through the View alone reaches the player.
    if (curve != nullptr && view.listenRegion != selectedRegionId)
        selectRegion (view.listenRegion);

    dropComparisonWithoutRegion();
}

void ListenController::storeView (ViewState view)
{
    // The reference values stand for a region only while one of this reference is selected.
    if (curve != nullptr && ! hasRegion (view.listenRegion))
        view.compareRegion = false;

    applyView (view);
}

void ListenController::dropComparisonWithoutRegion()
{
    // A restored session, or a View whose region went away, may still compare a region.
    if (curve == nullptr)
        return;

    const auto view = currentView();

    if (view.compareRegion && ! hasRegion (view.listenRegion))
        storeView (view);
}

void ListenController::publishReferenceLevels()
{
    if (curve == nullptr)
    {
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        referenceIntegrated.store (nan);
        referenceTruePeakMax.store (nan);
        referenceSamplePeakMax.store (nan);
        return;
    }

    const ReferenceCurve* source = curve.get();
    ReferenceCurve regionCurve;
    if (const auto index = selectedRegionId.isEmpty() ? -1 : findRegionIndex (curve->regions, selectedRegionId); index >= 0)
    {
        const auto& region = curve->regions[(size_t) index];
        regionCurve = buildRegionCurve (*curve, region.start, region.end > region.start ? region.end : curve->durationSeconds);
        source = &regionCurve;
    }

    referenceIntegrated.store (levelOrNaN (source->integrated));
    referenceTruePeakMax.store (levelOrNaN (source->truePeakMax));
    referenceSamplePeakMax.store (levelOrNaN (source->samplePeakMax));
}

void ListenController::selectRegion (const juce::String& id)
{
    selectedRegionId = hasRegion (id) ? id : juce::String();

    auto view = currentView();
    if (view.listenRegion != selectedRegionId)
    {
        view.listenRegion = selectedRegionId;
        storeView (view);
    }

    if (curve != nullptr)
    {
        const auto request = regionRequest (selectedRegionId);
        lastRequest = request;
        player.seek (request);
        publishReferenceLevels();
    }
}

void ListenController::seek (double seconds)
{
    if (curve == nullptr)
        return;

    if (selectedRegionId.isNotEmpty())
    {
        const auto index = findRegionIndex (curve->regions, selectedRegionId);
        const bool inside = index >= 0
                            && curve->regions[(size_t) index].end > curve->regions[(size_t) index].start
                            && curve->regions[(size_t) index].start <= seconds
                            && seconds < curve->regions[(size_t) index].end;
        if (! inside)
        {
            selectedRegionId = {};
            auto view = currentView();
            view.listenRegion = {};
            storeView (view);
        }
    }

    const auto range = regionRequest (selectedRegionId);
    lastRequest = { range.regionStart, range.regionStart, range.regionEnd, range.loop };

    const auto start = seconds < 0.0 ? 0.0 : std::min (seconds, std::max (curve->durationSeconds, 0.0));
    player.seek ({ start, range.regionStart, range.regionEnd, range.loop });
    publishReferenceLevels();
}

void ListenController::restartRegion()
{
    if (curve != nullptr)
        player.seek (regionRequest (selectedRegionId));
}

void ListenController::setRegions (const std::vector<ReferenceCurve::Region>& regions)
{
    if (curve == nullptr)
        return;

    // The service drops the cached curve and announces the edit; update loads the new curve.
    libraryService.setReferenceRegions (lastReferenceId, regions);
    update();
}

void ListenController::relinkSource (const juce::File& file)
{
    if (curve == nullptr)
        return;

    // The service drops the cached curve and announces the edit; update loads the new curve.
    libraryService.setReferenceSource (lastReferenceId, file, sha256OfFileHead (file));
    update();
}

} // namespace quenlis
