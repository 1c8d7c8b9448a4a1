#include "GallerySupport.h"
#include "library/LibraryTestSupport.h"
#include "tests/ui/shell/MainViewTestSupport.h"
#include "support/UiTestSupport.h"

#include <library/LibraryService.h>
#include <plugin/QuenlisProcessor.h>
#include <ui/sheets/TourMarker.h>
#include <ui/shell/MainView.h>
#include <ui/shell/OverloadBanner.h>
#include <ui/shell/QuenlisEditor.h>
#include <ui/base/SlateAuroraLookAndFeel.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <memory>

namespace quenlis
{
namespace
{

/** The whole plug-in window over a real processor, drawn at 1x and 2x. */
class WindowGallery : public test::TempHome,
                      public testing::WithParamInterface<float>
{
protected:
    void TearDown() override
    {
        // The editor holds on to the processor, so it goes first; both go before the base class
        // takes down the home they ran in.
        editor.reset();
        processor.reset();
        TempHome::TearDown();
    }

    std::unique_ptr<QuenlisProcessor> processor;
    std::unique_ptr<QuenlisEditor> editor;
};

TEST_P (WindowGallery, WholeWindowFillsItsScaledSize)
{
    processor = std::make_unique<QuenlisProcessor>();
    {
        // The scale is stored before the editor is built, because the editor is expected to open
        // at that size. The settings are read, changed in one field and written back whole, which
        // leaves the other fields as they were.
        auto settings = processor->getLibraryService().getSettings();
        settings.uiScale = GetParam();
        processor->getLibraryService().setSettings (settings);
    }
    editor = std::make_unique<QuenlisEditor> (*processor);

    ASSERT_EQ (editor->getWidth(), juce::roundToInt (1220.0f * GetParam()));
    // Drawn at 1.0 because the editor has already scaled itself: at 2x it is 2440 wide, and
    // passing the parameter here as well would give a picture of 4880.
    const auto image = renderScaled (*editor, 1.0f);
    saveGalleryImage (image, "window", GetParam());

    // The scaled main view reaches every corner of the window.
    const auto s = GetParam();
    // The first point is given in unscaled units, so (600, 3) becomes (1200, 6) at 2x. The corner
    // point is counted back from the picture's own far edges instead, and so lands near the corner
    // whatever the scale.
    const auto toolbarPixel = image.getPixelAt (juce::roundToInt (600.0f * s), juce::roundToInt (3.0f * s));
    const auto cornerPixel = image.getPixelAt (image.getWidth() - 30, image.getHeight() - 30);
    EXPECT_EQ (toolbarPixel.getAlpha(), 255);
    EXPECT_EQ (cornerPixel.getAlpha(), 255);
    EXPECT_NE (toolbarPixel, Theme::background) << "the toolbar is drawn over the window's top";
}

INSTANTIATE_TEST_SUITE_P (Scales, WindowGallery, testing::Values (1.0f, 2.0f), [] (const auto& param)
{
    return param.param == 1.0f ? std::string ("1x") : std::string ("2x");
});

/** What the X server shows of a window: the pixels the user sees, not what paint() would draw.
    An invalid image when the server can't be reached. */
juce::Image captureWindow (juce::Component& window)
{
    // The X functions are looked up at run time; the headers supply only the types and constants.
    // Library and display are static: they are opened once and kept for later calls, and a failure
    // on the first try also holds for the later ones.
    static auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    auto* peer = window.getPeer();

    if (x11 == nullptr || peer == nullptr)
        return {};

    using OpenDisplay = Display* (*) (const char*);
    using GetImage = XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
    using Sync = int (*) (Display*, Bool);
    static auto* display = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay")) (nullptr);
    auto getImage = reinterpret_cast<GetImage> (dlsym (x11, "XGetImage"));
    auto sync = reinterpret_cast<Sync> (dlsym (x11, "XSync"));

    if (display == nullptr || getImage == nullptr || sync == nullptr)
        return {};

    sync (display, False);
    const auto handle = (Drawable) (juce::pointer_sized_uint) peer->getNativeHandle();
    // ZPixmap returns one whole value per pixel, which the image's colour masks then split into
    // channels. The area asked for is the component's own size, so the picture's width follows the
    // component.
    auto* x = getImage (display, handle, 0, 0, (unsigned int) window.getWidth(), (unsigned int) window.getHeight(),
                        AllPlanes, ZPixmap);

    if (x == nullptr)
        return {};

    // Finds how far the mask sits from bit 0 and moves the channel down by as much. With a red
    // mask of 0xff0000 the shift is 16, so the pixel 0x336699 gives 0x33; with a green mask of
    // 0xff00 it is 8, giving 0x3366, of which 0xff keeps 0x66. An empty mask ends the loop at once
    // with a shift of 0.
    const auto channel = [] (unsigned long pixel, unsigned long mask)
    {
        int shift = 0;

        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }

        return (juce::uint8) ((pixel >> shift) & 0xff);
    };

