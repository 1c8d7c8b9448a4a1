#pragma once

#include "TonalPainter.h"

namespace quenlis
{

/** Draws the tonal view's band figures: the Bands drawing (per band the reference's range and
    the mix's level against its median, with the band's name, edges and solo button) and the
    band chips under either drawing. Free of state; message thread only (fonts). */
struct BandsPainter
{
    /** The Bands drawing; adds each band's solo button area to soloAreas. */
    static void paintBands (juce::Graphics&, const TonalPicture&, std::vector<juce::Rectangle<float>>& soloAreas);

    static void paintChips (juce::Graphics&, const TonalPicture&);

    /** What the bands draw over the Bands plot (bars, marker glows, figures): the captions over
        the plot keep clear of it. */
    static std::vector<juce::Rectangle<float>> coveredBoxes (const TonalPicture&, const BandsRows&);

private:
    static void paintBandsGrid (juce::Graphics&, const TonalPicture&, const BandsRows&);
    static void paintBandColumn (juce::Graphics&, const TonalPicture&, const BandsRows&, int band,
                                 std::vector<juce::Rectangle<float>>& soloAreas);
    static void paintChipFigures (juce::Graphics&, const TonalPicture&, int chip);
};

} // namespace quenlis
