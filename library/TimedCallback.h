#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace quenlis
{

/** A juce::Timer that calls a function: the one-shot delays of the message thread (the
    display-defaults write). The callback runs on the message thread; stop the timer inside it
    for a one-shot. */
class TimedCallback final : private juce::Timer
{
public:
    explicit TimedCallback (std::function<void()> callbackToUse)
        : callback (std::move (callbackToUse)) {}

    ~TimedCallback() override  { stopTimer(); }

    void startTimer (int intervalMs)       { juce::Timer::startTimer (intervalMs); }
    void stopTimer()                       { juce::Timer::stopTimer(); }
    bool isTimerRunning() const noexcept   { return juce::Timer::isTimerRunning(); }

private:
    void timerCallback() override
    {
        if (callback)
            callback();
    }

    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (TimedCallback)
};

} // namespace quenlis
