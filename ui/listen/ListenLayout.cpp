/*
 * Turns the bar's size, measured text widths and track times into rectangles, x positions and
 * shortened texts; nothing is drawn and no state is kept between calls. computeListenLayout splits
 * the bar into columns and rows, and the other functions work inside such rectangles: the pill,
 * the title row, the waveform, the chip strip. Widths are handed out from the left, with a piece
 * capped by what remains, so a bar that is too small yields empty boxes rather than negative
 * widths. Texts are measured through the caller's widthOf, so a result holds only for the font
 * that function measures.
 */
#include "ListenLayout.h"

#include "ListenTexts.h"
#include "ui/base/SegmentedControl.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quenlis
{

ListenLayout computeListenLayout (int W, int H, bool fileMissing)
{
    using R = ListenLayout;
    ListenLayout l;

    // The columns start 12 px down and end 18 px above the bottom: H = 148 gives a = 136 and h =
    // 118. The floor of 18 keeps h from going below 0.
    const int a = std::max (H - 12, 18);
    const int h = a - 18;
    const int iw = std::max (W - 2 * R::margin, 0);

    int lw = std::min (W >= R::wideLeftWidth ? 196 : 150, iw);
    l.compareVisible = W >= R::rightColumnFrom;

    if (! l.compareVisible)
    {
        // Without a right column the middle one wants 104 + 94 + 8 = 206 px. W = 380 leaves it 348
        // - 150 - 16 = 182, so the left column gives up the missing 24 and becomes 126. The 94 px
        // button is reckoned with even when fileMissing is set, so the column widths do not depend
        // on it.
        const int wantedMiddle = R::keptStatusRoom + R::buttonWidth + R::buttonGap;
        const int shortBy = wantedMiddle - (iw - lw - std::min (iw - lw, 16));

        if (shortBy > 0 && lw > R::narrowestLeftWidth)
            lw = std::max (R::narrowestLeftWidth, lw - shortBy);
    }

    l.leftColumn = { R::margin, R::top, lw, h };

    int rest = iw - lw;
    const int gap = std::min (rest, 16);
    rest -= gap;

    if (l.compareVisible)
    {
        // At W = 900 the 656 px right of the left column and its gap become 300 for the chips, a
        // 16 px gap and 340 for the middle.
        const int rw = std::min (rest, 300);
        l.rightColumn = { R::margin + iw - rw, R::top, rw, h };
        rest -= rw;
        rest -= std::min (rest, 16);
    }

    l.middleColumn = { R::margin + lw + gap, R::top, rest, h };

    // The switch, an 8 px gap and the pill, 96 px in all, centred in the column.
    const int leftTop = (a - 114) / 2;
    l.abSwitch = { R::margin, R::top + leftTop, lw, 58 };
    l.matchPill = { (float) R::margin, (float) (leftTop + 78), (float) lw, 30.0f };

    const auto& mid = l.middleColumn;
    // The rows make a block of 28 + 4 + 54 + 4 + 14 = 104 px, which the offsets 32 and 90 below
    // rely on. In a column lower than that m is negative and the block sticks out above and below.
    const int m = (mid.getHeight() - 104) / 2;
    l.titleRow = { mid.getX(), mid.getY() + m, mid.getWidth(), 28 };
    l.waveformArea = { mid.getX(), mid.getY() + m + 32, mid.getWidth(), 54 };
    l.hintRow = { mid.getX(), mid.getY() + m + 90, mid.getWidth(), 14 };
    l.labelStrip = l.waveformArea.withHeight (R::labelStripHeight);
    l.waveform = l.waveformArea.withTrimmedTop (R::labelStripHeight);

    const float bw = (float) (fileMissing ? R::locateButtonWidth : R::buttonWidth);
    // The button keeps its full width and normally ends at the column's right edge. In a column
    // narrower than the button, k is the column's width and the button is centred over it: 80 px
    // against 94 puts it 7 px out on either side.
    const float k = std::min ((float) mid.getWidth(), bw);
    l.actionButton = { (float) mid.getX() + (float) mid.getWidth() - k + (k - bw) / 2.0f,
                       (float) (mid.getY() + m), bw, 28.0f };

    const auto& right = l.rightColumn;
    // 58 px of chips, an 8 px gap and the 24 px comparison row make the 90.
    const int r = (right.getHeight() - 90) / 2;
    l.chipStrip = { right.getX(), right.getY() + r, right.getWidth(), 58 };
    l.compareRow = { right.getX(), right.getY() + r + 66, right.getWidth(), 24 };

    // Negative when the row is narrower than its label, which includes the bar without a right
    // column; the control then gets no width.
    const int cap = l.compareRow.getWidth() - R::compareLabelWidth;
    const int sw = cap < 0 ? 0 : std::min (SegmentedControl::naturalWidth ({ "Whole track", "Region" }), cap);
    l.compareControl = { l.compareRow.getRight() - sw, l.compareRow.getY(), sw, l.compareRow.getHeight() };

    // The rectangles built from an empty right column still have heights and positions, so they
    // are cleared to be truly empty.
    if (! l.compareVisible)
        l.rightColumn = l.chipStrip = l.compareRow = l.compareControl = {};

    return l;
}

TitleRowFit fitTitleRow (float room, float nameTextWidth, float keptWidth)
{
    using F = TitleRowFit;
    room = std::max (room, 0.0f);

    auto name = std::min (room, std::min (nameTextWidth + 2.0f, F::nameShare * room));

    // With room 200, a long name and keptWidth 104, the name starts at 90; 90 + 10 + 104 is over
    // 200, so it shrinks to 86. With room 130 only 16 would be left, under narrowestName, so the
    // name goes and the status gets the whole room. A keptWidth of 0 leaves the name at its share.
    if (keptWidth > 0.0f && name + F::gap + keptWidth > room)
    {
        name = std::max (room - F::gap - keptWidth, 0.0f);

        if (name < F::narrowestName)
            name = 0.0f;
    }

    const auto gap = name > 0.0f ? std::min (room - name, F::gap) : 0.0f;
    return { name, name + gap, room - name - gap };
}

MatchPillLayout layoutMatchPill (juce::Rectangle<float> pill, float labelTextWidth)
{
    using P = MatchPillLayout;
    MatchPillLayout l;

    const float x = pill.getX(), y = pill.getY(), h = pill.getHeight();
    const float x0 = x + P::inset, room = std::max (pill.getWidth() - 2.0f * P::inset, 0.0f);
    const float sw = std::min (room, P::switchWidth);
    // The track is never scaled: in a pill too narrow for it, it is centred over the space there
    // is and overlaps both insets.
    l.switchTrack = { x0 + (sw - P::switchWidth) / 2.0f, y + (h - P::switchHeight) / 2.0f, P::switchWidth, P::switchHeight };

    const float g1 = std::min (room - sw, P::labelGap);
    const float labelW = std::min (room - sw - g1, labelTextWidth + 2.0f);
    l.label = { x0 + sw + g1, y, std::max (labelW, 0.0f), h };

    // A 196 px pill has 180 px inside its insets; the switch takes 28, the gap 7 and a 60 px label
    // text 62, which leaves 83, so 77 for the readout after its gap.
    const float remaining = room - sw - g1 - labelW;
    const float gap = std::min (remaining, P::readoutGap);
    l.readout = { l.label.getRight() + gap, y, std::max (remaining - gap, 0.0f), h };
    return l;
}

float WaveformMapping::xOf (double seconds) const noexcept
{
    if (! present())
        return x;

    // Not clamped: a time outside the track maps outside the waveform, whereas timeAt holds its
    // result within 0 and duration.
    return x + (float) ((double) width * seconds / duration);
}

double WaveformMapping::timeAt (float px) const noexcept
{
    if (! present())
        return 0.0;

    return std::clamp ((double) (px - x) / (double) std::max (width, 1.0f) * duration, 0.0, duration);
}

float ChipLayout::chipWidth() const noexcept
{
    // The divisor is 4 even for fewer regions, so chips keep their size as regions are added: a
    // 300 px strip gives 70.5 px each.
    return scrolls() ? scrollWidth : ((float) strip.getWidth() - 3.0f * gap) / 4.0f;
}

float ChipLayout::chipX (int index) const noexcept
{
    const auto pitch = chipWidth() + gap;
    return (float) strip.getX() + (float) index * pitch - (scrolls() ? scroll : 0.0f);
}

int ChipLayout::chipAt (float px) const noexcept
{
    const auto cw = chipWidth();

    // Runs to regionCount inclusive because the add chip sits there. An x in the gap between two
    // chips belongs to neither and gives -1.
    for (int i = 0; i <= regionCount; ++i)
    {
        const auto cx = chipX (i);

        if (px >= cx && px < cx + cw)
            return i;
    }

    return -1;
}

juce::Rectangle<float> ChipLayout::chipBounds (int index) const noexcept
{
    return { chipX (index), (float) strip.getY(), chipWidth(), (float) strip.getHeight() };
}

float ChipLayout::maxScroll() const noexcept
{
    // Always reckons with the scrolling pitch: five regions and the add chip take 6 * 72 - 6 = 426
    // px, so a 300 px strip scrolls by up to 126. chipX ignores the scroll while the chips are
    // fixed.
    return std::max ((float) (regionCount + 1) * (scrollWidth + gap) - gap - (float) strip.getWidth(), 0.0f);
}

juce::Rectangle<int> playheadRepaintArea (const juce::Rectangle<int>& area, double duration,
                                          double oldPosition, double newPosition)
{
    const WaveformMapping map { (float) area.getX(), (float) area.getWidth(), duration };
    // A negative position counts as the track's start, and the min and max below let the playhead
    // jump backwards as well as forwards.
    const auto x0 = map.xOf (std::max (oldPosition, 0.0)), x1 = map.xOf (std::max (newPosition, 0.0));
    const auto left = std::min (x0, x1) - 7.0f, right = std::max (x0, x1) + 7.0f;
    const auto top = (float) area.getY() + 12.0f, bottom = (float) area.getBottom() + 1.0f;

    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom).toNearestInt();
}

