#include "engine/OutsideJson.h"

#include <gtest/gtest.h>

#include <string>

using namespace quenlis;

namespace
{
juce::var parse (const std::string& text)
{
    return parseOutsideJson (text.data(), text.size());
}

std::string nested (int depth)
{
    return std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']');
}
}

TEST (OutsideJson, AcceptsValidJsonAndRejectsTheRest)
{
    const auto object = parse (R"( {"a": [1, -2.5e-3, true, null, "x\u00e9\n\"", {}], "b": {"c": 0}} )");
    ASSERT_NE (object.getDynamicObject(), nullptr);
    EXPECT_EQ (object["a"].size(), 6);
    EXPECT_EQ ((double) object["a"][1], -2.5e-3);
    EXPECT_EQ (object["a"][4].toString(), juce::String (juce::CharPointer_UTF8 ("x\xc3\xa9\n\"")));

    EXPECT_TRUE (parse (nested (maxOutsideJsonDepth)).isArray());

    for (const std::string& bad : { nested (maxOutsideJsonDepth + 1), std::string ("{'a': 1}"), std::string ("{\"a\": 01x}"),
                                   std::string ("{\"a\": -}"), std::string ("{\"a\": \"\\u0000\"}"), std::string ("{\"a\": \"\xff\"}"),
                                   std::string ("{\"a\": \"\xed\xa0\x80\"}"), std::string ("{\"a\": \"\xc0\xaf\"}"),
                                   std::string ("{\"a\": 1} x"), std::string ("{\"a\": 1,}"), std::string ("{\"a\" 1}"),
                                   std::string ("{\"a\": \"tab\there\"}"), std::string ("{\"a\": 1.}"), std::string ("{\"a\": 1e}"),
                                   std::string ("{\"a\": nul}"), std::string ("{\"a\": 1", 6), std::string ("{\"a\":\0 1}", 9), std::string() })
        EXPECT_TRUE (parse (bad).isVoid()) << bad;
}

TEST (OutsideJson, NumbersTooLargeForTheParserBecomeNull)
{
    const auto v = parse (R"({"big": 9223372036854775808, "max": 9223372036854775807, "min": -9223372036854775807,)"
                          R"( "exp": 1e100000, "zeros": 1e0000000000300, "frac": 12345678901234567890.5, "ok": 7})");
    ASSERT_NE (v.getDynamicObject(), nullptr);
    EXPECT_TRUE (v["big"].isVoid());
    EXPECT_EQ ((juce::int64) v["max"], std::numeric_limits<juce::int64>::max());
    EXPECT_EQ ((juce::int64) v["min"], -std::numeric_limits<juce::int64>::max());
    EXPECT_TRUE (v["exp"].isVoid());
    EXPECT_EQ ((double) v["zeros"], 1e300);
    EXPECT_TRUE (v["frac"].isVoid());
    EXPECT_EQ ((int) v["ok"], 7);
}
