/*
 * Converts settings values to list item ids, ids to item texts, and judges the numbers typed for
 * streaming targets. An id is arithmetic on the value, such as its step count plus one, so the
 * conversions here and their inverses in the form code must change together. For typed text,
 * targetValueProblem() classifies it, parseTargetValue() reads it and targetValueRefusal() words
 * the reason it was refused; all three accept the typographic minus sign as a hyphen.
 */
#include "SettingsLists.h"
#include "ui/base/TextSigns.h"

#include <ui/views/meters/MeterFormat.h>
#include <ui/views/tonal/TonalOptions.h>

#include <cmath>

namespace quenlis
{

namespace
{
    /** Rounds to the nearest integer, halves to the even one, whatever the rounding mode. */
    double roundHalfEven (double x)
    {
        // floor() goes downwards for negative values too, so the fraction lies between 0 and 1 for
        // either sign.
        const auto down = std::floor (x);
        const auto fraction = x - down;

        if (fraction > 0.5)
            return down + 1.0;

        if (fraction < 0.5)
            return down;

        // A tie: 2.5 stays at 2, while -2.5 has -3 below it, which is odd, and goes up to -2.
        return std::fmod (down, 2.0) == 0.0 ? down : down + 1.0;
    }

    /** An id from a rounded value, 0 when it is no number or beyond any list. */
    int idFrom (double rounded)
    {
        // The size is checked before the cast, because converting a double that doesn't fit an int
        // is undefined.
        return std::isfinite (rounded) && std::abs (rounded) < 1.0e6 ? (int) rounded : 0;
    }
}

int limitItemId (float limitDb)
{
    // Counts half-decibel steps up from -6: -1 dB is step 10 and id 11. The result isn't clamped,
    // so -7 dB gives -1, an id below the first item.
    const auto steps = idFrom (roundHalfEven (((double) limitDb + 6.0) * 2.0));
    // Checked separately, since idFrom() turns a NaN into step 0, which would select the first
    // item.
    return std::isfinite (limitDb) ? steps + 1 : 0;
}

float limitForItemId (int id)
{
    return (float) (id - 1) * limitStepDb - 6.0f;
}

juce::String limitItemText (int id)
{
    return signedDbText ((double) limitForItemId (id)) + " dBFS";
}

int modeItemId (bool lookahead, double lookaheadMs)
{
    if (! lookahead)
        return zeroLatencyItemId;

    // std::round takes halves away from zero; no number gives the shortest lookahead.
    const auto ms = std::isfinite (lookaheadMs) ? juce::jlimit (1.0, 5.0, std::round (lookaheadMs)) : 1.0;
    // Ids 2 to 6 stand for 1 to 5 ms: 2.5 ms rounds to 3 and gives id 4.
    return (int) ms + 1;
}

juce::String modeItemText (int id)
{
    if (id == zeroLatencyItemId)
        return "Zero latency (instant mute)";

    return "Lookahead " + juce::String (id - 1) + " ms (clean fade, true peak)";
}

int vuCalibrationItemId (float calibrationDb)
{
    const auto rounded = idFrom (std::round ((double) calibrationDb));
    // Without the check a NaN would give the bare offset, which is the id of 0 dB.
    return std::isfinite (calibrationDb) ? rounded + vuCalibrationIdOffset : 0;
}

juce::String vuCalibrationItemText (int calibrationDb)
{
    return "0 VU = " + formatMeterValue ((float) calibrationDb, 0, false) + " dBFS";
}

int windowSizeItemId (float uiScale)
{
    // Rounds to quarters, ties to the even one: 1.125 gives 100 and 1.375 gives 150.
    return std::isfinite (uiScale) ? 25 * idFrom (roundHalfEven ((double) uiScale * 4.0)) : 0;
}

int windowSizeItemId (float uiScale, const WindowFit& fit)
{
    if (! std::isfinite (uiScale))
        return 0;

    const auto id = windowSizeItemId (fit.limit (uiScale));

    // Rounding to the nearest quarter can go back above what the display allows: a limit of 1.2
    // becomes 125.
    if (windowSizeItemFits (id, fit))
        return id;

    // The last match wins, so the percentages must be in ascending order for it to be the largest.
    // The first entry is returned even when nothing fits.
    auto largest = windowSizePercentages.front();

    for (auto percent : windowSizePercentages)
        if (percent < id && windowSizeItemFits (percent, fit))
            largest = percent;

    return largest;
}

bool windowSizeItemFits (int percent, const WindowFit& fit)
{
    return fit.fits ((float) percent / 100.0f);
}

juce::String windowSizeItemText (int percent)
{
    return juce::String (percent) + "%";
}

juce::String targetValueCharacters()
{
    return "-0123456789.," + TextSigns::minus;
}

juce::String targetValueText (double value)
{
    return TextSigns::number (value, 1);
}

double parseTargetValue (const juce::String& text)
{
    // getDoubleValue() is lenient: it stops at the first character it can't use and gives 0 for
    // text without a number. Callers therefore ask targetValueProblem() first.
    const auto value = text.replace (TextSigns::minus, "-").getDoubleValue();

    // A lone "-" or "-0" reads as 0, not as a negative zero shown as "−0.0".
    return std::isfinite (value) && value != 0.0 ? value : 0.0;
}

namespace
{
    // Holds what differs between the two kinds of value, so the range check and the refusal
    // message use the same limits.
    struct TargetValueWords
    {
        const char* what;       // "loudness", "ceiling"
        const char* range;      // what the range is of
        const char* unit;       // "LUFS", "dBTP"
        double lowest, highest, example;
    };

