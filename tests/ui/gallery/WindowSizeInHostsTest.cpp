#include "library/LibraryTestSupport.h"
#include "support/UiTestSupport.h"

#include <library/LibraryService.h>
#include <plugin/QuenlisProcessor.h>
#include <ui/sheets/SettingsSheet.h>
#include <ui/sheets/TourMarker.h>
#include <ui/shell/HostWindow.h>
#include <ui/shell/MainView.h>
#include <ui/shell/QuenlisEditor.h>
#include <ui/base/EditorScale.h>
#include <ui/base/WindowFit.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>

// The window's size as hosts really drive it, each host built the way it holds the window on the
// X server: windows inside windows, sizes passed on asynchronously.
namespace quenlis
{
namespace
{

using test::pumpUntil;
constexpr int naturalWidth = 1220, naturalHeight = 822;
constexpr int windowWaitMs = 20000;

/** The window's fit on the display the tests' windows open on. */
WindowFit displayFit()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return { naturalWidth, naturalHeight, display != nullptr ? display->userArea : juce::Rectangle<int>() };
}

/** Lets the message loop run for a while. */
void pumpFor (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    pumpUntil ([end] { return juce::Time::getMillisecondCounter() >= end; }, ms + 1000);
}

/** A processor created as a wrapper creates it, with the wrapper's format. */
std::unique_ptr<QuenlisProcessor> makeProcessor (juce::AudioProcessor::WrapperType format, float savedScale)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (format);
    auto p = std::make_unique<QuenlisProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto& service = p->getLibraryService();
    auto settings = service.getSettings();
    settings.uiScale = savedScale;
    service.setSettings (settings);
    writeTourMarker (p->getLibraryService().getSharedFolder(), pluginTourKey);
    return p;
}

//==============================================================================
/** What the plug-in window sees of an LV2 host: the X window it is put in (ui:parent), ui:resize,
    and the host laying it out (the plug-in window is set here). */
struct Lv2Host
{
    virtual ~Lv2Host() = default;
    virtual void* parentHandle() = 0;
    virtual void uiResize (int w, int h) = 0;

    juce::Component* plugin = nullptr;
};

/** An LV2 host on GTK (jalv.gtk3, Ardour): a top-level window with a menu bar over an area with
    its own X window, in which the plug-in's window sits. A size the plug-in asks for through
    ui:resize becomes the area's minimum: the host grows its window to fit but never shrinks it,
    and whenever it lays out (after a request, after its window changed size) it gives the
    plug-in window the whole area. */
struct GtkLikeHost : juce::Component, Lv2Host, private juce::Timer
{
    static constexpr int menuHeight = 25;

    GtkLikeHost()
    {
        if (x11 != nullptr)
            if (auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay")))
                connection = open (nullptr);

        startTimer (20);
        setOpaque (true);
        setBounds (0, 0, naturalWidth, naturalHeight + menuHeight);
        addToDesktop (0);
        area.setOpaque (true);
        area.setBounds (0, menuHeight, naturalWidth, naturalHeight);
        area.addToDesktop (0, getWindowHandle());
        area.setVisible (true);
        setVisible (true);
    }

    ~GtkLikeHost() override
    {
        stopTimer();
        area.removeFromDesktop();

        if (connection != nullptr)
            if (auto close = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay")))
                close (connection);
    }

    /** A GTK host reads its own connection to the server and sees its window made smaller by
        another client at once. The framework's event loop may leave that news in its queue for a
        while, so this host looks at its window's size on the server. */
    void timerCallback() override
    {
        auto geometry = x11 != nullptr ? reinterpret_cast<GetGeometry> (dlsym (x11, "XGetGeometry")) : nullptr;
        unsigned long root = 0;
        int x = 0, y = 0;
        unsigned int w = 0, h = 0, border = 0, depth = 0;

        if (connection != nullptr && geometry != nullptr && getPeer() != nullptr
            && geometry (connection, (unsigned long) (juce::pointer_sized_uint) getWindowHandle(),
                         &root, &x, &y, &w, &h, &border, &depth) != 0
            && ((int) w < getWidth() || (int) h < getHeight()))
            setSize ((int) w, (int) h);
    }

    void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::grey); }

