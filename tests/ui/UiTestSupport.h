#pragma once

#include "support/MessageLoopStep.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis::test
{

/** Delivers every message already posted on the message thread. */
inline void deliverPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

/** A mouse event at a position in the component, with the given modifier keys. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {})
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time::getCurrentTime(), pos, juce::Time::getCurrentTime(), 1, false);
}

} // namespace quenlis::test
