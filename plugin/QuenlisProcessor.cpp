#include "QuenlisProcessor.h"

#include "DisplayDefaults.h"
#include "SessionState.h"
#include "library/LibraryService.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace quenlis
{

namespace
{
    constexpr float maxSampleRateMismatchHz = 0.5f;

    double usableRate (double rate) noexcept
    {
        return rate > 0.0 && std::isfinite (rate) ? rate : QuenlisProcessor::defaultSampleRate;
    }
}

juce::String QuenlisProcessor::listenBText (bool b)
{
    return b ? "B (reference)" : "A (mix)";
}

QuenlisProcessor::QuenlisProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      libraryService (LibraryService::instance()),
      referenceBuffer (2, referenceScratchFrames),
      stateNotifier ([this] { return stateTheHostFollows(); },
                     [this] { updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true)); })
{
    // The empty meter's readings: no level has a value yet (-inf), where zeros would read as full scale.
    meterRecord.write (makeMeterSnapshot (meter));
    protectionRecord.write (ProtectionRecord {});

    player.prepare (defaultSampleRate);

    appliedBandSplit = { -1, 3, { 120.0f, 500.0f, 4000.0f, 8000.0f, 12000.0f } };
    bandSplitRecord.write (appliedBandSplit);

    listenBParameter = new juce::AudioParameterBool (juce::ParameterID ("listenB", 1), "A/B", false,
                                                      juce::AudioParameterBoolAttributes()
                                                          .withStringFromValueFunction ([] (bool b, int) { return listenBText (b); }));
    addParameter (listenBParameter);

    listenController = std::make_unique<ListenController> (
        *libraryService, player,
        [this] { return getReferenceId(); },
        [this] { return getView (listenViewReadAfterRestores); },
        [this] (const ViewState& v) { applyViewEdit (v, listenViewReadAfterRestores); });

    const auto& settings = libraryService->getSettings();
    protectionArmed.store (settings.protectionArmedByDefault);

    auto initial = getView();
    applyDisplayDefaults (settings.displayDefaults, initial);
    storeView (initial);

    applyProtectionSettings (true);

    {
        // The service tells its listeners on the message thread, which may be doing so while
        // a host makes an instance on a thread of its own.
        std::optional<juce::MessageManagerLock> messageThreadHeld;

        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            messageThreadHeld.emplace();

        libraryService->addChangeListener (this);
        libraryService->addDeletionListener (this);
    }

    stateNotifier.takeKnownState();
}

QuenlisProcessor::~QuenlisProcessor()
{
    // A host may delete the instance on a thread of its own (LV2 hosts do) while the message
    // thread is inside one of its callbacks: a state comparison, the listen tick, a settings
    // change. Holding the message thread waits for that callback to end, and none starts before
    // they are all cancelled. The last instance takes the library service and its timers along.
    std::optional<juce::MessageManagerLock> messageThreadHeld;

    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
    {
        if (! messageManager->isThisTheMessageThread() && beforeWaitingForMessageThread != nullptr)
            beforeWaitingForMessageThread();

        messageThreadHeld.emplace();
    }

    stateNotifier.stop();
    libraryService->removeChangeListener (this);
    libraryService->removeDeletionListener (this);
    listenController.reset();
    libraryService.reset();
}

//==============================================================================
const juce::String QuenlisProcessor::getName() const  { return "Quenlis"; }
double QuenlisProcessor::getTailLengthSeconds() const  { return 0.0; }
bool QuenlisProcessor::acceptsMidi() const             { return false; }
bool QuenlisProcessor::producesMidi() const            { return false; }
bool QuenlisProcessor::isMidiEffect() const            { return false; }

// The editor sits in the layer above: the plug-in targets make the processor with it
// (formats/EditorFactory), so this library and its tests build without any window code.
juce::AudioProcessorEditor* QuenlisProcessor::createEditor()            { return nullptr; }
bool QuenlisProcessor::hasEditor() const                                { return false; }
int QuenlisProcessor::getNumPrograms()                                  { return 1; }
int QuenlisProcessor::getCurrentProgram()                               { return 0; }
void QuenlisProcessor::setCurrentProgram (int)                          {}
// Hosts list the one program as a preset (LV2 writes it into the manifest): it needs a name.
const juce::String QuenlisProcessor::getProgramName (int)               { return "Default"; }
void QuenlisProcessor::changeProgramName (int, const juce::String&)     {}
void QuenlisProcessor::releaseResources()                               {}
void QuenlisProcessor::reset()                                          { processingStopped.store (true); }

