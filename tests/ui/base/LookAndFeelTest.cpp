/*
 * Checks a look-and-feel by building it on the stack and asking it for colours, fonts, sizes and
 * placements. Building one also makes it the framework's default and keeps the shared faces
 * loaded, so the tests depend on object lifetime as well as on returned values. The free helpers
 * for menu text, delete titles and tooltips are called directly, with plain values in and out.
 */
#include <ui/base/SlateAuroraLookAndFeel.h>
#include <ui/base/Theme.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

TEST (LookAndFeel, ColourTableAndFonts)
{
    SlateAuroraLookAndFeel lnf;
    EXPECT_EQ (lnf.findColour (juce::ResizableWindow::backgroundColourId), Theme::background);
    EXPECT_EQ (lnf.findColour (juce::TextButton::buttonColourId).getARGB(), 0u);
    // Alpha 0x59 is 89 of 255, so the highlight is about 35 % opaque.
    EXPECT_EQ (lnf.findColour (juce::TextEditor::highlightColourId).getARGB(), 0x597d86ffu);
    EXPECT_EQ (lnf.findColour (juce::AlertWindow::backgroundColourId), Theme::cardBottom);
    EXPECT_EQ (lnf.findColour (juce::Slider::thumbColourId),
               juce::LookAndFeel_V4().findColour (juce::Slider::thumbColourId));   // untouched ids keep the scheme

    EXPECT_EQ (lnf.getPopupMenuFont().getTypefaceStyle(), "SemiBold");
    EXPECT_EQ (lnf.getAlertWindowTitleFont().getTypefaceStyle(), "Bold");
    EXPECT_EQ (lnf.getAlertWindowButtonHeight(), 30);
}

TEST (LookAndFeel, DefaultSansSerifBecomesManrope)
{
    // It must stay alive to the end of the test: the last two checks never mention it and reach it
    // only as the default look-and-feel.
    SlateAuroraLookAndFeel lnf;
    const auto sans = juce::Font::getDefaultSansSerifFontName();

    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font (sans, 14.0f, juce::Font::bold))->getStyle(), "Bold");
    // The style name is not passed through: "SemiBold" under the default sans-serif name comes
    // back as Medium.
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font (sans, "SemiBold", 14.0f))->getStyle(), "Medium");
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font (sans, 14.0f, juce::Font::plain))->getName(), "Manrope");

    // Framework components that build their own default fonts (labels, text editors) get
    // Manrope too, though the framework asks only the default look-and-feel.
    EXPECT_EQ (juce::Font (15.0f).getTypefacePtr()->getName(), "Manrope");
    EXPECT_EQ (juce::Font (15.0f, juce::Font::bold).getTypefacePtr()->getStyle(), "Bold");
}

TEST (LookAndFeel, DefaultLookAndFeelFollowsTheLiveInstances)
{
    auto* original = &juce::LookAndFeel::getDefaultLookAndFeel();
    {
        auto first = std::make_unique<SlateAuroraLookAndFeel>();
        {
            SlateAuroraLookAndFeel second;
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second);
            first.reset();                  // an older window closes first
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second);
        }
        // `first` is already deleted, so the default has to go back past it to the one set before
        // both.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), original);
    }

    // With the last window gone, the faces are released.
    std::weak_ptr<Fonts> fonts = Fonts::get();
    // The shared pointer from get() dies with its own statement, so the weak one stays valid only
    // if something else still holds the faces.
    EXPECT_TRUE (fonts.expired());
}

TEST (LookAndFeel, MenuItemSizes)
{
    SlateAuroraLookAndFeel lnf;
    juce::PopupMenu::Options options;
    int w = 0, h = 0;

    // A separator is 50 x 9, whatever the standard height of 20 passed in.
    lnf.getIdealPopupMenuItemSizeWithOptions ({}, true, 20, w, h, options);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 9);

    lnf.getIdealPopupMenuItemSizeWithOptions ("Rename", false, 20, w, h, options);
    EXPECT_EQ (h, 30);
    EXPECT_EQ (w, (int) std::ceil (textWidth (lnf.getPopupMenuFont(), "Rename")) + 44);

    // Text after the line break is measured in its own smaller font. The wider line sets the
    // width, here the second, and the height grows from 30 to 44.
    lnf.getIdealPopupMenuItemSizeWithOptions ("Re\nA much longer second line", false, 20, w, h, options);
    EXPECT_EQ (h, 44);
    EXPECT_EQ (w, (int) std::ceil (textWidth (Fonts::font (400, 11.0f), "A much longer second line")) + 44);
}

TEST (LookAndFeel, DeleteTitlesAndSplitText)
{
    // Case matters, and the bare word is not enough: something must follow "Delete" and a space.
    const std::pair<const char*, bool> cases[] { { "Delete reference", true }, { "delete reference", false },
                                                 { "Deleted", false }, { "Delete", false }, { "Rename", false } };

    for (const auto& [title, isDelete] : cases)
        EXPECT_EQ (isDeleteTitle (title), isDelete) << title;

    EXPECT_EQ (splitMenuItemText ("A\nB\nC"), std::make_pair (juce::String ("A"), juce::String ("B\nC")));
    EXPECT_EQ (splitMenuItemText ("A"), std::make_pair (juce::String ("A"), juce::String()));
}

TEST (LookAndFeel, TooltipPlacement)
{
    // The box is the text plus 20 across and 14 down: 100 x 16 becomes 120 x 30. Centred on 400 it
    // starts at 400 - 60 = 340, and 18 below the mouse at 118. At 580 that would end at 628, past
    // 600, so it goes 10 above: 580 - 10 - 30 = 540.
    const juce::Rectangle<int> parent (0, 0, 800, 600);

    // Below the mouse where it fits, centred on it.
    EXPECT_EQ (placeTooltip (100.0f, 16.0f, { 400, 100 }, parent), juce::Rectangle<int> (340, 118, 120, 30));
    // Near the bottom: above the mouse.
    EXPECT_EQ (placeTooltip (100.0f, 16.0f, { 400, 580 }, parent), juce::Rectangle<int> (340, 540, 120, 30));
    // Near a side: pushed inside.
    EXPECT_EQ (placeTooltip (100.0f, 16.0f, { 5, 100 }, parent).getX(), 0);
    // Centring alone would span 735 to 855, so the box moves 55 to the left.
    EXPECT_EQ (placeTooltip (100.0f, 16.0f, { 795, 100 }, parent).getRight(), 800);

    SlateAuroraLookAndFeel lnf;
    const auto wide = lnf.getTooltipBounds (juce::String::repeatedString ("word ", 40), { 400, 100 }, parent);
    EXPECT_LE (wide.getWidth(), 300);
    EXPECT_GT (wide.getHeight(), 40);   // wrapped onto several lines
}

} // namespace
} // namespace quenlis
