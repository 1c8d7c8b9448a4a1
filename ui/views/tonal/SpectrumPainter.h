#pragma once

#include "TonalPainter.h"

namespace quenlis
{

/** Draws the parts of the tonal view's Spectrum drawing, each into the layer or pass the
    TonalPainter gives it: the plot's panel, the gridlines and the reference's band, the band
    names and splits, the mix's curve with its range and the delta shading, and the hover
    readout. Free of state; message thread only (fonts). */
struct SpectrumPainter
{
    /** The plot's panel and its alternate band stripes; nothing here follows the shown range. */
    static void paintPanel (juce::Graphics&, const TonalPicture&);

    /** The level and frequency gridlines with their labels, the reference's band and median, and
        the frozen curve. */
    static void paintBackground (juce::Graphics&, const TonalPicture&, const ShownReference&);

    /** The band names and the splits with their frequency pills. */
    static void paintOverlay (juce::Graphics&, const TonalPicture&);

    /** The mix's range, the delta shading and the mix's curve, inside the plot; mix: the mix's
        curve as shown. */
    static void paintMix (juce::Graphics&, const TonalPicture&, const ShownReference&, const BandCurve& mix);

    /** The line and box of the readout under the pointer. */
    static void paintReadout (juce::Graphics&, const TonalPicture&, const ShownReference&, const BandCurve& mix);

private:
    static void paintGrid (juce::Graphics&, const TonalPicture&);
};

} // namespace quenlis
