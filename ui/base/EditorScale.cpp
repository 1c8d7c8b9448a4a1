/*
 * Converts between the window's size in pixels and a single interface scale, and places the
 * naturally sized view inside the window. Limits go from scale to pixels through scaledSide; a
 * window is read back through fittingScale, which scaleForWindow clamps and placeContent uses
 * unclamped, so drawing still fits a window outside the settings' range. The functions keep no
 * state.
 */
#include "EditorScale.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

float clampUiScale (float scale) noexcept
{
    // std::clamp would hand NaN back, since comparisons with it are false.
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
    // Starting from the minimum keeps the maximum from falling below it, also when a natural side
    // is negative and the minimum was raised to 0.
    l.maxWidth = std::max (l.minWidth, scaledSide (naturalWidth, clampUiScale (maxScale)));
    l.maxHeight = std::max (l.minHeight, scaledSide (naturalHeight, clampUiScale (maxScale)));
    return l;
}

int scaledSide (int naturalSide, float scale) noexcept
{
    return (int) std::lround ((double) naturalSide * (double) scale);
}

float fittingScale (int windowWidth, int windowHeight, int naturalWidth, int naturalHeight) noexcept
{
    if (windowWidth <= 0 || windowHeight <= 0 || naturalWidth <= 0 || naturalHeight <= 0)
        return 1.0f;

    return (float) std::min ((double) windowWidth / (double) naturalWidth,
                             (double) windowHeight / (double) naturalHeight);
}

float scaleForWindow (int windowWidth, int windowHeight, int naturalWidth, int naturalHeight) noexcept
{
    return clampUiScale (fittingScale (windowWidth, windowHeight, naturalWidth, naturalHeight));
}

ContentPlacement placeContent (int windowWidth, int windowHeight, int naturalWidth, int naturalHeight) noexcept
{
    ContentPlacement p;

    if (windowWidth <= 0 || windowHeight <= 0 || naturalWidth <= 0 || naturalHeight <= 0)
        return p;

    const auto scale = (double) fittingScale (windowWidth, windowHeight, naturalWidth, naturalHeight);
    const auto spareWidth = (double) windowWidth - (double) naturalWidth * scale;
    const auto spareHeight = (double) windowHeight - (double) naturalHeight * scale;

    // A window a rounded pixel off the natural shape is filled: a band of a pixel would only
    // show as a seam.
    if (spareWidth <= 1.0 && spareHeight <= 1.0)
    {
        p.scaleX = (float) windowWidth / (float) naturalWidth;
        p.scaleY = (float) windowHeight / (float) naturalHeight;
        return p;
    }

    // A 1200 by 500 window over a natural 1000 by 500 has scale 1 and 200 spare pixels across, so
    // x is 100 and y is 0.
    p.scaleX = p.scaleY = (float) scale;
    p.x = (int) std::lround (spareWidth / 2.0);
    p.y = (int) std::lround (spareHeight / 2.0);
    return p;
}

bool uiScaleNeedsSaving (float stored, float current) noexcept
{
    return std::abs (stored - current) > uiScaleSaveTolerance;
}

} // namespace quenlis
