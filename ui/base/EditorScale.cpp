#include "EditorScale.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

float clampUiScale (float scale) noexcept
{
    if (std::isnan (scale))
        return 1.0f;

    return std::clamp (scale, Settings::minUiScale, Settings::maxUiScale);
}

EditorSizeLimits editorSizeLimits (int naturalWidth, int naturalHeight, float maxScale) noexcept
{
    EditorSizeLimits l;
    l.aspectRatio = naturalHeight > 0 ? (double) naturalWidth / (double) naturalHeight : 0.0;
    l.minWidth = std::max (0, scaledSide (naturalWidth, Settings::minUiScale));
    l.minHeight = std::max (0, scaledSide (naturalHeight, Settings::minUiScale));
    l.maxWidth = std::max (l.minWidth, scaledSide (naturalWidth, clampUiScale (maxScale)));
    l.maxHeight = std::max (l.minHeight, scaledSide (naturalHeight, clampUiScale (maxScale)));
    return l;
}

int scaledSide (int naturalSide, float scale) noexcept
{
    return (int) std::lround ((double) naturalSide * (double) scale);
}

float scaleForWindowWidth (int windowWidth, int naturalWidth) noexcept
{
    if (naturalWidth <= 0)
        return 1.0f;

    return clampUiScale ((float) windowWidth / (float) naturalWidth);
}

bool uiScaleNeedsSaving (float stored, float current) noexcept
{
    return std::abs (stored - current) > uiScaleSaveTolerance;
}

} // namespace quenlis
