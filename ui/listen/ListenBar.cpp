#include "ListenBar.h"

#include "ListenTexts.h"
#include "RegionMenus.h"
#include "RegionPopover.h"
#include "WaveformImage.h"
#include "ui/shell/Fonts.h"
#include "ui/shell/SymbolText.h"
#include "ui/shell/Theme.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    constexpr float dragThreshold = 3.0f;           // px a press moves before it drags
    constexpr float hoverRepaintDistance = 0.5f;    // px the pointer moves before the hover line follows
    constexpr double playheadRepaintSeconds = 0.0001;
    constexpr float wheelScrollStep = 120.0f;       // px per unit of wheel delta
    constexpr int labelStripHeight = 13;            // px above the waveform image for the region labels
    constexpr int menuItemHeight = 28;              // px
    constexpr int regionMenuWidth = 240, addMenuWidth = 250;   // px

    const juce::Colour barBackground { 0x5a10131e };
    const juce::Colour knobColour { 0xffcfd6e2 };
    const juce::Colour handleGrip { 0xff14183a };

    juce::String utf8 (const char* text)     { return juce::String (juce::CharPointer_UTF8 (text)); }

    void drawSwitch (juce::Graphics& g, float x, float y, bool on)
    {
        g.setColour (on ? Theme::lilac : Theme::textDim);
        g.fillRoundedRectangle (x, y, 28.0f, 15.0f, 7.5f);
        g.setColour (knobColour);
        g.fillEllipse ((on ? x + 15.0f : x + 2.0f), y + 2.0f, 11.0f, 11.0f);
    }

    void strokeDashed (juce::Graphics& g, const juce::Path& path, float width, float on, float off)
    {
        juce::Path dashed;
        const float dashes[] { on, off };
        juce::PathStrokeType (width).createDashedStroke (dashed, path, dashes, 2);
        g.fillPath (dashed);
    }

    juce::Path linePath (float x0, float y0, float x1, float y1)
    {
        juce::Path p;
        p.startNewSubPath (x0, y0);
        p.lineTo (x1, y1);
        return p;
    }
}

juce::File locateStartFolder (const juce::String& sourcePath)
{
    if (juce::File::isAbsolutePath (sourcePath))
    {
        const auto folder = juce::File (sourcePath).getParentDirectory();

        if (folder.isDirectory())
            return folder;
    }

    return existingFolderFor (juce::File::getSpecialLocation (juce::File::userMusicDirectory));
}

//==============================================================================
ListenBar::ListenBar (EditorModel& m) : model (m)
{
    abSwitch.onChange = [this] (bool b)
    {
        model.setListenB (b);
        refresh();
    };

    compareTo.onChange = [this] (int index) { setUseRegionForCurve (index == 1); };

    addAndMakeVisible (abSwitch);
    addAndMakeVisible (compareTo);

    listen = model.getListenState();
    view = model.getView();
}

ListenBar::~ListenBar()
{
    if (popover != nullptr)
        if (auto* parent = popover->getParentComponent())
            parent->removeChildComponent (popover.get());
}

double ListenBar::duration() const noexcept
{
    if (curve == nullptr || ! std::isfinite (curve->durationSeconds))
        return 0.0;

    return std::max (curve->durationSeconds, 0.0);
}

WaveformMapping ListenBar::mapping() const noexcept
{
    return { (float) layout.waveformArea.getX(), (float) layout.waveformArea.getWidth(), duration() };
}

bool ListenBar::waveformPresent() const noexcept
{
    return curve != nullptr && duration() > 0.0;
}

bool ListenBar::buttonShown() const noexcept
{
    return curve != nullptr && listen.state != ListenStatus::capture;
}

ChipLayout ListenBar::chips() const noexcept
{
    return { layout.chipStrip, (int) regions.size(), chipScroll };
}

juce::String ListenBar::selectedId() const
{
    return selectedRegionId (regions, view.listenRegion);
}

RegionHit ListenBar::regionHitAt (float x) const
{
    return quenlis::regionHitAt (regions, mapping(), x);
}

//==============================================================================
void ListenBar::setReference (std::shared_ptr<const ReferenceCurve> newCurve)
{
    const bool same = curve != nullptr && newCurve != nullptr && curve->id == newCurve->id;
    curve = std::move (newCurve);

    if (! same)
    {
        // Another reference: a gesture or an open card of the old one must not carry its
        // regions over into the new one's file.
        cancelPendingStart();
        popover.reset();
        dragMode = noDrag;
        dragIndex = -1;
        dragging = false;
    }

    if (dragMode == noDrag && popover == nullptr)
        regions = curve != nullptr ? curve->regions : std::vector<ReferenceCurve::Region>();

    updateCompareControl();
    rebuildWaveformImage();
    repaint();
}

void ListenBar::actionDone()
{
    rebuildWaveformImage();
    repaint();

    if (onChange)
        onChange();
}

void ListenBar::turnOffComparisonWithoutRegion()
{
    view = model.getView();

    if (view.listenRegion.isEmpty() && view.compareRegion)
    {
        view.compareRegion = false;
        model.setView (view);
    }
}