juce::Point<int> regionPopoverPosition (const juce::Rectangle<int>& bar, const juce::Rectangle<int>& area,
                                        double start, double duration, int popoverWidth, int popoverHeight)
{
    const double fraction = duration > 0.0 ? start / duration : 0.0;
    const int g = (int) ((double) area.getX() + (double) area.getWidth() * fraction);
    // The area is in the bar's own coordinates, so the bar's x is added to reach the parent's. At
    // g = 32 both cases give 8 px, so the popover does not jump between them.
    const int x = g < 32 ? bar.getX() + 8 : bar.getX() + std::min (bar.getWidth() - popoverWidth - 8, g - 24);
    return { x, bar.getY() - popoverHeight + 8 };
}

std::vector<RegionLabel> placeRegionLabels (const std::vector<ReferenceCurve::Region>& regions,
                                            const WaveformMapping& map, const TextWidthFn& widthOf)
{
    const auto labelX = [&] (int i)
    {
        const auto& r = regions[(size_t) i];
        return map.xOf (r.start) + (r.isStartPoint() ? 3.0f : 4.0f);
    };

    // Indices are sorted, not regions, because a label's number is the region's place in the list.
    // The stable sort keeps list order for regions at the same position.
    std::vector<int> order ((size_t) regions.size());
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [&] (int a, int b) { return labelX (a) < labelX (b); });

    const float right = map.x + map.width, limit = right - 4.0f;
    float lastEnd = -1.0e9f;
    std::vector<RegionLabel> labels;

    for (size_t k = 0; k < order.size(); ++k)
    {
        const int i = order[k];
        const float px = std::max (lastEnd + 3.0f, labelX (i));

        // Start positions only grow from here on, so no later label could fit either.
        if (px >= limit)
            break;

        // With px = 104, a 40 px full label and the next label at 130, room ends at 126, so only
        // the number is drawn. The number is not measured against the room; if it runs long,
        // lastEnd pushes the next label right.
        const float next = k + 1 < order.size() ? std::max (px, labelX (order[k + 1])) : right;
        const float room = std::min (right, next - 4.0f);

        RegionLabel label;
        label.index = i;
        label.x = px;
        label.fullText = juce::String (i + 1);

        if (regions[(size_t) i].name.isNotEmpty())
            label.fullText << " " << regions[(size_t) i].name;

        label.text = px + widthOf (label.fullText) <= room ? label.fullText : juce::String (i + 1);
        label.width = widthOf (label.text) + 1.0f;
        lastEnd = px + label.width;
        labels.push_back (std::move (label));
    }

    return labels;
}