    void* parentHandle() override               { return area.getWindowHandle(); }

    /** ui:resize */
    void uiResize (int w, int h) override
    {
        minimum = { w, h };

        if (getWidth() < w || getHeight() < h + menuHeight)
            setSize (juce::jmax (getWidth(), w), juce::jmax (getHeight(), h + menuHeight));

        layOutSoon();
    }

    void resized() override                     { layOutSoon(); }

    void layOutSoon()
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<GtkLikeHost> (this)]
        {
            if (safe != nullptr)
                safe->layOut();
        });
    }

    void layOut()
    {
        const auto w = juce::jmax (getWidth(), minimum.x);
        const auto h = juce::jmax (getHeight() - menuHeight, minimum.y);
        area.setBounds (0, menuHeight, w, h);

        if (plugin != nullptr && resizesPlugin)
            plugin->setBounds (0, 0, w, h);
    }

    /** Opaque, as a host's socket is: it paints its whole area. */
    struct Area : juce::Component
    {
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::black); }
    };

    Area area;
    juce::Point<int> minimum;
    bool resizesPlugin = true;      // Ardour's (suil's) doesn't: the framework fixes the window's size hints
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using GetGeometry = int (*) (void*, unsigned long, unsigned long*, int*, int*, unsigned int*, unsigned int*,
                                 unsigned int*, unsigned int*);
    void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* connection = nullptr;
};

/** The plug-in window as the framework's LV2 UI wrapper makes it: a window in the host's area
    holding the editor, asking for the editor's size through ui:resize when the editor changes
    it, and putting the host's size on the editor (constrained) when the host changes its size. */
struct Lv2Window : juce::Component, juce::ComponentListener
{
    Lv2Window (Lv2Host& owner, juce::AudioProcessorEditor& e) : host (owner), editor (e)
    {
        setOpaque (true);
        setSize (editor.getWidth(), editor.getHeight());
        addAndMakeVisible (editor);
        addToDesktop (0, host.parentHandle());
        editor.addComponentListener (this);
        setVisible (true);
        host.plugin = this;
        requestResize();
    }

    ~Lv2Window() override
    {
        host.plugin = nullptr;
        editor.removeComponentListener (this);
        removeChildComponent (&editor);
    }

    void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::black); }

    void resized() override
    {
        const juce::ScopedValueSetter<bool> fromHost (hostResizing, true);
        editor.setBoundsConstrained ({ getWidth(), getHeight() });
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized && ! hostResizing)
            requestResize();
    }

    void requestResize()
    {
        host.uiResize (editor.getWidth(), editor.getHeight());
        setSize (editor.getWidth(), editor.getHeight());
    }

    /** The resize corner pressed, dragged by (dx, dy) in ten steps, held still for holdMs and
        released. */
    void dragCorner (int dx, int dy, int holdMs = 0)
    {
        juce::Component* corner = nullptr;

        for (auto* child : editor.getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
                corner = child;

        ASSERT_NE (corner, nullptr);
        ASSERT_TRUE (corner->isVisible());
        const juce::Point<float> start (9.0f, 9.0f);
        const auto now = juce::Time::getCurrentTime();
        const auto event = [&] (juce::Point<float> p, juce::ModifierKeys mods)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, corner, corner, now, start, now, 1, true);
        };
        const auto left = juce::ModifierKeys::leftButtonModifier;

        corner->mouseDown (event (start, left));

        for (int i = 1; i <= 10; ++i)
        {
            corner->mouseDrag (event (start + juce::Point<float> ((float) (dx * i) / 10.0f, (float) (dy * i) / 10.0f), left));
            pumpFor (30);
        }

        pumpFor (holdMs);
        corner->mouseUp (event (start + juce::Point<float> ((float) dx, (float) dy), {}));
    }

    Lv2Host& host;
    juce::AudioProcessorEditor& editor;
    bool hostResizing = false;
};

