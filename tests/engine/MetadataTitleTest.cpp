#include "engine/MetadataTitle.h"

#include <gtest/gtest.h>

using namespace quenlis;

TEST (TitleFromMetadata, KeysInAnyCase)
{
    juce::StringPairArray m;
    m.set ("artist", "Someone");
    m.set ("TITLE", "");
    m.set ("Subtitle", "Live version");
    m.set ("title2", "Not a title key");
    EXPECT_EQ (titleFromMetadata (m), "Live version");

    juce::StringPairArray riff;
    riff.set ("INAM", "Riff Name");
    EXPECT_EQ (titleFromMetadata (riff), "Riff Name");

    juce::StringPairArray mp4;
    mp4.set (juce::CharPointer_UTF8 ("\xc2\xa9nam"), "Atom Name");
    EXPECT_EQ (titleFromMetadata (mp4), "Atom Name");

    EXPECT_EQ (titleFromMetadata ({}), "");
}