    // Not cleared, since the loops below write every pixel. The RGB format has no alpha, so each
    // pixel reads back opaque and can equal Colours::black in blackPixels().
    juce::Image image (juce::Image::RGB, x->width, x->height, false);

    for (int py = 0; py < x->height; ++py)
    {
        for (int px = 0; px < x->width; ++px)
        {
            // Called through the image's own function table, as Xlib's XGetPixel macro does, so no
            // further symbol has to be looked up.
            const auto pixel = x->f.get_pixel (x, px, py);
            image.setPixelAt (px, py, juce::Colour (channel (pixel, x->red_mask), channel (pixel, x->green_mask),
                                                    channel (pixel, x->blue_mask)));
        }
    }

    // Frees the X image together with its pixel data; the colours have been copied by now.
    x->f.destroy_image (x);
    return image;
}

// Counts exactly black pixels. The callers take these for places where the host's black fill still
// shows, which works only as long as the editor itself draws nothing in pure black.
int blackPixels (const juce::Image& image)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == juce::Colours::black)
                ++count;

    return count;
}

/** A host's window around the editor as VST3 hosts give one on Linux: black where nothing is
    drawn, and taking the editor's own new size a moment after the editor asked for it. */
struct HostWindow : juce::Component
{
    void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::black); }

    // Follows the editor's size, but later, through the message queue. The early return ends the
    // exchange: once the host has taken the size, the bounds match and no further resize is
    // posted. The size is captured by value and the host through a SafePointer, so the message
    // does no harm if either component is gone when it arrives. The bottom right corner equals the
    // size for an editor placed at (0, 0).
    void childBoundsChanged (juce::Component* child) override
    {
        if (child == nullptr || child->getBounds() == getLocalBounds())
            return;

        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<HostWindow> (this),
                                          size = child->getBounds().getBottomRight()]
        {
            if (safe != nullptr)
                safe->setSize (size.x, size.y);
        });
    }
};

// Adds nothing to its base: the tests keep processor, editor and host as locals, with the
// processor declared first so that it outlives the editor.
class HostedWindowGallery : public test::TempHome {};

TEST_F (HostedWindowGallery, ALargerSizeChosenInTheSettingsIsPaintedAtOnce)
{
    QuenlisProcessor processor;
    auto& service = processor.getLibraryService();
    ASSERT_TRUE (writeTourMarker (service.getSharedFolder(), pluginTourKey));
    {
        auto settings = service.getSettings();
        // 1220 x 0.75 = 915, so the window opens narrower than the 1220 it has to reach further
        // down.
        settings.uiScale = 0.75f;
        service.setSettings (settings);
    }

    auto editor = std::make_unique<QuenlisEditor> (processor);
    HostWindow host;
    host.setBounds (editor->getLocalBounds());
    host.addAndMakeVisible (*editor);
    host.addToDesktop (0);
    host.setVisible (true);

    const auto shownWhole = [&]
    {
        const auto image = captureWindow (host);
        return image.isValid() && blackPixels (image) == 0;
    };

    // Generous: a loaded machine may take a while to paint; an unpainted area stays black for good.
    constexpr int deadlineMs = 20000;
    ASSERT_TRUE (test::pumpUntil (shownWhole, deadlineMs)) << "the window at 75 %";

    editor->getMainView().settingsSheet.open();
    // The synchronous notification runs the box's change handler inside this call, which is why
    // the editor's new width can be checked on the next line. The host follows only once messages
    // are pumped.
    editor->getMainView().settingsSheet.content->windowSizeBox.setSelectedId (100, juce::sendNotificationSync);
    ASSERT_EQ (editor->getWidth(), 1220);

    // The width is tested as well because the window at its old size is also free of black and
    // would end the wait before the host had grown.
    const auto grown = [&] { return host.getWidth() == 1220 && shownWhole(); };
    // Kept in a variable and checked after the picture is saved, so that a wait that runs out
    // still leaves a picture to look at.
    const bool painted = test::pumpUntil (grown, deadlineMs);
    const auto image = captureWindow (host);
    ASSERT_TRUE (image.isValid());
    saveGalleryImage (image, "window-grown-from-settings", 1.0f);

    EXPECT_TRUE (painted);
    EXPECT_EQ (host.getWidth(), 1220);
    EXPECT_EQ (blackPixels (image), 0) << "the area the window grew by is painted";

    // The host lets go of the editor while both exist, then the editor is destroyed while its
    // processor is still alive.
    host.removeChildComponent (editor.get());
    editor.reset();
}

