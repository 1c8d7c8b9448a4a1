#include "ui/base/Theme.h"
#include "ui/views/BandsPainter.h"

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