void ListenBar::selectRegion (const juce::String& regionId)
{
    model.selectRegion (regionId);
    turnOffComparisonWithoutRegion();
    actionDone();
}

void ListenBar::playFrom (double seconds)
{
    model.seekTo (seconds);
    turnOffComparisonWithoutRegion();
    actionDone();
}

void ListenBar::setUseRegionForCurve (bool on)
{
    view = model.getView();
    view.compareRegion = on && findRegionIndex (regions, view.listenRegion) >= 0;
    model.setView (view);

    const int segment = view.compareRegion ? 1 : 0;

    if (compareTo.selected != segment)
    {
        compareTo.selected = segment;
        compareTo.repaint();
    }

    actionDone();
}

void ListenBar::commitRegions()
{
    sortRegionsByStart (regions);
    model.setRegions (regions);
    actionDone();
}

//==============================================================================
void ListenBar::refresh()
{
    const auto newListen = model.getListenState();
    const auto newView = model.getView();

    const bool changed = listenDisplayChanged (listen, newListen, view, newView);
    const bool regionChanged = view.listenRegion != newView.listenRegion;
    const bool missingChanged = (listen.state == ListenStatus::fileMissing) != (newListen.state == ListenStatus::fileMissing);
    const double oldPosition = listen.position;

    listen = newListen;
    view = newView;

    if (regionChanged)
        rebuildWaveformImage();

    if (missingChanged)
        resized();

    const bool ready = listen.state == ListenStatus::ready;
    const bool bShown = listen.bSelected && ready;

    if (abSwitch.bSelected != bShown || abSwitch.bAvailable != ready)
    {
        abSwitch.bSelected = bShown;
        abSwitch.bAvailable = ready;
        abSwitch.repaint();
    }

    updateCompareControl();

    const auto text = listenStatusText (listen, curve != nullptr, regions, view.listenRegion);

    if (text != statusText)
    {
        statusText = text;
        repaint (layout.titleRow.getIntersection (getLocalBounds()));
    }

    if (changed)
        repaint();
    else if (std::abs (listen.position - oldPosition) > playheadRepaintSeconds)
        repaint (playheadRepaintArea (layout.waveformArea, duration(), oldPosition, listen.position)
                     .getIntersection (getLocalBounds()));
}

void ListenBar::updateCompareControl()
{
    // Without a selected region of this reference the values are the whole track's, whatever
    // the View still says until the controller stores it.
    const bool enabled = findRegionIndex (regions, view.listenRegion) >= 0;
    const int segment = view.compareRegion && enabled ? 1 : 0;

    if (compareTo.selected != segment)
    {
        compareTo.selected = segment;
        compareTo.repaint();
    }

    compareTo.setEnabled (enabled);
    compareTo.setAlpha (enabled ? 1.0f : 0.5f);
}

void ListenBar::resized()
{
    layout = computeListenLayout (getWidth(), getHeight(), listen.state == ListenStatus::fileMissing);
    abSwitch.setBounds (layout.abSwitch);
    compareTo.setVisible (layout.compareVisible);
    compareTo.setBounds (layout.compareControl);
    rebuildWaveformImage();
}

void ListenBar::rebuildWaveformImage()
{
    levels = waveformLevels (curve.get());

    WaveformPicture picture;
    picture.width = (float) layout.waveformArea.getWidth();
    picture.height = (float) std::max (layout.waveformArea.getHeight() - labelStripHeight, 0);
    picture.duration = duration();
    picture.levels = &levels;
    picture.regions = &regions;
    picture.selected = view.listenRegion.isEmpty() ? -1 : findRegionIndex (regions, view.listenRegion);

    waveformImage = renderWaveformImage (picture, waveformScale);
    ++waveformRenders;
}

juce::String ListenBar::getTooltip()
{
    const auto p = getMouseXYRelative().toFloat();
    const auto spot = tooltipAt (tooltipSpots, p);
    return spot.isNotEmpty() ? spot : juce::SettableTooltipClient::getTooltip();
}

void ListenBar::cancelPendingStart()
{
    pendingStart = -1.0;
    setWantsKeyboardFocus (false);
}

bool ListenBar::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && key.getModifiers() == juce::ModifierKeys()
        && pendingStart >= 0.0)
    {
        cancelPendingStart();
        repaint();
        return true;
    }

    return false;
}

//==============================================================================
void ListenBar::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    int part = hoverNothing, index = -1;
    juce::String hint, tip;

    if (layout.matchPill.contains (p))
    {
        part = hoverPill;
        tip = listenTooltips::matchLevel;
    }
    else if (buttonShown() && layout.actionButton.contains (p))
    {
        part = hoverButton;
        const bool locates = listen.state == ListenStatus::fileMissing || listen.state == ListenStatus::unreadable;
        tip = locates ? listenTooltips::locate : listenTooltips::restart;
    }
    else if (waveformPresent() && layout.waveformArea.toFloat().contains (p))
    {
        part = hoverWaveform;
        const auto s = mapping().timeAt (p.x);
        hint = waveformHoverHint (regions, regionHitAt (p.x), s, pendingStart >= 0.0,
                                  listen.state == ListenStatus::ready, selectedId());
    }
    else if (layout.chipStrip.toFloat().contains (p))
    {
        const int chip = chips().chipAt (p.x);

        if (chip >= 0)
        {
            part = hoverChips;
            index = chip;

            if (chip < (int) regions.size())
                tip = listenTooltips::chip;
        }
    }

    if (part == hoverPart && index == hoverIndex && hint == hoverHint)
    {
        if (part == hoverWaveform && std::abs (p.x - hoverX) > hoverRepaintDistance)
        {
            hoverX = p.x;
            repaint();
        }
    }
    else
    {
        hoverPart = part;
        hoverIndex = index;
        hoverHint = hint;
        hoverX = part == hoverWaveform ? p.x : -1.0f;
        repaint();
    }

    setTooltip (tip);
}

