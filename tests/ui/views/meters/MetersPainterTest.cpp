#include "engine/Decibels.h"
#include "engine/LoudnessMeter.h"
#include "support/TestValues.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"
#include "ui/views/meters/LevelMeters.h"
#include "ui/views/meters/LevelsPainter.h"
#include "ui/views/meters/ScaleOption.h"

#include <gtest/gtest.h>

#include <random>

using namespace quenlis;

namespace
{

constexpr int metersWidth = 320, metersHeight = 700;    // px

/** The colours at the centres of the two clip lamps after the bars are drawn into an image, as
    the static layer or as the live values, for held peaks (dBFS) of the left and right channel. */
std::pair<juce::Colour, juce::Colour> clipLampColours (float leftHeldPeak, float rightHeldPeak, bool staticLayer)
{
    const auto layout = layoutMeters (metersWidth, metersHeight, false, {});
    const ViewState view;
    MeterReadings readings;
    readings.latest = snapshotBeforeMeasuring();
    readings.latest.left.peakHold = leftHeldPeak;
    readings.latest.right.peakHold = rightHeldPeak;
    readings.shown = readings.latest;
    const VuNeedles needles;
    const juce::Image scope;
    const auto scale = currentScale (scaleOptions ({}), 0);

    MetersFrame frame { layout, view, readings, needles, scope, nullptr, MetersPassValues::of (nullptr, scale, 0.0f, -18.0f),
                        scale, false, metersHeight };
    frame.staticLayer = staticLayer;

    juce::Image image (juce::Image::ARGB, metersWidth, metersHeight, true);
    {
        juce::Graphics g (image);
        LevelsPainter::paintBars (g, frame);
    }

    const auto geometry = LevelBarGeometry::in (layout.levelsArea.toFloat());
    const auto lampY = juce::roundToInt (geometry.top - 5.0f);
    return { image.getPixelAt (juce::roundToInt (geometry.mid - LevelBarGeometry::channelOffset), lampY),
             image.getPixelAt (juce::roundToInt (geometry.mid + LevelBarGeometry::channelOffset), lampY) };
}

/** A frame of the live layer for readings, in bars mode with the dBFS scale and no reference. */
struct LiveFrame
{
    MetersLayout layout = layoutMeters (metersWidth, metersHeight, false, {});
    ViewState view;
    MeterReadings readings;
    VuNeedles needles;
    juce::Image scope;
    ScaleOption scale = currentScale (scaleOptions ({}), 0);

    MetersFrame frame() const
    {
        return { layout, view, readings, needles, scope, nullptr, MetersPassValues::of (nullptr, scale, 0.0f, -18.0f),
                 scale, false, metersHeight };
    }
};

/** Whether a readout's text is a level at or above the floor, or no value ("–"); a stereo
    width ("83%") is no level. */
bool readsALevelOrNoValue (const juce::String& text)
{
    if (text == test::utf8 ("\xe2\x80\x93") || text == "+inf" || text.endsWithChar ('%'))
        return true;

    const auto number = text.replace (test::minusSign, "-").upToFirstOccurrenceOf (" ", false, false);
    return number.containsOnly ("+-.0123456789") && number.getFloatValue() >= meterFloorDb;
}

} // namespace

// A noise track that stops (a muted track, a clip's end, Stop): the meter's readings go to the
// cards and level figures at every block while its tails fade. Each text is a level at or above
// the floor or no value, and each card's value fits its card whole.
TEST (MetersPainterTest, ReadoutsOfASignalThatStopsShowLevelsAboveTheFloorOrNoValue)
{
    constexpr int rate = 48000;
    constexpr size_t sound = 2 * rate, silence = 12 * rate;
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> left (sound + silence, 0.0f), right (sound + silence, 0.0f);

    for (size_t i = 0; i < sound; ++i)
    {
        left[i] = noise (random);
        right[i] = 0.6f * noise (random);
    }

    LoudnessMeter meter;
    meter.prepare (rate);
    LiveFrame live;
    const auto cardFont = Fonts::font (LoudnessCards::valueWeight, LoudnessCards::valueSize);
    const auto cards = LoudnessCards::in (live.layout.loudnessArea.toFloat());
    std::vector<MeterMark> marks;
    int texts = 0;

    for (size_t start = 0; start < left.size() && ! testing::Test::HasFailure(); start += 512)
    {
        meter.process (left.data() + start, right.data() + start, (int) std::min ((size_t) 512, left.size() - start), 0);
        live.readings.latest = live.readings.shown = makeMeterSnapshot (meter);
        const auto seconds = ((double) start - (double) sound) / rate;

        for (const auto forever : { false, true })
        {
            live.view.peakHoldForever = forever;
            marks.clear();
            MetersPainter::collectMarks (live.frame(), marks);
            ASSERT_GE (marks.size(), cards.size());

            for (size_t i = 0; i < marks.size(); ++i)
            {
                const auto text = marks[i].text.toString();

                if (text.isEmpty())
                    continue;

                ++texts;
                EXPECT_TRUE (readsALevelOrNoValue (text)) << text << " in mark " << i << ", " << seconds << " s after the stop";

                if (i < cards.size())
                {
                    EXPECT_LE (textWidth (cardFont, text), cards[i].getWidth()) << text << " is cut off in card " << i;
                }
            }
        }
    }

    EXPECT_GT (texts, 10000);
}

// The widest texts a card can hold: a level from the floor up to the largest a float signal can
// carry (below 1000 dB), with and without the plus sign, and "+inf".
TEST (MetersPainterTest, EveryValueACardCanShowFitsInTheNarrowestCard)
{
    const auto cards = LoudnessCards::in (layoutMeters (metersWidth, metersHeight, false, {}).loudnessArea.toFloat());
    const auto narrowest = std::min_element (cards.begin(), cards.end(), [] (auto a, auto b) { return a.getWidth() < b.getWidth(); })->getWidth();
    const auto font = Fonts::font (LoudnessCards::valueWeight, LoudnessCards::valueSize);
    float widest = textWidth (font, formatMeterValue (test::infF, 1, true));
    juce::String widestText;

    for (int tenths = -1000; tenths <= 9999; ++tenths)
    {
        for (const auto plus : { false, true })
        {
            const auto text = formatMeterValue ((float) tenths / 10.0f, 1, plus);

            if (const auto w = textWidth (font, text); w > widest)
            {
                widest = w;
                widestText = text;
            }
        }
    }

    EXPECT_LE (widest, narrowest) << widestText;
    EXPECT_LE (std::abs (amplitudeToDb (std::numeric_limits<float>::max())), 999.9f) << "no float level needs a fourth digit";
}

// A lamp lit in the cached static layer would stay lit after the peak fell; one lit in the wrong
// channel points at the wrong output.
TEST (MetersPainterTest, AClipLampLightsInTheLiveLayerForTheChannelThatPassedFullScale)
{
    const struct { float left, right; bool leftLit, rightLit; } cases[] {
        { 0.5f, -6.0f, true, false },
        { -6.0f, 0.1f, false, true },
        { -0.1f, -3.0f, false, false }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + " / " + juce::String (c.right));
        const auto [left, right] = clipLampColours (c.left, c.right, false);
        EXPECT_EQ (left, c.leftLit ? Theme::red : Theme::surface);
        EXPECT_EQ (right, c.rightLit ? Theme::red : Theme::surface);

        const auto [staticLeft, staticRight] = clipLampColours (c.left, c.right, true);
        EXPECT_TRUE (staticLeft.isTransparent());
        EXPECT_TRUE (staticRight.isTransparent());
    }
}
