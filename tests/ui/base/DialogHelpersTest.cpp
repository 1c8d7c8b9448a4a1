/*
 * Checks the helpers behind file choosers, name prompts and tooltips for text that is cut off.
 * Most are plain functions compared with fixed answers, while the folder test works on a real
 * temporary directory and the tooltip test draws into an image.
 */
#include <ui/base/DialogHelpers.h>
#include <ui/base/Fonts.h>
#include <ui/base/Theme.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

TEST (DialogHelpers, AudioFileWildcard)
{
    EXPECT_EQ (audioFileWildcard(), "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.m4a;*.aac;*.caf");
}

TEST (DialogHelpers, UsableNewText)
{
    // Both texts are trimmed before they are compared, and case counts: " Drums " equals "Drums"
    // and is refused, while "drums" is a real change. Blank text is refused whatever the initial
    // text was.
    const std::tuple<const char*, const char*, bool> cases[] {
        { "Bass", "Drums", true }, { "", "Drums", false }, { "   ", "Drums", false },
        { " Drums ", "Drums", false }, { "Drums", " Drums ", false }, { "drums", "Drums", true },
        { "New folder", "", true },
    };

    for (const auto& [text, initial, usable] : cases)
        EXPECT_EQ (isUsableNewText (text, initial), usable) << text << " / " << initial;
}

TEST (DialogHelpers, OpenPanelsStartInAFolderThatExists)
{
    // createTempFile only picks an unused name, so the directory has to be created before anything
    // can be found in it.
    const auto folder = juce::File::createTempFile ("chooser-start");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("take.wav");
    ASSERT_TRUE (file.replaceWithText ("x"));

    EXPECT_EQ (existingFolderFor (folder), folder);
    EXPECT_EQ (existingFolderFor (folder.getChildFile ("Music")), folder);
    // The search climbs through as many missing levels as needed, three here, to the nearest
    // folder that exists.
    EXPECT_EQ (existingFolderFor (folder.getChildFile ("Music/Quenlis/Film")), folder);
    EXPECT_EQ (existingFolderFor (file), folder);                       // a file is no folder to open in
    EXPECT_EQ (existingFolderFor ({}), juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    folder.deleteRecursively();
}

TEST (DialogHelpers, TooltipSpots)
{
    const juce::Rectangle<float> area (10.0f, 0.0f, 50.0f, 20.0f);

    EXPECT_FALSE (tooltipSpotFor ("Short", {}, area, 50.5f));               // fits (within half a pixel)
    EXPECT_EQ (tooltipSpotFor ("A long name", {}, area, 80.0f)->text, "A long name");
    EXPECT_EQ (tooltipSpotFor ("A long name", "Full path", area, 80.0f)->text, "Full path");
    // An area without width gets no spot, even though 80 is wider than 0.
    EXPECT_FALSE (tooltipSpotFor ("A long name", {}, area.withWidth (0.0f), 80.0f));
    EXPECT_FALSE (tooltipSpotFor ("", {}, area.withWidth (-5.0f), 80.0f));

    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    // The drawing helper is passed no font, so the one set here decides what fits in 50 px.
    g.setFont (Fonts::font (500, 12.0f));
    std::vector<TooltipSpot> spots;
    drawTextWithTooltipSpot (spots, g, "Fits", juce::Justification::centredLeft, {}, area);
    EXPECT_TRUE (spots.empty());
    drawTextWithTooltipSpot (spots, g, "A reference with a very long name", juce::Justification::centredLeft, {}, area);
    ASSERT_EQ (spots.size(), 1u);
    // The spot covers the whole area given, x from 10 to 60, so x = 20 finds the tooltip and x =
    // 80 gives an empty string.
    EXPECT_EQ (spots[0].area, area);
    EXPECT_EQ (tooltipAt (spots, { 20.0f, 10.0f }), "A reference with a very long name");
    EXPECT_EQ (tooltipAt (spots, { 80.0f, 10.0f }), "");
}

} // namespace
} // namespace quenlis
