/*
 * Works out the values, colours, texts and positions the meters are drawn from, without painting
 * anything itself. MetersPassValues::of condenses the scale, the reference curve and the offsets
 * into one record, which summaryComparison reads to word its verdict. readoutSnapshot replaces
 * readings that have no signal behind them with NaN, and the text and marker functions turn that
 * NaN into a no-value sign or no marker. Nothing is kept between calls, so each result depends on
 * the arguments or the object alone.
 */
#include "MetersDrawing.h"

#include "MeterFormat.h"
#include "MeterTiming.h"
#include "ui/base/TextSigns.h"
#include "ui/base/Theme.h"

#include <array>
#include <charconv>
#include <cmath>

namespace quenlis
{

namespace
{
    // Treats two NaNs as equal; with plain == a key holding a NaN would not even equal its own
    // copy.
    bool sameFloat (float a, float b) noexcept
    {
        return a == b || (std::isnan (a) && std::isnan (b));
    }
}

bool MetersLayerKey::operator== (const MetersLayerKey& other) const noexcept
{
    // A field added to the key has to be compared here too, or keys that differ only in that field
    // count as the same layer.
    return bounds == other.bounds
        && vuView == other.vuView && combinedBars == other.combinedBars && vuPeakMode == other.vuPeakMode
        && vuLongTerm == other.vuLongTerm && stereoCollapsed == other.stereoCollapsed
        && meterScale == other.meterScale
        && sameFloat (viewCalibration, other.viewCalibration)
        && sameFloat (settingsCalibration, other.settingsCalibration)
        && sameFloat (rmsOffset, other.rmsOffset)
        && hasReference == other.hasReference && referenceCurve == other.referenceCurve
        && scaleLabel == other.scaleLabel
        && sameFloat (pixelScale, other.pixelScale);
}

float rmsOffsetDb (bool rmsAes17) noexcept
{
    return rmsAes17 ? meterTiming::aes17OffsetDb : 0.0f;
}

MetersPassValues MetersPassValues::of (const ReferenceCurve* shownCurve, const ScaleOption& scale,
                                       float rmsOffsetDb, float calibrationDb)
{
    MetersPassValues pass;
    pass.targetLufs = scale.targetLufs;
    pass.targetTruePeak = scale.targetTruePeak;
    // The scale's true-peak target counts only when the scale also has a loudness target;
    // otherwise the default ceiling applies.
    pass.ceiling = std::isfinite (scale.targetLufs) ? scale.targetTruePeak : defaultCeilingDbtp;
    pass.rmsOffset = rmsOffsetDb;
    pass.calibration = calibrationDb;
    // Added to a raw RMS level, this gives VU units in one step: with an offset of 3.0103 and a
    // calibration of -18 it is 21.0103, so a level of -21.0103 dB reads 0 VU.
    pass.vuOffset = rmsOffsetDb - calibrationDb;
    pass.zeroDbfs = scale.zeroDbfs;
    pass.isK = std::isfinite (scale.zeroDbfs);

    if (shownCurve != nullptr)
    {
        pass.hasRef = true;
        pass.refIntegrated = shownCurve->integrated;
        pass.refMaxShortTerm = (float) shownCurve->maxShortTerm;
        pass.refMaxMomentary = (float) shownCurve->maxMomentary;
        pass.refTruePeak = (float) shownCurve->truePeakMax;
        pass.refSamplePeak = (float) shownCurve->samplePeakMax;
        pass.refLra = (float) shownCurve->lra;
        pass.refRms10 = shownCurve->rms.p10;
        pass.refRms50 = shownCurve->rms.p50;
        pass.refRms90 = shownCurve->rms.p90;
        // A reference replaces the scale's target as the value to compare with, even when its own
        // loudness is not finite; integratedColour then stays neutral.
        pass.integratedComparison = (float) shownCurve->integrated;
    }
    else
    {
        // NaN marks that there is nothing to compare with, which integratedColour shows in the
        // plain text colour.
        pass.integratedComparison = std::isfinite (scale.targetLufs) ? scale.targetLufs
                                                                     : std::numeric_limits<float>::quiet_NaN();
    }

    return pass;
}

juce::Colour integratedColour (float integrated, float comparison) noexcept
{
    if (! std::isfinite (integrated) || ! std::isfinite (comparison))
        return Theme::textPrimary;

    // The distance has no sign, so too quiet is coloured like too loud, and a reading exactly on a
    // limit gets the milder colour.
    const auto distance = std::abs (integrated - comparison);

    if (distance <= integratedGreenLu)
        return Theme::green;

    return distance <= integratedYellowLu ? Theme::yellow : Theme::red;
}

juce::Colour truePeakColour (float truePeak, float ceiling) noexcept
{
    if (! std::isfinite (truePeak))
        return Theme::textPrimary;

    // A peak exactly at the ceiling is still green.
    return truePeak > ceiling ? Theme::red : Theme::green;
}

std::array<juce::Rectangle<float>, LoudnessCards::count> LoudnessCards::in (juce::Rectangle<float> area) noexcept
{
    // The gaps come off first and the rest is split into shares. The last card ends at the area's
    // right edge only if shares equals firstShare plus count - 1, so the three constants have to
    // change together.
    const auto unit = (area.getWidth() - gap * (float) (count - 1)) / shares;
    std::array<juce::Rectangle<float>, count> cards;
    auto x = area.getX();

    for (size_t i = 0; i < cards.size(); ++i)
    {
        const auto width = i == 0 ? firstShare * unit : unit;
        cards[i] = { x, area.getY(), width, area.getHeight() };
        x += width + gap;
    }

    return cards;
}

float LoudnessCards::valueY (juce::Rectangle<float> card, bool hasReferenceText) noexcept
{
    // Without reference text, half of any height beyond 60 px goes above the value: a card 80 px
    // high puts it 29 px below the top, one 60 px high 19 px.
    return hasReferenceText ? card.getY() + 20.0f : card.getY() + 19.0f + (card.getHeight() - 60.0f) / 2.0f;
}

juce::String oneDecimal (double value)
{
    if (! std::isfinite (value))
        return formatMeterValue ((float) value, 1, false);

    // The crest is formatted at every frame: written as a classic-locale stream writes it, but
    // without one. The framework cuts very long texts short; those are left to it.
    if (std::abs (value) >= 1.0e15)
        return TextSigns::number (value, 1);

    std::array<char, 24> digits;
    // Below 1e15 there are at most 15 digits, a point and one decimal, 17 characters, so the
    // 24-character buffer cannot run out. The sign is left off here because it depends on the
    // rounded digits: -0.04 becomes 0.0 without a minus.
    const auto end = std::to_chars (digits.data(), digits.data() + digits.size(), std::abs (value), std::chars_format::fixed, 1).ptr;
    const auto magnitude = juce::String::fromUTF8 (digits.data(), (int) (end - digits.data()));

    // A value that reads zero is zero: never "−0.0".
    return value < 0.0 && magnitude != "0.0" ? TextSigns::minus + magnitude : magnitude;
}

MeterSnapshot readoutSnapshot (const MeterSnapshot& snapshot) noexcept
{
    constexpr auto none = std::numeric_limits<float>::quiet_NaN();
    // A peak hold still at minus infinity, or NaN, means the channel has had no level.
    const auto hasLevel = [] (const ChannelLevels& c) { return c.peakHold > -std::numeric_limits<float>::infinity(); };
    auto r = snapshot;

    for (auto* channel : { &r.left, &r.right })
        if (! hasLevel (*channel))
            channel->crest = none;

    // One channel with a level is enough to keep the stereo values; they are blanked only when
    // both have none.
    if (! hasLevel (snapshot.left) && ! hasLevel (snapshot.right))
        r.correlation = r.width = r.balance = none;

    // Written as a negated comparison so that a NaN loudness blanks the range as well.
    if (! (snapshot.integrated > -std::numeric_limits<float>::infinity()))
        r.loudnessRange = none;

    return r;
}

juce::String crestText (const MeterSnapshot& readouts)
{
    const auto l = readouts.left.crest, r = readouts.right.crest;
    // The larger crest is shown, and a channel blanked by readoutSnapshot is passed over: NaN on
    // the left and 12.3 on the right give "12.3 dB". Two NaNs stay NaN and end as the no-value
    // sign.
    const auto crest = std::isnan (l) ? r : std::isnan (r) ? l : std::max (l, r);

    if (! std::isfinite (crest))
        return formatMeterValue (crest, 1, false);

    return oneDecimal (crest) + " dB";
}

std::optional<SummaryComparison> summaryComparison (float integrated, const MetersPassValues& pass,
                                                    const juce::String& scaleLabel)
{
    if (! std::isfinite (integrated))
        return std::nullopt;

    // The reference goes before the scale's target; one without a finite loudness falls through to
    // the target below.
    if (pass.hasRef && std::isfinite (pass.refIntegrated))
    {
        // The word carries the sign and the number is absolute: -14.0 against a reference of -16.5
        // reads "2.5 LU louder than ref".
        const auto difference = (double) integrated - pass.refIntegrated;
        return SummaryComparison { oneDecimal (std::abs (difference)) + " LU " + (difference < 0.0 ? "quieter" : "louder")
                                       + " than ref",
                                   Theme::yellow };
    }

    if (std::isfinite (pass.targetLufs))
    {
        const auto difference = (double) integrated - (double) pass.targetLufs;
        // The label's length is passed along so that fittedTo can shorten the name before it
        // touches the figures.
        return SummaryComparison { scaleLabel + ": " + oneDecimal (std::abs (difference)) + " LU "
                                       + (difference < 0.0 ? "under" : "over") + " target",
                                   Theme::green, scaleLabel.length() };
    }

    return std::nullopt;
}

juce::String SummaryComparison::fittedTo (float width, const std::function<float (const juce::String&)>& widthOf) const
{
    if (widthOf (text) <= width)
        return text;

    // The longest start of a text that fits with an ellipsis after it, before the tail.
    const auto cut = [&] (const juce::String& head, const juce::String& tail) -> std::optional<juce::String>
    {
        // Starts one character short, since the whole text is already known not to fit, and goes
        // down to an ellipsis with only the tail. Each try is measured in full, so the cost grows
        // with the length of the head.
        for (auto keep = head.length() - 1; keep >= 0; --keep)
            if (const auto t = head.substring (0, keep).trimEnd() + TextSigns::ellipsis + tail; widthOf (t) <= width)
                return t;

        return std::nullopt;
    };

    // The name is cut first, keeping the difference readable. Only if the tail does not fit even
    // behind a bare ellipsis is the whole text cut from its end.
    if (nameLength > 0)
        if (auto t = cut (text.substring (0, nameLength), text.substring (nameLength)))
            return *t;

    // An empty string results when not even the ellipsis fits.
    return cut (text, {}).value_or (juce::String());
}

juce::Rectangle<float> summaryComparisonBox (juce::Rectangle<float> summaryArea, float rangeTextWidth) noexcept
{
    constexpr float gap = 12.0f;    // px between the loudness range and the comparison
    // The trim is capped at the area's width, so a long range text leaves an empty box, not one
    // past the right edge: 95 px of text in a 100 px area asks for 107 and trims 100.
    return summaryArea.withTrimmedLeft (std::min (summaryArea.getWidth(), std::max (0.0f, rangeTextWidth) + gap));
}

juce::String widthPercentText (float width)
{
    if (! std::isfinite (width))
        return formatMeterValue (width, 0, false);

    return juce::String (juce::roundToInt (width * 100.0f)) + "%";
}

float StereoScopeGeometry::referenceHalfWidth (float width) noexcept
{
    // Widths above 1 draw no wider than 1, and those under narrowWidth share one fixed half width.
    return width < narrowWidth ? narrowHalfWidth : std::min (1.0f, width) * fullHalfWidth;
}

CorrelationBar CorrelationBar::in (juce::Rectangle<float> area) noexcept
{
    return { area.getX() + inset, area.getWidth() - 2.0f * inset, area.getY() + barTop };
}

float CorrelationBar::positionOf (float correlation) const noexcept
{
    // Maps -1 .. 1 onto the bar, so 0.5 lands at three quarters of its width. NaN fails the
    // comparison and lands on the left end, which is why markerOf filters it out beforehand.
    const auto t = correlation >= -1.0f ? (std::min (correlation, 1.0f) + 1.0f) / 2.0f : 0.0f;
    return x0 + t * width;
}

float CorrelationBar::unclampedPositionOf (float correlation) const noexcept
{
    // The same mapping without limits, so a correlation of 1.5 lies a quarter of the width beyond
    // the right end.
    return x0 + (correlation + 1.0f) / 2.0f * width;
}

std::optional<float> CorrelationBar::markerOf (float reading) const noexcept
{
    if (std::isnan (reading))
        return std::nullopt;

    return positionOf (reading);
}

std::array<juce::String, 5> CorrelationBar::labels()
{
    // Ordered from the left end to the right, the direction in which positionOf maps rising
    // values.
    return { formatMeterValue (-1.0f, 0, true), formatMeterValue (-0.5f, 1, true), "0",
             "+" + juce::String (0.5, 1), "+" + juce::String (1) };
}

} // namespace quenlis
