#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace quenlis::test
{
// The sanitizer build compiles the framework's assertions in and sends them to juce::Logger.
// The test mains install this: every assertion fails the running test (with the stack printed),
// and one that fires after the tests, such as a leak found at exit, fails the process. Other
// log messages go to stderr as before. Call once, before the first test.
void failTestsOnFrameworkAssertions();

// The test mains return this in place of RUN_ALL_TESTS()'s result; from then on an assertion
// ends the process with a failure status.
int finishTestsWithFrameworkAssertions (int testsResult);

// Where a test hands the framework bad input on purpose. While this lives, assertions from the
// framework source named (such as "juce_Graphics.cpp") are expected rather than failures, and
// at least one must fire when assertions are compiled in; every other assertion still fails.
// Runs on the test's thread; assertions from other threads count as well.
class ExpectFrameworkAssertion
{
public:
    explicit ExpectFrameworkAssertion (const char* sourceFileName);
    ~ExpectFrameworkAssertion();

    int getCount() const noexcept { return count.load(); }

    bool matches (const juce::String& assertedFileName) const;
    void record() noexcept { ++count; }
    ExpectFrameworkAssertion* getOuter() const noexcept { return outer; }

    static constexpr bool assertionsCompiledIn =
#if JUCE_LOG_ASSERTIONS || JUCE_DEBUG
        true;
#else
        false;
#endif

private:
    const juce::String fileName;
    std::atomic<int> count { 0 };
    ExpectFrameworkAssertion* const outer;

    JUCE_DECLARE_NON_COPYABLE (ExpectFrameworkAssertion)
};
}
