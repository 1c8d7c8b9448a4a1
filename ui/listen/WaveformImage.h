#pragma once

#include "engine/RegionCurve.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quenlis
{

/** The listen bar's waveform: the reference's 100 ms levels reduced to bars, with its ranges and
    start points behind them, drawn once into an image that the bar only blits. Free functions;
    the image is drawn on the message thread. */

/** The lowest level drawn (a bar of 4 % of the half height). */
constexpr float waveformFloor = 0.04f;

/** Levels 0.04 .. 1 from the reference's first 100 ms loudness series: -40 dB and below (and
    anything not finite) at the floor, 0 dB and above at 1. Empty without a curve. */
std::vector<float> waveformLevels (const ReferenceCurve* curve);

/** The peak level of each of barCount equal slices of a track of that length. */
std::vector<float> waveformBarPeaks (const std::vector<float>& levels, double durationSeconds, int barCount);

/** What the waveform image is drawn from. */
struct WaveformPicture
{
    float width = 0.0f, height = 0.0f;      // px of the drawing area
    double duration = 0.0;                  // seconds; no bars or spans when not positive
    const std::vector<float>* levels = nullptr;
    const RegionList* regions = nullptr;
    int selected = -1;                      // index of the selected region, -1 for none
};

/** The picture drawn at a scale (image pixels per px), or an invalid image when the area is
    empty. */
juce::Image renderWaveformImage (const WaveformPicture& picture, float scale);

} // namespace quenlis