/** The editor in an LV2 host's window of the given kind, with the processor and settings behind it. */
template <typename Host>
class HostedLv2Editor : public test::TempHome
{
protected:
    void open (float savedScale)
    {
        processor = makeProcessor (juce::AudioProcessor::wrapperType_LV2, savedScale);
        editor = std::make_unique<QuenlisEditor> (*processor);
        window = std::make_unique<Lv2Window> (host, *editor);
    }

    void TearDown() override
    {
        window.reset();
        editor.reset();
        processor.reset();
        TempHome::TearDown();
    }

    float saved() const     { return processor->getLibraryService().getSettings().uiScale; }

    Host host;
    std::unique_ptr<QuenlisProcessor> processor;
    std::unique_ptr<QuenlisEditor> editor;
    std::unique_ptr<Lv2Window> window;
};

class Lv2HostWindow : public HostedLv2Editor<GtkLikeHost>
{
protected:
    /** The host's window, its area and the editor all at the size of a scale. */
    bool allAt (float scale) const
    {
        const auto w = juce::roundToInt (naturalWidth * scale), h = juce::roundToInt (naturalHeight * scale);
        const auto near = [] (int a, int b) { return std::abs (a - b) <= 2; };
        return near (editor->getWidth(), w) && near (editor->getHeight(), h)
            && near (host.area.getWidth(), w) && near (host.area.getHeight(), h)
            && near (host.getWidth(), w) && near (host.getHeight(), h + GtkLikeHost::menuHeight);
    }

    juce::String sizes() const
    {
        return "host " + juce::String (host.getWidth()) + "x" + juce::String (host.getHeight())
             + ", area " + juce::String (host.area.getWidth()) + "x" + juce::String (host.area.getHeight())
             + ", editor " + juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight());
    }

};

TEST_F (Lv2HostWindow, TheCornerShrinksAndGrowsTheHostsWindowAndTheScaleIsSaved)
{
    open (1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return allAt (1.0f) && editor->isShowing(); }, windowWaitMs)) << sizes();
    pumpFor (200);

    struct Step { const char* name; int dx; };

    for (const auto& step : { Step { "200 px smaller", -200 }, Step { "200 px larger", 200 } })
    {
        SCOPED_TRACE (step.name);
        const auto before = editor->getWidth();
        window->dragCorner (step.dx, step.dx * naturalHeight / naturalWidth);
        pumpFor (1000);                                     // past the 400 ms save

        const auto scale = (float) editor->getWidth() / (float) naturalWidth;
        EXPECT_NEAR (editor->getWidth(), before + step.dx, 4) << sizes();
        EXPECT_TRUE (allAt (scale)) << sizes();
        EXPECT_NEAR (saved(), scale, 0.01f);
        EXPECT_NEAR (Settings::load (Settings::file()).uiScale, scale, 0.01f);
    }
}

TEST_F (Lv2HostWindow, TheSettingsSheetsWindowSizeAppliesAtOnceBothWays)
{
    open (1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return allAt (1.0f); }, windowWaitMs)) << sizes();
    auto& sheet = editor->getMainView().settingsSheet;
    sheet.open();

    for (const int percent : { 150, 100, 75, 125 })
    {
        SCOPED_TRACE (percent);
        const auto scale = (float) percent / 100.0f;
        sheet.content->windowSizeBox.setSelectedId (percent, juce::sendNotificationSync);

        EXPECT_TRUE (pumpUntil ([&] { return allAt (scale); }, windowWaitMs)) << sizes();
        pumpFor (600);                                      // nothing the host did is saved over it
        EXPECT_TRUE (allAt (scale)) << sizes();
        EXPECT_FLOAT_EQ (saved(), scale);
        EXPECT_FLOAT_EQ (Settings::load (Settings::file()).uiScale, scale);
    }
}

