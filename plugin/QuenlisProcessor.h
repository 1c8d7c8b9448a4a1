#pragma once

#include "ABMix.h"
#include "ExchangeRecords.h"
#include "HostStateNotifier.h"
#include "ListenController.h"
#include "ListenState.h"
#include "MixLoudnessFollower.h"
#include "ProtectionEngine.h"
#include "ReferencePlayer.h"
#include "SessionState.h"
#include "engine/BandSoloFilter.h"
#include "engine/LoudnessMeter.h"
#include "engine/SpectrumWorker.h"
#include "library/LibraryService.h"
#include "plugin/ViewState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

namespace quenlis
{

/** The host-facing audio processor, one per plug-in instance. Created, prepared and deleted on
    the host's threads (deletion waits for a message-thread callback into it to end);
    processBlock and processBlockBypassed run on the host's audio thread, which reaches
    everything it shares through atomics, sequence-locked records and rings.

    It meters the mix, feeds the live analysis, plays the level-matched reference in place of
    the mix (A/B), sums to mono, solos a band and guards the output against overloads. */
class QuenlisProcessor : public juce::AudioProcessor,
                         public juce::ChangeListener,
                         public LibraryService::DeletionListener
{
public:
    static constexpr int referenceScratchFrames = ReferencePlayer::maxSubBlockFrames;
    static constexpr double defaultSampleRate = 48000.0;
    static constexpr double bandCrossfadeSeconds = 0.02;

    QuenlisProcessor();
    ~QuenlisProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    /** The host stopped running the plug-in: B comes back through the crossfade. Any thread. */
    void reset() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void*, int) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    /** Re-reads the protection settings (limit, lookahead) and reports a changed latency. */
    virtual void settingsChanged();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    //==============================================================================
    // Message thread: what the editor and the listen controller reach.

    bool getMeterSnapshot (MeterSnapshot& out) const noexcept  { return meterRecord.read (out); }
    ProtectionStatus getProtectionStatus() const noexcept;
    ListenState listenState() const;
    void setListenB (bool b);
    void publishBandSplit();
    void setEditorOpen (bool open);
    bool isEditorOpen() const noexcept                  { return editorOpen.load(); }
    void applyView (const ViewState& v);
    ViewState getView() const;

    /** The View with the number of restores it follows, read together. */
    ViewState getView (std::uint32_t& restoresRead) const;

    /** Stores an edit of the View read after restoresRead restores, unless the host has
        restored a state since: then the edit, made on what the window showed before, would put
        the old view back over the restored one, and nothing is stored (false). */
    bool applyViewEdit (const ViewState& v, std::uint32_t restoresRead);

    /** How many states the host has restored (any thread); an open window shows the whole
        state again when it grows. */
    std::uint32_t getRestoreCount() const noexcept      { return restoreCount.load(); }
    void setProtectionArmed (bool armed);
    void resetProtection() noexcept                     { rearmRequested.store (true); }
    void setMono (bool m);
    bool isMono() const noexcept                        { return mono.load(); }
    void resetMeters() noexcept                         { resetMetersRequested.store (true); }
    int getSoloBand() const noexcept                    { return requestedSoloBand.load(); }
    void setSoloBand (int band);
    juce::String getReferenceId() const;
    juce::String getReferenceName() const;
    void setReference (const juce::String& id, const juce::String& name);

    /** A reference deleted from the library, in this instance or another, is no longer the
        active one: no reference is chosen. One that goes missing otherwise stays chosen. */
    void referenceDeleted (const juce::String& id) override;

    LibraryService& getLibraryService() const noexcept  { return *libraryService; }
    SpectrumWorker& getSpectrumWorker() noexcept        { return spectrumWorker; }
    ReferencePlayer& getPlayer() noexcept               { return player; }
    ListenController& getListenController() noexcept    { return *listenController; }
    juce::AudioParameterBool& getListenBParameter() const noexcept  { return *listenBParameter; }

    /** Published by the audio thread. */
    float getLevelMatchGainDb() const noexcept          { return levelMatchGainDb.load(); }
    bool isLevelMatchLimited() const noexcept           { return levelMatchLimited.load(); }
    bool isLevelMatchPending() const noexcept           { return levelMatchPending.load(); }
    bool isHostPlaying() const noexcept                 { return hostPlaying.load(); }
    bool isRenderingOffline() const noexcept            { return renderingOffline.load(); }
    int getClampedSamples() const noexcept              { return clampedSamples.load(); }

