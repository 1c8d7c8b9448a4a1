#include "HostStateNotifier.h"

#include <cmath>

namespace quenlis
{

HostStateNotifier::HostStateNotifier (std::function<juce::MemoryBlock()> take, std::function<void()> tell,
                                      std::function<double()> clock)
    : takeState (std::move (take)), announce (std::move (tell)), clockMs (std::move (clock))
{
}

HostStateNotifier::~HostStateNotifier()
{
    stop();
}

void HostStateNotifier::stop()
{
    stopped.store (true);
    cancelPendingUpdate();
    stopTimer();
}

void HostStateNotifier::stateMayHaveChanged()
{
    if (! stopped.load())
        triggerAsyncUpdate();
}

void HostStateNotifier::stateChanged()
{
    changeToAnnounce.store (true);
    stateMayHaveChanged();
}

void HostStateNotifier::applyKnownState (const std::function<void()>& change)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    change();
    known = takeState();
    changeToAnnounce.store (false);
}

void HostStateNotifier::takeKnownState()
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    known = takeState();
}

void HostStateNotifier::handleAsyncUpdate()
{
    const auto waitMs = lastComparisonMs + minimumIntervalMs - clockMs();

    if (waitMs > 0.0)
    {
        if (! isTimerRunning())
            startTimer (std::max (1, (int) std::ceil (waitMs)));

        return;
    }

    compareAndAnnounce();
}

void HostStateNotifier::timerCallback()
{
    stopTimer();
    compareAndAnnounce();
}

void HostStateNotifier::compareAndAnnounce()
{
    if (stopped.load())
        return;

    lastComparisonMs = clockMs();
    bool changed = false;

    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        auto now = takeState();

        if (now != known)
        {
            known = std::move (now);
            changed = true;
        }

        changed = changeToAnnounce.exchange (false) || changed;
    }

    if (changed)
        announce();
}

} // namespace quenlis
