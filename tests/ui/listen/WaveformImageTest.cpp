#include "ui/listen/WaveformImage.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quenlis;

namespace
{

const juce::Colour plainBar { 0xff9197d2 }, selectedBar { 0xffaeb4ff }, outsideBar { 0xff5b6380 };

ReferenceCurve curveWithSeries (std::vector<float> values, bool asBlocks)
{
    ReferenceCurve c;
    c.durationSeconds = (double) values.size() / ReferenceCurve::blocksPerSecond;

    if (asBlocks)
        c.blocks[0] = std::move (values);
    else
        c.timeSeries[0] = std::move (values);

    return c;
}

/** The bar pixel of bar u at a height (px from the top) in an image drawn at scale 2. */
juce::Colour barPixel (const juce::Image& image, int u, float y)
{
    return image.getPixelAt (4 * u, juce::roundToInt (y * 2.0f));
}

} // namespace

TEST (WaveformImageTest, LevelsMapFortyDecibelsOntoTheBarHeight)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto levels = waveformLevels (nullptr);
    EXPECT_TRUE (levels.empty());

    const auto blocks = curveWithSeries ({ -60.0f, -40.0f, -20.0f, 0.0f, 6.0f, nan, -inf }, true);
    EXPECT_EQ (waveformLevels (&blocks), (std::vector<float> { 0.04f, 0.04f, 0.5f, 1.0f, 1.0f, 0.04f, 0.04f }));

    // A curve read from a file without block data falls back to the compact series.
    const auto compact = curveWithSeries ({ -10.0f }, false);
    EXPECT_EQ (waveformLevels (&compact), std::vector<float> { 0.75f });
}

TEST (WaveformImageTest, EachBarShowsThePeakOfItsSlice)
{
    // Slices of 125 ms: every slice reads each level it overlaps.
    const std::vector<float> levels { 0.1f, 0.9f, 0.2f, 0.3f, 0.5f };   // 0.5 s

    EXPECT_EQ (waveformBarPeaks (levels, 0.5, 4), (std::vector<float> { 0.9f, 0.9f, 0.3f, 0.5f }));
    EXPECT_EQ (waveformBarPeaks (levels, 0.5, 2), (std::vector<float> { 0.9f, 0.5f }));

    // Slices finer than the levels; a series shorter than the track repeats its last level.
    EXPECT_EQ (waveformBarPeaks ({ 0.2f, 0.7f }, 0.25, 4), (std::vector<float> { 0.2f, 0.7f, 0.7f, 0.7f }));
    EXPECT_EQ (waveformBarPeaks ({ 0.2f, 0.7f }, 0.5, 2), (std::vector<float> { 0.7f, 0.7f }));
    EXPECT_TRUE (waveformBarPeaks ({}, 1.0, 4).empty());
    EXPECT_TRUE (waveformBarPeaks (levels, 0.0, 4).empty());
}

TEST (WaveformImageTest, TheImageIsReleasedWhenThereIsNoRoom)
{
    const std::vector<float> levels (100, 1.0f);
    WaveformPicture picture { 100.0f, 0.0f, 10.0, &levels, nullptr, -1 };
    EXPECT_FALSE (renderWaveformImage (picture, 2.0f).isValid());

    picture.height = 41.0f;
    picture.width = 0.0f;
    EXPECT_FALSE (renderWaveformImage (picture, 2.0f).isValid());

    // No levels: the background only, at twice the size.
    const std::vector<float> none;
    const auto empty = renderWaveformImage ({ 100.5f, 41.0f, 10.0, &none, nullptr, -1 }, 2.0f);
    ASSERT_TRUE (empty.isValid());
    EXPECT_EQ (empty.getWidth(), 201);
    EXPECT_EQ (empty.getHeight(), 82);
    EXPECT_EQ (empty.getPixelAt (100, 41).getAlpha(), 0x80);
}

TEST (WaveformImageTest, BarsSpanTheHeightByLevelAndColourTheSelection)
{
    // Loud first half, silent second half; a selected start point in the middle.
    std::vector<float> levels (50, 1.0f);
    levels.resize (100, 0.04f);
    const RegionList regions { { "1", "Drop", 5.0, -1.0, true } };

    const auto plain = renderWaveformImage ({ 100.0f, 41.0f, 10.0, &levels, &regions, -1 }, 2.0f);
    ASSERT_TRUE (plain.isValid());
    EXPECT_EQ (barPixel (plain, 10, 1.25f), plainBar);          // full height: H - 2 around the middle
    EXPECT_NE (barPixel (plain, 10, 0.5f), plainBar);
    EXPECT_EQ (barPixel (plain, 40, 20.5f), plainBar);          // the floor still shows a sliver
    EXPECT_NE (barPixel (plain, 40, 18.0f), plainBar);

    const auto selected = renderWaveformImage ({ 100.0f, 41.0f, 10.0, &levels, &regions, 0 }, 2.0f);
    EXPECT_EQ (barPixel (selected, 10, 20.5f), outsideBar);
    EXPECT_EQ (barPixel (selected, 30, 20.5f), selectedBar);     // from the point to the end of the track
    EXPECT_EQ (barPixel (selected, 49, 20.5f), selectedBar);
}