    /** The band split the audio thread reads; for tests. */
    bool readBandSplit (BandSplit& out) const noexcept  { return bandSplitRecord.read (out); }

    /** The "listenB" value text: "B (reference)" or "A (mix)". */
    static juce::String listenBText (bool b);

protected:
    /** For tests: runs on a thread that deletes the processor, other than the message thread,
        just before it waits for the message thread. */
    std::function<void()> beforeWaitingForMessageThread;

private:
    void storeView (const ViewState& v);
    void publishView();
    void restore (const SessionState& restored);
    SessionState takeSession() const;
    juce::MemoryBlock stateTheHostFollows() const;
    void applyProtectionSettings (bool reportLatency);
    void updateProtection() noexcept;
    void applyLookaheadSetting() noexcept;
    void publishProtection() noexcept;
    bool levelMatch (bool transportStopped) noexcept;     // true while B waits for a reading
    void addClampedSamples (int count) noexcept;
    void fadeOutReferenceWhileBypassed (float* left, float* right, int n) noexcept;
    void keepMix (const float* left, const float* right, int n) noexcept;
    void refillLookaheadWithMix() noexcept;
    void startRender() noexcept;
    bool noteRendering (bool rendering) noexcept;      // true when an offline render starts
    void startAfreshIfStopped() noexcept;

    std::shared_ptr<LibraryService> libraryService;

    // The Standalone app has no transport: its player's play head carries a running time but
    // never says it plays, which read literally is a host stopped for good.
    const bool followsHostTransport = wrapperType != wrapperType_Standalone;

    mutable juce::SpinLock referenceLock;
    juce::String referenceId, referenceName;

    LoudnessMeter meter;
    SequenceLocked<MeterSnapshot> meterRecord;

    SpectrumWorker spectrumWorker;

    mutable juce::SpinLock viewLock;
    ViewState view;
    juce::NamedValueSet extraProperties;
    std::atomic<std::uint32_t> restoreCount { 0 };      // grows under viewLock, with the restored view
    std::uint32_t listenViewReadAfterRestores = 0;      // message thread: with the listen controller's last View

    std::mutex publishLock;                             // host and message threads: one publishView at a time
    std::atomic<bool> editorOpen { false };
    std::atomic<bool> resetMetersRequested { false };

    ProtectionEngine protectionEngine;
    SequenceLocked<ProtectionRecord> protectionRecord;

    std::atomic<bool> protectionArmed { true };
    std::atomic<bool> rearmRequested { false };
    std::atomic<bool> mono { false };
    std::atomic<float> limitDb { 0.0f };
    std::atomic<int> lookaheadOn { 1 };
    std::atomic<double> lookaheadMs { 1.0 };
    std::atomic<double> sampleRate { defaultSampleRate };
    std::atomic<int> clampedSamples { 0 };

    juce::AudioParameterBool* listenBParameter = nullptr;

    ReferencePlayer player;

    ABMix abMix;

    BandSoloFilter bandSoloFilter;
    SequenceLocked<BandSplit> bandSplitRecord;
    BandSplit appliedBandSplit {};       // audio thread: the last split read

    std::atomic<int> requestedSoloBand { -1 };
    juce::SpinLock bandSplitWriteLock;

    std::unique_ptr<ListenController> listenController;

    juce::AudioBuffer<float> referenceBuffer;

    MixLoudnessFollower mixLoudness;                    // audio thread
    std::atomic<float> levelMatchGainDb { 0.0f };
    std::atomic<bool> levelMatchLimited { false };
    std::atomic<bool> levelMatchPending { false };      // B waits for a first reading of the mix
    bool bWaitedForMatch = false;                       // audio thread: the last block held B for it
    std::atomic<bool> hostPlaying { false };
    std::atomic<bool> matchLevel { true };
    std::atomic<bool> renderingOffline { false };
    std::atomic<bool> processingStopped { false };

    // Audio thread: the mix's last samples before the A/B switch, for a render that starts
    // while B, one band or the mono sum was heard.
    juce::AudioBuffer<float> mixHistory;
    int mixHistoryIndex = 0;

    // Last: it compares states built from the members above until it is gone.
    HostStateNotifier stateNotifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlisProcessor)
};

} // namespace quenlis
