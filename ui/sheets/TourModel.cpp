/*
 * Stands between the views and the editor's model as a switch with two states. With the example
 * off, calls go straight through. With it on, meter, spectrum and scope reads are still made on
 * the inner model but answered with example data, and listening requests are dropped. setDemo
 * flips the state and arms one delivery of the example spectrum, which getNewSpectrumFrame then
 * uses up.
 */
#include "TourModel.h"

#include "TourExample.h"

#include "plugin/ExchangeRecords.h"
#include "plugin/ProtectionStatus.h"

namespace quenlis
{

// Keeps only a reference, so the editor's model must outlive this object.
TourModel::TourModel (EditorModel& editorModel) noexcept
    : inner (editorModel)
{
}

// Each call with true arms the delivery again, even when the example is already on.
void TourModel::setDemo (bool on) noexcept
{
    demo = on;
    spectrumPending = on;
}

bool TourModel::getMeterSnapshot (MeterSnapshot& out)
{
    if (! demo)
        return inner.getMeterSnapshot (out);

    // The live reading is still taken so that the processor's side sees the usual reads.
    MeterSnapshot live {};
    inner.getMeterSnapshot (live);
    out = makeTourMeterSnapshot();
    return true;
}

const SpectrumFrame* TourModel::getNewSpectrumFrame()
{
    // Read before the demo check, so lastLiveFrame stays current behind the example. It is a copy
    // and does not depend on how long the inner model's pointer stays good.
    const auto* live = inner.getNewSpectrumFrame();

    if (live != nullptr)
        lastLiveFrame = *live;

    if (! demo)
        return live;

    // Null means nothing new. The example frame does not change, so one delivery is enough and
    // later polls get null.
    if (! spectrumPending)
        return nullptr;

    spectrumPending = false;
    return &tourExampleFrame();
}

const ScopeFrame* TourModel::getNewScopeFrame()
{
    if (! demo)
        return inner.getNewScopeFrame();

    // The live frame is taken and dropped. The seed rises with each call, so the cloud moves; the
    // buffer is reused, so its contents last only until the next call.
    inner.getNewScopeFrame();
    fillTourScopeFrame (scopeFrame, scopeSeed++);
    return &scopeFrame;
}

ListenState TourModel::getListenState()
{
    return demo ? makeTourListenState() : inner.getListenState();
}

void TourModel::setListenB (bool b)
{
    // Dropped, as are the requests below, because the views show the fixed example state; passing
    // them on would act on the real reference behind it.
    if (! demo)
        inner.setListenB (b);
}

void TourModel::restartPlayback()
{
    if (! demo)
        inner.restartPlayback();
}

void TourModel::seekTo (double seconds)
{
    if (! demo)
        inner.seekTo (seconds);
}

void TourModel::selectRegion (const juce::String& regionId)
{
    if (! demo)
        inner.selectRegion (regionId);
}

void TourModel::setRegions (const std::vector<ReferenceCurve::Region>& regions)
{
    if (! demo)
        inner.setRegions (regions);
}

void TourModel::relinkSource (const juce::File& file)
{
    if (! demo)
        inner.relinkSource (file);
}

ProtectionStatus TourModel::getProtectionStatus()                       { return inner.getProtectionStatus(); }
void TourModel::setProtectionArmed (bool armed)                         { inner.setProtectionArmed (armed); }
void TourModel::resetProtection()                                       { inner.resetProtection(); }
void TourModel::setMono (bool mono)                                     { inner.setMono (mono); }
bool TourModel::isMono()                                                { return inner.isMono(); }
void TourModel::resetMeters()                                           { inner.resetMeters(); }
EditorModel::View TourModel::getView()                                  { return inner.getView(); }
void TourModel::setView (const View& view)                              { inner.setView (view); }
std::uint32_t TourModel::getRestoreCount()                              { return inner.getRestoreCount(); }
const Settings& TourModel::getSettings()                                { return inner.getSettings(); }
LibraryService& TourModel::getLibraryService()                          { return inner.getLibraryService(); }
juce::String TourModel::getReferenceId()                                { return inner.getReferenceId(); }
juce::String TourModel::getReferenceName()                              { return inner.getReferenceName(); }
void TourModel::setReference (const juce::String& id, const juce::String& name) { inner.setReference (id, name); }
int TourModel::getSoloBand()                                            { return inner.getSoloBand(); }
void TourModel::setSoloBand (int band)                                  { inner.setSoloBand (band); }
void TourModel::settingsChanged()                                       { inner.settingsChanged(); }
juce::String TourModel::getHostDescription()                            { return inner.getHostDescription(); }
WindowFit TourModel::getWindowFit()                                     { return inner.getWindowFit(); }

} // namespace quenlis