void ListenBar::mouseExit (const juce::MouseEvent&)
{
    hoverPart = hoverNothing;
    hoverIndex = -1;
    hoverX = -1.0f;
    hoverHint = {};
    repaint();
}

juce::MouseCursor ListenBar::getMouseCursor()
{
    if (hoverPart == hoverPill || hoverPart == hoverButton || hoverPart == hoverChips)
        return juce::MouseCursor::PointingHandCursor;

    if (hoverPart == hoverWaveform && hoverX >= 0.0f && waveformPresent())
    {
        if (dragMode == edgeDrag)
            return juce::MouseCursor::LeftRightResizeCursor;

        if (dragMode == moveDrag)
            return juce::MouseCursor::DraggingHandCursor;

        const auto hit = regionHitAt (hoverX);

        if (hit.index < 0)
            return juce::MouseCursor::CrosshairCursor;

        return hit.edge != 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::DraggingHandCursor;
    }

    return juce::MouseCursor::NormalCursor;
}

void ListenBar::mouseDown (const juce::MouseEvent& e)
{
    if (popover != nullptr)
        popover->close();

    const auto p = e.position;
    dragging = false;
    pressX = p.x;
    dragMode = noDrag;

    if (! layout.waveformArea.toFloat().contains (p) || ! waveformPresent()
        || e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        return;

    const auto map = mapping();
    const double s = map.timeAt (p.x);

    if (pendingStart >= 0.0)
    {
        const double lo = std::min (s, pendingStart), hi = std::max (s, pendingStart);
        cancelPendingStart();

        if (hi - lo >= minimumRegionSeconds)
            addRegion ({ {}, {}, lo, hi, true });

        repaint();
        return;
    }

    const auto hit = regionHitAt (p.x);
    pressTime = s;
    dragIndex = hit.index;

    if (hit.index < 0)
        dragMode = newRangeDrag;
    else if (hit.edge != 0)
    {
        dragMode = edgeDrag;
        dragEdge = hit.edge;
    }
    else
        dragMode = moveDrag;

    if (dragIndex >= 0 && dragIndex < (int) regions.size())
    {
        dragOrigStart = regions[(size_t) dragIndex].start;
        dragOrigEnd = regions[(size_t) dragIndex].end;
    }

    dragAnchor = dragCurrent = s;
}

void ListenBar::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == noDrag)
        return;

    const auto p = e.position;

    if (std::abs (p.x - pressX) > dragThreshold)
        dragging = true;

    if (! dragging)
        return;

    hoverX = p.x;
    hoverPart = hoverWaveform;
    const double s = mapping().timeAt (p.x);

    if (dragMode == newRangeDrag)
    {
        dragCurrent = s;
        hoverHint = {};
    }
    else if (dragIndex >= 0 && dragIndex < (int) regions.size())
    {
        auto& r = regions[(size_t) dragIndex];

        if (dragMode == edgeDrag)
        {
            if (dragEdge < 0)
                dragStartEdge (r, s);
            else
                dragEndEdge (r, s);

            hoverHint = edgeDragHint (r, dragEdge, s);
        }
        else
        {
            dragRegion (r, s, pressTime, dragOrigStart, dragOrigEnd, duration());
            hoverHint = regionLabel (r);
        }

        rebuildWaveformImage();
    }

    repaint();
}