bool QuenlisProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

//==============================================================================
void QuenlisProcessor::settingsChanged()
{
    applyProtectionSettings (true);
}

void QuenlisProcessor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    settingsChanged();
}

void QuenlisProcessor::applyProtectionSettings (bool reportLatency)
{
    const auto& settings = libraryService->getSettings();
    limitDb.store (settings.protectionLimitDb);

    const bool on = settings.protectionLookahead;
    const double ms = settings.lookaheadMs;
    const bool wasOn = lookaheadOn.load() != 0;

    if (on == wasOn && (! on || ms == lookaheadMs.load()))
        return;

    lookaheadMs.store (ms);
    lookaheadOn.store (on ? 1 : 0);

    if (reportLatency)
        setLatencySamples (ProtectionEngine::lookaheadSamplesFor (on, ms, sampleRate.load()));
}

void QuenlisProcessor::prepareToPlay (double newSampleRate, int)
{
    const double rate = usableRate (newSampleRate);

    meter.prepare (rate);
    meterRecord.write (makeMeterSnapshot (meter));
    sampleRate.store (rate);

    spectrumWorker.prepare (rate);
    spectrumWorker.responseMode.store (getView().response);

    protectionEngine.prepare (rate, lookaheadOn.load() != 0, lookaheadMs.load());
    updateProtection();
    setLatencySamples (protectionEngine.lookaheadSamples);
    publishProtection();

    mixHistory.setSize (2, ProtectionEngine::capacityFor (rate));
    mixHistory.clear();
    mixHistoryIndex = 0;

    player.prepare (rate);
    abMix.prepare (rate);

    // A host that stops running the plug-in (Ardour's deactivate) cuts the output itself; when it
    // runs it again, B comes back through the crossfade rather than at full level.
    abMix.position = 0.0f;
    processingStopped.store (false);

    BandSplit split = appliedBandSplit;
    bandSplitRecord.read (split);
    appliedBandSplit = split.sanitised();
    bandSoloFilter.setRequest (appliedBandSplit.solo, appliedBandSplit.count, appliedBandSplit.edges);
    bandSoloFilter.prepare (rate);
}

//==============================================================================
void QuenlisProcessor::updateProtection() noexcept
{
    auto& engine = protectionEngine;

    applyLookaheadSetting();
    engine.applyArming (protectionArmed.load());
    engine.setLimitDb (limitDb.load());

    if (rearmRequested.exchange (false))
        engine.rearm();
}

void QuenlisProcessor::applyLookaheadSetting() noexcept
{
    protectionEngine.applyLookahead (lookaheadOn.load() != 0, lookaheadMs.load());
}

void QuenlisProcessor::publishProtection() noexcept
{
    const auto& e = protectionEngine;
    protectionRecord.write ({ e.state, limitDb.load(), e.tripPeak, 0, e.tripHostTime, e.tripTimeMs,
                              e.lookaheadSamples, clampedSamples.load (std::memory_order_relaxed) });
}

void QuenlisProcessor::addClampedSamples (int count) noexcept
{
    // Only the audio thread adds, so a load and a store keep the count from wrapping.
    clampedSamples.store (saturatingAdd (clampedSamples.load (std::memory_order_relaxed), count), std::memory_order_relaxed);
}

bool QuenlisProcessor::levelMatch (bool transportStopped) noexcept
{
    const double rate = protectionEngine.sampleRate;
    mixLoudness.update (meter.loudness, transportStopped);

    const bool matching = matchLevel.load();
    const float referenceLoudness = listenController->referenceIntegrated.load();
    const bool sameRate = std::abs (player.getFileSampleRate() - rate) <= maxSampleRateMismatchHz;
    const auto gain = levelMatchGain ({ mixLoudness.getLoudness(), matching, referenceLoudness,
                                        sameRate ? listenController->referenceSamplePeakMax.load()
                                                 : listenController->referenceTruePeakMax.load(),
                                        protectionEngine.state != ProtectionEngine::off,
                                        limitDb.load() });

    // Before the mix has been heard there is nothing to match: B waits rather than play at a
    // level that may be far too loud.
    const bool pending = matching && std::isfinite (referenceLoudness) && ! std::isfinite (mixLoudness.getLoudness());

    levelMatchGainDb.store (gain.gainDb);
    levelMatchLimited.store (gain.limited);
    levelMatchPending.store (pending);
    hostPlaying.store (! transportStopped);
    return pending;
}

void QuenlisProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    if (resetMetersRequested.exchange (false))
        meter.resetMeasurements();

    const int n = buffer.getNumSamples();

    if (getTotalNumInputChannels() < 2 || buffer.getNumChannels() < 2 || n <= 0)
        return;

    int transportFlags = 0;
    protectionEngine.blockHostTime = -1.0;

    if (auto* head = followsHostTransport ? getPlayHead() : nullptr)
    {
        if (const auto position = head->getPosition())
        {
            transportFlags |= LoudnessMeter::transportHasInfo;

            if (position->getIsPlaying())
                transportFlags |= LoudnessMeter::transportPlaying;

            if (const auto seconds = position->getTimeInSeconds())
                protectionEngine.blockHostTime = *seconds;
        }
    }

    const bool transportStopped = (transportFlags & LoudnessMeter::transportHasInfo) != 0
                               && (transportFlags & LoudnessMeter::transportPlaying) == 0;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    meter.process (left, right, n, transportFlags);
    meterRecord.write (makeMeterSnapshot (meter));
    spectrumWorker.meterResetCount.store (meter.resetCount);
    spectrumWorker.meterMeasuring.store (meter.measuring);

    if (spectrumWorker.analysisWanted.load())
        spectrumWorker.feed.push (left, right, n);

    const bool matchPending = levelMatch (transportStopped);

    // An export holds the mix whatever A/B is chosen: nobody hears B while the host renders
    // offline. The player is not read meanwhile, so B's place holds, and B fades in again from
    // there once the host plays in real time, as after any switch to B.
    const bool rendering = isNonRealtime();
    const bool renderStarts = noteRendering (rendering);

    startAfreshIfStopped();

    bool wanted;
    bool bWaits = false;

    if (rendering)
    {
        abMix.bSelected = false;
        abMix.position = 0.0f;
        wanted = false;
    }
    else if (listenBParameter->get() && player.getState() == ReferencePlayer::ready)
    {
        wanted = true;
        abMix.bSelected = player.isLive();
        bWaits = matchPending;
    }
    else
    {
        abMix.bSelected = false;
        wanted = abMix.position != 0.0f;
    }

    // B waiting for the mix's loudness holds where it is, silent, as while the host is stopped;
    // once the reading comes it fades in from there, at the matched gain from its first sample.
    if (bWaits || bWaitedForMatch)
        abMix.gainInitialised = false;

    bWaitedForMatch = bWaits;

    const float targetGain = std::pow (10.0f, levelMatchGainDb.load() / 20.0f);
    float* referenceLeft = referenceBuffer.getWritePointer (0);
    float* referenceRight = referenceBuffer.getWritePointer (1);

    if (! rendering)
    {
        keepMix (left, right, n);

        for (int offset = 0; offset < n;)
        {
            const int m = std::min (n - offset, referenceScratchFrames);
            player.renderSubBlock (referenceLeft, referenceRight, m, wanted, transportStopped || bWaits);
            abMix.process (left + offset, right + offset, referenceLeft, referenceRight, m, targetGain);
            offset += m;
        }
    }

    updateProtection();

    if (BandSplit split; bandSplitRecord.read (split))
    {
        appliedBandSplit = split.sanitised();
        bandSoloFilter.setRequest (appliedBandSplit.solo, appliedBandSplit.count, appliedBandSplit.edges);
    }

    // A render holds the stereo mix: mono and band solo wait, as B does.
    const bool monoNow = ! rendering && mono.load();
    const bool soloIdle = rendering || (bandSoloFilter.getCurrentBand() == -1 && ! bandSoloFilter.isCrossfading()
                                        && appliedBandSplit.solo == -1);

    if (! soloIdle && monoNow)
    {
        for (int i = 0; i < n; ++i)
            left[i] = right[i] = (left[i] + right[i]) * 0.5f;
    }

    if (rendering)
    {
        // The lookahead still holds the last output heard in real time, which may be B, one
        // band or the mono sum: a render starts from the mix as it was then.
        if (renderStarts)
            startRender();

        keepMix (left, right, n);
    }
    else
    {
        bandSoloFilter.process (left, right, n);   // only counts the samples while idle
    }

    // An offline render has nobody at the controls to re-arm a tripped guard: it gets the mix
    // as it is, and the meters above still show any over.
    const bool guarding = ! rendering;
    protectionEngine.process (left, right, n, soloIdle && monoNow, guarding);

    if (guarding && protectionEngine.state != ProtectionEngine::off)
    {
        const float lim = protectionEngine.limitLinear;
        int clamped = 0;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            clamped += ProtectionEngine::zeroOverLimit (buffer.getWritePointer (ch), n, lim);

        if (clamped > 0)
            addClampedSamples (clamped);
    }

    publishProtection();

    for (int ch = getTotalNumInputChannels(); ch < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, n);
}

