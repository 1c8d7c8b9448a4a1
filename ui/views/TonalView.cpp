#include "TonalView.h"

#include "MeterOptionsIcon.h"
#include "TonalOptions.h"
#include "ui/shell/Fonts.h"
#include "ui/shell/Theme.h"

namespace quenlis
{

namespace
{
    constexpr float optionsViewBox = 24.0f;     // icon units
    constexpr float optionsStroke = 2.0f;       // icon units
    constexpr int optionsMenuMinimumWidth = 190;
    constexpr int tiltLabelRight = 36;          // from the tilt control's left edge to the label box
    constexpr int tiltLabelBoxWidth = 30;

    const char* const responseTooltip =
        "Fast, Medium, Slow: the last 1, 3 or 10 seconds. Playthrough: everything since you pressed play, "
        "measured exactly like the reference; restarts and holds like Integrated loudness.";

    /** The content area joined with the chip row (each only when not empty), clipped to bounds. */
    juce::Rectangle<int> frameArea (const TonalLayout& layout, juce::Rectangle<int> bounds)
    {
        juce::Rectangle<int> area;

        for (const auto& part : { layout.contentArea, layout.chipRow })
            if (! part.isEmpty())
                area = area.isEmpty() ? part : area.getUnion (part);

        return area.getIntersection (bounds);
    }
}

TonalView::TonalView (EditorModel& editorModel)
    : model (editorModel),
      view (editorModel.getView()),
      optionsButton ("Smoothing, mix range, reference median", makeMeterOptionsIcon(), optionsViewBox, optionsStroke)
{
    channelBox.addItemList ({ "Stereo", "Mid", "Side" }, 1);
    responseBox.addItemList ({ "Fast", "Medium", "Slow", "Playthrough" }, 1);
    responseBox.setTooltip (responseTooltip);

    freezeButton.setClickingTogglesState (true);
    freezeButton.setColour (juce::TextButton::buttonOnColourId, Theme::surface);
    freezeButton.setColour (juce::TextButton::textColourOnId, Theme::amber);

    const auto change = [this] (auto&& edit)
    {
        auto next = model.getView();
        edit (next);
        commitState (next);
    };

    modeControl.onChange = [change] (int index) { change ([index] (EditorModel::View& v) { v.bandsView = index == 1; }); };
    tiltControl.onChange = [change] (int index) { change ([index] (EditorModel::View& v) { v.tilt = tiltForSegment (index); }); };
    channelBox.onChange = [this, change]
    {
        change ([id = channelBox.getSelectedId()] (EditorModel::View& v) { v.channel = id - 1; });
    };
    responseBox.onChange = [this, change]
    {
        change ([id = responseBox.getSelectedId()] (EditorModel::View& v) { v.response = id - 1; });
    };
    optionsButton.onClick = [this] { showOptions(); };
    freezeButton.onClick = [this] { freezeClicked(); };

    for (auto* child : std::initializer_list<juce::Component*> { &modeControl, &tiltControl, &channelBox, &responseBox,
                                                                 &optionsButton, &freezeButton })
        addAndMakeVisible (child);

    syncControls();
    rebuildBinMap();
}

TonalView::~TonalView() = default;

void TonalView::syncControls()
{
    view = model.getView();

    const auto select = [] (SegmentedControl& control, int segment)
    {
        if (control.selected != segment)
        {
            control.selected = segment;
            control.repaint();
        }
    };

    select (modeControl, view.bandsView ? 1 : 0);
    select (tiltControl, segmentForTilt (view.tilt));
    channelBox.setSelectedId (view.channel + 1, juce::dontSendNotification);
    responseBox.setSelectedId (view.response + 1, juce::dontSendNotification);

    freezeButton.setToggleState (view.frozen, juce::dontSendNotification);
    freezeButton.setButtonText (freezeButtonText (view.frozen));
    freezeButton.setTooltip (freezeButtonTooltip (view.frozen));
}

void TonalView::commitState (const EditorModel::View& next)
{
    const auto previous = view;
    model.setView (next);
    view = next;
    syncControls();

    if (crossoversDiffer (previous.crossovers, view.crossovers) || previous.channel != view.channel)
        rebuildBinMap();

    repaint();
}

void TonalView::rebuildBinMap()
{
    const int bands = bandCountFor (view.crossovers);
    const int row = channelRow (view.channel);
    binToBand = bandMapForCrossovers (view.crossovers);

    referenceBandStatistics = reference != nullptr
                                ? quenlis::referenceBandStatistics (*reference, row, binToBand, bands)
                                : std::vector<float>();
    mixBandLevels = aggregateBands (frame.curves[SpectrumFrame::currentBlock][row], binToBand.data(), bands);
}

void TonalView::showOptions()
{
    auto menu = makePopupMenu (tonalOptionsMenu (view), [safe = juce::Component::SafePointer<TonalView> (this)] (int action)
    {
        if (safe != nullptr)
            safe->chooseOption ((TonalOption) action);
    });

    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton)
                                                  .withMinimumWidth (optionsMenuMinimumWidth));
}

