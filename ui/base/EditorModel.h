#pragma once

#include "WindowFit.h"
#include "engine/ReferenceCurve.h"
#include "plugin/ListenState.h"
#include "plugin/ViewState.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace quenlis
{

struct MeterSnapshot;
struct SpectrumFrame;
struct ScopeFrame;
struct ProtectionStatus;
struct Settings;
class LibraryService;

/** The one interface through which every view reads and drives its processor. The editor
    forwards each operation to the processor; the guided tour's model wraps the editor's. The
    operations with bodies let a model without a reference player behave sensibly.

    Message thread only. Never deleted through this interface.
*/
class EditorModel
{
public:
    /** The per-instance display state (the processor keeps it; see ViewState). */
    using View = ViewState;

    virtual ~EditorModel() = default;

    virtual bool getMeterSnapshot (MeterSnapshot& out) = 0;
    virtual const SpectrumFrame* getNewSpectrumFrame() = 0;
    virtual const ScopeFrame* getNewScopeFrame()                            { return nullptr; }
    virtual ProtectionStatus getProtectionStatus() = 0;
    virtual void setProtectionArmed (bool armed) = 0;
    virtual void resetProtection() = 0;
    virtual void setMono (bool mono) = 0;
    virtual bool isMono() = 0;
    virtual void resetMeters() = 0;
    virtual View getView() = 0;

    /** Stores an edit of the View. An edit of a View read before the host restored a state is
        dropped: it would put the old view back over the restored one. */
    virtual void setView (const View& view) = 0;

    /** How many states the host has restored into the processor; when it grows, the main view
        reads the whole state again (View, reference, mono) into every panel. */
    virtual std::uint32_t getRestoreCount()                                 { return 0; }

    /** The process's settings, for views that only read them. */
    virtual const Settings& getSettings() = 0;

    /** The shared library service, for the views that edit the library or the settings. */
    virtual LibraryService& getLibraryService() = 0;

    virtual juce::String getReferenceId() = 0;
    virtual juce::String getReferenceName() = 0;
    virtual void setReference (const juce::String& id, const juce::String& name) = 0;
    virtual ListenState getListenState()                                    { return {}; }
    virtual void setListenB (bool)                                          {}
    virtual void restartPlayback()                                          {}
    virtual void seekTo (double)                                            {}

    virtual void selectRegion (const juce::String& regionId)
    {
        auto view = getView();
        view.listenRegion = regionId;
        setView (view);
    }

    virtual void setRegions (const std::vector<ReferenceCurve::Region>&)    {}
    virtual void relinkSource (const juce::File&)                           {}
    virtual int getSoloBand()                                               { return -1; }
    virtual void setSoloBand (int)                                          {}
    virtual void settingsChanged() = 0;
    virtual juce::String getHostDescription() = 0;

    /** The window's natural size and the usable area of the display it is on; by default no
        display, on which every window size fits. */
    virtual WindowFit getWindowFit()                                        { return {}; }
};

} // namespace quenlis
