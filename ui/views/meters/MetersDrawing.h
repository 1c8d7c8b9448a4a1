#pragma once

#include "ui/views/RecordIdentity.h"
#include "ScaleOption.h"
#include "engine/ReferenceCurve.h"
#include "plugin/ExchangeRecords.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <limits>
#include <optional>

namespace quenlis
{

/** What the meters view draws, worked out without a window: the inputs of its cached static
    layer, the figures every pass compares against, the readout cards, the colours of graded
    values, the summary comparison and the stereo and correlation geometry. Pure functions and
    small value types; any thread. */

/** The inputs the static layer was drawn for; equal keys draw the same layer. */
struct MetersLayerKey
{
    juce::Rectangle<int> bounds;
    bool vuView = false, combinedBars = false, vuPeakMode = false, vuLongTerm = false, stereoCollapsed = false;
    int meterScale = 0;
    float viewCalibration = 0.0f;       // dBFS; NaN equals NaN
    float settingsCalibration = 0.0f;   // dBFS; NaN equals NaN
    float rmsOffset = 0.0f;             // dB
    bool hasReference = false;
    RecordIdentity referenceCurve;
    juce::String scaleLabel;
    float pixelScale = 0.0f;

    bool operator== (const MetersLayerKey& other) const noexcept;
    bool operator!= (const MetersLayerKey& other) const noexcept    { return ! operator== (other); }
};

/** The dB added to RMS and VU readings read the AES17 way (a sine's RMS reads as its peak). */
float rmsOffsetDb (bool rmsAes17) noexcept;

/** The figures one drawing pass compares the mix with. */
struct MetersPassValues
{
    static constexpr float defaultCeilingDbtp = -1.0f;

    bool hasRef = false;
    double refIntegrated = -std::numeric_limits<double>::infinity();       // LUFS
    float refMaxShortTerm = -std::numeric_limits<float>::infinity();       // LUFS
    float refMaxMomentary = -std::numeric_limits<float>::infinity();       // LUFS
    float refTruePeak = -std::numeric_limits<float>::infinity();           // dBTP
    float refSamplePeak = -std::numeric_limits<float>::infinity();         // dBFS
    float refLra = 0.0f;                                                   // LU
    float refRms10 = 0.0f, refRms50 = 0.0f, refRms90 = 0.0f;               // dBFS
    float targetLufs = std::numeric_limits<float>::quiet_NaN();
    float targetTruePeak = std::numeric_limits<float>::quiet_NaN();        // dBTP
    float ceiling = defaultCeilingDbtp;                                    // dBTP
    float integratedComparison = std::numeric_limits<float>::quiet_NaN(); // LUFS
    float rmsOffset = 0.0f;         // dB
    float calibration = 0.0f;       // dBFS that reads 0 VU
    float vuOffset = 0.0f;          // dB: rmsOffset - calibration
    bool isK = false;
    float zeroDbfs = std::numeric_limits<float>::quiet_NaN();

    /** The figures for a curve (null when none is shown), the current scale, the RMS offset and
        the effective VU calibration. */
    static MetersPassValues of (const ReferenceCurve* shownCurve, const ScaleOption& scale,
                                float rmsOffsetDb, float calibrationDb);
};

/** Colours of graded values: the integrated loudness by its distance from the comparison
    (green within 1 LU, yellow within 3 LU, red beyond), the true peak against the ceiling. */
constexpr float integratedGreenLu = 1.0f, integratedYellowLu = 3.0f;

juce::Colour integratedColour (float integrated, float comparison) noexcept;
juce::Colour truePeakColour (float truePeak, float ceiling) noexcept;

/** The four loudness readout cards across the loudness area: the first 1.2 times as wide as
    the others, 4 px apart. */
struct LoudnessCards
{
    static constexpr float gap = 4.0f;              // px
    static constexpr float firstShare = 1.2f;
    static constexpr float shares = 4.2f;
    static constexpr int count = 4;
    static constexpr int valueWeight = 500;         // the value's font
    static constexpr float valueSize = 20.0f;       // px

    static std::array<juce::Rectangle<float>, count> in (juce::Rectangle<float> area) noexcept;

    /** The top of a card's value: near the top when it has a reference line, else centred. */
    static float valueY (juce::Rectangle<float> card, bool hasReferenceText) noexcept;
};

/** A number with one decimal, as plain text with the minus sign before a negative value that does
    not read zero ("–" and "+inf" for values that are not finite). */
juce::String oneDecimal (double value);

/** The snapshot as the numeric readouts show it: a reading derived from levels becomes NaN (it
    reads "–") while there is no level to derive it from. A channel's crest needs a held peak in
    that channel; correlation, width and balance need one in either channel; the loudness range
    needs an integrated loudness. */
MeterSnapshot readoutSnapshot (const MeterSnapshot& snapshot) noexcept;

/** The CREST readout: the larger crest of the channels that have one, "12.3 dB"; "–" when
    neither has. */
juce::String crestText (const MeterSnapshot& readouts);

/** The comparison at the right of the summary line: the mix's distance from the reference's
    integrated loudness, else from a streaming target; nothing without a finite comparison. */
struct SummaryComparison
{
    juce::String text;
    juce::Colour colour;
    int nameLength = 0;         // characters at the text's start naming the streaming target

    /** The text shortened to a width in px: the target's name loses its end first, then the
        whole text; each cut ends in an ellipsis. */
    juce::String fittedTo (float width, const std::function<float (const juce::String&)>& widthOf) const;
};

std::optional<SummaryComparison> summaryComparison (float integrated, const MetersPassValues& pass,
                                                    const juce::String& scaleLabel);

/** Where the summary line's comparison goes: right of the loudness-range text, a gap away from
    it, never over it (px). */
juce::Rectangle<float> summaryComparisonBox (juce::Rectangle<float> summaryArea, float rangeTextWidth) noexcept;

/** A width (side/mid ratio) as a whole percentage: "83%". */
juce::String widthPercentText (float width);

/** The stereo section's scope square and the reference width ellipse. */
struct StereoScopeGeometry
{
    static constexpr float size = 96.0f;            // px
    static constexpr float topInset = 2.0f;         // px
    static constexpr float narrowWidth = 0.08f;     // widths below this draw the narrow ellipse
    static constexpr float narrowHalfWidth = 3.2f;  // px
    static constexpr float fullHalfWidth = 40.0f;   // px at a width of 1 and above

    /** Half the width (px) of the ellipse that shows a reference's typical width. */
    static float referenceHalfWidth (float width) noexcept;
};

/** The correlation bar in the correlation area, and where a correlation sits on it. */
struct CorrelationBar
{
    static constexpr float inset = 6.0f, barTop = 8.0f, barHeight = 8.0f;   // px
    static constexpr float labelInset = 12.0f;                              // px

    float x0 = 0.0f, width = 0.0f, y = 0.0f;

    static CorrelationBar in (juce::Rectangle<float> area) noexcept;

    /** The x of a correlation, clamped to the bar (below -1 sits at the left end). */
    float positionOf (float correlation) const noexcept;

    /** The x of a correlation without clamping. */
    float unclampedPositionOf (float correlation) const noexcept;

    /** Where the marker of a correlation reading goes: nowhere while nothing is measured (a NaN
        reading, which reads "–"), else at positionOf. */
    std::optional<float> markerOf (float reading) const noexcept;

    /** The five scale labels, from -1 to +1. */
    static std::array<juce::String, 5> labels();
};

} // namespace quenlis
