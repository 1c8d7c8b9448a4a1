/*
 * Tests a scale against the display's usable area and finds the largest one that passes.
 * largestScale estimates by division and lets fits, which works on rounded sides, correct the
 * estimate; limit caps a requested scale with the result.
 */
#include "WindowFit.h"

#include "EditorScale.h"

#include <algorithm>

namespace quenlis
{

bool WindowFit::fits (float scale) const noexcept
{
    if (usableArea.isEmpty())
        return true;

    return scaledSide (naturalWidth, scale) + hostDecorationWidth <= usableArea.getWidth()
        && scaledSide (naturalHeight, scale) + hostDecorationHeight <= usableArea.getHeight();
}

float WindowFit::largestScale() const noexcept
{
    // A natural side of zero would divide by zero below.
    if (usableArea.isEmpty() || naturalWidth <= 0 || naturalHeight <= 0)
        return Settings::maxUiScale;

    // For example, a 1000 px wide view on a 1524 px area gives (1524 - 24) / 1000 = 1.5.
    const auto byWidth = (double) (usableArea.getWidth() - hostDecorationWidth) / (double) naturalWidth;
    const auto byHeight = (double) (usableArea.getHeight() - hostDecorationHeight) / (double) naturalHeight;
    auto scale = clampUiScale ((float) std::min (byWidth, byHeight));

    // Sides are rounded to whole pixels: step down until the rounded window fits.
    while (scale > Settings::minUiScale && ! fits (scale))
        scale = std::max (Settings::minUiScale, scale - 0.0005f);

    return scale;
}

float WindowFit::limit (float scale) const noexcept
{
    return std::min (clampUiScale (scale), largestScale());
}

} // namespace quenlis
