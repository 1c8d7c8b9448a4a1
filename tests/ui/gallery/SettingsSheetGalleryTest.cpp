/*
 * Draws the settings sheet over a parent component at two scales and checks a few colours, then
 * does the same for its list of window sizes. The sheet works on a library service in a temporary
 * home, reached through the model. Each test changes state in the same order: copy the settings,
 * edit them, set them on the service, then call `open()` so that the form shows them.
 */
#include "GallerySupport.h"
#include "tests/support/RecordingEditorModel.h"
#include "tests/support/TempHome.h"

#include <library/LibraryService.h>
#include <ui/sheets/SettingsSheet.h>
#include <ui/base/SlateAuroraLookAndFeel.h>
#include <ui/base/Theme.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quenlis
{
namespace
{

/** A model whose window is on a display of a given usable area; by default on none. */
struct DisplayModel : test::RecordingEditorModel
{
    // Lets a test choose the display by assigning `fit` before it opens the sheet.
    WindowFit getWindowFit() override   { return fit; }

    WindowFit fit;
};

// The parameter is the render scale. It is mixed in through `WithParamInterface` because
// `TempHome` already brings the test base class, and `TestWithParam` would add a second one.
struct SettingsGallery : test::TempHome, testing::WithParamInterface<float>
{
    static constexpr int width = 1000, height = 700;

    SlateAuroraLookAndFeel lnf;
    std::unique_ptr<LibraryService> service;
    DisplayModel model;
    juce::Component parent;
    std::unique_ptr<SettingsSheet> sheet;

    void SetUp() override
    {
        TempHome::SetUp();

        // Created after the base set-up, so that the temporary home is in place first.
        service = std::make_unique<LibraryService>();
        {
            auto settings = service->getSettings();
            settings.protectionLimitDb = -1.0f;
            settings.lookaheadMs = 2.0;
            settings.libraryFolder = home.getChildFile ("Music/A rather long folder name for references/"
                                                        "kept in a deeper place than usual/Quenlis");
            service->setSettings (settings);
        }
        // A plain pointer: the service has to outlive the model's use of it, hence the order in
        // `TearDown`.
        model.libraryService = service.get();

        parent.setLookAndFeel (&lnf);
        parent.setSize (width, height);
        sheet = std::make_unique<SettingsSheet> (model);
        // Added without being made visible; `open()` brings it up.
        parent.addChildComponent (*sheet);
        sheet->open();
    }

    void TearDown() override
    {
        // The sheet goes first, since it refers to the model and, through it, to the service.
        sheet.reset();
        parent.setLookAndFeel (nullptr);
        service.reset();
        TempHome::TearDown();
    }

    juce::Image render()                                            { return renderScaled (parent, GetParam()); }
    void save (const juce::Image& image, const juce::String& name)  { saveGalleryImage (image, name, GetParam()); }
    // Takes unscaled coordinates, so one set of points serves both scales.
    juce::Colour at (const juce::Image& image, juce::Point<float> p) const   { return scaledPixel (image, p, GetParam()); }
};

TEST_P (SettingsGallery, TopAndBottomOfTheForm)
{
    auto image = render();
    save (image, "settings-top");

    // The backdrop dims the window behind; the card is lighter.
    const auto backdrop = at (image, { 20.0f, 20.0f });
    EXPECT_LT (backdrop.getBrightness(), Theme::background.getBrightness());
    const auto cardTop = at (image, { (float) sheet->card.getX() + 8.0f, (float) sheet->card.getY() + 30.0f });
    EXPECT_GT (cardTop.getBrightness(), backdrop.getBrightness());

    // "Armed in new instances" is on: its switch track is lilac.
    const auto toggle = sheet->content->armedToggle.getBounds() + sheet->viewport.getPosition();
    const auto track = at (image, { (float) toggle.getRight() - 22.0f, (float) toggle.getCentreY() });
    EXPECT_EQ (track, Theme::lilac);

    // The full content height is more than can be scrolled, and the viewport limits it to the last
    // position.
    sheet->viewport.setViewPosition (0, sheet->content->getHeight());
    image = render();
    save (image, "settings-bottom");

    {
        auto settings = service->getSettings();
        settings.streamingTargets.clear();
        service->setSettings (settings);
    }
    sheet->open();
    save (render(), "settings-no-targets");
}

TEST_P (SettingsGallery, WindowSizesThatDoNotFitTheDisplayAreUnavailable)
{
    // 200 % saved, the window on a 1920x1200 display: the list as it drops down.
    model.fit = { 1220, 822, { 0, 0, 1920, 1200 } };
    {
        auto settings = service->getSettings();
        settings.uiScale = 2.0f;
        service->setSettings (settings);
    }
    sheet->open();

    auto& box = sheet->content->windowSizeBox;
    // The saved 200 % does not fit, so the box shows the largest size that does.
    EXPECT_EQ (box.getSelectedId(), 125);

    struct Row { juce::String text; bool enabled, ticked; };
    std::vector<Row> rows;

    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        // The tick is worked out from the box's selection, not read from the menu item.
        rows.push_back ({ item.text, item.isEnabled, item.itemID == box.getSelectedId() });
    }

    ASSERT_EQ (rows.size(), 6u);

    // The first three sizes are enabled and the last three are not; a failure prints the row's
    // text.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].enabled, i <= 2) << rows[i].text;

    // The list is painted directly with the look-and-feel instead of being opened as a window, so
    // it can be drawn at either scale.
    juce::PopupMenu::Options options;
    const auto border = lnf.getPopupMenuBorderSizeWithOptions (options);
    const int menuWidth = box.getWidth(), rowHeight = box.getHeight();
    const int menuHeight = 2 * border + rowHeight * (int) rows.size();

    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) (menuWidth + 20) * GetParam()),
                       juce::roundToInt ((float) (menuHeight + 20) * GetParam()), true);
    {
        juce::Graphics g (image);
        g.fillAll (Theme::background);
        // The shift is applied before the scaling, so the margin grows with it: 10 pixels at scale
        // 1, 20 at scale 2.
        g.addTransform (juce::AffineTransform::translation (10.0f, 10.0f).scaled (GetParam()));
        lnf.drawPopupMenuBackgroundWithOptions (g, menuWidth, menuHeight, options);

        // The flags passed for each row are, in order, separator, active, highlighted, ticked and
        // submenu; no row is drawn highlighted.
        for (size_t i = 0; i < rows.size(); ++i)
            lnf.drawPopupMenuItem (g, { border, border + rowHeight * (int) i, menuWidth - 2 * border, rowHeight },
                                   false, rows[i].enabled, false, rows[i].ticked, false, rows[i].text, {}, nullptr, nullptr);
    }

    save (image, "settings-window-sizes");
}

INSTANTIATE_TEST_SUITE_P (Scales, SettingsGallery, testing::Values (1.0f, 2.0f), [] (const auto& param)
{
    // Test names allow no dot, so the scale is spelled out; comparing floats exactly works because
    // the values are the literals listed above.
    return param.param == 1.0f ? std::string ("1x") : std::string ("2x");
});

} // namespace
} // namespace quenlis
