/*
 * Carries display settings between a JSON object and a ViewState. Reading is tolerant: each key is
 * checked by type and clamped on its own, so a missing or unusable value leaves that field of the
 * view as it was. Writing goes the other way and builds a new object from the old one plus the
 * view's current values. The comparison covers the same fields, so a setting added to one of the
 * three functions belongs in the others too.
 */
#include "DisplayDefaults.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    // Booleans and text give nothing, and neither do NaN or infinity, which the clamp and the
    // integer casts of the callers could not handle.
    std::optional<double> numeric (const juce::var& v)
    {
        if (v.isDouble() || v.isInt() || v.isInt64())
        {
            const auto d = (double) v;

            if (std::isfinite (d))
                return d;
        }

        return std::nullopt;
    }

    // Whole numbers count as flags too, with any nonzero value as true; a floating-point 1.0 or a
    // text does not.
    std::optional<bool> boolean (const juce::var& v)
    {
        if (v.isBool() || v.isInt() || v.isInt64())
            return (bool) v;

        return std::nullopt;
    }
}

// Rounding comes first so that near-equal splits become equal, and sorting precedes unique, which
// only drops neighbours: 250.04, 100 and 249.98 end as 100 and 250.
std::optional<std::vector<double>> usableCrossovers (std::vector<double> hz)
{
    // Saved texts keep 0.1 Hz: splits closer than that would merge when read back.
    for (auto& f : hz)
        f = std::round (f * 10.0) / 10.0;

    // Written as a negated range test so that NaN, which fails both comparisons, is removed as
    // well.
    hz.erase (std::remove_if (hz.begin(), hz.end(), [] (double f) { return ! (f >= minCrossoverHz && f <= maxCrossoverHz); }), hz.end());
    std::sort (hz.begin(), hz.end());
    hz.erase (std::unique (hz.begin(), hz.end()), hz.end());

    // A list that is too long is refused whole rather than cut short, as is one with nothing left.
    if (hz.empty() || (int) hz.size() > maxStoredCrossovers)
        return std::nullopt;

    return hz;
}

void applyDisplayDefaults (const juce::var& defaults, ViewState& view)
{
    auto* object = defaults.getDynamicObject();

    if (object == nullptr || defaults.isArray())
        return;

    const auto& props = object->getProperties();
    // A missing key yields a void var, which numeric, boolean and getArray turn down.
    const auto get = [&props] (const char* key) { return props[juce::Identifier (key)]; };

    const auto setNumber = [&] (const char* key, double lo, double hi, auto apply)
    {
        if (const auto d = numeric (get (key)))
            apply (std::clamp (*d, lo, hi));
    };

    const auto setFlag = [&] (const char* key, bool& field)
    {
        if (const auto b = boolean (get (key)))
            field = *b;
    };

    setNumber ("smoothingOctaves", 1.0 / 3.0, 3.0, [&] (double d) { view.smoothingOctaves = d; });
    setNumber ("tilt", 0.0, 6.0, [&] (double d) { view.tilt = d; });
    setFlag ("showMixRange", view.showMixRange);
    setFlag ("showReferenceMedian", view.showReferenceMedian);
    setFlag ("showDeltaArea", view.showDeltaArea);
    // Clamping happens before the cast, which drops the fraction: 9 becomes 3 and 2.7 becomes 2.
    setNumber ("response", 0.0, 3.0, [&] (double d) { view.response = (int) d; });
    setNumber ("channel", 0.0, 2.0, [&] (double d) { view.channel = (int) d; });
    setFlag ("vuView", view.vuView);
    setFlag ("combinedBars", view.combinedBars);
    setNumber ("meterScale", 0.0, 64.0, [&] (double d) { view.meterScale = (int) d; });

    if (const auto* list = get ("crossovers").getArray())
    {
        std::vector<double> hz;

        // Elements that are not numbers are skipped; the remaining ones still count.
        for (const auto& element : *list)
            if (const auto d = numeric (element))
                hz.push_back (*d);

        if (auto usable = usableCrossovers (std::move (hz)))
            view.crossovers = std::move (*usable);
    }
}

bool displayDefaultsDiffer (const ViewState& a, const ViewState& b)
{
    // Keeps tiny floating-point differences from counting as a change.
    constexpr double tolerance = 1e-9;

    return std::abs (a.smoothingOctaves - b.smoothingOctaves) > tolerance
        || std::abs (a.tilt - b.tilt) > tolerance
        || a.showMixRange != b.showMixRange
        || a.showReferenceMedian != b.showReferenceMedian
        || a.showDeltaArea != b.showDeltaArea
        || a.response != b.response
        || a.channel != b.channel
        || a.vuView != b.vuView
        || a.combinedBars != b.combinedBars
        || a.meterScale != b.meterScale
        || a.crossovers != b.crossovers;
}

juce::var displayDefaultsFrom (const juce::var& defaults, const ViewState& view)
{
    auto* object = new juce::DynamicObject();
    // The var shares ownership of the new object by reference count, so nothing has to delete it.
    juce::var result (object);

    // Old properties are copied first so that keys unknown here survive, while those set below
    // replace their old values. The object behind defaults stays unchanged.
    if (auto* old = defaults.getDynamicObject(); old != nullptr && ! defaults.isArray())
        for (const auto& property : old->getProperties())
            object->setProperty (property.name, property.value);

    object->setProperty ("smoothingOctaves", view.smoothingOctaves);
    object->setProperty ("tilt", view.tilt);
    object->setProperty ("showMixRange", view.showMixRange);
    object->setProperty ("showReferenceMedian", view.showReferenceMedian);
    object->setProperty ("showDeltaArea", view.showDeltaArea);
    object->setProperty ("response", view.response);
    object->setProperty ("channel", view.channel);
    object->setProperty ("vuView", view.vuView);
    object->setProperty ("combinedBars", view.combinedBars);
    object->setProperty ("meterScale", view.meterScale);

    juce::Array<juce::var> crossovers;

    for (auto hz : view.crossovers)
        crossovers.add (hz);

    object->setProperty ("crossovers", crossovers);
    return result;
}

} // namespace quenlis