void ListenBar::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool secondary = e.mods.isRightButtonDown() || e.mods.isCtrlDown() || e.mods.isPopupMenu();

    if (dragMode != noDrag)
    {
        const int mode = dragMode;
        dragMode = noDrag;
        hoverHint = {};

        if (mode == newRangeDrag)
        {
            const double lo = std::min (dragAnchor, dragCurrent), hi = std::max (dragAnchor, dragCurrent);

            if (dragging && hi - lo >= minimumRegionSeconds)
                addRegion ({ {}, {}, lo, hi, true });

            if (! dragging && ! secondary && listen.state == ListenStatus::ready)
                playFrom (pressTime);

            repaint();
            return;
        }

        if (dragIndex >= 0 && dragIndex < (int) regions.size())
        {
            const auto id = regions[(size_t) dragIndex].id;
            const bool range = ! regions[(size_t) dragIndex].isStartPoint();

            if (! dragging)
            {
                if (id == selectedId() && range && listen.state == ListenStatus::ready)
                    playFrom (pressTime);
                else
                    selectRegion (id);
            }
            else
            {
                commitRegions();

                if (id == selectedId())
                    selectRegion (id);
            }
        }

        dragIndex = -1;
        repaint();
        return;
    }

    if (secondary)
    {
        if (layout.chipStrip.toFloat().contains (p))
        {
            const int chip = chips().chipAt (p.x);

            if (chip >= 0 && chip < (int) regions.size())
                showRegionMenu (chip, p.toInt());
        }
        else if (layout.waveformArea.toFloat().contains (p))
        {
            const auto hit = regionHitAt (p.x);

            if (hit.index >= 0)
                showRegionMenu (hit.index, p.toInt());
        }

        return;
    }

    if (layout.matchPill.contains (p))
        toggleMatchLevel();
    else if (buttonShown() && layout.actionButton.contains (p))
    {
        if (listen.state == ListenStatus::fileMissing || listen.state == ListenStatus::unreadable)
            locateFile();
        else
            model.restartPlayback();
    }
    else if (layout.chipStrip.toFloat().contains (p))
    {
        const int chip = chips().chipAt (p.x);

        if (chip == (int) regions.size())
            showAddMenu();
        else if (chip >= 0)
            selectRegion (regions[(size_t) chip].id);
    }
}

void ListenBar::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto layoutOfChips = chips();

    if (! layout.chipStrip.toFloat().contains (e.position) || ! layoutOfChips.scrolls())
        return;

    chipScroll = std::clamp (chipScroll - wheelScrollStep * (wheel.deltaX + wheel.deltaY), 0.0f, layoutOfChips.maxScroll());
    repaint (layout.chipStrip.getIntersection (getLocalBounds()));
}

void ListenBar::toggleMatchLevel()
{
    view = model.getView();
    view.matchLevel = ! view.matchLevel;
    model.setView (view);
    repaint();
}

//==============================================================================
void ListenBar::addRegion (ReferenceCurve::Region region)
{
    const int index = insertRegion (regions, std::move (region), curve != nullptr ? curve->durationSeconds : 0.0);
    const auto id = regions[(size_t) index].id;

    model.setRegions (regions);
    selectRegion (id);
    openRegionPopover (findRegionIndex (regions, id), true);
}

void ListenBar::showRegionMenu (int index, juce::Point<int> position)
{
    if (index < 0 || index >= (int) regions.size())
        return;

    RegionMenuContext context { regions[(size_t) index].id, listen.position, selectedId(), view.compareRegion };
    const auto entries = regionMenu (regions, index, context.playhead, context.selected, context.compareRegion);

    auto menu = makePopupMenu (entries, [safe = juce::Component::SafePointer<ListenBar> (this), context] (int action)
    {
        if (safe != nullptr)
            safe->runRegionMenuAction (action, context);
    });

    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetScreenArea ({ localPointToGlobal (position), localPointToGlobal (position + juce::Point<int> (1, 1)) })
                            .withMinimumWidth (regionMenuWidth)
                            .withStandardItemHeight (menuItemHeight));
}

void ListenBar::runRegionMenuAction (int action, const RegionMenuContext& context)
{
    const int index = findRegionIndex (regions, context.regionId);

    if (index < 0)
        return;

    auto& r = regions[(size_t) index];
    const double t = std::max (context.playhead, 0.0);

    switch ((RegionMenuAction) action)
    {
        case RegionMenuAction::rename:
            openRegionPopover (index, false);
            break;

        case RegionMenuAction::toggleLoop:
            r.loop = ! r.loop;
            commitRegions();
            break;

        case RegionMenuAction::toggleCompare:
            if (context.compareRegion && context.selected == context.regionId)
            {
                setUseRegionForCurve (false);
            }
            else
            {
                selectRegion (context.regionId);
                setUseRegionForCurve (true);
            }
            break;

        case RegionMenuAction::startToPlayhead:
            r.start = t;
            commitRegions();
            selectRegion (context.regionId);
            break;

        case RegionMenuAction::endToPlayhead:
            r.end = t;
            commitRegions();
            break;

        case RegionMenuAction::remove:
        {
            const bool wasSelected = context.selected == context.regionId;
            removeRegion (regions, context.regionId);
            commitRegions();

            if (wasSelected)
                selectRegion ({});

            break;
        }
    }
}

void ListenBar::showAddMenu()
{
    const double position = listen.position;
    const auto entries = addRegionMenu (position);

    auto menu = makePopupMenu (entries, [safe = juce::Component::SafePointer<ListenBar> (this), position] (int action)
    {
        if (safe != nullptr)
            safe->runAddMenuAction (action, position);
    });

    const auto chip = chips().chipBounds ((int) regions.size()).toNearestInt();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetScreenArea (localAreaToGlobal (chip))
                            .withMinimumWidth (addMenuWidth)
                            .withStandardItemHeight (menuItemHeight));
}

void ListenBar::runAddMenuAction (int action, double position)
{
    const double t = std::max (position, 0.0);

    if (action == (int) AddMenuAction::startPointAtPlayhead)
    {
        addRegion ({ {}, {}, t, -1.0, true });
    }
    else if (action == (int) AddMenuAction::regionFromPlayhead)
    {
        pendingStart = t;
        repaint();

        // The bar takes the keys while a range waits for its end, so that Escape can cancel it.
        setWantsKeyboardFocus (true);

        if (isShowing())
            grabKeyboardFocus();
    }
}

