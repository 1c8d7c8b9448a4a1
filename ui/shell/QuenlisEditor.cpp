#include "QuenlisEditor.h"

#include "ui/base/EditorScale.h"
#include "HostDescription.h"
#include "MainView.h"
#include "library/LibraryService.h"
#include "plugin/DisplayDefaults.h"
#include "plugin/QuenlisProcessor.h"
#include "ui/base/Theme.h"

namespace quenlis
{

namespace
{

constexpr int cornerSize = 18;

/** A host that keeps imposing its size gets it after this many answers. */
constexpr int maxHostProposalAnswers = 3;

} // namespace

/** The window's size limits and natural shape, kept for the sizes a user drags (the resize corner,
    a standalone window's border). A size that fills the window's parent is the plug-in wrapper
    fitting the editor to the window its host gave it: that is taken as it is, so the editor never
    lies larger than the host's window (the editor shows its content whole at any size). */
class QuenlisEditor::Constrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit Constrainer (QuenlisEditor& e) : editor (e) {}

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right) override
    {
        if (! fillsParent (bounds))
            juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
    }

private:
    bool fillsParent (juce::Rectangle<int> bounds) const
    {
        auto* parent = editor.getParentComponent();

        if (parent == nullptr)
            return false;

        const auto area = editor.getLocalArea (parent, parent->getLocalBounds());
        return bounds.getWidth() == area.getWidth() && bounds.getHeight() == area.getHeight();
    }

    QuenlisEditor& editor;
};

/** The framework's bottom-right resize corner, telling the editor that a size comes from it and
    while it is held. */
class QuenlisEditor::Corner : public juce::ResizableCornerComponent
{
public:
    explicit Corner (QuenlisEditor& e)
        : juce::ResizableCornerComponent (&e, e.getConstrainer()), editor (e) {}

    void mouseDown (const juce::MouseEvent& e) override
    {
        editor.cornerHeld = true;
        juce::ResizableCornerComponent::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        const juce::ScopedValueSetter<bool> byCorner (editor.resizingByCorner, true);
        juce::ResizableCornerComponent::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        editor.cornerHeld = false;
        juce::ResizableCornerComponent::mouseUp (e);
    }

private:
    QuenlisEditor& editor;
};

