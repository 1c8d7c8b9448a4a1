/*
 * Checks the tonal view's drawing helpers through the values they return: labels, curve paths,
 * delta shading, mouse readout, band verdicts and the rows of the bands mode. Curves hold 240 bins
 * in dB, and a shared plot turns frequency and level into positions that can be worked out by
 * hand. Two limits recur: the drawn span of a curve goes by -140 dB, while deltas, readouts and
 * band levels need the meters' higher floor. The later tests move labels around obstacles and
 * decide when two keys or frames count as equal.
 */
#include "ui/base/Theme.h"
#include "ui/views/tonal/TonalDrawing.h"
#include "ui/views/tonal/TonalLayout.h"
#include "engine/Decibels.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace quenlis;

namespace
{

using quenlis::test::minusSign;

// The plot covers x 42 to 642 and y 78 to 378, with -12 dB at the top. That makes 6.25 px per dB
// and 2.5 px per bin, so -30 dB lies at 78 + 18 * 6.25 = 190.5.
PlotMapping plot600()
{
    return { { 42.0f, 78.0f, 600.0f, 300.0f }, -60.0f, -12.0f };
}

} // namespace

TEST (TonalDrawing, FrequencyLabels)
{
    // Above 1 kHz the label keeps up to two decimals and drops trailing zeros. From 20 kHz on the
    // text stays at 20k, so the axis end at 20480 Hz does not get a figure of its own.
    const std::pair<double, const char*> cases[] {
        { 120.0, "120" }, { 523.4, "523" }, { 4000.0, "4k" }, { 2500.0, "2.5k" }, { 1250.0, "1.25k" },
        { 1230.0, "1.23k" }, { 20000.0, "20k" }, { 20480.0, "20k" }, { 30000.0, "20k" }, { 20.0, "20" }
    };

    for (const auto& [hz, text] : cases)
        EXPECT_EQ (frequencyLabel (hz), text) << hz;

    // The outer edges 20 and 20480 Hz are added, so two crossovers give four edges and three
    // bands.
    EXPECT_EQ (bandEdges ({ 120.0, 500.0 }), (std::vector<double> { 20.0, 120.0, 500.0, 20480.0 }));
}

TEST (TonalDrawing, MixCurveStartsAndEndsAtAudibleBins)
{
    BandCurve raw;
    raw.fill (-30.0f);
    std::fill (raw.begin(), raw.begin() + 10, -150.0f);
    raw[239] = -141.0f;
    raw[238] = -140.0f;     // at the floor still counts

    auto span = audibleSpan (raw.data());
    EXPECT_EQ (span.first, 10);
    EXPECT_EQ (span.last, 238);

    // With no audible bin the span collapses to the last bin instead of becoming empty or
    // reversed, so both indices stay valid for the array.
    raw.fill (-150.0f);
    span = audibleSpan (raw.data());
    EXPECT_EQ (span.first, 239);
    EXPECT_EQ (span.last, 239);

    raw[100] = -20.0f;
    span = audibleSpan (raw.data());
    EXPECT_EQ (span.first, 100);
    EXPECT_EQ (span.last, 100);

    // The path runs from the first to the last drawn bin.
    raw.fill (-30.0f);
    const auto mapping = plot600();
    const auto path = makeCurvePath (mapping, raw.data(), 10, 200);
    const auto bounds = path.getBounds();
    // Points sit at bin centres, not bin edges: bin 10 is at 42 + 600 * 10.5 / 240 = 68.25 and bin
    // 200 at 543.25.
    EXPECT_NEAR (bounds.getX(), mapping.xForFrequency (bandCentreHz (10)), 0.01f);
    EXPECT_NEAR (bounds.getRight(), mapping.xForFrequency (bandCentreHz (200)), 0.01f);
    EXPECT_NEAR (bounds.getY(), mapping.yForLevel (-30.0f), 0.01f);
}