int firstFitting (const juce::StringArray& texts, float width, const TextWidthFn& widthOf)
{
    for (int i = 0; i < texts.size(); ++i)
        if (widthOf (texts[i]) <= width)
            return i;

    return -1;
}

juce::String fitGainReadout (float gainDb, float width, const TextWidthFn& widthOf)
{
    const auto whole = gainReadoutText (gainDb);
    // The shorter forms are cut out of gainReadoutText's result, so its "B " and " dB" must stay
    // as they are; without a "B " both would come out empty.
    const auto withoutB = whole.fromFirstOccurrenceOf ("B ", false, false);
    const auto number = withoutB.upToLastOccurrenceOf (" dB", false, false);
    const juce::StringArray forms { whole, withoutB, number };
    return forms[firstFitting (forms, width, widthOf)];     // "" for -1
}

juce::String fitStatusText (const juce::StringArray& forms, float width, const TextWidthFn& widthOf)
{
    const int i = firstFitting (forms, width, widthOf);
    // For an empty list the index is -1, for which StringArray returns an empty string.
    return forms[i >= 0 ? i : forms.size() - 1];
}

HintFit fitHint (const juce::String& hint, float rowWidth, float durationTextWidth, const TextWidthFn& widthOf)
{
    HintFit fit { hint, hint.endsWith (labelSeparator), 0.0f };
    // The hint is centred, so the wider duration text and its 12 px are reserved on both sides: a
    // 400 px row with a 30 px duration leaves 316.
    const float room = rowWidth - 2.0f * (durationTextWidth + 12.0f);
    const float keyWidth = keyCapRoom + widthOf (keyCapText);

    if (fit.keyed && widthOf (fit.hint) + keyWidth > room)
    {
        // The trailing separator only leads over to the key cap, so it goes along with it.
        fit.hint = fit.hint.dropLastCharacters (labelSeparator.length());
        fit.keyed = false;
    }

    if (widthOf (fit.hint) > room)
        fit.hint = {};

    fit.total = widthOf (fit.hint) + (fit.keyed ? keyWidth : 0.0f);
    return fit;
}

} // namespace quenlis