QuenlisEditor::QuenlisEditor (QuenlisProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      hostWindow (*this, p.wrapperType == juce::AudioProcessor::wrapperType_LV2)
{
    setLookAndFeel (&lookAndFeel);
    processor.setEditorOpen (true);

    mainView = std::make_unique<MainView> (static_cast<EditorModel&> (*this));
    mainView->onPreferredSizeChanged = [this] { setUiScale (chosenScale); };
    mainView->onScaleSettingChanged = [this] { setUiScale (processor.getLibraryService().getSettings().uiScale); };
    addAndMakeVisible (*mainView);

    // The framework's corner, made here so that the editor knows the sizes it sets.
    setResizable (true, false);
    constrainer = std::make_unique<Constrainer> (*this);
    setConstrainer (constrainer.get());
    corner = std::make_unique<Corner> (*this);
    addChildComponent (*corner);
    corner->setAlwaysOnTop (true);

    setWantsKeyboardFocus (true);
    setOpaque (true);
    setUiScale (processor.getLibraryService().getSettings().uiScale);

    // Each time the window comes on screen it takes the saved scale, which may have changed
    // while a host kept this window hidden, and the host's window, which may be of a size it
    // remembered, follows.
    hostWindow.onShown = [this]
    {
        savePendingScale();

        const auto saved = processor.getLibraryService().getSettings().uiScale;

        // A host's frame the user dragged keeps its shape: the window shows the scale saved for it.
        if (sizedByHostFrame && ! uiScaleNeedsSaving (saved, chosenScale))
            return;

        setUiScale (uiScaleNeedsSaving (saved, chosenScale) ? saved : chosenScale);
    };

    // A host that keeps its window larger than the editor asked for gets it filled: the plug-in
    // window takes the host's whole area, and the editor shows its content there. The chosen
    // scale stays as it was. A corner held still keeps the size it made until it is let go.
    hostWindow.onAreaToFill = [this] (juce::Point<int> size)
    {
        auto* window = getTopLevelComponent();

        if (window == this || cornerHeld)
            return;

        const juce::ScopedValueSetter<bool> filling (fillingHostArea, true);
        window->setSize (size.x, size.y);
    };
}

QuenlisEditor::~QuenlisEditor()
{
    // A scale changed just before the window closed is still saved.
    savePendingScale();

    processor.setEditorOpen (false);
    mainView.reset();
    setLookAndFeel (nullptr);
}

void QuenlisEditor::setUiScale (float scale)
{
    chosenScale = clampUiScale (scale);

    const auto fit = getWindowFit();
    uiScale = fit.limit (chosenScale);
    limitedForArea = fit.usableArea;

    const int w = fit.naturalWidth;
    const int h = fit.naturalHeight;
    const auto limits = editorSizeLimits (w, h, fit.largestScale());

    {
        const juce::ScopedValueSetter<bool> applying (applyingScale, true);

        // The limits go straight to the constrainer: setResizeLimits() would first fit the
        // current size to them, a pixel off the scale's rounding, and hosts would be asked for
        // that size too.
        if (auto* c = getConstrainer())
        {
            c->setFixedAspectRatio (limits.aspectRatio);
            c->setSizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
        }

        setSize (scaledSide (w, uiScale), scaledSide (h, uiScale));
        resized();
    }
}

void QuenlisEditor::resized()
{
    if (mainView == nullptr)
        return;

    const int w = MainView::preferredWidth (*this);
    const int h = MainView::preferredHeight (*this);

    const juce::Point<int> size (getWidth(), getHeight());
    sizedByHostFrame = false;

    if (applyingScale)
    {
        hostWindow.follow (size);
    }
    else if (fillingHostArea)
    {
        // The host's area, which it keeps larger than the editor asked for.
    }
    else if (! resizingByCorner && hostWindow.isHandedBack (size))
    {
        // The host's old size, handed back before its window took the smaller one.
    }
    else if (! resizingByCorner && hostWindow.isOpening() && ! hostWindow.isAloneInFrame())
    {
        answerHostProposal();
    }
    else
    {
        uiScale = scaleForWindow (getWidth(), getHeight(), w, h);
        chosenScale = uiScale;
        startTimer (uiScaleSaveDelayMs);

        if (resizingByCorner)
        {
            hostProposalsAnswered = 0;
            hostWindow.follow (size);
        }
        else
        {
            sizedByHostFrame = true;
            hostWindow.took (size);
        }
    }

    if (corner != nullptr)
    {
        auto* peer = getPeer();
        corner->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
        corner->setVisible (peer == nullptr || ! (peer->isFullScreen() || peer->isKioskMode()));
    }

    mainView->setBounds (0, 0, w, h);

    const auto place = placeContent (getWidth(), getHeight(), w, h);
    mainView->setTransform (juce::AffineTransform::scale (place.scaleX, place.scaleY)
                                .translated ((float) place.x, (float) place.y));
    repaint();
}

juce::Rectangle<float> QuenlisEditor::contentArea() const
{
    if (mainView == nullptr)
        return getLocalBounds().toFloat();

    return mainView->getLocalBounds().toFloat().transformedBy (mainView->getTransform());
}

void QuenlisEditor::paint (juce::Graphics& g)
{
    // The window's backdrop around the main view where the window has another shape: the colour
    // of the main view's top edge above it, of its bottom edge below it.
    const auto content = contentArea();
    const auto inside = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (content.getX()),
                                                                  (int) std::ceil (content.getY()),
                                                                  (int) std::floor (content.getRight()),
                                                                  (int) std::floor (content.getBottom()));
    g.excludeClipRegion (inside);
    g.setGradientFill (windowBackdrop (-content.getY(), content.getHeight()));
    g.fillAll();
}

void QuenlisEditor::answerHostProposal()
{
    const int w = MainView::preferredWidth (*this);
    const int h = MainView::preferredHeight (*this);

    if (getWidth() == scaledSide (w, uiScale) && getHeight() == scaledSide (h, uiScale))
    {
        hostProposalsAnswered = 0;
        return;
    }

    if (hostProposalsAnswered >= maxHostProposalAnswers)
        return;

    // Asked for after the host's resize has run its course: the wrappers pass on a size the
    // editor sets only outside their own resizing.
    ++hostProposalsAnswered;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuenlisEditor> (this)]
    {
        if (safe != nullptr)
            safe->setUiScale (safe->chosenScale);
    });
}

void QuenlisEditor::parentSizeChanged()
{
    // When the window grows by its own request, the host resizes its window afterwards; the
    // repaint the new size asked for was cut to the host window's old size and the rest would stay
    // unpainted until something else repainted it.
    repaint();
}

void QuenlisEditor::parentHierarchyChanged()
{
    if (mainView != nullptr && getWindowFit().usableArea != limitedForArea)
        setUiScale (chosenScale);
}