void ListenBar::locateFile()
{
    const auto start = locateStartFolder (listen.sourcePath);
    locateChooser = std::make_unique<juce::FileChooser> ("Locate " + sourceFileName (listen.sourcePath), start, audioFileWildcard());

    locateChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe = juce::WeakReference<ListenBar> (this)] (const juce::FileChooser& chooser)
    {
        if (safe == nullptr)
            return;

        const auto file = chooser.getResult();

        if (file.existsAsFile())
            safe->model.relinkSource (file);
    });
}

void ListenBar::openRegionPopover (int index, bool isNew)
{
    auto* parent = getParentComponent();

    if (index < 0 || index >= (int) regions.size() || parent == nullptr)
        return;

    auto next = std::make_unique<RegionPopover> (*this, index, isNew);
    const auto& r = regions[(size_t) index];
    const int height = r.isStartPoint() ? RegionPopover::startPointHeight : RegionPopover::rangeHeight;
    next->setSize (RegionPopover::width, height);

    popover = std::move (next);
    parent->addAndMakeVisible (*popover);
    popover->setTopLeftPosition (regionPopoverPosition (getBounds(), layout.waveformArea, r.start, duration(),
                                                        RegionPopover::width, height));
    popover->updateNameTooltip();

    auto& editor = popover->getNameEditor();

    if (editor.isShowing())
        editor.grabKeyboardFocus();

    editor.selectAll();
}

//==============================================================================
void ListenBar::paint (juce::Graphics& g)
{
    tooltipSpots.clear();

    const float physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (physicalScale > waveformScale)
    {
        // A denser display than the image was drawn for: draw it again at that density.
        waveformScale = physicalScale;
        rebuildWaveformImage();
    }

    g.fillAll (barBackground);
    g.setColour (Theme::hairline);
    g.fillRect (juce::Rectangle<int> (0, 0, getWidth(), 1));

    paintMatchPill (g);
    paintTitleRow (g);

    if (buttonShown())
        paintActionButton (g);

    paintRegionLabels (g);

    const auto& wa = layout.waveformArea;
    const float top = (float) wa.getY() + (float) labelStripHeight;
    const float drawH = (float) std::max (wa.getHeight() - labelStripHeight, 0);

    if (waveformImage.isValid())
        g.drawImage (waveformImage, juce::Rectangle<float> ((float) wa.getX(), top, (float) wa.getWidth(), drawH));

    paintPointerDecorations (g);
    paintPlayhead (g);
    paintHintRow (g);
    paintChips (g);

    if (layout.compareRow.getWidth() > 0 && layout.compareRow.getHeight() > 0)
    {
        g.setColour (Theme::textMuted);
        g.setFont (Fonts::font (700, 9.5f, 0.1f));
        g.drawText ("COMPARE TO", layout.compareRow.toFloat(), juce::Justification::centredLeft, false);
    }

    paintBubbles (g);
}

void ListenBar::paintMatchPill (juce::Graphics& g)
{
    const auto pill = layout.matchPill;
    const float x = pill.getX(), y = pill.getY(), w = pill.getWidth(), h = pill.getHeight();

    g.setColour (hoverPart == hoverPill ? Theme::lilac.withAlpha ((juce::uint8) 0x99) : faintOutline());
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), h / 2.0f, 1.0f);

    const auto labelFont = Fonts::font (600, 11.5f);
    const juce::String label ("Match level");
    const auto parts = layoutMatchPill (pill, textWidth (labelFont, label));
    drawSwitch (g, parts.switchTrack.getX(), parts.switchTrack.getY(), view.matchLevel);

    g.setColour (Theme::textSecondary);
    g.setFont (labelFont);
    g.drawText (label, parts.label, juce::Justification::centredLeft, false);

    if (showsGainReadout (listen, view.matchLevel))
    {
        const auto font = Fonts::font (700, 11.5f);
        const auto whole = gainReadoutText (listen.gainDb);
        const auto text = fitGainReadout (listen.gainDb, parts.readout.getWidth(),
                                          [&font] (const juce::String& t) { return textWidth (font, t); });

        g.setColour (listen.gainLimited ? Theme::yellow : Theme::lilac);
        g.setFont (font);
        g.drawText (text, parts.readout, juce::Justification::centredLeft, false);

        // What the pill had no room for is told by the tooltip.
        if (text != whole)
            tooltipSpots.push_back ({ text.isEmpty() ? pill : parts.readout, whole });
    }
}

