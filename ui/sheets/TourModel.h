#pragma once

#include "engine/SpectrumFrame.h"
#include "ui/base/EditorModel.h"

namespace quenlis
{

/** The EditorModel every view holds: it forwards each operation to the editor's model, except
    while the tour's example is on. Then it answers the meter, spectrum, scope and listening
    queries with the example data and ignores the listening requests (A/B, restart, seek,
    region selection and editing, relinking); everything else still reaches the processor.

    Owned by the main view, built before any view. Message thread only.
*/
class TourModel : public EditorModel
{
public:
    explicit TourModel (EditorModel& editorModel) noexcept;
    ~TourModel() override = default;

    /** Switches the example on or off. On also arranges for the example spectrum frame to be
        handed out once by the next getNewSpectrumFrame. */
    void setDemo (bool on) noexcept;

    /** True while the example data is being served. */
    bool isDemo() const noexcept                            { return demo; }

    /** The newest live frame the editor's model handed out (all zero when none came); the
        tonal view gets it back when the example is switched off. */
    const SpectrumFrame& getLastLiveFrame() const noexcept  { return lastLiveFrame; }

    /** The seed the next synthetic scope frame will use (1 for the first). */
    int getScopeSeed() const noexcept                       { return scopeSeed; }

    bool getMeterSnapshot (MeterSnapshot& out) override;
    const SpectrumFrame* getNewSpectrumFrame() override;
    const ScopeFrame* getNewScopeFrame() override;
    ProtectionStatus getProtectionStatus() override;
    void setProtectionArmed (bool armed) override;
    void resetProtection() override;
    void setMono (bool mono) override;
    bool isMono() override;
    void resetMeters() override;
    View getView() override;
    void setView (const View& view) override;
    std::uint32_t getRestoreCount() override;
    const Settings& getSettings() override;
    LibraryService& getLibraryService() override;
    juce::String getReferenceId() override;
    juce::String getReferenceName() override;
    void setReference (const juce::String& id, const juce::String& name) override;
    ListenState getListenState() override;
    void setListenB (bool b) override;
    void restartPlayback() override;
    void seekTo (double seconds) override;
    void selectRegion (const juce::String& regionId) override;
    void setRegions (const std::vector<ReferenceCurve::Region>& regions) override;
    void relinkSource (const juce::File& file) override;
    int getSoloBand() override;
    void setSoloBand (int band) override;
    void settingsChanged() override;
    juce::String getHostDescription() override;
    WindowFit getWindowFit() override;

private:
    EditorModel& inner;
    bool demo = false;
    bool spectrumPending = false;
    SpectrumFrame lastLiveFrame {};
    ScopeFrame scopeFrame {};
    int scopeSeed = 1;

    JUCE_DECLARE_NON_COPYABLE (TourModel)
};

} // namespace quenlis
