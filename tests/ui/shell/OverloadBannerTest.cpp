/*
 * Checks the wording, the drawn form and the placement of the banner shown when the output
 * protection has tripped. Each message is built from a hand-made status, passed through
 * displayText where the drawn signs matter, and compared with fixed text.
 */
#include <ui/shell/OverloadBanner.h>

#include <gtest/gtest.h>

#include <limits>

namespace quenlis
{
namespace
{

// Gives a status with state 2 and a fixed trip time, so the tests vary only peak and limit.
ProtectionStatus tripped (float peak, float limitDb)
{
    ProtectionStatus s;
    s.state = 2;
    s.peak = peak;
    s.limitDb = limitDb;
    s.tripTimeMs = 1700000000000;
    return s;
}

TEST (OverloadBanner, MessageNamesLevelLimitAndTime)
{
    // Formatted in the local time zone like the message, so the test holds in any zone.
    const auto time = juce::Time (1700000000000).formatted ("%H:%M:%S");

    EXPECT_EQ (OverloadBanner::message (tripped (1.0f, -0.5f)),
               "Output muted: level hit +0.0 dBFS (limit -0.5 dBFS) at " + time
                   + ". Analysis is still running. Press Reset to unmute.");

    // The peak is a linear gain: 20 x log10 (0.5) is -6.02, shown as -6.0.
    EXPECT_TRUE (OverloadBanner::message (tripped (0.5f, 0.0f)).startsWith ("Output muted: level hit -6.0 dBFS (limit 0.0 dBFS)"));
    EXPECT_TRUE (OverloadBanner::message (tripped (2.0f, 0.0f)).startsWith ("Output muted: level hit +6.0 dBFS"));
    // Both values round to zero, and neither may show a minus: the peak reads +0.0, the limit 0.0.
    EXPECT_TRUE (OverloadBanner::message (tripped (0.99999f, -0.04f)).startsWith ("Output muted: level hit +0.0 dBFS (limit 0.0 dBFS)"));
}

TEST (OverloadBanner, UnusablePeaksReadAsSuch)
{
    EXPECT_TRUE (OverloadBanner::message (tripped (std::numeric_limits<float>::quiet_NaN(), 0.0f)).startsWith ("Output muted: level hit NaN/Inf (limit"));
    EXPECT_TRUE (OverloadBanner::message (tripped (std::numeric_limits<float>::infinity(), 0.0f)).contains ("NaN/Inf"));

    // A peak of 0 is minus infinity, without a plus sign.
    const auto silent = OverloadBanner::message (tripped (0.0f, 0.0f));
    EXPECT_FALSE (silent.contains ("+"));
    EXPECT_TRUE (silent.contains ("inf dBFS (limit"));
}

TEST (OverloadBanner, DrawnTextUsesTrueMinusSigns)
{
    const auto text = OverloadBanner::displayText (OverloadBanner::message (tripped (1.0f, -0.5f)));
    EXPECT_FALSE (text.containsChar ('-'));
    EXPECT_TRUE (text.contains (juce::String::charToString ((juce::juce_wchar) 0x2212) + "0.5 dBFS"));
}

TEST (OverloadBanner, BannerIsCentredAndNeverWiderThanTheView)
{
    // Centred: (1220 - 432) / 2 = 394, and 822 - 780 - 30 leaves 12 below.
    EXPECT_EQ (OverloadBanner::bounds (1220, 822, 400.7f), juce::Rectangle<int> (394, 780, 432, 30));
    // Text wider than the view is held to 300 - 2 x 12 = 276.
    EXPECT_EQ (OverloadBanner::bounds (300, 680, 900.0f), juce::Rectangle<int> (12, 638, 276, 30));
}

} // namespace
} // namespace quenlis
