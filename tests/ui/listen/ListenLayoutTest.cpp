#include "ui/listen/ListenLayout.h"
#include "ui/listen/ListenTexts.h"
#include "ui/base/Fonts.h"
#include "ui/base/SegmentedControl.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

using Rect = juce::Rectangle<int>;

ReferenceCurve::Region range (const char* id, const char* name, double start, double end)
{
    return { id, name, start, end, true };
}

/** One pixel per character keeps the expected widths readable. */
float charWidth (const juce::String& text)     { return (float) text.length(); }

} // namespace

TEST (ListenLayoutTest, AFullWidthBarHasThreeColumnsAndCentresItsGroups)
{
    const auto l = computeListenLayout (1200, 142, false);

    EXPECT_EQ (l.leftColumn, Rect (16, 12, 196, 112));
    EXPECT_EQ (l.middleColumn, Rect (228, 12, 640, 112));
    EXPECT_EQ (l.rightColumn, Rect (884, 12, 300, 112));
    EXPECT_EQ (l.abSwitch, Rect (16, 20, 196, 58));
    EXPECT_EQ (l.matchPill, juce::Rectangle<float> (16.0f, 86.0f, 196.0f, 30.0f));
    EXPECT_EQ (l.titleRow, Rect (228, 16, 640, 28));
    EXPECT_EQ (l.waveformArea, Rect (228, 48, 640, 54));
    EXPECT_EQ (l.labelStrip, Rect (228, 48, 640, 13));
    EXPECT_EQ (l.waveform, Rect (228, 61, 640, 41));
    EXPECT_EQ (l.hintRow, Rect (228, 106, 640, 14));
    EXPECT_EQ (l.actionButton, juce::Rectangle<float> (774.0f, 16.0f, 94.0f, 28.0f));
    EXPECT_EQ (l.chipStrip, Rect (884, 23, 300, 58));
    EXPECT_EQ (l.compareRow, Rect (884, 89, 300, 24));
    EXPECT_TRUE (l.compareVisible);

    const int natural = SegmentedControl::naturalWidth ({ "Whole track", "Region" });
    EXPECT_EQ (l.compareControl, Rect (1184 - natural, 89, natural, 24));

    // "Locate file…" is wider; the button stays right-aligned.
    const auto missing = computeListenLayout (1200, 142, true);
    EXPECT_EQ (missing.actionButton, juce::Rectangle<float> (756.0f, 16.0f, 112.0f, 28.0f));
}

TEST (ListenLayoutTest, NarrowBarsDropTheRightColumnAndShrinkTheLeft)
{
    const auto medium = computeListenLayout (899, 142, false);
    EXPECT_FALSE (medium.compareVisible);
    EXPECT_TRUE (medium.rightColumn.isEmpty());
    EXPECT_TRUE (medium.chipStrip.isEmpty());
    EXPECT_TRUE (medium.compareRow.isEmpty());
    EXPECT_EQ (medium.middleColumn, Rect (228, 12, 899 - 32 - 196 - 16, 112));

    const auto narrow = computeListenLayout (559, 142, false);
    EXPECT_EQ (narrow.leftColumn.getWidth(), 150);
    EXPECT_EQ (narrow.middleColumn.getX(), 16 + 150 + 16);

    // No room for the middle column: the button keeps its width, centred on the empty column.
    for (const bool fileMissing : { false, true })
    {
        const auto tiny = computeListenLayout (30, 142, fileMissing);
        const float bw = fileMissing ? 112.0f : 94.0f;
        EXPECT_EQ (tiny.middleColumn.getWidth(), 0);
        EXPECT_EQ (tiny.leftColumn.getWidth(), 0);
        EXPECT_EQ (tiny.actionButton.getWidth(), bw);
        EXPECT_FLOAT_EQ (tiny.actionButton.getCentreX(), 16.0f);
    }

    // The columns never get a negative height.
    EXPECT_EQ (computeListenLayout (600, 10, false).middleColumn.getHeight(), 0);
}