TEST (TonalDrawing, DeltaShadingHasNoHeightInsideTheBand)
{
    BandCurve low, high, mix, above, below;
    low.fill (-40.0f);
    high.fill (-20.0f);
    mix.fill (-30.0f);
    mix[5] = -10.0f;
    mix[6] = -50.0f;

    // Each helper gives the outer edge of its shading: the higher of mix and upper curve, or the
    // lower of mix and lower curve. Bin 5 yields -10 over -20, a 10 dB area; bin 0 yields the
    // curve itself.
    deltaAboveEdge (high.data(), mix.data(), above.data());
    deltaBelowEdge (low.data(), mix.data(), below.data());

    EXPECT_EQ (above[0], -20.0f);
    EXPECT_EQ (above[5], -10.0f);
    EXPECT_EQ (above[6], -20.0f);
    EXPECT_EQ (below[0], -40.0f);
    EXPECT_EQ (below[6], -50.0f);
    EXPECT_EQ (below[5], -40.0f);

    // The band path spans from the upper to the lower curve.
    const auto mapping = plot600();
    const auto band = makeBandPath (mapping, low.data(), high.data()).getBounds();
    EXPECT_NEAR (band.getY(), mapping.yForLevel (-20.0f), 0.01f);
    EXPECT_NEAR (band.getBottom(), mapping.yForLevel (-40.0f), 0.01f);
}

// Only a measured mix is shaded against the reference: a bin below the meters' floor (the
// analyser's "no data", a silent input, a frame before any signal) has no delta either way.
TEST (TonalDrawing, DeltaShadingOnlyWhereTheMixWasMeasured)
{
    const auto inf = std::numeric_limits<float>::infinity();
    // The columns are the two curves, the mix and the two expected edges. An unmeasured mix gives
    // the band's own edges back, so a NaN does not reach either result. In the last row the mix is
    // 5 dB over the upper curve, yet unshaded because -105 dB is below the floor.
    const struct { float low, high, mix, above, below; } cases[] {
        { -40.0f, -20.0f, -50.0f, -20.0f, -50.0f },         // measured below the band
        { -40.0f, -20.0f, -10.0f, -10.0f, -40.0f },         // measured above it
        { -40.0f, -20.0f, meterFloorDb, -20.0f, meterFloorDb },     // the floor itself is measured
        { -40.0f, -20.0f, meterFloorDb - 0.5f, -20.0f, -40.0f },
        { -40.0f, -20.0f, -150.0f, -20.0f, -40.0f },        // the analyser's "no data"
        { -40.0f, -20.0f, -inf, -20.0f, -40.0f },
        { -40.0f, -20.0f, std::numeric_limits<float>::quiet_NaN(), -20.0f, -40.0f },
        { -130.0f, -110.0f, -105.0f, -110.0f, -130.0f },    // a band below the floor, a mix too
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mix);
        BandCurve low, high, mix, above, below;
        low.fill (c.low);
        high.fill (c.high);
        mix.fill (c.mix);
        deltaAboveEdge (high.data(), mix.data(), above.data());
        deltaBelowEdge (low.data(), mix.data(), below.data());
        EXPECT_EQ (above[0], c.above);
        EXPECT_EQ (below[0], c.below);
        EXPECT_EQ (above[239], c.above);
        EXPECT_EQ (below[239], c.below);
    }
}

TEST (TonalDrawing, LevelGridFollowsTheShownSpan)
{
    // Lines sit on multiples of the step, not at the ends of the span. The 48 dB span gets a 12 dB
    // step and the 25 dB span a 6 dB step, so the one starting at -45 has its first line at -42.
    EXPECT_EQ (levelGridlines (-60.0f, -12.0f), (std::vector<float> { -60.0f, -48.0f, -36.0f, -24.0f, -12.0f }));
    EXPECT_EQ (levelGridlines (-45.0f, -20.0f), (std::vector<float> { -42.0f, -36.0f, -30.0f, -24.0f }));
    EXPECT_EQ (levelGridLabel (-12.0f), minusSign + "12");
    EXPECT_EQ (levelGridLabel (6.0f), "6");
    EXPECT_EQ (levelGridLabel (0.0f), "0");
}

