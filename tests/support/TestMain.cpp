#include "support/FrameworkAssertions.h"

#include <gtest/gtest.h>

// The main of the tests that need no message thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    quenlis::test::failTestsOnFrameworkAssertions();
    return quenlis::test::finishTestsWithFrameworkAssertions (RUN_ALL_TESTS());
}
