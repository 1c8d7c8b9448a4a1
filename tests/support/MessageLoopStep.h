#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The Linux message loop's single step (JUCE_MODAL_LOOPS_PERMITTED is off, so the public
// dispatch loop is not available to tests).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