    TargetValueWords wordsFor (TargetValueKind kind)
    {
        if (kind == TargetValueKind::loudness)
            return { "loudness", "loudness targets", "LUFS", lowestTargetLoudness, highestTargetLoudness, -14.0 };

        return { "ceiling", "ceilings", "dBTP", lowestTargetCeiling, highestTargetCeiling, -1.0 };
    }

    /** Whether a text, minus signs read as hyphens and trimmed, is one decimal number written
        with a point: a sign, then digits with at most one point among or around them. */
    bool isDecimalNumber (const juce::String& text)
    {
        auto p = text.getCharPointer();

        if (*p == '-' || *p == '+')
            ++p;

        int digits = 0, points = 0;

        for (; ! p.isEmpty(); ++p)
        {
            if (*p == '.')
                ++points;
            else if (juce::CharacterFunctions::isDigit (*p))
                ++digits;
            else
                return false;
        }

        // Rejects a lone sign or point and "1.2.3". An exponent such as "1e3" has already failed
        // in the loop, although the number parser would read it.
        return digits > 0 && points <= 1;
    }

    juce::String plainText (const juce::String& text)
    {
        return text.replace (TextSigns::minus, "-").trim();
    }
}

TargetValueProblem targetValueProblem (const juce::String& text, TargetValueKind kind)
{
    const auto plain = plainText (text);

    if (plain.isEmpty())
        return TargetValueProblem::empty;

    // A comma is blamed only if a point in its place makes a valid number: "-14,5" is a comma
    // problem, while "1,234.5" would have two points and is no number.
    if (! isDecimalNumber (plain))
        return plain.containsChar (',') && isDecimalNumber (plain.replaceCharacter (',', '.'))
                   ? TargetValueProblem::comma
                   : TargetValueProblem::notANumber;

    // The framework reads numbers in the C locale, so a host's comma-decimal locale changes nothing.
    const auto value = parseTargetValue (plain);
    const auto words = wordsFor (kind);
    // Both limits are themselves allowed.
    return value < words.lowest || value > words.highest ? TargetValueProblem::outOfRange : TargetValueProblem::none;
}

juce::String targetValueRefusal (TargetValueProblem problem, TargetValueKind kind, const juce::String& text,
                                 const juce::String& targetName, double keptValue)
{
    const auto words = wordsFor (kind);
    const juce::String what (words.what), unit (words.unit);
    const auto typed = "\"" + text.trim() + "\"";
    const auto example = targetValueText (words.example);
    juce::String reason;

    switch (problem)
    {
        case TargetValueProblem::none:
            // Returns at once, so the closing sentence about the kept value isn't added to an
            // empty reason.
            return {};
        case TargetValueProblem::empty:
            reason = "Type a number for the " + what + ", such as " + example + ".";
            break;
        case TargetValueProblem::notANumber:
            reason = typed + " is not a number: type the " + what + " in " + unit + ", such as " + example + ".";
            break;
        case TargetValueProblem::comma:
            // Offers the corrected number: "-14,5" is answered with -14.5, written with the
            // typographic minus sign.
            reason = typed + " has a comma: type a point for decimals, such as "
                   + TextSigns::withMinusSigns (plainText (text).replaceCharacter (',', '.')) + ".";
            break;
        case TargetValueProblem::outOfRange:
            // Repeats the digits as typed, because the one decimal of targetValueText() could
            // round a value just outside the range onto its limit.
            reason = TextSigns::withMinusSigns (plainText (text)) + " " + unit + " is out of range: " + words.range
                   + " go from " + targetValueText (words.lowest) + " to " + targetValueText (words.highest)
                   + " " + unit + ".";
            break;
    }

    // A blank name would leave empty quotes in the sentence, so a general phrase takes its place.
    const auto target = targetName.trim().isNotEmpty() ? "\"" + targetName.trim() + "\"" : juce::String ("this target");
    return reason + " It was not saved: " + target + " keeps its " + what + " of " + targetValueText (keptValue)
         + " " + unit + ".";
}

} // namespace quenlis