/** Whether a pixel is the backdrop's colour at its height, to a step of rounding. */
bool isBackdrop (juce::Colour pixel, const juce::ColourGradient& backdrop, int y)
{
    // Turns the row into a fraction of the gradient's height, measured at the pixel's centre: for
    // a gradient from 0 to 800, row 200 gives 200.5 / 800, about 0.25. Rows outside the gradient
    // are clamped to its end colours. Each channel may differ by up to 2.
    const auto top = (float) backdrop.point1.y, bottom = (float) backdrop.point2.y;
    const auto expected = backdrop.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) (((float) y + 0.5f - top) / (bottom - top))));
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 2; };
    return near (pixel.getRed(), expected.getRed()) && near (pixel.getGreen(), expected.getGreen())
        && near (pixel.getBlue(), expected.getBlue());
}

/** A host's window dragged to another shape than the editor's: the host puts its size on the
    editor (as VST3's onSize does, or the LV2 wrapper for a host's frame). The editor shows its
    content whole at the largest size that fits, centred, and paints the rest with its backdrop. */
TEST_F (HostedWindowGallery, AFrameOfAnotherShapeShowsTheWholeWindowOverItsBackdrop)
{
    QuenlisProcessor processor;
    ASSERT_TRUE (writeTourMarker (processor.getLibraryService().getSharedFolder(), pluginTourKey));
    auto editor = std::make_unique<QuenlisEditor> (processor);
    HostWindow host;
    host.setBounds (editor->getLocalBounds());
    host.addAndMakeVisible (*editor);
    host.addToDesktop (0);
    host.setVisible (true);

    // Past its opening, when a size from the host is no longer a proposal the editor answers.
    constexpr int deadlineMs = 20000;
    ASSERT_TRUE (test::pumpUntil ([&] { return editor->isShowing(); }, deadlineMs));
    const auto openedAt = juce::Time::getMillisecondCounter();
    // A plain wait of twice the opening time, with the result left unused. The qualified name
    // reaches the HostWindow declared in quenlis itself; the unqualified one in this test is the
    // black window above.
    test::pumpUntil ([&] { return juce::Time::getMillisecondCounter() > openedAt + 2 * quenlis::HostWindow::openingMs; },
                     deadlineMs);

    struct Frame { int width, height; };

    for (const auto& frame : { Frame { 1150, 900 }, Frame { 1400, 850 } })
    {
        const auto name = juce::String (frame.width) + "x" + juce::String (frame.height);
        SCOPED_TRACE (name);
        // The host is resized before the editor. When the editor's bounds then change they already
        // equal the host's, so childBoundsChanged() returns without posting a resize of its own.
        host.setSize (frame.width, frame.height);
        editor->setBounds (host.getLocalBounds());

        auto& view = editor->getMainView();
        // The view keeps its unscaled bounds and is fitted by its transform, so its place in the
        // editor comes from applying that transform: 1220 units at a scale of 0.9 cover 1098
        // pixels. The margin of 0.01 in the next check absorbs float rounding.
        const auto content = view.getLocalBounds().toFloat().transformedBy (view.getTransform());
        EXPECT_TRUE (editor->getLocalBounds().toFloat().expanded (0.01f).contains (content)) << content.toString();

        const auto painted = [&]
        {
            const auto image = captureWindow (host);
            // The captured width is the host's current one, so this also fails if the host has
            // moved away from the frame's width in the meantime.
            return image.isValid() && image.getWidth() == frame.width && blackPixels (image) == 0;
        };

        EXPECT_TRUE (test::pumpUntil (painted, deadlineMs)) << "painted whole";
        const auto image = captureWindow (host);
        ASSERT_TRUE (image.isValid());
        saveGalleryImage (image, "window-in-a-frame-" + name, 1.0f);

        // The bands on either side of the content, along their middle line, are the backdrop.
        const auto backdrop = windowBackdrop (-content.getY(), content.getHeight());
        // The bands' direction is read from where the content ended up. Ten pixels are required so
        // that a line through the middle of a band stays clear of the content's edge.
        const bool bandsAbove = content.getY() >= 10.0f;
        ASSERT_TRUE (bandsAbove || content.getX() >= 10.0f) << "a frame of another shape leaves room";
        int wrong = 0;

        if (bandsAbove)
        {
            for (int x = 0; x < frame.width; ++x)
            {
                // Each row lies halfway between the content and the frame's edge. If the content
                // ran from 40 to 860 in a frame 900 high, the rows would be 20 and 880.
                const auto above = (int) (content.getY() / 2.0f), below = (int) ((content.getBottom() + (float) frame.height) / 2.0f);
                wrong += isBackdrop (image.getPixelAt (x, above), backdrop, above) ? 0 : 1;
                wrong += isBackdrop (image.getPixelAt (x, below), backdrop, below) ? 0 : 1;
            }
        }
        else
        {
            // Side bands run the whole height, so here every row is compared with its own colour
            // of the gradient.
            for (int y = 0; y < frame.height; ++y)
            {
                const auto left = (int) (content.getX() / 2.0f), right = (int) ((content.getRight() + (float) frame.width) / 2.0f);
                wrong += isBackdrop (image.getPixelAt (left, y), backdrop, y) ? 0 : 1;
                wrong += isBackdrop (image.getPixelAt (right, y), backdrop, y) ? 0 : 1;
            }
        }

        EXPECT_EQ (wrong, 0) << "pixels of the bands that are not the backdrop";

        // The content reaches into the window: its toolbar's settings button, its last panel.
        const auto s = content.getWidth() / 1220.0f;
        // Offsets in the unscaled window are multiplied by the content's scale and added to its
        // corner: at 0.9 the button's 1192 becomes 1072.8 to the right of the content's left edge.
        EXPECT_FALSE (isBackdrop (image.getPixelAt (juce::roundToInt (content.getX() + 1192.0f * s),
                                                     juce::roundToInt (content.getY() + 21.0f * s)), backdrop,
                                  juce::roundToInt (content.getY() + 21.0f * s))) << "the settings button is drawn";
    }

    host.removeChildComponent (editor.get());
    editor.reset();
}