TEST_F (Lv2HostWindow, ASavedSizeTooLargeForTheDisplayOpensAtTheLargestThatFitsAndStaysSaved)
{
    const auto fit = displayFit();
    ASSERT_FALSE (fit.usableArea.isEmpty());
    ASSERT_FALSE (fit.fits (2.0f)) << "the display holds the largest window";

    open (2.0f);
    const auto scale = fit.largestScale();
    ASSERT_TRUE (pumpUntil ([&] { return allAt (scale) && editor->isShowing(); }, windowWaitMs)) << sizes();
    pumpFor (600);
    EXPECT_TRUE (allAt (scale)) << sizes();
    EXPECT_FLOAT_EQ (editor->getUiScale(), scale);
    EXPECT_FLOAT_EQ (saved(), 2.0f);
    EXPECT_FLOAT_EQ (Settings::load (Settings::file()).uiScale, 2.0f);

    // The settings sheet offers only the sizes that fit and shows the one in effect.
    auto& sheet = editor->getMainView().settingsSheet;
    sheet.open();
    auto& list = sheet.content->windowSizeBox;

    for (const int percent : { 75, 100, 125, 150, 175, 200 })
        EXPECT_EQ (list.isItemEnabled (percent), fit.fits ((float) percent / 100.0f)) << percent;

    EXPECT_FALSE (list.isItemEnabled (200));
    EXPECT_LE (list.getSelectedId(), (int) std::floor (scale * 100.0f));
    sheet.setVisible (false);

    // The corner stops at the largest size that fits.
    window->dragCorner (300, 300 * naturalHeight / naturalWidth);
    pumpFor (1000);
    EXPECT_TRUE (fit.fits (editor->getUiScale())) << sizes();
    EXPECT_TRUE (allAt (scale)) << sizes();
}

/** Ardour keeps its LV2 window between openings at the size it last had, and makes the new
    plug-in window while that window is hidden and its area still empty (the plug-in window sits
    in a plug that is embedded later). Then it shows the window at its old size, and never resizes
    the plug-in window. The same happens when a session saved with the window open is opened. */
TEST_F (Lv2HostWindow, AHostWindowShownAtAnOldLargerSizeFollowsTheSavedScale)
{
    const float oldScale = 1.25f, savedScale = 0.75f;
    host.setVisible (false);
    host.resizesPlugin = false;
    host.area.setSize (1, 1);
    open (savedScale);
    pumpFor (300);

    host.setSize (juce::roundToInt (naturalWidth * oldScale), juce::roundToInt (naturalHeight * oldScale) + GtkLikeHost::menuHeight);
    host.setVisible (true);

    EXPECT_TRUE (pumpUntil ([&] { return allAt (savedScale) && editor->isShowing(); }, windowWaitMs)) << sizes();
    pumpFor (600);
    EXPECT_TRUE (allAt (savedScale)) << sizes();
    EXPECT_FLOAT_EQ (saved(), savedScale);
}

//==============================================================================
/** An LV2 host on Qt (Qtractor): the plug-in window sits straight in the host's top-level window,
    which takes the first size the plug-in asks for (ui:resize) and keeps it as its smallest. It
    grows to a larger size asked for, but a smaller one leaves its window as it was and the
    plug-in window at the size it made itself. Whenever its window changes size (grown, or its
    frame dragged) it gives the plug-in window its whole size. Its window manager holds the window
    to its smallest size: a resize by another client below it is undone. It paints white. */
struct QtLikeHost : juce::Component, Lv2Host, private juce::Timer
{
    QtLikeHost()
    {
        if (x11 != nullptr)
            if (auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay")))
                connection = open (nullptr);

        startTimer (20);
        setOpaque (true);
        setBounds (0, 0, naturalWidth, naturalHeight);
        addToDesktop (0);
        setVisible (true);
    }

    ~QtLikeHost() override
    {
        stopTimer();

        if (connection != nullptr)
            if (auto close = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay")))
                close (connection);
    }

    void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::white); }

    void* parentHandle() override               { return getWindowHandle(); }

    void uiResize (int w, int h) override
    {
        if (minimum.x == 0)
            minimum = { w, h };

        setSize (juce::jmax (w, minimum.x), juce::jmax (h, minimum.y));
    }

    /** The host's widget: never smaller than its smallest size. */
    juce::Rectangle<int> widgetBounds() const
    {
        return { juce::jmax (getWidth(), minimum.x), juce::jmax (getHeight(), minimum.y) };
    }

