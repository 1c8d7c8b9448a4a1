/*
 * Compares two lists of marks index by index and gathers the rectangles to repaint, old places as
 * well as new, so a mark that moves leaves no stale pixels behind.
 */
#include "MeterMarks.h"

#include <cstring>

namespace quenlis
{

bool MeterMark::drawsSameAs (const MeterMark& other) const noexcept
{
    // The byte comparison also tells 0.0 from -0.0, which costs at most one needless repaint.
    return area == other.area && spans == other.spans && extent == other.extent && std::memcmp (values.data(), other.values.data(), sizeof (values)) == 0
        && text == other.text && colour == other.colour;
}

juce::RectangleList<int> changedMarkAreas (const std::vector<MeterMark>& before, const std::vector<MeterMark>& after)
{
    juce::RectangleList<int> areas;
    const bool sameParts = before.size() == after.size();

    for (size_t i = 0; i < std::max (before.size(), after.size()); ++i)
    {
        if (sameParts && before[i].drawsSameAs (after[i]))
            continue;

        if (sameParts && before[i].spans && after[i].spans)
        {
            areas.add (before[i].area.getUnion (after[i].area));
            continue;
        }

        // Lists of unequal length share no reliable pairing, so both sides are added; the null
        // pointer stands for the shorter list's end.
        for (const auto* mark : { i < before.size() ? &before[i] : nullptr, i < after.size() ? &after[i] : nullptr })
            if (mark != nullptr)
                areas.add (mark->spans ? mark->extent : mark->area);
    }

    return areas;
}

} // namespace quenlis
