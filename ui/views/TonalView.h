#pragma once

#include "TonalLayout.h"
#include "TonalMapping.h"
#include "TonalRange.h"
#include "engine/SpectrumFrame.h"
#include "ui/shell/EditorModel.h"
#include "ui/shell/IconButton.h"
#include "ui/shell/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace quenlis
{

enum class TonalOption;

/** The panel that shows the mix's tonal balance against the active reference: its header
    controls (mode, tilt, channel, response, options, Freeze), the split bands with the
    reference's per-band percentiles and the mix's band levels, and the fitted vertical range.
    It changes the display state only through commitState. The main view builds, lays out and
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

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

    /** The tooltip at a position in the view. */
    juce::String tooltipAt (juce::Point<float> position) const;

    const EditorModel::View& getViewState() const noexcept          { return view; }
    const TonalLayout& getLayout() const noexcept                   { return layout; }
    const BandMap& getBinToBand() const noexcept                    { return binToBand; }
    const std::vector<float>& getReferenceBandStatistics() const noexcept  { return referenceBandStatistics; }
    const std::vector<float>& getMixBandLevels() const noexcept     { return mixBandLevels; }
    const TonalAutoRange& getRange() const noexcept                 { return range; }
    bool hasSpectrumFrame() const noexcept                          { return hasFrame; }
    const juce::String& getCaption() const noexcept                 { return caption; }

private:
    std::vector<juce::Rectangle<float>> bandSoloAreas;   // refilled by every Bands mode paint
    int cachedSoloBand = -1;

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

    void syncControls();
    void commitState (const EditorModel::View& next);
    void rebuildBinMap();
    void showOptions();
    void chooseOption (TonalOption option);
    void freezeClicked();
    void repaintFrameAreas();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonalView)
};

} // namespace quenlis
