#pragma once

#include "library/Settings.h"

namespace quenlis
{

/** The window's interface scale: the main view keeps its natural size under one transform
    between Settings::minUiScale and Settings::maxUiScale times. */

/** A stored scale differing from the window's by no more than this is not saved again. */
constexpr float uiScaleSaveTolerance = 0.01f;

/** Milliseconds after the last user resize before the scale is saved. */
constexpr int uiScaleSaveDelayMs = 400;

/** A scale limited to the settings' range; NaN gives 1. */
float clampUiScale (float scale) noexcept;

/** The size limits and aspect ratio of the window for a natural size (pixels), the largest size
    being that of maxScale (at least the smallest scale). */
struct EditorSizeLimits
{
    double aspectRatio = 0.0;       // width / height; 0 when the height is not positive
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

EditorSizeLimits editorSizeLimits (int naturalWidth, int naturalHeight,
                                   float maxScale = Settings::maxUiScale) noexcept;

/** One side of the window at a scale: the natural side times the scale, rounded. */
int scaledSide (int naturalSide, float scale) noexcept;

/** The scale a window width stands for, clamped; 1 when the natural width is not positive. */
float scaleForWindowWidth (int windowWidth, int naturalWidth) noexcept;

/** Whether the window's scale should be written over the stored one. */
bool uiScaleNeedsSaving (float stored, float current) noexcept;

} // namespace quenlis
