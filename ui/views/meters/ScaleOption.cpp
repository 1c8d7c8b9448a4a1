/*
 * Builds the list of meter scales and what the button and the menu show of it. An entry's position
 * in the list is its identity: scaleMenu hands it out as the action and currentScale looks it up,
 * so both need a list built from the same targets. For an index past the end, currentScale falls
 * back to the last entry while the menu ticks none.
 */
#include "ScaleOption.h"

#include "MeterFormat.h"

#include <limits>

namespace quenlis
{

namespace
{
    // NaN equals nothing, itself included, so readers must test these fields with std::isnan and
    // not with ==.
    constexpr float none = std::numeric_limits<float>::quiet_NaN();

    juce::String text (const char* utf8)    { return juce::String (juce::CharPointer_UTF8 (utf8)); }

    juce::String targetDescription (const StreamingTarget& target)
    {
        return formatMeterValue ((float) target.loudness, 1, false) + " LUFS " + text ("\xc2\xb7 ")
             + formatMeterValue ((float) target.truePeak, 1, false) + " dBTP";
    }
}

std::vector<ScaleOption> scaleOptions (const std::vector<StreamingTarget>& streamingTargets)
{
    std::vector<ScaleOption> options {
        { "dBFS", "Peak and RMS", "Full scale, 0 = digital maximum", none, none, none },
        { "K-20", "K-System", text ("0 = \xe2\x88\x92" "20 dBFS \xc2\xb7 film, classical"), -20.0f, none, none },
        { "K-14", "K-System", text ("0 = \xe2\x88\x92" "14 dBFS \xc2\xb7 pop, rock"), -14.0f, none, none },
        { "K-12", "K-System", text ("0 = \xe2\x88\x92" "12 dBFS \xc2\xb7 broadcast"), -12.0f, none, none },
    };

    for (const auto& target : streamingTargets)
        options.push_back ({ target.name, "Streaming targets", targetDescription (target),
                             none, (float) target.loudness, (float) target.truePeak });

    return options;
}

int clampedScaleIndex (int meterScale, int count) noexcept
{
    // The inner jmax keeps the upper limit from falling below the lower one for an empty list.
    // With 6 entries, a stored 9 gives 5.
    return juce::jlimit (0, juce::jmax (0, count - 1), meterScale);
}

ScaleOption currentScale (const std::vector<ScaleOption>& options, int meterScale)
{
    return options[(size_t) clampedScaleIndex (meterScale, (int) options.size())];
}

juce::String scaleButtonText (const ScaleOption& option)
{
    return "Scale: " + option.label;
}

std::vector<MenuEntry> scaleMenu (const std::vector<ScaleOption>& options, int meterScale)
{
    std::vector<MenuEntry> entries;
    juce::String group;

    for (size_t i = 0; i < options.size(); ++i)
    {
        const auto& option = options[i];

        // Only the previous entry's group is compared, so entries of one group must be adjacent or
        // its header appears again.
        if (option.group != group)
        {
            group = option.group;
            entries.push_back (MenuEntry::header (group));
        }

        entries.push_back (MenuEntry::item (option.label + "\n" + option.description, (int) i, (int) i == meterScale));
    }

    return entries;
}

} // namespace quenlis