TEST (TonalDrawing, ReadoutTextsAndPlacement)
{
    const auto mapping = plot600();
    BandCurve mix, median;
    mix.fill (-20.0f);
    median.fill (-24.0f);

    const float x1234 = mapping.xForFrequency (1234.0);
    auto r = TonalReadout::at (mapping, { x1234, 200.0f }, mix.data(), median.data());
    ASSERT_TRUE (r.has_value());
    EXPECT_EQ (r->frequencyText, "1.23k Hz");
    EXPECT_EQ (r->deltaText, juce::String (juce::CharPointer_UTF8 ("\xce\x94 +4.0 dB")));
    EXPECT_TRUE (r->warning);
    // The line is cut to a whole pixel, 398 for an x of about 398.83, while the box keeps the
    // fraction. The box hangs 28 px below the plot's top, whatever the mouse's y.
    EXPECT_EQ (r->lineX, std::trunc (x1234));
    EXPECT_EQ (r->box, juce::Rectangle<float> (x1234 + 8.0f, 78.0f + 28.0f, 86.0f, 36.0f));

    r = TonalReadout::at (mapping, { mapping.xForFrequency (523.4), 200.0f }, nullptr, median.data());
    ASSERT_TRUE (r.has_value());
    EXPECT_EQ (r->frequencyText, "523 Hz");
    EXPECT_EQ (r->deltaText, "no signal");
    EXPECT_FALSE (r->warning);

    // 50 px from the right edge the box flips to the mouse's left.
    const float nearRight = mapping.plot.getRight() - 50.0f;
    r = TonalReadout::at (mapping, { nearRight, 200.0f }, mix.data(), median.data());
    ASSERT_TRUE (r.has_value());
    // At x 592 the box would end at 592 + 8 + 86 = 686, past the plot's right edge at 642.
    // Flipped, it keeps the 8 px gap and starts 86 + 8 = 94 px before the mouse.
    EXPECT_EQ (r->box.getX(), nearRight - 94.0f);
    EXPECT_EQ (r->bin, 219);      // round (239 * 550 / 600)

    // Left and top edges belong to the plot; right and bottom do not.
    EXPECT_TRUE (TonalReadout::at (mapping, { 42.0f, 78.0f }, mix.data(), median.data()).has_value());
    EXPECT_FALSE (TonalReadout::at (mapping, { 642.0f, 100.0f }, mix.data(), median.data()).has_value());
    EXPECT_FALSE (TonalReadout::at (mapping, { 100.0f, 378.0f }, mix.data(), median.data()).has_value());

    // The delta is now -20 + 22.5 = 2.5 dB, too little for a warning, where 4 dB was enough.
    median.fill (-22.5f);
    r = TonalReadout::at (mapping, { 300.0f, 200.0f }, mix.data(), median.data());
    EXPECT_FALSE (r->warning);
}

// A mix curve with nothing measured at the mouse (only silence analysed, or a level below the
// floor) reads as no signal, not as a distance from the reference.
TEST (TonalDrawing, ReadoutWithoutAMixLevelReadsNoSignal)
{
    const auto mapping = plot600();
    BandCurve mix, median;
    median.fill (-24.0f);

    // Only -99.5 is measured, and it reads -99.5 + 24 = -75.5 dB. The literal is split before 75.5
    // because a hex escape takes in every hex digit that follows and would swallow the 7 and the
    // 5.
    for (const auto& [level, text] : { std::pair { -150.0f, "no signal" }, std::pair { -100.5f, "no signal" },
                                       std::pair { -99.5f, "\xce\x94 \xe2\x88\x92" "75.5 dB" } })
    {
        mix.fill (level);
        const auto r = TonalReadout::at (mapping, { 300.0f, 200.0f }, mix.data(), median.data());
        ASSERT_TRUE (r.has_value());
        EXPECT_EQ (r->deltaText, juce::String (juce::CharPointer_UTF8 (text))) << level;
        EXPECT_EQ (r->warning, level > -100.0f) << level;
    }
}