void ListenBar::paintTitleRow (juce::Graphics& g)
{
    const auto row = layout.titleRow.toFloat();
    const float x = row.getX(), y = row.getY(), w = row.getWidth(), h = row.getHeight();
    const float room = w - std::min (w, layout.actionButton.getWidth() + 8.0f);

    const auto nameFont = Fonts::font (700, 9.5f, 0.1f);
    const auto name = curve != nullptr ? curve->name.toUpperCase() : juce::String ("NO REFERENCE");
    const float nw = std::min (room, std::min (textWidth (nameFont, name) + 2.0f, 0.45f * room));

    g.setColour (Theme::textMuted);
    g.setFont (nameFont);
    drawTextWithTooltipSpot (tooltipSpots, g, name, juce::Justification::centredLeft,
                             curve != nullptr ? curve->name : juce::String(), { x, y, std::max (nw, 0.0f), h });

    const float gap = std::min (room - nw, 10.0f);
    g.setColour (listen.bSelected && listen.state == ListenStatus::ready ? juce::Colours::white : Theme::textSecondary);
    g.setFont (Fonts::font (600, 11.0f));
    drawSymbolText (g, statusText, juce::Rectangle<float> (x + nw + gap, y, std::max (room - nw - gap, 0.0f), h));
}

void ListenBar::paintActionButton (juce::Graphics& g)
{
    const auto b = layout.actionButton;
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    g.setColour (hoverPart == hoverButton ? Theme::lilac : Theme::hairline.withAlpha ((juce::uint8) 0x24));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), h / 2.0f, 1.0f);

    const float cx = x + 10.0f, cw = std::max (w - 20.0f, 0.0f);
    const bool locates = listen.state == ListenStatus::fileMissing || listen.state == ListenStatus::unreadable;
    juce::Rectangle<float> textArea (cx, y, cw, h);

    g.setColour (Theme::textPrimary);

    if (! locates)
    {
        static const juce::Path restartIcon = juce::Drawable::parseSVGPath ("M3.5 3v4h4M3.8 7A5 5 0 1 1 4.6 11");
        const float iw = std::min (cw, 14.0f);
        const auto transform = juce::AffineTransform::scale (0.875f).translated (cx + (iw - 14.0f) / 2.0f, y + (h - 14.0f) / 2.0f);
        g.strokePath (restartIcon, juce::PathStrokeType (1.575f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      transform);
        const float gap = std::min (cw - iw, 6.0f);
        textArea = { cx + iw + gap, y, std::max (cw - iw - gap, 0.0f), h };
    }

    g.setFont (Fonts::font (600, 11.5f));
    g.drawText (locates ? utf8 ("Locate file\xe2\x80\xa6") : juce::String ("Restart"), textArea,
                juce::Justification::centredLeft, false);
}

void ListenBar::paintRegionLabels (juce::Graphics& g)
{
    const auto& wa = layout.waveformArea;
    const auto font = Fonts::font (700, 9.0f);
    const auto sel = selectedId();
    const auto labels = placeRegionLabels (regions, mapping(), [&font] (const juce::String& text) { return textWidth (font, text); });

    g.setFont (font);

    for (const auto& label : labels)
    {
        const juce::Rectangle<float> box (label.x, (float) wa.getY(), label.width, 12.0f);
        g.setColour (sel.isNotEmpty() && regions[(size_t) label.index].id == sel ? Theme::lilac : Theme::textMuted);
        g.drawText (label.text, box, juce::Justification::centredLeft, false);

        if (label.text != label.fullText)
        {
            const auto clipped = box.getIntersection (wa.toFloat());

            if (! clipped.isEmpty())
                tooltipSpots.push_back ({ clipped, label.fullText });
        }
    }
}

void ListenBar::paintPointerDecorations (juce::Graphics& g)
{
    const auto& wa = layout.waveformArea;
    const auto map = mapping();
    const float top = (float) wa.getY() + (float) labelStripHeight;
    const float drawH = (float) std::max (wa.getHeight() - labelStripHeight, 0);

    if (dragMode == newRangeDrag && dragging)
    {
        const float xlo = map.xOf (std::min (dragAnchor, dragCurrent)), xhi = map.xOf (std::max (dragAnchor, dragCurrent));
        g.setColour (juce::Colour (0x29ffffff));
        g.fillRect (juce::Rectangle<float> (xlo, top, xhi - xlo, drawH));

        juce::Path outline;
        outline.startNewSubPath (xlo + 0.5f, top + 0.5f);
        outline.lineTo (xhi - 0.5f, top + 0.5f);
        outline.lineTo (xhi - 0.5f, top + drawH - 0.5f);
        outline.lineTo (xlo + 0.5f, top + drawH - 0.5f);
        outline.closeSubPath();
        g.setColour (juce::Colours::white);
        strokeDashed (g, outline, 1.5f, 4.0f, 3.0f);
        return;
    }

    if (dragMode != noDrag || hoverPart != hoverWaveform || hoverX < 0.0f)
        return;

    const auto hit = regionHitAt (hoverX);

    if (hit.index >= 0 && hit.edge != 0)
    {
        const auto& r = regions[(size_t) hit.index];
        const float ex = map.xOf (hit.edge > 0 ? r.end : r.start);
        const float mid = top + drawH / 2.0f;

        g.setColour (juce::Colours::white);
        g.fillRect (juce::Rectangle<float> (ex - 1.5f, top, 3.0f, drawH));
        g.fillRoundedRectangle (ex - 4.0f, mid - 9.0f, 8.0f, 18.0f, 3.0f);
        g.setColour (handleGrip);
        g.fillRect (juce::Rectangle<float> (ex - 1.5f, mid - 5.0f, 1.0f, 10.0f));
        g.fillRect (juce::Rectangle<float> (ex + 0.5f, mid - 5.0f, 1.0f, 10.0f));
    }
    else if (hit.index < 0)
    {
        g.setColour (juce::Colour (0xb2ffffff));
        strokeDashed (g, linePath (hoverX, top, hoverX, top + drawH), 1.0f, 3.0f, 3.0f);
    }
}