void QuenlisProcessor::keepMix (const float* left, const float* right, int n) noexcept
{
    const int size = mixHistory.getNumSamples();

    if (size <= 0)
        return;

    const float* from[2] = { left, right };

    for (int ch = 0; ch < 2; ++ch)
    {
        float* history = mixHistory.getWritePointer (ch);
        const int skip = std::max (0, n - size);     // only the last size samples count

        for (int i = skip, at = (mixHistoryIndex + skip) % size; i < n; ++i)
        {
            history[at] = from[ch][i];

            if (++at >= size)
                at = 0;
        }
    }

    mixHistoryIndex = (int) ((mixHistoryIndex + (std::int64_t) n) % size);
}

void QuenlisProcessor::refillLookaheadWithMix() noexcept
{
    const int d = protectionEngine.lookaheadOn != 0 ? protectionEngine.lookaheadSamples : 0;
    const int size = mixHistory.getNumSamples();

    if (d <= 0 || d > size)
        return;

    // The history's last d samples, in two spans where its ring wraps.
    const int start = (mixHistoryIndex - d + size) % size;
    const int first = std::min (d, size - start);
    const float* historyLeft = mixHistory.getReadPointer (0);
    const float* historyRight = mixHistory.getReadPointer (1);

    protectionEngine.refillDelay (historyLeft + start, historyRight + start, 0, first);
    protectionEngine.refillDelay (historyLeft, historyRight, first, d - first);
}

// Mono and band solo are for listening, as B is: a render holds the stereo mix from its first
// sample. The filter starts over unfiltered, so a band still soloed fades in again afterwards.
void QuenlisProcessor::startRender() noexcept
{
    refillLookaheadWithMix();
    bandSoloFilter.reset();
}

// The host's bypass passes the mix through the same delay as the block path, so the host's
// latency compensation holds and the mix runs on unbroken at both edges. B heard when the bypass
// begins fades into the mix first, as an A/B switch would, and fades back in on return.
void QuenlisProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();

    if (buffer.getNumChannels() < 2 || n <= 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    const bool rendering = isNonRealtime();

    // The host is told a new lookahead's latency at once, bypassed or not, so the delay takes it
    // here too. The guard's other requests wait for the block path: a re-arm empties the delay.
    applyLookaheadSetting();

    // A render that starts here begins with the mix in the delay too, as in the block path.
    if (noteRendering (rendering))
        startRender();

    keepMix (left, right, n);

    startAfreshIfStopped();

    if (rendering)
        abMix.position = 0.0f;

    if (! rendering)
        fadeOutReferenceWhileBypassed (left, right, n);   // nothing to fade once at A

    protectionEngine.passBypassed (left, right, n);
}

// What the delay holds is from before the host stopped running the plug-in, and the host played
// its own pass-through since: B comes back through the crossfade after the delay has run empty.
void QuenlisProcessor::startAfreshIfStopped() noexcept
{
    if (processingStopped.exchange (false))
    {
        abMix.position = 0.0f;
        protectionEngine.forgetDelay();
    }
}

bool QuenlisProcessor::noteRendering (bool rendering) noexcept
{
    const bool starts = rendering && ! renderingOffline.load (std::memory_order_relaxed);
    renderingOffline.store (rendering, std::memory_order_relaxed);
    return starts;
}

// The reference runs on with the host's transport as while A is heard (and parks the same way),
// so B returns where the host has got to.
void QuenlisProcessor::fadeOutReferenceWhileBypassed (float* left, float* right, int n) noexcept
{
    bool transportStopped = false;

    if (auto* head = followsHostTransport ? getPlayHead() : nullptr)
        if (const auto position = head->getPosition())
            transportStopped = ! position->getIsPlaying();

    abMix.bSelected = false;
    const bool wanted = abMix.position != 0.0f;
    const float targetGain = std::pow (10.0f, levelMatchGainDb.load() / 20.0f);
    float* referenceLeft = referenceBuffer.getWritePointer (0);
    float* referenceRight = referenceBuffer.getWritePointer (1);

    for (int offset = 0; offset < n;)
    {
        const int m = std::min (n - offset, referenceScratchFrames);
        player.renderSubBlock (referenceLeft, referenceRight, m, wanted, transportStopped);
        abMix.process (left + offset, right + offset, referenceLeft, referenceRight, m, targetGain);
        offset += m;
    }
}