    void resized() override
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QtLikeHost> (this)]
        {
            if (safe == nullptr || safe->plugin == nullptr || safe->widgetBounds() == safe->laidOut)
                return;

            safe->laidOut = safe->widgetBounds();
            safe->plugin->setBounds (safe->laidOut);
        });
    }

    /** The window manager: the window's size on the server never stays below the smallest. (A
        real one refuses the request; here it is undone, and the framework may tell this component
        of either size late, so the widget's size is widgetBounds().) */
    void timerCallback() override
    {
        auto geometry = x11 != nullptr ? reinterpret_cast<GetGeometry> (dlsym (x11, "XGetGeometry")) : nullptr;
        auto resize = x11 != nullptr ? reinterpret_cast<ResizeWindow> (dlsym (x11, "XResizeWindow")) : nullptr;
        auto flush = x11 != nullptr ? reinterpret_cast<Flush> (dlsym (x11, "XFlush")) : nullptr;
        unsigned long root = 0;
        int x = 0, y = 0;
        unsigned int w = 0, h = 0, border = 0, depth = 0;
        const auto window = (unsigned long) (juce::pointer_sized_uint) getWindowHandle();

        if (connection == nullptr || geometry == nullptr || resize == nullptr || flush == nullptr || getPeer() == nullptr
            || geometry (connection, window, &root, &x, &y, &w, &h, &border, &depth) == 0)
            return;

        if ((int) w < minimum.x || (int) h < minimum.y)
        {
            resize (connection, window, (unsigned int) juce::jmax ((int) w, minimum.x),
                    (unsigned int) juce::jmax ((int) h, minimum.y));
            flush (connection);
        }
    }

    juce::Point<int> minimum;
    juce::Rectangle<int> laidOut;
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using GetGeometry = int (*) (void*, unsigned long, unsigned long*, int*, int*, unsigned int*, unsigned int*,
                                 unsigned int*, unsigned int*);
    using ResizeWindow = int (*) (void*, unsigned long, unsigned int, unsigned int);
    using Flush = int (*) (void*);
    void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* connection = nullptr;
};

class QtHostWindow : public HostedLv2Editor<QtLikeHost>
{
protected:
    /** The plug-in window fills the host's window and the editor fills the plug-in window. */
    bool fillsHost() const
    {
        return window->getBounds() == host.widgetBounds() && editor->getBounds() == window->getLocalBounds();
    }

    /** The main view lies whole in the editor, at its natural shape, as large as fits. */
    bool shownWhole() const
    {
        auto& view = editor->getMainView();
        const auto content = view.getLocalBounds().toFloat().transformedBy (view.getTransform());
        const auto bounds = editor->getLocalBounds().toFloat();
        return bounds.expanded (0.01f).contains (content)
            && std::abs (view.getTransform().mat00 - view.getTransform().mat11) < 0.002f
            && (std::abs (content.getWidth() - bounds.getWidth()) < 1.01f
                || std::abs (content.getHeight() - bounds.getHeight()) < 1.01f);
    }

    juce::String sizes() const
    {
        auto& view = editor->getMainView();
        return "host " + host.widgetBounds().toString() + ", plug-in window " + window->getBounds().toString() + ", editor " + editor->getBounds().toString()
             + ", content " + view.getLocalBounds().toFloat().transformedBy (view.getTransform()).toString();
    }

    bool showing() const    { return editor->isShowing() && fillsHost(); }

    /** Waits until the window is on screen and past its opening. */
    void waitUntilOpen()
    {
        ASSERT_TRUE (pumpUntil ([&] { return showing(); }, windowWaitMs)) << sizes();
        pumpFor (HostWindow::openingMs + 500);
    }

    /** The host's frame dragged to w x h: it holds, the window fills it and shows the whole editor,
        and, the frame being the user's choice, the scale of the copy shown is saved. */
    void dragFrame (int w, int h)
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        host.setSize (w, h);

        EXPECT_TRUE (pumpUntil ([&] { return window->getWidth() == w && window->getHeight() == h; }, windowWaitMs))
            << sizes();
        pumpFor (600);
        EXPECT_EQ (host.widgetBounds(), juce::Rectangle<int> (w, h)) << sizes();
        EXPECT_TRUE (fillsHost()) << sizes();
        EXPECT_TRUE (shownWhole()) << sizes();
        EXPECT_NEAR (saved(), fittingScale (w, h, naturalWidth, naturalHeight), 0.01f);
    }
};

