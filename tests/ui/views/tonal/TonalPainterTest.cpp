#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"
#include "ui/views/tonal/BandsPainter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quenlis;

namespace
{

/** The colour at the middle of each band chip's verdict stripe after the chips are drawn into an
    image, for mix levels (dB) against bands whose reference reads p10 -3, p50 0, p90 +3 dB. */
std::vector<juce::Colour> chipStripeColours (const std::vector<float>& mixLevels, bool hasFrame)
{
    constexpr int width = 900, height = 480;    // px
    const auto layout = TonalLayout::compute (width, height, 120, 90);
    const ViewState view;
    const auto frame = std::make_unique<SpectrumFrame>();
    std::vector<float> statistics;

    for (size_t band = 0; band < mixLevels.size(); ++band)
        statistics.insert (statistics.end(), { -3.0f, 0.0f, 3.0f });

    const juce::String caption;
    const TonalPicture picture { layout, view, *frame, hasFrame, nullptr, false, statistics, mixLevels,
                                 { layout.plotArea, -60.0f, -12.0f }, {}, -1, false, {}, -1, caption,
                                 { 0, 0, width, height }, {}, 0, height };

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        BandsPainter::paintChips (g, picture);
    }

    std::vector<juce::Colour> colours;
    const auto chips = picture.chips();

    for (int j = 0; j < chips.count; ++j)
    {
        const auto centre = chips.stripe (j).getCentre().roundToInt();
        colours.push_back (image.getPixelAt (centre.x, centre.y));
    }

    return colours;
}

} // namespace

// Each chip's stripe grades its own band; without an analysed frame no chip shows a verdict.
TEST (TonalPainterTest, AChipStripeShowsItsBandsVerdictOnlyWithAFrame)
{
    const std::vector<float> levels { 0.0f, 10.0f, -2.5f, -4.0f };
    const auto shown = chipStripeColours (levels, true);
    ASSERT_EQ (shown.size(), levels.size());

    for (size_t j = 0; j < levels.size(); ++j)
        EXPECT_EQ (shown[j], BandVerdict::of (levels[j], -3.0f, 0.0f, 3.0f).colour()) << "band " << j;

    EXPECT_EQ (shown[0], Theme::green);
    EXPECT_NE (shown[1], shown[0]);

    for (const auto colour : chipStripeColours (levels, false))
        EXPECT_EQ (colour, Theme::fieldBackground);
}

// A band without a measured mix level (a frame of silence only sums to about -126 dB; anything
// below the floor) shows no verdict, where one just above the floor does.
TEST (TonalPainterTest, ABandWithoutAMeasuredLevelShowsNoVerdict)
{
    const auto shown = chipStripeColours ({ -126.2f, -132.2f, -100.5f, -99.5f }, true);
    ASSERT_EQ (shown.size(), 4u);

    for (size_t j = 0; j < 3; ++j)
        EXPECT_EQ (shown[j], Theme::fieldBackground) << "band " << j;

    EXPECT_EQ (shown[3], Theme::red);
}

// A band far above the reference puts its marker on the top line and its figure just under it,
// where the "more than reference" label starts: the figure stays whole, the label moves clear.
TEST (TonalPainterTest, ABandFarAboveTheReferenceKeepsItsFigureClearOfTheArrowLabel)
{
    constexpr int width = 652, height = 520;    // px: the gallery's tonal view
    const auto layout = TonalLayout::compute (width, height, 120, 90);
    const ViewState view;
    const auto frame = std::make_unique<SpectrumFrame>();
    const ReferenceCurve reference;
    const std::vector<float> statistics { -2.0f, 0.0f, 2.2f, -3.0f, 0.0f, 3.0f, -3.7f, 0.0f, 4.0f, -4.7f, 0.0f, 5.1f };
    const std::vector<float> mixLevels { 22.8f, 0.2f, 0.2f, 3.7f };
    const juce::String caption;
    const TonalPicture picture { layout, view, *frame, true, &reference, true, statistics, mixLevels,
                                 { layout.plotArea, -60.0f, -12.0f }, {}, -1, false, {}, -1, caption,
                                 { 0, 0, width, height }, {}, 0, height };

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        std::vector<juce::Rectangle<float>> soloAreas;
        BandsPainter::paintBands (g, picture, soloAreas);
    }

    // The first band's figure, "+22.8" in red: nothing else drawn over its box.
    const auto plot = layout.plotArea;
    const auto rows = BandsRows::forContent (layout.contentArea);
    const auto cx = plot.getX() + plot.getWidth() / 8.0f;
    const auto figureText = Fonts::font (500, 12.0f);
    const auto half = textWidth (figureText, "+22.8") / 2.0f;
    const auto centreY = rows.labelCentreFor (rows.top);
    int red = 0, other = 0;

    for (int y = juce::roundToInt (centreY - 6.0f); y < juce::roundToInt (centreY + 6.0f); ++y)
    {
        for (int x = juce::roundToInt (cx - half); x < juce::roundToInt (cx + half); ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (c.getAlpha() < 0x60)
                continue;       // the faint grid and the glyphs' edges

            ++(c.getRed() > c.getBlue() + 40 ? red : other);
        }
    }

    EXPECT_GT (red, 20) << "the figure is drawn";
    EXPECT_EQ (other, 0) << "and nothing over it";
}
