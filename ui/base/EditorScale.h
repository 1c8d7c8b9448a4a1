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

/** The largest scale at which the natural size fits a window (pixels), unclamped: a window of
    another shape than the natural one leaves room on one side. 1 when a side is not positive. */
float fittingScale (int windowWidth, int windowHeight, int naturalWidth, int naturalHeight) noexcept;

/** The scale a window stands for: fittingScale() clamped to the settings' range. */
float scaleForWindow (int windowWidth, int windowHeight, int naturalWidth, int naturalHeight) noexcept;

/** Where the main view, laid out at its natural size, is drawn in a window of any size: scaled by
    scaleX and scaleY, then moved by (x, y) pixels. A window of the natural shape (to the rounding
    of a side) is filled exactly; one of another shape holds the largest copy that fits, with the
    natural shape, centred, and the rest is the window's to fill. */
struct ContentPlacement
{
    float scaleX = 1.0f, scaleY = 1.0f;
    int x = 0, y = 0;
};

ContentPlacement placeContent (int windowWidth, int windowHeight, int naturalWidth, int naturalHeight) noexcept;

/** Whether the window's scale should be written over the stored one. */
bool uiScaleNeedsSaving (float stored, float current) noexcept;

} // namespace quenlis