TEST_F (QtHostWindow, AFrameOfAnotherShapeShowsTheWholeEditor)
{
    open (0.75f);
    waitUntilOpen();
    dragFrame (1150, 900);
    dragFrame (1400, 850);
}

/** Qtractor's frame dragged the moment the window shows, while the editor still counts it as
    opening (and may not yet have seen it come on screen): Qtractor proposes no size of its own,
    so the frame is the user's and holds, also once the window has been on screen a while. */
TEST_F (QtHostWindow, AFrameDraggedAsTheWindowOpensHolds)
{
    open (0.75f);
    ASSERT_TRUE (pumpUntil ([&] { return showing(); }, windowWaitMs)) << sizes();
    dragFrame (1150, 900);
    pumpFor (HostWindow::openingMs);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (1150, 900)) << sizes();
}

TEST_F (QtHostWindow, ASmallerSizeTheHostWontTakeFillsItsWindowAndStaysChosen)
{
    open (1.0f);
    waitUntilOpen();

    // The settings sheet's Window size at 75 %, then the corner dragged 200 px smaller.
    auto& sheet = editor->getMainView().settingsSheet;
    sheet.open();
    sheet.content->windowSizeBox.setSelectedId (75, juce::sendNotificationSync);

    EXPECT_TRUE (pumpUntil ([&] { return editor->getWidth() < naturalWidth; }, windowWaitMs)) << sizes();
    const auto filled = [&] { return fillsHost() && shownWhole(); };
    EXPECT_TRUE (pumpUntil (filled, windowWaitMs)) << "75 %: " << sizes();
    pumpFor (600);
    EXPECT_TRUE (fillsHost() && shownWhole()) << "75 %: " << sizes();
    EXPECT_EQ (host.widgetBounds().getWidth(), naturalWidth) << "the host keeps its first size";
    EXPECT_FLOAT_EQ (saved(), 0.75f);
    EXPECT_FLOAT_EQ (Settings::load (Settings::file()).uiScale, 0.75f);
    EXPECT_FLOAT_EQ (editor->getUiScale(), 0.75f);
    EXPECT_EQ (sheet.content->windowSizeBox.getSelectedId(), 75);
    sheet.setVisible (false);

    window->dragCorner (-200, -200 * naturalHeight / naturalWidth);
    const auto dragged = (float) editor->getWidth() / (float) naturalWidth;
    ASSERT_LT (dragged, 0.9f);

    EXPECT_TRUE (pumpUntil (filled, windowWaitMs)) << "corner: " << sizes();
    pumpFor (600);
    EXPECT_TRUE (fillsHost() && shownWhole()) << "corner: " << sizes();
    EXPECT_EQ (host.widgetBounds().getWidth(), naturalWidth);
    EXPECT_NEAR (saved(), dragged, 0.01f);
    EXPECT_NEAR (editor->getUiScale(), dragged, 0.01f);
}

/** Qtractor's frame dragged larger, then a smaller Window size chosen: Qtractor shrinks its window
    only to its smallest and hands that size back, which is not the user's; the size chosen stays. */
TEST_F (QtHostWindow, ASmallerSizeChosenAfterTheFrameWasDraggedStaysChosen)
{
    open (1.0f);
    waitUntilOpen();
    dragFrame (1400, 850);

    auto& sheet = editor->getMainView().settingsSheet;
    sheet.open();
    sheet.content->windowSizeBox.setSelectedId (75, juce::sendNotificationSync);

    EXPECT_TRUE (pumpUntil ([&] { return host.widgetBounds().getWidth() == naturalWidth && fillsHost(); }, windowWaitMs))
        << sizes();
    pumpFor (600);
    EXPECT_TRUE (fillsHost() && shownWhole()) << sizes();
    EXPECT_FLOAT_EQ (saved(), 0.75f);
    EXPECT_FLOAT_EQ (editor->getUiScale(), 0.75f);
}

/** The corner dragged below the size the host keeps and held still for a while: the window keeps
    the size the corner made until it is let go, then fills the host's window. */
