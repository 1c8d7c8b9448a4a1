#pragma once

#include <engine/ReferenceCurve.h>

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace quenlis
{

/** The new-reference sheet's live curve preview: the stereo row's percentile curves smoothed
    over a third of an octave, the vertical range they span and the two paths drawn from them.
    Pure; built afresh on every paint (message thread). */
struct NewReferencePreview
{
    using Curve = std::array<float, ReferenceCurve::numBands>;

    Curve p10 {}, p50 {}, p90 {};
    float low = 0.0f, high = 0.0f;      // dB: the drawn range, 3 dB beyond the curves

    /** Smooths the curve's stereo percentiles and finds their range over bands 12 to 227. */
    static NewReferencePreview fromCurve (const ReferenceCurve& curve);

    /** Where a band's value sits in the plot. */
    juce::Point<float> pointAt (int band, float valueDb, juce::Rectangle<int> plot) const;

    /** The closed band between the 90th and the 10th percentile. */
    juce::Path rangePath (juce::Rectangle<int> plot) const;

    /** The open median line (stroke it or dash it). */
    juce::Path medianPath (juce::Rectangle<int> plot) const;
};

} // namespace quenlis
