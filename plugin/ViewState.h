#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>
#include <vector>

namespace quenlis
{

/** The per-instance display state: panels shown and every display choice of the views.
    Always read, changed and stored whole. The processor keeps it (behind a spin lock) and saves
    it with the session; the views reach it as EditorModel::View. */
struct ViewState
{
    static constexpr int frozenCurveSize = 720;     // Stereo, Mid and Side rows of 240 bands

    bool showTonal = true;
    bool showMeters = true;
    bool referencesCollapsed = false;
    bool showReference = true;
    int response = 1;                   // 0 Fast, 1 Medium, 2 Slow, 3 Playthrough
    int channel = 0;                    // 0 Stereo, 1 Mid, 2 Side
    bool showMixRange = false;
    bool showReferenceMedian = false;
    bool showDeltaArea = true;
    double smoothingOctaves = 2.0;      // octaves
    juce::StringArray openFolders;
    std::optional<juce::StringArray> closedFolders;     // when set, wins over openFolders
    double tilt = 4.5;
    bool bandsView = false;
    std::vector<double> crossovers { 120.0, 500.0, 4000.0 };   // Hz, ascending
    bool frozen = false;
    float frozenCurve[frozenCurveSize] {};
    bool vuView = false;
    bool combinedBars = false;
    bool peakHoldForever = false;
    bool vuPeakMode = false;
    bool vuLongTerm = true;
    bool stereoCollapsed = false;
    int meterScale = 0;
    float vuCalibrationDb = std::numeric_limits<float>::quiet_NaN();   // NaN: the global setting
    bool listenBar = true;
    bool matchLevel = true;
    juce::String listenRegion;          // "" = the whole track
    bool compareRegion = false;
};

} // namespace quenlis