TEST_F (QtHostWindow, ACornerHeldStillKeepsItsSizeUntilLetGo)
{
    open (1.0f);
    waitUntilOpen();

    window->dragCorner (-200, -200 * naturalHeight / naturalWidth, 2000);
    const auto dragged = (float) editor->getWidth() / (float) naturalWidth;
    EXPECT_LT (dragged, 0.9f) << "held: " << sizes();
    EXPECT_EQ (window->getBounds(), editor->getBounds()) << "held: " << sizes();

    EXPECT_TRUE (pumpUntil ([&] { return fillsHost() && shownWhole() && editor->getWidth() == naturalWidth; },
                            windowWaitMs)) << "let go: " << sizes();
    EXPECT_NEAR (saved(), dragged, 0.01f);
}

//==============================================================================
/** A VST3 host's window as Ardour gives one: a top-level window in which the plug-in's view
    has its own X window. The host resizes its window to the size the view asks for (resizeView)
    a moment later, and tells the view its size (onSize) whenever its window changed size. It
    keeps the window when it is closed and shows it again at the size it first had. */
struct Vst3Host : juce::Component
{
    Vst3Host()
    {
        setOpaque (true);
        setBounds (0, 0, naturalWidth, naturalHeight);
        addToDesktop (0);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::black); }

    void resizeView (int w, int h)
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Vst3Host> (this), w, h]
        {
            if (safe != nullptr)
                safe->setSize (w, h);
        });
    }

    void resized() override
    {
        if (onSize)
            onSize (getWidth(), getHeight());
    }

    std::function<void (int, int)> onSize;
};

/** The view as the framework's VST3 wrapper makes it: a window holding the editor that asks the
    host for the editor's size when the editor changes it, and puts a size the host gives on the
    editor without passing that back. */
struct Vst3View : juce::Component
{
    Vst3View (Vst3Host& owner, juce::AudioProcessorEditor& e) : host (owner), editor (e)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        addToDesktop (0, host.getWindowHandle());
        setVisible (true);
        host.onSize = [this] (int w, int h) { setSize (w, h); };
        host.resizeView (getWidth(), getHeight());
    }

    ~Vst3View() override
    {
        host.onSize = nullptr;
        removeChildComponent (&editor);
    }

    void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::black); }

    void childBoundsChanged (juce::Component*) override
    {
        if (! resizingChild)
            host.resizeView (editor.getWidth(), editor.getHeight());
    }

    void resized() override
    {
        const juce::ScopedValueSetter<bool> fromHost (resizingChild, true);
        editor.setBounds (getLocalBounds());
    }

    Vst3Host& host;
    juce::AudioProcessorEditor& editor;
    bool resizingChild = false;
};

class Vst3HostWindow : public test::TempHome
{
protected:
    void TearDown() override
    {
        view.reset();
        editor.reset();
        processor.reset();
        TempHome::TearDown();
    }

    bool allAt (int w, int h) const
    {
        return editor->getWidth() == w && editor->getHeight() == h && host.getWidth() == w && host.getHeight() == h;
    }

    juce::String sizes() const
    {
        return "host " + juce::String (host.getWidth()) + "x" + juce::String (host.getHeight())
             + ", editor " + juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight());
    }

    Vst3Host host;
    std::unique_ptr<QuenlisProcessor> processor;
    std::unique_ptr<QuenlisEditor> editor;
    std::unique_ptr<Vst3View> view;
};

