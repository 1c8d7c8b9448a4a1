#include "support/FrameworkAssertions.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace
{
using quenlis::test::ExpectFrameworkAssertion;

TEST (FrameworkAssertions, OnlyTheExpectedOnesPass)
{
    if (! ExpectFrameworkAssertion::assertionsCompiledIn)
        GTEST_SKIP() << "this build compiles the framework's assertions out";

    {
        const ExpectFrameworkAssertion expected ("juce_String.cpp");
        (void) juce::String::fromUTF8 ("\xff\xfe", 2);      // not UTF-8
        EXPECT_EQ (expected.getCount(), 1);
    }

    EXPECT_NONFATAL_FAILURE ((void) juce::String::fromUTF8 ("\xff\xfe", 2), "Framework assertion in juce_String.cpp");

    // Another file's assertion is not the one expected.
    EXPECT_NONFATAL_FAILURE ({
        const ExpectFrameworkAssertion expected ("juce_File.cpp");
        (void) juce::File ("relative");                     // a path must be absolute
        (void) juce::String::fromUTF8 ("\xff\xfe", 2);
    }, "Framework assertion in juce_String.cpp");

    // An expected assertion that never comes fails the test as well.
    EXPECT_NONFATAL_FAILURE ({ const ExpectFrameworkAssertion expected ("juce_String.cpp"); },
                             "expected an assertion in juce_String.cpp");
}
} // namespace
