#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Tests that need timers, async calls or plug-in hosting run with the main thread as JUCE's
// message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