/** The main view over a recording model, for states a real processor reaches only with audio. */
class MainViewGallery : public test::MainViewFixture
{
protected:
    void TearDown() override
    {
        // The look-and-feel is a member of this class and is destroyed before the base class's
        // members, so the view has to drop it here. The view is null when a test stopped before
        // build().
        if (view != nullptr)
            view->setLookAndFeel (nullptr);

        MainViewFixture::TearDown();
    }

    MainView& build()
    {
        MainViewFixture::build().setLookAndFeel (&lnf);
        return *view;
    }

    SlateAuroraLookAndFeel lnf;
};

TEST_F (MainViewGallery, OverloadBannerSitsAboveTheBottomEdge)
{
    ASSERT_TRUE (writeTourMarker (service->getSharedFolder(), pluginTourKey));
    auto& v = build();
    model.protection.state = 2;
    model.protection.peak = 1.0f;
    model.protection.limitDb = -0.5f;
    model.protection.tripTimeMs = juce::Time::currentTimeMillis();
    // Takes one tick by hand instead of waiting for the timer. The tick carries the model's
    // protection status into the view, where v.protection is read below.
    v.timerCallback();

    const auto image = renderScaled (v, 1.0f);
    saveGalleryImage (image, "main-view-overload", 1.0f);

    const auto text = OverloadBanner::message (v.protection);
    const auto banner = OverloadBanner::bounds (v.getWidth(), v.getHeight(), textWidth (OverloadBanner::font(), text));
    EXPECT_EQ (banner.getBottom(), v.getHeight() - 12);

    // Six pixels in from the left lies before the text area, which the count below starts at 14,
    // so this reads the banner's own fill.
    const auto edge = image.getPixelAt (banner.getX() + 6, banner.getCentreY());
    EXPECT_GT (edge.getRed(), 200);
    EXPECT_LT (edge.getGreen(), 120) << "the banner is red";

    int whitePixels = 0;

    for (int x = banner.getX() + 14; x < banner.getRight() - 14; ++x)
        for (int y = banner.getY(); y < banner.getBottom(); ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.95f)
                ++whitePixels;

    EXPECT_GT (whitePixels, 200) << "the message is written in white";


    // With state 1 the banner has to go: the pixel that was red must now show something else.
    model.protection.state = 1;
    v.timerCallback();
    const auto cleared = renderScaled (v, 1.0f);
    EXPECT_NE (cleared.getPixelAt (banner.getX() + 6, banner.getCentreY()), edge);
}