void ListenBar::paintPlayhead (juce::Graphics& g)
{
    if (listen.position < 0.0 || ! (duration() > 0.0) || listen.state != ListenStatus::ready)
        return;

    const auto& wa = layout.waveformArea;
    const float top = (float) wa.getY() + (float) labelStripHeight;
    const float drawH = (float) std::max (wa.getHeight() - labelStripHeight, 0);
    const float px = mapping().xOf (listen.position);

    if (listen.bSelected)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (juce::Rectangle<float> (px - 1.0f, top, 2.0f, drawH));
        juce::Path head;
        head.addTriangle (px - 5.0f, top, px + 5.0f, top, px, top + 6.0f);
        g.fillPath (head);
    }
    else
    {
        g.setColour (juce::Colour (0x8cffffff));
        strokeDashed (g, linePath (px, top, px, top + drawH), 1.5f, 3.0f, 3.0f);
    }
}

void ListenBar::paintHintRow (juce::Graphics& g)
{
    const auto row = layout.hintRow.toFloat();
    const float x = row.getX(), y = row.getY(), w = row.getWidth(), h = row.getHeight();
    const auto font = Fonts::font (500, 10.0f);
    const auto widthOf = [&font] (const juce::String& text) { return textWidth (font, text); };

    g.setFont (font);
    g.setColour (Theme::textMuted);
    const auto durationText = formatTime (duration());
    g.drawText ("0:00", row, juce::Justification::centredLeft, false);
    g.drawText (durationText, row, juce::Justification::centredRight, false);

    const auto fit = fitHint (hintRowText (curve != nullptr, listen, pendingStart >= 0.0), w, widthOf (durationText), widthOf);

    if (fit.hint.isEmpty())
        return;

    const float x0 = x + (w - fit.total) / 2.0f;
    const float w1 = std::min (fit.total, widthOf (fit.hint) + 1.0f);
    g.drawText (fit.hint, juce::Rectangle<float> (x0, y, w1, h), juce::Justification::centredLeft, false);

    if (! fit.keyed)
        return;

    const float rem = fit.total - w1, cw = std::min (rem, 14.0f);
    const float ox = x0 + w1 + (cw - 13.0f) / 2.0f, oy = y + (h - 13.0f) / 2.0f;

    g.setColour (Theme::textDim);
    g.drawRoundedRectangle (ox + 0.5f, oy + 0.5f, 12.0f, 12.0f, 3.0f, 1.0f);
    g.fillRect (juce::Rectangle<float> (ox + 1.0f, oy + 11.5f, 11.0f, 1.0f));
    g.setColour (Theme::textSecondary);
    g.setFont (Fonts::font (700, 9.0f));
    g.drawText ("B", juce::Rectangle<float> (ox, oy, 13.0f, 13.0f), juce::Justification::centred, false);

    const float gap = std::min (rem - cw, 3.0f);
    g.setColour (Theme::textMuted);
    g.setFont (font);
    g.drawText (keyCapText.trimStart(), juce::Rectangle<float> (x0 + w1 + cw + gap, y, std::max (rem - cw - gap, 0.0f), h),
                juce::Justification::centredLeft, false);
}