void TonalView::chooseOption (TonalOption option)
{
    auto next = model.getView();
    applyTonalOption (next, option);
    commitState (next);
}

void TonalView::freezeClicked()
{
    // The button has already flipped its own state.
    auto next = model.getView();
    applyFreeze (next, freezeButton.getToggleState(), frame);
    commitState (next);
}

void TonalView::repaintFrameAreas()
{
    if (const auto area = frameArea (layout, getLocalBounds()); ! area.isEmpty())
        repaint (area);
}

void TonalView::setSpectrumFrame (const SpectrumFrame& newFrame)
{
    frame = newFrame;
    hasFrame = frame.frameCount != 0;
    mixBandLevels = aggregateBands (frame.curves[SpectrumFrame::currentBlock][channelRow (view.channel)],
                                    binToBand.data(), bandCountFor (view.crossovers));
    repaintFrameAreas();
}

void TonalView::setReference (std::shared_ptr<const ReferenceCurve> curve)
{
    reference = std::move (curve);
    rebuildBinMap();
    repaint();
}

void TonalView::setCaption (const juce::String& text)
{
    if (text != caption)
    {
        caption = text;
        repaint();
    }
}

void TonalView::tick()
{
    if (const int solo = model.getSoloBand(); solo != cachedSoloBand)
    {
        cachedSoloBand = solo;
        repaint();
    }

    // Everything measured passes through the display transform, in stack buffers.
    const int row = channelRow (view.channel);
    const auto transform = [this] (const float* curve, BandCurve& out)
    {
        applyDisplayTransform (curve, out.data(), view.smoothingOctaves, view.tilt);
        return out.data();
    };

    BandCurve referenceLow, referenceHigh, mix, mixLow, mixHigh;
    const float* shownReferenceLow = nullptr;
    const float* shownReferenceHigh = nullptr;
    const float* shownMix = nullptr;
    const float* shownMixLow = nullptr;
    const float* shownMixHigh = nullptr;

    if (reference != nullptr)
    {
        shownReferenceLow = transform (reference->curves[(size_t) (row * 3)].data(), referenceLow);
        shownReferenceHigh = transform (reference->curves[(size_t) (row * 3 + 2)].data(), referenceHigh);
    }

    if (hasFrame)
    {
        shownMix = transform (frame.curves[SpectrumFrame::currentBlock][row], mix);

        if (view.showMixRange && frame.hasRange != 0)
        {
            shownMixLow = transform (frame.curves[SpectrumFrame::lowBlock][row], mixLow);
            shownMixHigh = transform (frame.curves[SpectrumFrame::highBlock][row], mixHigh);
        }
    }

    range.retarget (measureTonalRange (shownReferenceLow, shownReferenceHigh, shownMix, shownMixLow, shownMixHigh),
                    { reference.get(), row, view.tilt, hasFrame });

    if (range.ease())
        if (const auto area = layout.contentArea.getIntersection (getLocalBounds()); ! area.isEmpty())
            repaint (area);
}

void TonalView::paint (juce::Graphics& g)
{
    bandSoloAreas.clear();

    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (500, 10.0f, 0.11f));
    g.drawText ("TILT", juce::Rectangle<int> (tiltControl.getX() - tiltLabelRight, layout.headerRow.getY(),
                                              tiltLabelBoxWidth, layout.headerRow.getHeight()),
                juce::Justification::centredRight, false);
}

void TonalView::resized()
{
    syncControls();
    rebuildBinMap();

    layout = TonalLayout::compute (getWidth(), getHeight(), SegmentedControl::naturalWidth (modeControl.items),
                                   SegmentedControl::naturalWidth (tiltControl.items));
    modeControl.setBounds (layout.modeControl);
    tiltControl.setBounds (layout.tiltControl);
    channelBox.setBounds (layout.channelBox);
    responseBox.setBounds (layout.responseBox);
    optionsButton.setBounds (layout.optionsButton);
    freezeButton.setBounds (layout.freezeButton);
}

juce::String TonalView::tooltipAt (juce::Point<float> position) const
{
    TonalTooltipState state;
    state.chips = { layout.chipRow.toFloat(), bandCountFor (view.crossovers) };
    state.bandSoloAreas = bandSoloAreas;
    state.soloBand = model.getSoloBand();
    state.bandsView = view.bandsView;
    state.hasFrame = hasFrame;
    state.bandStatistics = &referenceBandStatistics;
    state.mixBandLevels = &mixBandLevels;
    return tonalTooltip (state, position);
}

juce::String TonalView::getTooltip()
{
    return tooltipAt (getMouseXYRelative().toFloat());
}

} // namespace quenlis