//==============================================================================
ProtectionStatus QuenlisProcessor::getProtectionStatus() const noexcept
{
    ProtectionRecord record;
    const bool ok = protectionRecord.read (record);
    return makeProtectionStatus (ok ? &record : nullptr, protectionArmed.load(), lookaheadOn.load() != 0);
}

ListenState QuenlisProcessor::listenState() const
{
    ListenState s;
    const auto playerState = player.getState();

    if (isPlayerState (playerState))
        s.state = playerState;

    s.sourcePath = listenController->getSourceFile().getFullPathName();

    if (const auto& curve = listenController->getCurve(); curve != nullptr && curve->sourceType == "capture" && s.sourcePath.isEmpty())
        s.state = ListenStatus::capture;

    s.bSelected = listenBParameter->get();
    s.hostPlaying = hostPlaying.load();
    s.gainDb = levelMatchGainDb.load();
    s.gainLimited = levelMatchLimited.load();
    s.matchPending = levelMatchPending.load();
    s.position = player.getPosition();
    s.ended = player.isEnded();
    s.referenceLoudness = listenController->referenceIntegrated.load();
    s.renderingOffline = renderingOffline.load();
    return s;
}

void QuenlisProcessor::setListenB (bool b)
{
    if (b == listenBParameter->get())
        return;

    listenBParameter->beginChangeGesture();
    listenBParameter->setValueNotifyingHost (b ? 1.0f : 0.0f);
    listenBParameter->endChangeGesture();

    // A VST3 host records the edit. An LV2 host hears of it as a patch property that Ardour,
    // for one, keeps no value of: there the choice made here marks the session modified. What
    // the host sets itself (its automation playing) is left out of the compared state.
    if (wrapperType == wrapperType_LV2)
        stateNotifier.stateChanged();
}

void QuenlisProcessor::publishBandSplit()
{
    const juce::SpinLock::ScopedLockType writeLock (bandSplitWriteLock);
    const auto crossovers = getView().crossovers;

    BandSplit split;
    const int size = (int) crossovers.size();
    split.count = size <= 1 ? 1 : std::min (size, BandSplit::maxEdges);

    for (int k = 0; k < BandSplit::maxEdges; ++k)
        split.edges[k] = k < size ? (float) crossovers[(size_t) k] : BandSplit::defaultEdges[k];

    split.solo = requestedSoloBand.load();

    if (split.solo > split.count)
    {
        split.solo = -1;
        requestedSoloBand.store (-1);
    }

    bandSplitRecord.write (split);
}

void QuenlisProcessor::setEditorOpen (bool open)
{
    // Only what is published depends on the window: storing the View back could put an old one
    // over a restore that landed meanwhile.
    editorOpen.store (open);
    publishView();
}

void QuenlisProcessor::setProtectionArmed (bool armed)
{
    protectionArmed.store (armed);
    stateNotifier.stateMayHaveChanged();
}

void QuenlisProcessor::setMono (bool m)
{
    mono.store (m);
    stateNotifier.stateMayHaveChanged();
}

void QuenlisProcessor::applyView (const ViewState& v)
{
    storeView (v);
    stateNotifier.stateMayHaveChanged();
}

// Stores a View without telling the host: for one it already knows (a restore) or that is the
// same as before.
void QuenlisProcessor::storeView (const ViewState& v)
{
    {
        const juce::SpinLock::ScopedLockType lock (viewLock);
        view = v;
    }

    publishView();
}

bool QuenlisProcessor::applyViewEdit (const ViewState& v, std::uint32_t restoresRead)
{
    {
        const juce::SpinLock::ScopedLockType lock (viewLock);

        if (restoreCount.load() != restoresRead)
            return false;

        view = v;
    }

    publishView();
    stateNotifier.stateMayHaveChanged();
    return true;
}

