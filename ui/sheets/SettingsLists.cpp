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
        const auto down = std::floor (x);
        const auto fraction = x - down;

        if (fraction > 0.5)
            return down + 1.0;

        if (fraction < 0.5)
            return down;

        return std::fmod (down, 2.0) == 0.0 ? down : down + 1.0;
    }

    /** An id from a rounded value, 0 when it is no number or beyond any list. */
    int idFrom (double rounded)
    {
        return std::isfinite (rounded) && std::abs (rounded) < 1.0e6 ? (int) rounded : 0;
    }
}

int limitItemId (float limitDb)
{
    const auto steps = idFrom (roundHalfEven (((double) limitDb + 6.0) * 2.0));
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
    return std::isfinite (calibrationDb) ? rounded + vuCalibrationIdOffset : 0;
}

juce::String vuCalibrationItemText (int calibrationDb)
{
    return "0 VU = " + formatMeterValue ((float) calibrationDb, 0, false) + " dBFS";
}

int windowSizeItemId (float uiScale)
{
    return std::isfinite (uiScale) ? 25 * idFrom (roundHalfEven ((double) uiScale * 4.0)) : 0;
}

int windowSizeItemId (float uiScale, const WindowFit& fit)
{
    if (! std::isfinite (uiScale))
        return 0;

    const auto id = windowSizeItemId (fit.limit (uiScale));

    if (windowSizeItemFits (id, fit))
        return id;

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
    return "-0123456789." + TextSigns::minus;
}

juce::String targetValueText (double value)
{
    return TextSigns::number (value, 1);
}

double parseTargetValue (const juce::String& text)
{
    const auto value = text.replace (TextSigns::minus, "-").getDoubleValue();

    // A lone "-" or "-0" reads as 0, not as a negative zero shown as "−0.0".
    return std::isfinite (value) && value != 0.0 ? value : 0.0;
}

} // namespace quenlis