TEST (ListenLayoutTest, ChipsShareTheStripUpToThreeRegionsThenScroll)
{
    ChipLayout few { Rect (884, 23, 300, 58), 2, 40.0f };
    EXPECT_FALSE (few.scrolls());
    EXPECT_FLOAT_EQ (few.chipWidth(), 70.5f);
    EXPECT_FLOAT_EQ (few.chipX (2), 884.0f + 2 * 76.5f);        // the scroll is ignored
    EXPECT_EQ (few.chipAt (884.0f), 0);
    EXPECT_EQ (few.chipAt (884.0f + 70.5f), -1);                // in the gap
    EXPECT_EQ (few.chipAt (884.0f + 76.5f), 1);
    EXPECT_EQ (few.chipAt (884.0f + 2 * 76.5f + 70.0f), 2);     // the add chip
    EXPECT_FLOAT_EQ (few.maxScroll(), 0.0f);

    ChipLayout many { Rect (884, 23, 300, 58), 5, 10.0f };
    EXPECT_TRUE (many.scrolls());
    EXPECT_FLOAT_EQ (many.chipWidth(), 66.0f);
    EXPECT_FLOAT_EQ (many.chipX (1), 884.0f + 72.0f - 10.0f);
    EXPECT_EQ (many.chipAt (884.0f + 72.0f * 5 - 10.0f), 5);
    EXPECT_FLOAT_EQ (many.maxScroll(), 6 * 72.0f - 6.0f - 300.0f);
}

TEST (ListenLayoutTest, PlayheadRepaintCoversTheTravelWithAMargin)
{
    const Rect area (228, 48, 640, 54);
    EXPECT_EQ (playheadRepaintArea (area, 100.0, 10.0, 20.0), Rect (228 + 64 - 7, 60, 64 + 14, 43));
    EXPECT_EQ (playheadRepaintArea (area, 100.0, 20.0, 10.0), Rect (228 + 64 - 7, 60, 64 + 14, 43));

    // Without a duration (or before the first position) the playhead sits at the left edge.
    EXPECT_EQ (playheadRepaintArea (area, 0.0, 10.0, 20.0), Rect (228 - 7, 60, 14, 43));
    EXPECT_EQ (playheadRepaintArea (area, 100.0, -1.0, 0.0), Rect (228 - 7, 60, 14, 43));
}

TEST (ListenLayoutTest, ThePopoverStaysNearItsRegionAndInsideTheBar)
{
    const Rect wideBar (0, 258, 1200, 142), wideArea (228, 48, 640, 54);
    EXPECT_EQ (regionPopoverPosition (wideBar, wideArea, 50.0, 100.0, 250, 178), juce::Point<int> (228 + 320 - 24, 258 - 178 + 8));
    EXPECT_EQ (regionPopoverPosition (wideBar, wideArea, 50.0, 0.0, 250, 118), juce::Point<int> (228 - 24, 258 - 118 + 8));

    // A waveform starting left of 32 px puts the card 8 px from the bar's left edge.
    EXPECT_EQ (regionPopoverPosition ({ 40, 300, 30, 142 }, { 16, 48, 0, 54 }, 0.0, 100.0, 250, 178).x, 48);

    // Near the right edge the card stops 8 px inside the bar; a bar narrower than 266 px pushes
    // it past the bar's left edge.
    const Rect bar (10, 258, 600, 142);
    EXPECT_EQ (regionPopoverPosition (bar, { 228, 48, 356, 54 }, 100.0, 100.0, 250, 178).x, 10 + 600 - 258);
    EXPECT_EQ (regionPopoverPosition ({ 0, 258, 200, 142 }, { 182, 48, 2, 54 }, 0.0, 100.0, 250, 178).x, -58);
}

TEST (ListenLayoutTest, RegionLabelsMakeRoomForEachOtherAndStopAtTheRightEdge)
{
    const WaveformMapping map { 100.0f, 400.0f, 100.0 };     // 4 px per second

    // Two labels at one position: the first is cut to its number, the second starts 3 px after it.
    const auto labels = placeRegionLabels ({ range ("1", "Aa", 10.0, 20.0), range ("2", "Bb", 10.0, 30.0) }, map, charWidth);
    ASSERT_EQ (labels.size(), 2u);
    EXPECT_EQ (labels[0].text, "1");
    EXPECT_EQ (labels[0].fullText, "1 Aa");
    EXPECT_FLOAT_EQ (labels[0].x, 144.0f);
    EXPECT_FLOAT_EQ (labels[0].width, 2.0f);
    EXPECT_EQ (labels[1].text, "2 Bb");
    EXPECT_FLOAT_EQ (labels[1].x, 149.0f);

    // Ordered by position, not by list order; a start point's label sits 3 px after its line.
    const auto sorted = placeRegionLabels ({ range ("1", "", 50.0, 60.0), { "2", "Cue", 5.0, -1.0, true } }, map, charWidth);
    ASSERT_EQ (sorted.size(), 2u);
    EXPECT_EQ (sorted[0].index, 1);
    EXPECT_FLOAT_EQ (sorted[0].x, 123.0f);
    EXPECT_EQ (sorted[1].text, "1");                 // no name: the number is the full label
    EXPECT_EQ (sorted[1].fullText, "1");

    // A label that would start within 4 px of the right edge is not drawn at all.
    EXPECT_TRUE (placeRegionLabels ({ range ("1", "End", 98.0, 100.0) }, map, charWidth).empty());
    EXPECT_EQ (placeRegionLabels ({ range ("1", "End", 97.9, 100.0) }, map, charWidth).size(), 1u);
}