TEST_F (Vst3HostWindow, ASizeTheHostProposesAtOpeningIsNotTheUsersChoice)
{
    const float savedScale = 0.88f;
    const int w = juce::roundToInt (naturalWidth * savedScale), h = juce::roundToInt (naturalHeight * savedScale);
    processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3, savedScale);

    // A new view: once it took its size, the host gives it the size its window had before.
    editor = std::make_unique<QuenlisEditor> (*processor);
    view = std::make_unique<Vst3View> (host, *editor);
    ASSERT_TRUE (pumpUntil ([&] { return allAt (w, h); }, windowWaitMs)) << sizes();
    host.setSize (naturalWidth, naturalHeight);

    EXPECT_TRUE (pumpUntil ([&] { return allAt (w, h); }, windowWaitMs)) << "opened: " << sizes();
    pumpFor (600);
    EXPECT_TRUE (allAt (w, h)) << sizes();
    EXPECT_FLOAT_EQ (processor->getLibraryService().getSettings().uiScale, savedScale);

    // Closed and shown again: the host hides its window, then shows it at the size it first had.
    host.setVisible (false);
    pumpFor (600);
    host.setVisible (true);
    host.setSize (naturalWidth, naturalHeight);

    EXPECT_TRUE (pumpUntil ([&] { return allAt (w, h); }, windowWaitMs)) << "shown again: " << sizes();
    pumpFor (600);
    EXPECT_TRUE (allAt (w, h)) << sizes();
    EXPECT_FLOAT_EQ (processor->getLibraryService().getSettings().uiScale, savedScale);
    EXPECT_FLOAT_EQ (Settings::load (Settings::file()).uiScale, savedScale);

    // Once the window is open, a size from the host is the user's (the host's frame dragged).
    pumpFor (HostWindow::openingMs);
    host.setSize (naturalWidth, naturalHeight);
    pumpFor (600);
    EXPECT_TRUE (allAt (naturalWidth, naturalHeight)) << sizes();
    EXPECT_FLOAT_EQ (processor->getLibraryService().getSettings().uiScale, 1.0f);
}

/** Ardour keeps the view while its window is closed. A scale chosen meanwhile in another
    instance holds when the window is shown again, also over a scale limited to the display. */
TEST_F (Vst3HostWindow, AWindowShownAgainTakesTheScaleSavedMeanwhile)
{
    const auto fit = displayFit();
    const float newScale = 0.75f;
    const int w = scaledSide (naturalWidth, newScale), h = scaledSide (naturalHeight, newScale);

    for (const float oldScale : { 1.25f, 2.0f })
    {
        SCOPED_TRACE (oldScale);
        const auto opened = fit.limit (oldScale);
        const int ow = scaledSide (naturalWidth, opened), oh = scaledSide (naturalHeight, opened);
        processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3, oldScale);
        editor = std::make_unique<QuenlisEditor> (*processor);
        view = std::make_unique<Vst3View> (host, *editor);
        ASSERT_TRUE (pumpUntil ([&] { return allAt (ow, oh); }, windowWaitMs)) << sizes();
        pumpFor (HostWindow::openingMs);

        host.setVisible (false);
        pumpFor (600);
        auto& service = processor->getLibraryService();
        auto settings = service.getSettings();
        settings.uiScale = newScale;
        service.setSettings (settings);

        host.setVisible (true);
        host.setSize (ow, oh);

        EXPECT_TRUE (pumpUntil ([&] { return allAt (w, h); }, windowWaitMs)) << "shown again: " << sizes();
        pumpFor (600);
        EXPECT_TRUE (allAt (w, h)) << sizes();
        EXPECT_FLOAT_EQ (Settings::load (Settings::file()).uiScale, newScale);

        view.reset();
        editor.reset();
        processor.reset();
    }
}

TEST_F (Vst3HostWindow, ASavedSizeTooLargeForTheDisplayOpensAtTheLargestThatFits)
{
    const auto fit = displayFit();
    ASSERT_FALSE (fit.fits (2.0f)) << "the display holds the largest window";
    const auto scale = fit.largestScale();
    const int w = juce::roundToInt (naturalWidth * scale), h = juce::roundToInt (naturalHeight * scale);

    processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3, 2.0f);
    editor = std::make_unique<QuenlisEditor> (*processor);
    view = std::make_unique<Vst3View> (host, *editor);

    EXPECT_TRUE (pumpUntil ([&] { return allAt (w, h); }, windowWaitMs)) << sizes();
    pumpFor (600);
    EXPECT_TRUE (allAt (w, h)) << sizes();
    EXPECT_FLOAT_EQ (processor->getLibraryService().getSettings().uiScale, 2.0f);
    EXPECT_FLOAT_EQ (Settings::load (Settings::file()).uiScale, 2.0f);
}

} // namespace
} // namespace quenlis
