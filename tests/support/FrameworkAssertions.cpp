#include "support/FrameworkAssertions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENLIS_SANITIZER_STACKS 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define QUENLIS_SANITIZER_STACKS 1
#endif

#if QUENLIS_SANITIZER_STACKS
#include <sanitizer/common_interface_defs.h>
#endif

namespace quenlis::test
{
namespace
{
    constexpr const char* assertionPrefix = "JUCE Assertion failure in ";

    std::atomic<ExpectFrameworkAssertion*> expected { nullptr };
    std::atomic<bool> testsFinished { false };

    void printStack()
    {
#if QUENLIS_SANITIZER_STACKS
        __sanitizer_print_stack_trace();
#else
        std::fputs (juce::SystemStats::getStackBacktrace().toRawUTF8(), stderr);
#endif
    }

    // Lives until the process ends (never deleted), so the leak checks that run during static
    // destruction still reach it.
    class FailingLogger final : public juce::Logger
    {
    public:
        void logMessage (const juce::String& message) override
        {
            if (! message.startsWith (assertionPrefix))
            {
                juce::Logger::outputDebugString (message);
                return;
            }

            const auto where = message.fromFirstOccurrenceOf (assertionPrefix, false, false);

            // One report at a time: assertions can fire on several threads at once.
            const std::scoped_lock lock (mutex);

            for (auto* scope = expected.load(); scope != nullptr; scope = scope->getOuter())
            {
                if (scope->matches (where.upToFirstOccurrenceOf (":", false, false)))
                {
                    scope->record();
                    return;
                }
            }

            std::fprintf (stderr, "%s\n", message.toRawUTF8());
            printStack();

            if (testsFinished.load())
            {
                std::fputs ("A framework assertion fired after the tests had finished.\n", stderr);
                std::fflush (stderr);
                std::_Exit (EXIT_FAILURE);
            }

            ADD_FAILURE() << "Framework assertion in " << where;
        }

    private:
        std::mutex mutex;
    };
}

void failTestsOnFrameworkAssertions()
{
    static auto* logger = new FailingLogger();
    juce::Logger::setCurrentLogger (logger);
}

int finishTestsWithFrameworkAssertions (int testsResult)
{
    testsFinished = true;
    return testsResult;
}

ExpectFrameworkAssertion::ExpectFrameworkAssertion (const char* sourceFileName)
    : fileName (sourceFileName), outer (expected.exchange (this))
{
}

ExpectFrameworkAssertion::~ExpectFrameworkAssertion()
{
    expected = outer;

    if (assertionsCompiledIn)
    {
        EXPECT_GT (count.load(), 0) << "expected an assertion in " << fileName;
    }
}

bool ExpectFrameworkAssertion::matches (const juce::String& assertedFileName) const
{
    return assertedFileName == fileName;
}
}

#if QUENLIS_SANITIZER_STACKS
// fontconfig drops part of what it parses of its configuration files while it loads them, once
// per process: the library's, not the code's under test. Every test binary links this file.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