TEST (TonalDrawing, ABandHasAMixLevelOnlyAtOrAboveTheFloor)
{
    const std::vector<float> statistics (12, -20.0f);   // four bands
    const std::vector<float> levels { -30.0f, -100.0f, -100.01f, -126.2f };

    EXPECT_TRUE (bandHasMixLevel (true, levels, statistics, 0));
    EXPECT_TRUE (bandHasMixLevel (true, levels, statistics, 1));
    EXPECT_FALSE (bandHasMixLevel (true, levels, statistics, 2));
    EXPECT_FALSE (bandHasMixLevel (true, levels, statistics, 3));   // what a frame of silence only sums to
    // With the leading flag off even -30 dB does not count. Index 4 lies past the four bands and
    // gives false too.
    EXPECT_FALSE (bandHasMixLevel (false, levels, statistics, 0));
    EXPECT_FALSE (bandHasMixLevel (true, levels, statistics, 4));
}

TEST (TonalDrawing, BandVerdicts)
{
    struct Case { float mix; BandVerdict::Grade grade; const char* text; juce::Colour colour; };
    // The range runs from -5 to 5, ends included, so 5.0 is in range. Outside it the grade goes by
    // the distance to the nearer end, not to the median: 6.5 is 1.5 dB over and near, 7.5 is 2.5
    // dB over and far. Exactly 2 dB still counts as near.
    const Case cases[] {
        { 6.5f,  BandVerdict::Grade::near,    "Above ref", Theme::yellow },   // 1.5 dB above p90
        { 7.5f,  BandVerdict::Grade::far,     "Above ref", Theme::red },
        { 4.0f,  BandVerdict::Grade::inRange, "In range",  Theme::green },
        { -4.0f, BandVerdict::Grade::inRange, "In range",  Theme::green },
        { 5.0f,  BandVerdict::Grade::inRange, "In range",  Theme::green },
        { -7.0f, BandVerdict::Grade::near,    "Below ref", Theme::yellow },   // exactly 2 dB below
        { -9.0f, BandVerdict::Grade::far,     "Below ref", Theme::red },
    };

    for (const auto& c : cases)
    {
        const auto v = BandVerdict::of (c.mix, -5.0f, 0.0f, 5.0f);
        EXPECT_EQ (v.grade, c.grade) << c.mix;
        EXPECT_EQ (v.text, c.text) << c.mix;
        EXPECT_EQ (v.colour(), c.colour) << c.mix;
    }
}