TEST (ListenLayoutTest, AHintDropsItsKeyCapFirstThenDisappears)
{
    const auto keyed = "ab" + labelSeparator;
    const float keyWidth = keyCapRoom + charWidth (keyCapText);
    const float fitsAll = charWidth (keyed) + keyWidth;     // room = row - 2 * (10 + 12)

    const auto full = fitHint (keyed, fitsAll + 44.0f, 10.0f, charWidth);
    EXPECT_EQ (full.hint, keyed);
    EXPECT_TRUE (full.keyed);
    EXPECT_FLOAT_EQ (full.total, fitsAll);

    const auto bare = fitHint (keyed, fitsAll + 43.0f, 10.0f, charWidth);
    EXPECT_EQ (bare.hint, "ab");
    EXPECT_FALSE (bare.keyed);
    EXPECT_FLOAT_EQ (bare.total, 2.0f);

    EXPECT_TRUE (fitHint (keyed, 45.0f, 10.0f, charWidth).hint.isEmpty());
    EXPECT_EQ (fitHint ("plain", 49.0f, 10.0f, charWidth).hint, "plain");
}

TEST (ListenLayoutTest, TheGainReadoutKeepsToItsPartOfThePill)
{
    // Switch, label and readout follow each other inside the pill's 8-px insets.
    const auto parts = layoutMatchPill ({ 16.0f, 86.0f, 196.0f, 30.0f }, 60.0f);
    EXPECT_EQ (parts.switchTrack, juce::Rectangle<float> (24.0f, 93.5f, 28.0f, 15.0f));
    EXPECT_EQ (parts.label, juce::Rectangle<float> (59.0f, 86.0f, 62.0f, 30.0f));
    EXPECT_EQ (parts.readout, juce::Rectangle<float> (127.0f, 86.0f, 77.0f, 30.0f));

    // Whole forms only, longest first: "B −4.5 dB" is 9 characters, "−4.5 dB" 7, "−4.5" 4.
    using quenlis::test::minusSign;
    const std::pair<float, juce::String> fits[] = {
        { 9.0f, "B " + minusSign + "4.5 dB" }, { 8.9f, minusSign + "4.5 dB" }, { 7.0f, minusSign + "4.5 dB" },
        { 6.0f, minusSign + "4.5" }, { 3.9f, {} }, { 0.0f, {} }
    };

    for (const auto& [width, text] : fits)
        EXPECT_EQ (fitGainReadout (-4.5f, width, charWidth), text) << width;

    EXPECT_EQ (fitGainReadout (12.3f, 5.0f, charWidth), "+12.3");
}

TEST (ListenLayoutTest, TheGainReadoutIsShownWholeOrNotAtAllAtEveryWidth)
{
    const auto labelWidth = textWidth (Fonts::font (600, 11.5f), "Match level");
    const auto font = Fonts::font (700, 11.5f);
    const TextWidthFn widthOf = [&font] (const juce::String& t) { return textWidth (font, t); };

    for (int width = 100; width <= 1600; width += 7)
    {
        const auto pill = computeListenLayout (width, 142, false).matchPill;
        const auto parts = layoutMatchPill (pill, labelWidth);
        EXPECT_GE (parts.readout.getX(), parts.label.getRight()) << width;
        EXPECT_LE (parts.readout.getRight(), std::max (pill.getRight() - MatchPillLayout::inset, parts.readout.getX())) << width;

        for (const float gain : { -4.5f, -24.0f, 0.0f, 12.3f, -0.04f })
        {
            const auto whole = gainReadoutText (gain);
            const auto number = whole.fromFirstOccurrenceOf ("B ", false, false).upToLastOccurrenceOf (" dB", false, false);
            const auto text = fitGainReadout (gain, parts.readout.getWidth(), widthOf);

            EXPECT_LE (widthOf (text), parts.readout.getWidth()) << width << " " << text;
            EXPECT_TRUE (text.isEmpty() || (text.contains (number) && whole.contains (text))) << width << " " << text;

            if (width >= ListenLayout::wideLeftWidth)
            {
                EXPECT_EQ (text, whole) << width;
            }
        }
    }

    // The narrowest layout keeps the number of a usual gain.
    const auto narrowest = layoutMatchPill (computeListenLayout (480, 142, false).matchPill, labelWidth);
    EXPECT_TRUE (fitGainReadout (-4.5f, narrowest.readout.getWidth(), widthOf).contains ("4.5"));
}