TEST_F (MainViewGallery, BannerAndPillShowTheSamePeakWhileItRises)
{
    ASSERT_TRUE (writeTourMarker (service->getSharedFolder(), pluginTourKey));
    auto& v = build();
    v.setVisible (true);
    auto& screen = test::ScreenImage::attachTo (v);

    model.protection.state = 2;
    model.protection.peak = 1.82f;      // +5.2 dB
    model.protection.limitDb = -0.5f;
    model.protection.tripTimeMs = juce::Time (2026, 0, 12, 23, 3, 10).toMilliseconds();
    v.timerCallback();
    screen.update();

    // The level keeps rising after the trip; only what asked for a repaint is painted again.
    model.protection.peak = 2.4f;       // +7.6 dB
    v.timerCallback();
    const auto image = screen.update().createCopy();
    saveGalleryImage (image, "main-view-trip-peak-rises", 1.0f);

    const auto text = OverloadBanner::message (v.protection);
    EXPECT_TRUE (text.contains ("+7.6 dBFS"));
    EXPECT_TRUE (v.toolbar.pill.statusText().startsWith ("+7.6 dB"));

    const auto banner = OverloadBanner::bounds (v.getWidth(), v.getHeight(), textWidth (OverloadBanner::font(), text));
    // A complete drawing of the same state serves as the reference. If the second tick had left
    // part of the banner unpainted, digits of the old peak would remain in the screen's picture
    // and be counted here.
    const auto everything = renderScaled (v, 1.0f);
    int stale = 0;

    for (int y = banner.getY(); y < banner.getBottom(); ++y)
        for (int x = banner.getX(); x < banner.getRight(); ++x)
            stale += image.getPixelAt (x, y) != everything.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (stale, 0) << "the banner on screen is the banner of the last status";
}

/** A user's way through the toolbar's forms: mono on, a trip, mono off, a band soloed, reset.
    After each step the window shows the toolbar as it draws itself now: no part left at the
    place it had before, none missing from its new place. */
TEST_F (MainViewGallery, ToolbarOnScreenFollowsEveryLayoutChange)
{
    ASSERT_TRUE (writeTourMarker (service->getSharedFolder(), pluginTourKey));
    auto& v = build();
    v.stopTimer();      // ticks taken one at a time: the tripped pill pulses on every one
    // Gives the view a window of its own, without which captureWindow() has nothing to read.
    v.addToDesktop (0);
    v.setVisible (true);

    // Counts the toolbar pixels on screen that differ by more than 2 in a channel from a fresh
    // drawing. Both pictures are read at the same coordinates, which relies on the toolbar sitting
    // at the view's top left corner. A failed capture gives -1, never 0, so the wait goes on.
    const auto wrongPixels = [&v]
    {
        const auto screen = captureWindow (v);
        const auto drawn = renderScaled (v.toolbar, 1.0f);

        if (! screen.isValid())
            return -1;

        const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 2; };
        int wrong = 0;

        for (int y = 0; y < drawn.getHeight(); ++y)
        {
            for (int x = 0; x < drawn.getWidth(); ++x)
            {
                const auto s = screen.getPixelAt (x, y), d = drawn.getPixelAt (x, y);
                wrong += near (s.getRed(), d.getRed()) && near (s.getGreen(), d.getGreen()) && near (s.getBlue(), d.getBlue()) ? 0 : 1;
            }
        }

        return wrong;
    };

    // The steps build on each other, since each changes the model and nothing sets it back: the
    // band is soloed while the trip is still on, and is still soloed after the reset, as the text
    // checked at the end shows.
    const struct { const char* change; std::function<void()> apply; } steps[] {
        { "opened", [] {} },
        { "mono on", [this] { model.mono = true; } },
        { "tripped", [this] {
              model.protection.state = ProtectionStatus::tripped;
              model.protection.peak = 1.07f;
              model.protection.tripTimeMs = juce::Time (2026, 11, 18, 14, 3, 27).toMilliseconds();
          } },
        { "mono off", [this] { model.mono = false; } },
        { "band soloed", [this] { model.soloBand = 1; } },
        { "reset", [this] { model.protection.state = ProtectionStatus::armed; } },
    };

    // Generous: a loaded machine may take a while to paint; a stale part stays for good.
    constexpr int deadlineMs = 3000;

    for (const auto& step : steps)
    {
        step.apply();
        // Exactly one tick per step, so the pulsing pill stands still while the screen catches up
        // with it.
        v.timerCallback();
        EXPECT_TRUE (test::pumpUntil ([&] { return wrongPixels() == 0; }, deadlineMs))
            << "after " << step.change << ": " << wrongPixels() << " pixels of the toolbar on screen are not what it draws";
    }

    EXPECT_EQ (v.toolbar.soloText, "SOLO LOW-MID");
    saveGalleryImage (captureWindow (v).getClippedImage (v.toolbar.getBounds()), "toolbar-after-reset-on-screen", 1.0f);
}