TEST (TonalDrawing, ChipRangeTextShortensStepByStep)
{
    // One unit per character makes widths countable: the full text has 18, so a width of 17
    // already costs it the leading word.
    const auto measure = [] (const juce::String& t) { return (float) t.length(); };
    const auto full = "range " + minusSign + "3.0 to +4.5";

    EXPECT_EQ (chipRangeText (-3.0f, 4.5f, 100.0f, measure), full);
    EXPECT_EQ (chipRangeText (-3.0f, 4.5f, (float) full.length() - 1.0f, measure), minusSign + "3.0 to +4.5");
    // The shortest form has nine characters and is returned although only five fit, so the result
    // can be wider than the space.
    EXPECT_EQ (chipRangeText (-3.0f, 4.5f, 5.0f, measure),
               minusSign + "3.0" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")) + "+4.5");

    // A reference that hardly moves in a band: both ends read zero, neither with a minus.
    EXPECT_EQ (chipRangeText (-0.04f, 0.03f, 100.0f, measure), "range +0.0 to +0.0");
}

TEST (TonalDrawing, BandsRowsAndGridlines)
{
    const auto rows = BandsRows::forContent ({ 0, 44, 600, 380 });
    EXPECT_EQ (rows.top, 92.0f);
    EXPECT_EQ (rows.bottom, 390.0f);
    EXPECT_EQ (rows.yFor (12.0f), rows.top);
    EXPECT_EQ (rows.yFor (30.0f), rows.top);
    EXPECT_EQ (rows.yFor (0.0f), 0.5f * (rows.top + rows.bottom));
    EXPECT_EQ (rows.yFor (-12.0f), rows.bottom);

    // 20 dB below the median: at the bottom line, labelled 14 px above the marker.
    const float ym = rows.yFor (-20.0f);
    EXPECT_EQ (ym, rows.bottom);
    EXPECT_EQ (rows.labelCentreFor (ym), ym - 14.0f);
    // A marker with room below has its label 16 px under it, here 241 + 16 = 257. On the bottom
    // line that would be 406, past the last row at 390.
    EXPECT_EQ (rows.labelCentreFor (rows.yFor (0.0f)), rows.yFor (0.0f) + 16.0f);

    const auto lines = bandsGridlines();
    // The lines go from -12 up to +12 but fraction counts from the top, so the last one has 0.
    ASSERT_EQ (lines.size(), 5u);
    EXPECT_EQ (lines[0].label, minusSign + "12");
    EXPECT_EQ (lines[1].label, minusSign + "6");
    EXPECT_EQ (lines[2].label, "0");
    EXPECT_TRUE (lines[2].centre);
    EXPECT_EQ (lines[3].label, "+6");
    EXPECT_EQ (lines[4].label, "+12");
    EXPECT_EQ (lines[4].fraction, 0.0f);
}

TEST (TonalDrawing, DisplayKeyComparesEveryFieldExactly)
{
    TonalDisplayKey a;
    a.crossovers = { 120.0, 500.0 };
    auto b = a;
    EXPECT_EQ (a, b);

    b.tilt = 1e-12;
    EXPECT_NE (a, b);
    b = a;
    b.crossovers[1] = 500.0001;
    EXPECT_NE (a, b);
    b = a;
    b.dragIndex = 0;
    EXPECT_NE (a, b);
    b = a;
    b.shownLow = std::numeric_limits<float>::quiet_NaN();
    // Both keys now hold the same NaN and differ in nothing else, yet NaN equals nothing, so such
    // a key does not match even its own copy.
    a.shownLow = b.shownLow;
    EXPECT_NE (a, b);
}

TEST (TonalDrawing, TheCaptionPillLeavesTheBandsArrowLabelUncovered)
{
    for (const auto& [w, h] : { std::pair { 652, 520 }, { 420, 300 }, { 1300, 900 } })
    {
        const auto layout = TonalLayout::compute (w, h, 140, 90);
        const auto plot = layout.plotArea;
        const auto rows = BandsRows::forContent (layout.contentArea);
        // The label's usual place. With the plot's top at 78 and the top line at 92 it fills y 93
        // to 107, while the pill starts at 78 + 24 = 102, so they would overlap.
        const juce::Rectangle<float> underTopLine (plot.getX() + 4.0f, rows.top + 1.0f, 200.0f, 14.0f);

        EXPECT_EQ (rows.moreLabel (plot, 200.0f, {}), underTopLine) << "without a caption it stays under the top line";
        EXPECT_EQ (rows.lessLabel (plot, 200.0f, {}), juce::Rectangle<float> (plot.getX() + 4.0f, rows.bottom - 15.0f, 200.0f, 14.0f));

        for (const float captionWidth : { 30.0f, 170.0f, 5000.0f })
        {
            const auto pill = CaptionPill::bounds (plot, captionWidth);
            EXPECT_EQ (pill.getTopLeft(), plot.getTopLeft().translated (10.0f, 24.0f));
            EXPECT_LE (pill.getRight(), plot.getRight() - 10.0f);

            const auto label = rows.moreLabel (plot, 200.0f, { pill });
            EXPECT_FALSE (label.intersects (pill)) << w << " " << captionWidth;
            // This bound and the next one together fix the gap at exactly 2 px.
            EXPECT_GE (label.getY() - pill.getBottom(), 2.0f) << "a gap between the two";
            EXPECT_LE (label.getY() - pill.getBottom(), 2.0f) << "moved no further than needed";
            EXPECT_EQ (label.getX(), underTopLine.getX());
        }
    }
}

// A band far above or below the reference draws its marker and figure on the top or bottom row,
// where the arrow labels are: the labels move clear of them.
TEST (TonalDrawing, TheBandsArrowLabelsKeepClearOfTheBandsFigures)
{
    const auto layout = TonalLayout::compute (652, 520, 140, 90);
    const auto plot = layout.plotArea;
    const auto rows = BandsRows::forContent (layout.contentArea);
    const auto middle = 0.5f * (rows.top + rows.bottom);
    constexpr float width = 110.0f;

    // The first band's marker glow on the top line and its figure under it.
    const juce::Rectangle<float> glow (plot.getX() + 20.0f, rows.top - 4.5f, 92.0f, 9.0f);
    const juce::Rectangle<float> figure (plot.getX() + 50.0f, rows.top + 8.0f, 32.0f, 16.0f);
    // Both obstacles must be cleared together: 2 px under the glow the label would start at
    // rows.top + 6.5 and run into the figure, which starts at rows.top + 8.
    const auto more = rows.moreLabel (plot, width, { glow, figure });
    EXPECT_EQ (more, juce::Rectangle<float> (plot.getX() + 4.0f, figure.getBottom() + 2.0f, width, 14.0f)) << "just below them";

    // The same at the bottom: the label goes up above them.
    const juce::Rectangle<float> low (plot.getX() + 50.0f, rows.bottom - 22.0f, 32.0f, 16.0f);
    const auto less = rows.lessLabel (plot, width, { low });
    EXPECT_EQ (less, juce::Rectangle<float> (plot.getX() + 4.0f, low.getY() - 2.0f - 14.0f, width, 14.0f));

    // A left half covered to the middle: the right end of the plot.
    const juce::Rectangle<float> tall (plot.getX(), rows.top - 5.0f, 200.0f, middle - rows.top + 10.0f);
    // The obstacle reaches 5 px past the middle, so going below it would take the label out of the
    // upper half. It changes sides instead and keeps its row.
    EXPECT_EQ (rows.moreLabel (plot, width, { tall }), juce::Rectangle<float> (plot.getRight() - 4.0f - width, rows.top + 1.0f, width, 14.0f));

    // Nowhere clear: under the top line, as without obstacles.
    EXPECT_EQ (rows.moreLabel (plot, width, { plot }), rows.moreLabel (plot, width, {}));

    for (const auto& label : { more, less })
    {
        EXPECT_FALSE (label.intersects (glow) || label.intersects (figure) || label.intersects (low));
        EXPECT_TRUE (plot.contains (label));
    }
}

TEST (TonalDrawing, FramesDrawTheSameUnlessTheirPictureDiffers)
{
    // Counters the picture does not show are ignored; anything drawn counts.
    auto base = std::make_unique<SpectrumFrame>();
    base->frameCount = 12;
    base->curves[SpectrumFrame::currentBlock][0][100] = -40.0f;

    // Going from frame 12 to 13 is ignored, but a frameCount of 0 stands for no frame and changes
    // the picture.
    const std::vector<std::pair<const char*, std::function<void (SpectrumFrame&)>>> cases {
        { "newer counters", [] (SpectrumFrame& f) { f.frameCount = 13; f.windowCount = 9; f.droppedBlocks = 2; f.loudness = -20.0f; } },
        { "a curve value", [] (SpectrumFrame& f) { f.curves[SpectrumFrame::highBlock][2][239] = -1.0f; } },
        { "the range", [] (SpectrumFrame& f) { f.hasRange = 1; } },
        { "silence", [] (SpectrumFrame& f) { f.silent = 1; } },
        { "no frame yet", [] (SpectrumFrame& f) { f.frameCount = 0; } },
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        auto changed = std::make_unique<SpectrumFrame> (*base);
        cases[i].second (*changed);
        // Only the case at index 0 may draw the same, so a further ignored field belongs in that
        // case, not in a new row.
        EXPECT_EQ (drawsTheSame (*base, *changed), i == 0) << cases[i].first;
    }
}
