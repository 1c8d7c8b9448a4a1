#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace quenlis
{

/** Tells the host that the state it would save has changed, so it marks the session modified.

    Callers on any thread but the audio thread say that the state may have changed; on the
    message thread, at most once per minimumIntervalMs, the state is taken again and compared
    with the one the host last knew, and a difference is announced once. A drag that changes a
    setting on every mouse move thus reaches the host a few times a second at most, and setting
    a value to what it already was reaches it not at all. */
class HostStateNotifier : private juce::AsyncUpdater,
                          private juce::Timer
{
public:
    static constexpr int minimumIntervalMs = 250;

    /** takeState returns what is compared (the saved state without anything the host already
        follows itself); announce tells the host. Both are called on the message thread.
        clockMs gives the time the interval is measured on (tests run one ahead of the real one). */
    HostStateNotifier (std::function<juce::MemoryBlock()> takeState, std::function<void()> announce,
                       std::function<double()> clockMs = juce::Time::getMillisecondCounterHiRes);
    ~HostStateNotifier() override;

    /** Any thread but the audio thread. */
    void stateMayHaveChanged();

    /** A change the compared state leaves out (one the host may also make itself, so that only
        the caller knows this one is news): announced with the next comparison, once, even where
        the compared state is as the host knew it. Any thread but the audio thread. */
    void stateChanged();

    /** Runs change (a restore from the host) so that no comparison sees it half done, then
        takes the result as what the host knows: the host gave it, so nothing is announced, nor
        a change said before it that the restore replaced. */
    void applyKnownState (const std::function<void()>& change);

    /** The state now is what the host knows (after construction). */
    void takeKnownState();

    /** Cancels any comparison to come and ignores later changes. The owner calls it before it
        goes, with the message thread held (a MessageManagerLock), so that no comparison is in
        progress either. */
    void stop();

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void compareAndAnnounce();

    std::function<juce::MemoryBlock()> takeState;
    std::function<void()> announce;
    std::function<double()> clockMs;

    std::mutex stateMutex;              // guards known, and a restore against a comparison
    juce::MemoryBlock known;
    double lastComparisonMs = -1.0e9;   // message thread
    std::atomic<bool> changeToAnnounce { false };    // a stateChanged() not yet announced
    std::atomic<bool> stopped { false };
};

} // namespace quenlis
