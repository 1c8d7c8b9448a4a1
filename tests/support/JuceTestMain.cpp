#include "support/FrameworkAssertions.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Tests that need timers, async calls or plug-in hosting run with the main thread as JUCE's
// message thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    quenlis::test::failTestsOnFrameworkAssertions();

    // These tests need no X server. Without a display name the framework tries ":0.0", and a
    // test would then use (and go down with) whatever server happens to run there; this name
    // opens none.
    ::setenv ("DISPLAY", "none", 1);

    juce::ScopedJuceInitialiser_GUI juce;
    return quenlis::test::finishTestsWithFrameworkAssertions (RUN_ALL_TESTS());
}
