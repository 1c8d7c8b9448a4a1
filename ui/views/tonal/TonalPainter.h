#pragma once

#include "ui/views/CachedLayer.h"
#include "TonalDrawing.h"
#include "TonalLayout.h"
#include "TonalMapping.h"
#include "engine/SpectrumFrame.h"
#include "ui/base/EditorModel.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace quenlis
{

/** What one paint of the tonal view draws from: the view's display state, frame, reference,
    band figures, layout and pointer. The view builds one for each paint; it refers to the view's
    members and lives no longer than the paint. */
struct TonalPicture
{
    const TonalLayout& layout;
    const EditorModel::View& view;
    const SpectrumFrame& frame;
    bool hasFrame = false;
    const ReferenceCurve* reference = nullptr;     // null when none is shown
    bool referenceChosen = false;                  // a reference is chosen, though its file may be missing
    const std::vector<float>& bandStatistics;      // the reference's p10, p50, p90 per band (dB)
    const std::vector<float>& mixBandLevels;       // dB per band
    PlotMapping mapping;
    TonalDisplayKey key;
    int soloBand = -1;
    bool mouseInside = false;
    juce::Point<float> mousePosition;
    int dragIndex = -1;                            // the split being dragged; -1 for none
    const juce::String& caption;
    juce::Rectangle<int> bounds;                   // the view's, in its own coordinates
    juce::Rectangle<int> tiltLabel;                // the box of the label left of the tilt control
    int top = 0, windowHeight = 0;                 // px: the view's top in the window and the window's height

    BandChips chips() const noexcept                { return { layout.chipRow.toFloat(), bandCountFor (view.crossovers) }; }

    /** Whether a band has both a mix level and the reference's figures. */
    bool mixHasLevelFor (int band) const noexcept;

    /** The caption pill's bounds; empty when no caption is drawn. Over the bands, clear of what
        they show. */
    juce::Rectangle<float> captionPill() const;
};

/** The reference's low, median and high curves as shown: smoothed and tilted. */
struct ShownReference
{
    BandCurve low {}, median {}, high {};
};

/** Paints the tonal view: the window's backdrop under it, the Spectrum drawing (through
    SpectrumPainter) or the Bands drawing and the band chips (through BandsPainter), and the
    caption. A plain class the view owns for the images it keeps between paints: the backdrop,
    the Spectrum's panel, background and overlay layers and the message over the plot, and the
    reference's curves as shown. Message thread only. */
class TonalPainter
{
public:
    using Layer = CachedLayer<TonalDisplayKey>;

    static constexpr float plotCorner = 6.0f, chipCorner = 10.0f, boxCorner = 5.0f;     // px

    TonalPainter();

    void paint (juce::Graphics&, const TonalPicture&);

    const Layer& getBackgroundLayer() const noexcept    { return backgroundLayer; }
    const Layer& getOverlayLayer() const noexcept       { return overlayLayer; }

    /** The Bands mode's solo buttons, as the last paint placed them. */
    const std::vector<juce::Rectangle<float>>& getBandSoloAreas() const noexcept    { return bandSoloAreas; }

    static constexpr const char* noReferenceText = "No reference selected. Pick one on the left.";
    static constexpr const char* missingReferenceText = "Reference file missing. Pick one on the left.";

    /** A text over the middle of the plot. */
    static void drawMessage (juce::Graphics&, const TonalPicture&, const juce::String& text);

private:
    std::vector<juce::Rectangle<float>> bandSoloAreas;
    Layer backgroundLayer, overlayLayer;
    Layer panelLayer;               // the backdrop and the plot's panel under the background layer; keyed without the shown range
    juce::Point<int> backdropFor;   // the top in the parent and the parent's height the background layer has
    CachedLayer<juce::Rectangle<int>> backdropLayer;    // keyed by top, parent's height, size
    CachedLayer<std::pair<juce::String, juce::Rectangle<int>>> messageLayer;   // the text over the plot; keyed by it and the content area
    TonalDisplayKey displayKey;
    ShownReference shown;

    void drawBackdrop (juce::Graphics&, const TonalPicture&);
    void updateShownReference (const TonalPicture&);
    void paintSpectrum (juce::Graphics&, const TonalPicture&);
    void paintBackground (juce::Graphics&, const TonalPicture&);
    static void paintCaption (juce::Graphics&, const TonalPicture&);
};

} // namespace quenlis
