#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace quenlis
{

/** A juce::Timer that calls a function, so that a class uses a timer without deriving from
    juce::Timer (the settings store's delayed display-defaults write). Later JUCE versions have
    juce::TimedCallback with this shape; JUCE 7.0.5, which we build with, does not, so this
    stands in for it with the same names. The callback runs on the message thread; stop the
    timer inside it for a one-shot. */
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