WindowFit QuenlisEditor::getWindowFit()
{
    WindowFit fit;
    fit.naturalWidth = MainView::preferredWidth (*this);
    fit.naturalHeight = MainView::preferredHeight (*this);

    // A window on no display yet is not limited; it is once the host shows it.
    if (getPeer() != nullptr)
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
            fit.usableArea = display->userArea;

    return fit;
}

void QuenlisEditor::savePendingScale()
{
    if (isTimerRunning())
        timerCallback();
}

void QuenlisEditor::timerCallback()
{
    stopTimer();

    auto& service = processor.getLibraryService();

    if (! uiScaleNeedsSaving (service.getSettings().uiScale, chosenScale))
        return;

    auto settings = service.getSettings();
    settings.uiScale = chosenScale;
    service.setSettings (settings);
}

bool QuenlisEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown()
        || key.getTextCharacter() != 'b')
        return false;

    if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return false;

    processor.setListenB (! processor.listenState().bSelected);
    return true;
}

//==============================================================================
bool QuenlisEditor::getMeterSnapshot (MeterSnapshot& out)                 { return processor.getMeterSnapshot (out); }
const SpectrumFrame* QuenlisEditor::getNewSpectrumFrame()                  { return processor.getSpectrumWorker().spectrumFrames.takeNew(); }
const ScopeFrame* QuenlisEditor::getNewScopeFrame()                        { return processor.getSpectrumWorker().scopeFrames.takeNew(); }
ProtectionStatus QuenlisEditor::getProtectionStatus()                      { return processor.getProtectionStatus(); }
void QuenlisEditor::setProtectionArmed (bool armed)                        { processor.setProtectionArmed (armed); }
void QuenlisEditor::resetProtection()                                      { processor.resetProtection(); }
void QuenlisEditor::setMono (bool mono)                                    { processor.setMono (mono); }
bool QuenlisEditor::isMono()                                               { return processor.isMono(); }
void QuenlisEditor::resetMeters()                                          { processor.resetMeters(); }
EditorModel::View QuenlisEditor::getView()                                 { return processor.getView (viewReadAfterRestores); }
std::uint32_t QuenlisEditor::getRestoreCount()                             { return processor.getRestoreCount(); }
const Settings& QuenlisEditor::getSettings()                                { return processor.getLibraryService().getSettings(); }
LibraryService& QuenlisEditor::getLibraryService()                         { return processor.getLibraryService(); }
juce::String QuenlisEditor::getReferenceId()                               { return processor.getReferenceId(); }
juce::String QuenlisEditor::getReferenceName()                             { return processor.getReferenceName(); }
void QuenlisEditor::setReference (const juce::String& id, const juce::String& name) { processor.setReference (id, name); }
void QuenlisEditor::settingsChanged()                                      { processor.settingsChanged(); }
ListenState QuenlisEditor::getListenState()                                { return processor.listenState(); }
void QuenlisEditor::setListenB (bool b)                                    { processor.setListenB (b); }
void QuenlisEditor::restartPlayback()                                      { processor.getListenController().restartRegion(); }
void QuenlisEditor::seekTo (double seconds)                                { processor.getListenController().seek (seconds); }
void QuenlisEditor::selectRegion (const juce::String& regionId)            { processor.getListenController().selectRegion (regionId); }
void QuenlisEditor::setRegions (const std::vector<ReferenceCurve::Region>& r) { processor.getListenController().setRegions (r); }
void QuenlisEditor::relinkSource (const juce::File& audioFile)             { processor.getListenController().relinkSource (audioFile); }
int QuenlisEditor::getSoloBand()                                           { return processor.getSoloBand(); }
void QuenlisEditor::setSoloBand (int band)                                 { processor.setSoloBand (band); }

// The views edit the View they last read (each reads it again just before an edit). Read before a
// restore, the edit is dropped, and the main view shows the restored state at its next tick.
void QuenlisEditor::setView (const View& view)
{
    auto& service = processor.getLibraryService();
    const auto before = processor.getView();

    if (! processor.applyViewEdit (view, viewReadAfterRestores))
        return;

    if (displayDefaultsDiffer (before, view))
        service.setDisplayDefaults (displayDefaultsFrom (service.getSettings().displayDefaults, view));
}

juce::String QuenlisEditor::getHostDescription()
{
    return hostDescription (juce::PluginHostType().getHostDescription(), processor.wrapperType);
}

} // namespace quenlis
