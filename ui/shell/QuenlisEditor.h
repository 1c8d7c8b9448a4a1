#pragma once

#include "ui/base/EditorModel.h"
#include "HostWindow.h"
#include "ui/base/SlateAuroraLookAndFeel.h"
#include "ui/base/WindowFit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quenlis
{

class MainView;
class QuenlisProcessor;

/** The plug-in window. It owns the look-and-feel and the main view, scales the whole interface
    between 0.75 and 2 times its natural size (the main view stays at its natural size under one
    transform) and saves the scale in the global settings 400 ms after the last resize. It is
    the EditorModel the main view works through, forwarding every operation to its processor,
    the processor's listen controller or the shared LibraryService. The plain "b" key switches
    between A and B.

    Sizes come from three places: the editor itself (a new scale), the resize corner (the user),
    and the host. The scale in effect is the one chosen (in the settings or with the corner)
    limited to what fits the display the window is on (WindowFit); a limited scale is not saved,
    so the choice holds again on a larger display. A size the host imposes while the window is
    opening is the host's remembered or proposed size, not the user's: it is not saved, and the
    editor asks for its own size again. A host whose window holds the plug-in window alone
    (Qtractor) proposes none: a size from it is its frame's, the user's, even while the window
    opens. Each time the window comes on screen it takes the saved scale (a host may keep a hidden
    window while another instance changes it) and makes a host window of a remembered larger size
    follow; a host's frame the user dragged keeps its shape, showing the scale saved for it.

    The window takes whatever size its host gives it. At a size it did not ask for (a host's frame
    dragged to another shape, a host that keeps its window larger than the editor asked for) it
    shows the largest copy of the main view that fits, centred, over the window's backdrop: never
    cut off, never stretched. Only the resize corner (and a standalone window's border) keeps the
    natural shape and the size limits.

    Created and deleted by the host on the message thread; everything runs there.
*/
class QuenlisEditor : public juce::AudioProcessorEditor,
                      public EditorModel,
                      public juce::Timer
{
public:
    explicit QuenlisEditor (QuenlisProcessor&);
    ~QuenlisEditor() override;

    /** Chooses a scale (clamped to 0.75..2) and sets the size limits and the window size for the
        main view's natural size at that scale, limited to what fits the display. */
    void setUiScale (float scale);

    /** The scale in effect. */
    float getUiScale() const noexcept                   { return uiScale; }
    MainView& getMainView() const noexcept              { return *mainView; }

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Repaints the whole window once the host's window has taken its new size. */
    void parentSizeChanged() override;

    /** Limits the scale again once the window is on a display, or on another one. */
    void parentHierarchyChanged() override;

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
    void settingsChanged() override;
    ListenState getListenState() override;
    void setListenB (bool b) override;
    void restartPlayback() override;
    void seekTo (double seconds) override;
    void selectRegion (const juce::String& regionId) override;
    void setRegions (const std::vector<ReferenceCurve::Region>& regions) override;
    void relinkSource (const juce::File& audioFile) override;
    int getSoloBand() override;
    void setSoloBand (int band) override;
    juce::String getHostDescription() override;
    WindowFit getWindowFit() override;

    /** Saves the scale when it differs from the stored one by more than 0.01. */
    void timerCallback() override;

private:
    /** A scale change still waiting for its timer is saved now. */
    void savePendingScale();

    QuenlisProcessor& processor;
    SlateAuroraLookAndFeel lookAndFeel;
    std::unique_ptr<MainView> mainView;
    float uiScale = 1.0f;                       // in effect
    float chosenScale = 1.0f;                   // before the display's limit
    juce::Rectangle<int> limitedForArea;        // the usable area uiScale was limited for
    bool applyingScale = false;
    bool resizingByCorner = false;
    bool cornerHeld = false;
    bool fillingHostArea = false;
    bool sizedByHostFrame = false;              // the size in effect is a host frame's, the user's
    int hostProposalsAnswered = 0;
    std::uint32_t viewReadAfterRestores = 0;    // with the View getView handed out last
    HostWindow hostWindow;

    class Constrainer;
    std::unique_ptr<Constrainer> constrainer;
    class Corner;
    std::unique_ptr<Corner> corner;

    /** Where the main view is drawn in the window (pixels). */
    juce::Rectangle<float> contentArea() const;

    /** Answers a size the host imposed while the window opens with the size of the scale. */
    void answerHostProposal();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlisEditor)
};

} // namespace quenlis