namespace quenlis
{
namespace
{

TEST (ListenLayoutTest, TheStatusShowsItsFullestWholeForm)
{
    const juce::StringArray forms { "abcdefgh", "abcdef", "abc" };
    const std::pair<float, juce::String> fits[] = { { 9.0f, "abcdefgh" }, { 8.0f, "abcdefgh" }, { 7.9f, "abcdef" },
                                                    { 3.0f, "abc" }, { 2.0f, "abc" }, { 0.0f, "abc" } };

    for (const auto& [width, text] : fits)
        EXPECT_EQ (fitStatusText (forms, width, charWidth), text) << width;

    EXPECT_EQ (fitStatusText ({}, 10.0f, charWidth), "");
}

TEST (ListenTitleRowFit, TheNameGivesWayToThePosition)
{
    const struct { float room, name, kept; TitleRowFit fit; } cases[] {
        { 400.0f, 120.0f, 90.0f, { 122.0f, 132.0f, 268.0f } },     // room for both: the name whole
        { 400.0f, 300.0f, 90.0f, { 180.0f, 190.0f, 210.0f } },     // a long name: at most 0.45 of the row
        { 180.0f, 300.0f, 92.5f, { 77.5f, 87.5f, 92.5f } },        // the name gives way to the status
        { 120.0f, 300.0f, 92.5f, { 0.0f, 0.0f, 120.0f } },         // and goes when too little is left
        { 80.0f, 300.0f, 92.5f, { 0.0f, 0.0f, 80.0f } },           // the status cut only without a name
        { 180.0f, 300.0f, 0.0f, { 81.0f, 91.0f, 89.0f } },         // no position: as before
        { 0.0f, 300.0f, 92.5f, { 0.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        const auto fit = fitTitleRow (c.room, c.name, c.kept);
        EXPECT_FLOAT_EQ (fit.nameWidth, c.fit.nameWidth) << c.room << " " << c.kept;
        EXPECT_FLOAT_EQ (fit.statusX, c.fit.statusX) << c.room << " " << c.kept;
        EXPECT_FLOAT_EQ (fit.statusWidth, c.fit.statusWidth) << c.room << " " << c.kept;
    }
}

TEST (ListenTitleRowFit, ANarrowBarGivesTheTitleRowTheGainsRoom)
{
    const auto titleRoom = [] (const ListenLayout& l) { return l.titleRow.getWidth() - ListenLayout::buttonWidth - ListenLayout::buttonGap; };

    // Wide enough: the left column keeps its width.
    EXPECT_EQ (computeListenLayout (480, 142, false).leftColumn.getWidth(), 150);

    // Narrower: it gives up what the title row lacks, down to its narrowest.
    const auto narrow = computeListenLayout (390, 142, false);
    EXPECT_EQ (titleRoom (narrow), ListenLayout::keptStatusRoom);
    EXPECT_LT (narrow.leftColumn.getWidth(), 150);
    EXPECT_EQ (narrow.matchPill.getWidth(), (float) narrow.leftColumn.getWidth());

    const auto narrowest = computeListenLayout (372, 142, false);
    EXPECT_EQ (narrowest.leftColumn.getWidth(), ListenLayout::narrowestLeftWidth);
    EXPECT_EQ (narrowest.abSwitch.getWidth(), ListenLayout::narrowestLeftWidth);
    EXPECT_EQ (narrowest.titleRow.getX(), ListenLayout::margin + ListenLayout::narrowestLeftWidth + 16);
}

} // namespace
} // namespace quenlis
