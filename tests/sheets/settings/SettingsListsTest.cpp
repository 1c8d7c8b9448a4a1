#include <ui/sheets/SettingsLists.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{
TEST (SettingsLists, LimitIds)
{
    EXPECT_EQ (limitItemId (-6.0f), 1);
    EXPECT_EQ (limitItemId (24.0f), 61);
    EXPECT_EQ (limitItemId (1.3f), 16);
    EXPECT_FLOAT_EQ (limitForItemId (16), 1.5f);
}
}
}
