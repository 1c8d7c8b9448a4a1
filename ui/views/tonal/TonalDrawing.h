#pragma once

#include "ui/views/RecordIdentity.h"
#include "TonalMapping.h"
#include "engine/SpectrumFrame.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace quenlis
{

/** The shapes, positions and texts the tonal view draws, worked out without a window: curve and
    band paths, the delta shading, the hover readout, band verdicts, the chips' texts and the
    Bands mode rows. Pure functions and small value types; any thread (drawSoloButton paints). */

constexpr double tonalHighestHz = 20480.0;      // right edge of the plot
constexpr float audibleFloorDb = -140.0f;       // mix bins below this are not drawn

/** Whether two analysis frames draw the same picture: the same curves, range and silence, and
    both with or both without any analysed frame. */
bool drawsTheSame (const SpectrumFrame& a, const SpectrumFrame& b) noexcept;

/** A frequency as the view writes it: "120", "4k", "2.5k", "1.25k"; 20480 Hz and above read 20k. */
juce::String frequencyLabel (double hz);

/** The split edges of a list of splits: 20 Hz, every split, 20480 Hz. */
std::vector<double> bandEdges (const std::vector<double>& crossovers);

/** The point of every bin of a 240-bin display curve on the plot. */
juce::Point<float> binPoint (const PlotMapping& mapping, const float* displayCurve, int bin);

/** A closed path along the upper curve from bin 0 to 239 and back along the lower one, straight
    segments. */
juce::Path makeBandPath (const PlotMapping& mapping, const float* lower, const float* upper);

/** A smooth open path through bins first..last of a display curve: quadratic segments ending at
    the midpoints between bins, then straight to the last bin. */
juce::Path makeCurvePath (const PlotMapping& mapping, const float* displayCurve, int first, int last);

/** The bins of a raw (untransformed) mix curve that are drawn: from the first bin at or above
    -140 dB (239 when none of 0..238 is) to the last such bin (first when none). */
struct BinSpan
{
    int first = 0, last = 0;
};

BinSpan audibleSpan (const float* rawCurveDb) noexcept;

/** The delta shading's outer edges: max(reference high, mix) and min(reference low, mix) per bin,
    so that each shape has no height where the mix stays inside the reference band, nor where
    nothing was measured: a mix bin below meterFloorDb (or NaN) leaves the reference edge as it is. */
void deltaAboveEdge (const float* referenceHigh, const float* mix, float* out) noexcept;
void deltaBelowEdge (const float* referenceLow, const float* mix, float* out) noexcept;

/** The gridline levels (dB) of the Spectrum plot for a shown range: every 6 dB over a span of
    at most 40 dB, else every 12 dB, from the first multiple at or above low up to high. */
std::vector<float> levelGridlines (float shownLow, float shownHigh);

/** A level as a whole number with the minus sign U+2212 and no plus sign. */
juce::String levelGridLabel (float db);

/** The hover readout of the Spectrum plot at a mouse position. */
struct TonalReadout
{
    static constexpr float boxWidth = 86.0f, boxHeight = 36.0f;
    static constexpr float boxOffset = 8.0f;        // right of the mouse
    static constexpr float boxFlippedOffset = 94.0f; // left of the mouse near the right edge
    static constexpr float boxTop = 28.0f;          // below the plot top
    static constexpr float warnDb = 3.0f;           // differences beyond this are marked

    int bin = 0;
    float lineX = 0.0f;                 // whole pixel
    juce::Rectangle<float> box;
    juce::String frequencyText;         // "1.23k Hz"
    juce::String deltaText;             // "Δ +1.2 dB" or "no signal"
    bool warning = false;               // the difference is beyond 3 dB

    /** The readout at a position, when it lies in the plot (left and top edges included).
        mixDisplay is null when there is no frame; "no signal" also where the mix lies below
        meterFloorDb. */
    static std::optional<TonalReadout> at (const PlotMapping& mapping, juce::Point<float> position,
                                           const float* mixDisplay, const float* referenceMedianDisplay);
};

/** How close a band's mix level is to the reference's range. */
struct BandVerdict
{
    enum class Grade { inRange, near, far };

    static constexpr float nearDb = 2.0f;   // an excess up to this is near

    Grade grade = Grade::inRange;
    float excessDb = 0.0f;
    juce::String text;                      // "In range", "Above ref", "Below ref"

    juce::Colour colour() const;

    static BandVerdict of (float mix, float p10, float p50, float p90);
};

/** The chip's range text that fits a width: "range a to b", then "a to b", then "a…b" (the
    caller ellipsises what is still too long). */
juce::String chipRangeText (float lowDb, float highDb, float width,
                            const std::function<float (const juce::String&)>& measure);

/** Rows of the Bands mode plot between top (+12 dB against the reference median) and bottom
    (-12 dB and below). */
struct BandsRows
{
    static constexpr float topInset = 48.0f;        // from the content top
    static constexpr float bottomInset = 34.0f;     // from the content bottom
    static constexpr float spanDb = 12.0f;
    static constexpr float labelBelow = 16.0f;      // marker label centre below the marker
    static constexpr float labelAbove = 14.0f;      // ... or above it near the bottom
    static constexpr float labelRoom = 12.0f;       // how far below the bottom a label may sit

    float top = 0.0f, bottom = 0.0f;

    static BandsRows forContent (juce::Rectangle<int> content) noexcept;

    float yFor (float differenceDb) const noexcept;

    /** The y of a marker label's centre for a marker at ym. */
    float labelCentreFor (float markerY) const noexcept;

    static constexpr float arrowLabelInset = 4.0f;      // from the plot's left edge (px)
    static constexpr float arrowLabelHeight = 14.0f;
    static constexpr float captionClearance = 2.0f;     // between the caption pill and a label it moved (px)

    /** The box of "▲ more than reference" (width: its text's, arrow included): just under the top
        line, or the nearest place below it in the upper half that keeps clear of the obstacles
        (the caption pill, the bands' bars, markers and figures), at the plot's left, else at its
        right; under the top line when no place is clear. */
    juce::Rectangle<float> moreLabel (juce::Rectangle<float> plot, float width,
                                      const std::vector<juce::Rectangle<float>>& obstacles) const;

    /** A box moved from start a pixel at a time towards limitY (its top staying between the two)
        to the first place where it meets no obstacle grown by captionClearance; then the same
        mirrored to the plot's right end; start when no place is clear. */
    static juce::Rectangle<float> clearPlace (juce::Rectangle<float> plot, juce::Rectangle<float> start, float limitY,
                                              const std::vector<juce::Rectangle<float>>& obstacles);

    /** The box of "▼ less than reference": just above the bottom line, or the nearest clear place
        above it in the lower half, found the same way. */
    juce::Rectangle<float> lessLabel (juce::Rectangle<float> plot, float width,
                                      const std::vector<juce::Rectangle<float>>& obstacles) const;
};

/** The caption pill in the plot's top-left corner, for a caption of that width (px). */
struct CaptionPill
{
    static constexpr float inset = 10.0f;           // from the plot's left and right edges (px)
    static constexpr float top = 24.0f;             // below the plot's top (px)
    static constexpr float height = 20.0f;
    static constexpr float padding = 11.0f;         // beside the caption, each side (px)

    static juce::Rectangle<float> bounds (juce::Rectangle<float> plot, float captionWidth) noexcept;
};

/** The fractions from the top of the Bands mode gridlines and their labels (+12 .. −12). */
struct BandsGridline
{
    float fraction;
    juce::String label;
    bool centre;
};

std::vector<BandsGridline> bandsGridlines();

/** The key the cached layers and the reference display curves are drawn from. */
struct TonalDisplayKey
{
    juce::Rectangle<int> area;
    float shownLow = 0.0f, shownHigh = 0.0f;
    int channelRow = 0;
    double tilt = 0.0, smoothing = 0.0;
    std::vector<double> crossovers;
    bool medianShown = false, frozen = false;
    RecordIdentity reference;
    int dragIndex = -1;

    /** Every field compared exactly (a NaN always differs). */
    bool operator== (const TonalDisplayKey& other) const noexcept;
    bool operator!= (const TonalDisplayKey& other) const noexcept  { return ! operator== (other); }
};

/** Where the frame-driven Spectrum drawing (the mix curve with its fill and glow, the mix range
    and the delta shading) lies on the plot, and what else decides how it looks. Two footprints
    with the same key draw the same picture except near the bins whose curves moved. */
struct FrameFootprint
{
    struct Key
    {
        TonalDisplayKey display;
        juce::Rectangle<float> plot;
        bool hasFrame = false, silent = false, mixRange = false, delta = false;
        BinSpan span;

        bool operator== (const Key& other) const noexcept;
    };

    bool valid = false;
    Key key;
    std::array<float, ReferenceCurve::numBands> x {};      // each bin's x (px)
    std::array<float, ReferenceCurve::numBands> top {}, bottom {};  // highest and lowest y of its curves (px)
    std::array<float, ReferenceCurve::numBands> mixY {};            // the mix curve's y, which may move inside its range (px)

    /** The footprint of a frame's display curves; mixLow and mixHigh are null when the mix range
        is not drawn, mix is null without a frame. With the delta shading, a bin whose mix was not
        measured reaches up to the plot's top. */
    static FrameFootprint of (const Key& key, const PlotMapping& mapping, const float* mix, const float* mixLow,
                              const float* mixHigh);
};

/** The parts of the plot (whole pixels, within it) where two footprints' pictures can differ:
    vertical strips around the bins whose curves moved, as far as a curve segment or the widest
    stroke reaches, and the view's last column (px, left of viewRight) in the strips' rows. The
    whole plot when the keys differ or either footprint is not valid. */
std::vector<juce::Rectangle<int>> changedFrameStrips (const FrameFootprint& before, const FrameFootprint& after, int viewRight);

/** Whether a band has a mix level to compare: a frame was analysed, the band has a level at or
    above meterFloorDb (a band of a frame with no measured curve sums to far less), and the
    reference has its three figures (p10, p50, p90 per band). */
bool bandHasMixLevel (bool hasFrame, const std::vector<float>& mixBandLevels, const std::vector<float>& bandStatistics,
                      int band) noexcept;

/** A band's solo button: filled yellow when soloed, else outlined, with the letter "S". */
void drawSoloButton (juce::Graphics& g, bool soloed, bool hovered, juce::Rectangle<float> area);

} // namespace quenlis
