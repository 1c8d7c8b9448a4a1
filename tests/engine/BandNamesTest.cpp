#include "engine/BandNames.h"

#include <gtest/gtest.h>

using namespace quenlis;

TEST (BandNames, PerGroupCount)
{
    EXPECT_EQ (bandNamesFor (2), (juce::StringArray { "Low", "High" }));
    EXPECT_EQ (bandNamesFor (4), (juce::StringArray { "Low", "Low-mid", "High-mid", "High" }));
    EXPECT_EQ (bandNamesFor (5), (juce::StringArray { "Sub", "Low", "Low-mid", "High-mid", "High" }));
    const juce::StringArray six { "Sub", "Low", "Low-mid", "Mid", "Presence", "Air" };
    EXPECT_EQ (bandNamesFor (1), six);
    EXPECT_EQ (bandNamesFor (6), six);
    EXPECT_EQ (bandNamesFor (7), six);
}
