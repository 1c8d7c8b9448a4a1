#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace quenlis::test
{

/** Points HOME at a fresh temporary folder for the test's lifetime, so settings, library, Trash
    and shared folder never touch the real home folder. */
class TempHome : public testing::Test
{
protected:
    void SetUp() override
    {
        hadHome = std::getenv ("HOME") != nullptr;
        oldHome = hadHome ? juce::String (std::getenv ("HOME")) : juce::String();

        home = juce::File::createTempFile ("home");
        ASSERT_TRUE (home.createDirectory());
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        if (hadHome)
            ::setenv ("HOME", oldHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");

        home.deleteRecursively();
    }

    juce::File libraryRoot() const  { return home.getChildFile ("Music/Quenlis"); }

    juce::File home;
    juce::String oldHome;
    bool hadHome = false;
};

} // namespace quenlis::test