TEST_F (MainViewGallery, TooltipCornersShowWhatLiesBehind)
{
    ASSERT_TRUE (writeTourMarker (service->getSharedFolder(), pluginTourKey));
    auto& v = build();
    v.setVisible (true);
    auto& screen = test::ScreenImage::attachTo (v);
    // A copy, because later updates paint into the screen's own picture and would put the tooltip
    // into this one too.
    const auto behind = screen.update().createCopy();

    v.tooltipWindow.displayTip ({ 520, 260 }, juce::String (juce::CharPointer_UTF8 ("Reference values come from Chorus only (1:04\xe2\x80\x93" "1:36)")));
    const auto image = screen.update().createCopy();
    const auto tip = v.tooltipWindow.getBounds();
    ASSERT_FALSE (tip.isEmpty());
    saveGalleryImage (image, "main-view-tooltip", 1.0f);
    saveGalleryImage (image.getClippedImage (tip.expanded (12)), "tooltip-corners", 1.0f);

    // Right and bottom edges are exclusive, so one is taken off to stay inside: a tip from x = 520
    // with a width of 200 has its right edge at 720 but its last column at 719.
    for (const auto corner : { tip.getTopLeft(), tip.getTopRight() - juce::Point<int> (1, 0),
                               tip.getBottomLeft() - juce::Point<int> (0, 1), tip.getBottomRight() - juce::Point<int> (1, 1) })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y), behind.getPixelAt (corner.x, corner.y)) << corner.toString();

    v.tooltipWindow.hideTip();
}

TEST_F (MainViewGallery, TourStartsOnceTheWindowShowsWithNoSheetOpen)
{
    auto& v = build();
    // No marker has been written in this test, so the tour is pending from the start. Each tick
    // below then meets one more of its conditions: first the window on screen, then no open sheet.
    ASSERT_TRUE (v.tourPending);

    v.timerCallback();
    EXPECT_TRUE (v.tourPending) << "not on screen yet";

    v.addToDesktop (0);
    v.setVisible (true);
    v.toolbar.onSettingsClicked();
    v.timerCallback();
    EXPECT_TRUE (v.tourPending) << "the settings sheet holds the tour back";

    v.settingsSheet.onClose();
    v.timerCallback();
    EXPECT_FALSE (v.tourPending);
    EXPECT_TRUE (v.tourOverlay.isRunning());
    EXPECT_TRUE (v.tourModel.isDemo()) << "an empty library tours the example";

    const auto image = renderScaled (v, 1.0f);
    saveGalleryImage (image, "main-view-tour", 1.0f);
    EXPECT_EQ (v.tourOverlay.getBounds(), v.getLocalBounds());

    // The marker is written at the first interaction.
    const auto marker = tourMarkerFile (service->getSharedFolder(), pluginTourKey);
    EXPECT_FALSE (marker.existsAsFile());
    // Stands for the first interaction: starting the tour alone must leave no marker, so the file
    // is checked on both sides of this call.
    v.tourOverlay.reportShown();
    EXPECT_TRUE (marker.existsAsFile());
    EXPECT_EQ (marker.loadFileAsString(), "1");

    v.tourOverlay.finish();
    EXPECT_FALSE (v.tourModel.isDemo());
    saveGalleryImage (renderScaled (v, 1.0f), "main-view-after-tour", 1.0f);
}

TEST_F (MainViewGallery, AMarkerWrittenMeanwhileStopsTheTour)
{
    auto& v = build();
    v.addToDesktop (0);
    v.setVisible (true);
    // Written after the view was built with its tour pending, so the tick has to look for the
    // marker again before it starts anything.
    ASSERT_TRUE (writeTourMarker (service->getSharedFolder(), pluginTourKey));

    v.timerCallback();
    EXPECT_FALSE (v.tourPending);
    EXPECT_FALSE (v.tourOverlay.isRunning());
}

} // namespace
} // namespace quenlis