// Hands what the audio and analysis threads follow of the View to them. A restore on a host
// thread and an edit on the message thread may both be publishing: each reads the View stored
// last and publishes it whole before the other starts, so the last to publish leaves none of the
// other's values in place.
void QuenlisProcessor::publishView()
{
    const std::lock_guard<std::mutex> publishing (publishLock);
    const auto v = getView();
    spectrumWorker.responseMode.store (v.response);

    const bool open = editorOpen.load();
    const bool spectrum = open && v.showTonal;
    const bool scope = open && v.showMeters && ! v.stereoCollapsed;
    spectrumWorker.spectrumWanted.store (spectrum);
    spectrumWorker.scopeWanted.store (scope);

    // The idle worker sleeps long: wake it when a view starts wanting analysis.
    if (! spectrumWorker.analysisWanted.exchange (spectrum || scope) && (spectrum || scope))
        spectrumWorker.wake();

    matchLevel.store (v.matchLevel);
    publishBandSplit();
}

ViewState QuenlisProcessor::getView() const
{
    const juce::SpinLock::ScopedLockType lock (viewLock);
    return view;
}

ViewState QuenlisProcessor::getView (std::uint32_t& restoresRead) const
{
    const juce::SpinLock::ScopedLockType lock (viewLock);
    restoresRead = restoreCount.load();
    return view;
}

void QuenlisProcessor::setSoloBand (int band)
{
    requestedSoloBand.store (band);
    publishBandSplit();
}

juce::String QuenlisProcessor::getReferenceId() const
{
    const juce::SpinLock::ScopedLockType lock (referenceLock);
    return referenceId;
}

juce::String QuenlisProcessor::getReferenceName() const
{
    const juce::SpinLock::ScopedLockType lock (referenceLock);
    return referenceName;
}

void QuenlisProcessor::setReference (const juce::String& id, const juce::String& name)
{
    {
        const juce::SpinLock::ScopedLockType lock (referenceLock);
        referenceId = id;
        referenceName = name;
    }

    stateNotifier.stateMayHaveChanged();
}

void QuenlisProcessor::referenceDeleted (const juce::String& id)
{
    {
        // Compared and cleared under one lock: a restore on a host's thread in between keeps
        // the reference it brought.
        const juce::SpinLock::ScopedLockType lock (referenceLock);

        if (id.isEmpty() || referenceId != id)
            return;

        referenceId = {};
        referenceName = {};
    }

    stateNotifier.stateMayHaveChanged();
}

//==============================================================================
SessionState QuenlisProcessor::takeSession() const
{
    SessionState state;
    state.mono = mono.load();
    state.protectionArmed = protectionArmed.load();

    {
        // One lock for both, so a save never pairs one reference's id with another's name.
        const juce::SpinLock::ScopedLockType lock (referenceLock);
        state.referenceId = referenceId;
        state.referenceName = referenceName;
    }

    {
        const juce::SpinLock::ScopedLockType lock (viewLock);
        state.view = view;
        state.extraProperties = extraProperties;
    }

    state.listenB = listenBParameter->get();
    state.listenPosition = player.getPosition();
    return state;
}

void QuenlisProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeSession (takeSession(), destData);
}

// The saved state less what the host follows without being told: the reference's play position
// moves like its own transport, and the A/B parameter is one the host sets too (Ardour sets it on
// every run while its automation plays), so a change of it is no news to the host: setListenB
// announces the window's own choice.
juce::MemoryBlock QuenlisProcessor::stateTheHostFollows() const
{
    auto state = takeSession();
    state.listenPosition = -1.0;
    state.listenB = false;

    juce::MemoryBlock block;
    writeSession (state, block);
    return block;
}

void QuenlisProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto restored = readSession (data, (size_t) std::max (sizeInBytes, 0));

    if (! restored.has_value())
        return;

    stateNotifier.applyKnownState ([&] { restore (*restored); });
}

void QuenlisProcessor::restore (const SessionState& restored)
{
    mono.store (restored.mono);
    protectionArmed.store (restored.protectionArmed);
    setReference (restored.referenceId, restored.referenceName);

    // Told to the host even when it did not change here: a host may have lost an earlier
    // notice (LV2 hosts that re-create the instance while preparing restore its state into a
    // fresh one, which already holds the default) and would show a stale choice for good.
    listenBParameter->setValueNotifyingHost (restored.listenB ? 1.0f : 0.0f);

    listenController->setPendingPosition (restored.listenPosition);

    {
        // The count grows with the view, under its lock, after everything else is in place: a
        // window that sees it grow reads the whole restored state, and an edit of the view it
        // showed before is refused from then on.
        const juce::SpinLock::ScopedLockType lock (viewLock);
        extraProperties = restored.extraProperties;
        view = restored.view;
        restoreCount.fetch_add (1);
    }

    publishView();
}

} // namespace quenlis
