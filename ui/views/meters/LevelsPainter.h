#pragma once

#include "MetersPainter.h"

namespace quenlis
{

/** Draws the meters' levels area: in Bars mode the level scale, the RMS and peak bars with their
    hold markers, the peak readouts and clip lamps, the maxima and the reference's brackets; in
    VU mode the two needle faces and their legend. Each as the static layer or as the live values
    the frame selects. Free of state; message thread only (fonts). */
struct LevelsPainter : private MetersInk
{
    static void paintBars (juce::Graphics&, const MetersFrame&);
    static void paintVuFaces (juce::Graphics&, const MetersFrame&);

    /** The parts of the bars the live layer draws (Bars mode only), with the values they show. */
    static void collectBarMarks (const MetersFrame&, std::vector<MeterMark>& out);

private:
    static void paintScaleTicks (juce::Graphics&, const MetersFrame&);
    static void paintTracks (juce::Graphics&, const MetersFrame&);
    static void paintBarLevels (juce::Graphics&, const MetersFrame&);
    static void paintChannelHeads (juce::Graphics&, const MetersFrame&);
    static void paintTargetMarks (juce::Graphics&, const MetersFrame&);
    static void paintMaxima (juce::Graphics&, const MetersFrame&);
    static void paintReferenceBrackets (juce::Graphics&, const MetersFrame&);
    static void paintVuFaceScale (juce::Graphics&, const MetersFrame&, int face);
    static void paintVuFaceValues (juce::Graphics&, const MetersFrame&, int face);
    static void paintVuLegend (juce::Graphics&, const MetersFrame&);
};

} // namespace quenlis
