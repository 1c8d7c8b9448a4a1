#pragma once

#include "TonalLayout.h"
#include "TonalMapping.h"
#include "TonalPainter.h"
#include "TonalRange.h"
#include "engine/SpectrumFrame.h"
#include "ui/base/EditorModel.h"
#include "ui/base/IconButton.h"
#include "ui/base/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quenlis
{

enum class TonalOption;

/** The panel that shows the mix's tonal balance against the active reference: its header
    controls (mode, tilt, channel, response, options, Freeze), the split bands with the
    reference's per-band percentiles and the mix's band levels, the fitted vertical range, the
    repaints each frame asks for, and the mouse editing of splits and solo; TonalPainter draws
    the Spectrum and Bands drawings and the band chips. It changes the display state only
    through commitState. The main view builds, lays out and
    ticks it; message thread only. */
class TonalView : public juce::Component,
                  public juce::TooltipClient
{
public:
    explicit TonalView (EditorModel& model);
    ~TonalView() override;

    /** Takes a copy of a new analysis frame; called for every frame, visible or not. */
    void setSpectrumFrame (const SpectrumFrame& frame);

    /** The reference to show (the active one or its region-restricted curve); empty for none. */
    void setReference (std::shared_ptr<const ReferenceCurve> curve);

    /** The caption naming a compared region; empty when none. */
    void setCaption (const juce::String& text);

    /** The 30 Hz work while visible: the solo band and the vertical range. */
    void tick();

    /** Reads the View again (the host restored a state) into the controls and the drawing. */
    void viewChanged();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

    /** An image of a rarely changing part of the Spectrum drawing and what it was drawn from. */
    using CachedLayer = TonalPainter::Layer;

    /** The tooltip at a position in the view. */
    juce::String tooltipAt (juce::Point<float> position) const;

    const EditorModel::View& getViewState() const noexcept          { return view; }
    const TonalLayout& getLayout() const noexcept                   { return layout; }
    const BandMap& getBinToBand() const noexcept                    { return binToBand; }
    const std::vector<float>& getReferenceBandStatistics() const noexcept  { return referenceBandStatistics; }
    const std::vector<float>& getMixBandLevels() const noexcept     { return mixBandLevels; }
    const TonalAutoRange& getRange() const noexcept                 { return range; }
    bool hasSpectrumFrame() const noexcept                          { return hasFrame; }
    int getDragIndex() const noexcept                               { return dragIndex; }
    bool isSoloHovered() const noexcept                             { return soloHover; }
    const CachedLayer& getBackgroundLayer() const noexcept          { return painter.getBackgroundLayer(); }
    const CachedLayer& getOverlayLayer() const noexcept             { return painter.getOverlayLayer(); }
    const std::vector<juce::Rectangle<float>>& getBandSoloAreas() const noexcept  { return painter.getBandSoloAreas(); }
    const FrameFootprint& getShownFootprint() const noexcept        { return shownFootprint; }

private:
    TonalPainter painter;       // refills the Bands mode's solo button areas at every paint
    int cachedSoloBand = -1;
    bool soloHover = false;

    EditorModel& model;
    EditorModel::View view;

    SegmentedControl modeControl { { "Spectrum", "Bands" } };
    SegmentedControl tiltControl { { "0", "3", "4.5" } };
    juce::ComboBox channelBox, responseBox;
    IconButton optionsButton;
    juce::TextButton freezeButton { "Freeze" };

    TonalLayout layout;
    juce::String caption;

    SpectrumFrame frame;
    bool hasFrame = false;
    std::shared_ptr<const ReferenceCurve> reference;

    BandMap binToBand {};
    std::vector<float> referenceBandStatistics;    // p10, p50, p90 per band (dB)
    std::vector<float> mixBandLevels;              // dB per band
    TonalAutoRange range;

    // The range measurement and what it was taken from: ticks with the same inputs reuse it.
    struct MeasuredFor
    {
        std::uint64_t frameVersion = 0;
        RecordIdentity reference;
        int row = -1;
        double tilt = 0.0, smoothingOctaves = 0.0;
        bool showMixRange = false, hasFrame = false;

        bool operator== (const MeasuredFor& other) const noexcept;
    };

    std::uint64_t frameVersion = 0;     // grows with every frame that draws a new picture
    FrameFootprint shownFootprint;      // where the last frame asked to be drawn
    std::vector<juce::String> shownChips;   // what each chip showed of the last frame
    MeasuredFor measuredFor;
    std::optional<MeasuredRange> measured;

    int dragIndex = -1;
    float dragStartX = 0.0f;
    double dragStartHz = 0.0;
    juce::Point<float> mousePosition;
    bool mouseInside = false;

    void syncControls();
    void commitState (const EditorModel::View& next);
    void rebuildBinMap();
    void showOptions();
    void chooseOption (TonalOption option);
    void freezeClicked();
    void repaintFrameAreas();
    void repaintFrameChanges();
    FrameFootprint frameFootprint() const;
    juce::String chipState (int chip) const;
    void repaintContent();

    PlotMapping plotMapping() const noexcept;
    BandChips bandChips() const noexcept;
    TonalDisplayKey currentKey() const;
    int soloBandAt (juce::Point<float> position) const noexcept;
    bool mixHasLevelFor (int band) const noexcept;

    int windowHeight() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonalView)
};

} // namespace quenlis