void ListenBar::paintChips (juce::Graphics& g)
{
    const auto& strip = layout.chipStrip;

    if (strip.getWidth() <= 0 || strip.getHeight() <= 0)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (strip);

    const auto chipLayout = chips();
    const float cwid = chipLayout.chipWidth();
    const int n = (int) regions.size();
    const int sel = view.listenRegion.isEmpty() ? -1 : findRegionIndex (regions, view.listenRegion);
    const float sy = (float) strip.getY(), sh = (float) strip.getHeight();

    for (int i = 0; i <= n; ++i)
    {
        const float cx = chipLayout.chipX (i);

        if (cwid <= 0.0f || cx + cwid <= (float) strip.getX() || cx >= (float) strip.getRight())
            continue;

        const bool hovered = hoverPart == hoverChips && hoverIndex == i;
        const bool selected = i == sel;
        const juce::Rectangle<float> outline (cx + 0.5f, sy + 0.5f, std::max (cwid - 1.0f, 0.0f), std::max (sh - 1.0f, 0.0f));

        g.setColour (selected ? Theme::lilac.withAlpha ((juce::uint8) 0x38) : juce::Colour (0x08ffffff));
        g.fillRoundedRectangle (cx, sy, cwid, sh, 9.0f);

        if (i == n)
        {
            juce::Path border;
            border.addRoundedRectangle (outline, 9.0f);
            g.setColour (hovered ? Theme::lilac : Theme::hairline.withAlpha ((juce::uint8) 0x40));
            strokeDashed (g, border, 1.0f, 3.0f, 3.0f);

            static const juce::Path plus = juce::Drawable::parseSVGPath ("M8 3v10M3 8h10");
            g.setColour (Theme::lilac);
            g.strokePath (plus, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                          juce::AffineTransform::scale (0.75f).translated (cx + (cwid - 12.0f) / 2.0f,
                                                                           sy + (std::max (0.55f * sh, 0.0f) - 12.0f) / 2.0f));
            g.setFont (Fonts::font (600, 11.5f));
            g.drawText ("Add", juce::Rectangle<float> (cx, sy + sh / 2.0f, cwid, sh / 2.0f), juce::Justification::centredTop, false);
            continue;
        }

        const auto& r = regions[(size_t) i];
        g.setColour (selected ? Theme::lilac : hovered ? Theme::lilac.withAlpha ((juce::uint8) 0xb2) : faintOutline());
        g.drawRoundedRectangle (outline, 9.0f, 1.0f);

        const float bx = cx + 7.0f, cw = std::max (cwid - 14.0f, 0.0f), chh = sh - 12.0f;
        float by = sy + 6.0f;
        const float nh = std::min (std::max (chh, 0.0f), 16.0f);
        const float mh = std::min (chh - nh, 16.0f);
        const float lh = std::min (chh - nh - mh, 12.0f);

        g.setColour (Theme::lilac);
        g.setFont (Fonts::font (800, 13.0f));
        g.drawText (juce::String (i + 1), juce::Rectangle<float> (bx, by, cw, nh), juce::Justification::centredLeft, false);
        by += nh;

        const auto nameFont = Fonts::font (600, 11.5f);
        g.setColour (selected ? juce::Colours::white : Theme::textSecondary);
        g.setFont (nameFont);
        const juce::Rectangle<float> nameRow (bx, by, cw, std::max (mh, 0.0f));
        g.drawText (r.name, nameRow, juce::Justification::centredLeft, true);

        if (textWidth (nameFont, r.name) > cw + 0.5f)
        {
            const auto clipped = nameRow.getIntersection (strip.toFloat());

            if (! clipped.isEmpty())
                tooltipSpots.push_back ({ clipped, juce::String (i + 1) + " " + r.name });
        }

        by += mh;
        g.setColour (Theme::textMuted);
        g.setFont (Fonts::font (500, 9.5f));
        g.drawText (regionLabel (r), juce::Rectangle<float> (bx, by, cw, std::max (lh, 0.0f)), juce::Justification::centredLeft, true);
    }
}

void ListenBar::paintBubbles (juce::Graphics& g)
{
    const auto& wa = layout.waveformArea;
    const auto& mid = layout.middleColumn;
    const auto map = mapping();
    const float by = (float) wa.getY() - 9.0f;

    const auto place = [&mid] (float centre, float bw)
    {
        float bx = centre - bw / 2.0f;

        if (bx < (float) mid.getX())
            return (float) mid.getX();

        return std::min ((float) mid.getX() + (float) std::max (mid.getWidth(), 0) - bw, bx);
    };

    if (dragMode == newRangeDrag && dragging)
    {
        const double lo = std::min (dragAnchor, dragCurrent), hi = std::max (dragAnchor, dragCurrent);
        const auto font = Fonts::font (700, 10.5f);
        g.setFont (font);

        for (const double t : { lo, hi })
        {
            const auto text = formatTime (t);
            const float bw = textWidth (font, text) + 16.0f;
            const float bx = place (map.xOf (t), bw);
            g.setColour (juce::Colours::white);
            g.fillRoundedRectangle (bx, by, bw, 20.0f, 6.0f);
            g.setColour (handleGrip);
            g.drawText (text, juce::Rectangle<float> (bx, by, bw, 20.0f), juce::Justification::centred, false);
        }

        const float top = (float) wa.getY() + (float) labelStripHeight;
        const float drawH = (float) std::max (wa.getHeight() - labelStripHeight, 0);
        g.setColour (juce::Colours::white);
        g.drawText (formatTimeSpan (lo, hi), juce::Rectangle<float> (map.xOf (lo), top, map.xOf (hi) - map.xOf (lo), drawH),
                    juce::Justification::centred, false);
        return;
    }

    if (hoverHint.isEmpty() || hoverX < 0.0f)
        return;

    const auto font = Fonts::font (500, 10.5f);
    const float bw = textWidth (font, hoverHint) + 16.0f;
    const float bx = place (hoverX, bw);

    g.setColour (juce::Colour (0x59000000));
    g.fillRoundedRectangle (bx - 1.0f, by + 2.0f, std::max (bw + 2.0f, 0.0f), 22.0f, 7.0f);
    g.setColour (juce::Colour (0xff0f1322));
    g.fillRoundedRectangle (bx, by, bw, 20.0f, 6.0f);
    g.setColour (juce::Colour (0x29ffffff));
    g.drawRoundedRectangle (bx + 0.5f, by + 0.5f, std::max (bw - 1.0f, 0.0f), 19.0f, 6.0f, 1.0f);
    g.setColour (Theme::textSecondary);
    g.setFont (font);
    g.drawText (hoverHint, juce::Rectangle<float> (bx, by, bw, 20.0f), juce::Justification::centred, false);
}

} // namespace quenlis
