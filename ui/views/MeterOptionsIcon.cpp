/*
 * Builds the slider icon as one path, lines and knobs together.
 */
#include "MeterOptionsIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlis
{

juce::Path makeMeterOptionsIcon()
{
    auto icon = juce::Drawable::parseSVGPath ("M4 6H20M4 12H20M4 18H20");

    // Each point is a circle's top left corner: (7, 4) centres the first knob at (9, 6), on the
    // top line.
    for (const auto corner : { juce::Point<float> (7.0f, 4.0f), { 13.0f, 10.0f }, { 5.0f, 16.0f } })
        icon.addEllipse (corner.x, corner.y, 4.0f, 4.0f);

    return icon;
}

} // namespace quenlis
