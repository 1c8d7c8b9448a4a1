/*
 * Draws the interface's controls, logo, toolbar, menu and dialog in chosen states, saves them as
 * PNG images and checks sampled pixels and layout values. The parameterised tests make a Sheet at
 * the scale under test, draw cells into it and compare single pixels with expected colours through
 * near(). Coordinates in the tests are natural-size: Sheet applies the scale both when drawing and
 * when sampling, so one set of numbers serves each scale. The Gallery fixture supplies the look
 * and feel, which components inherit once adopted into its root. Size and state have to be set
 * before a component is drawn, because a sheet keeps only pixels. One separate test opens a real
 * menu window on the desktop.
 */
#include "tests/support/RecordingEditorModel.h"
#include "support/UiTestSupport.h"

#include <ui/base/ABSwitch.h>
#include <ui/base/DialogHelpers.h>
#include <ui/base/Fonts.h>
#include <ui/base/IconButton.h>
#include <ui/base/IconToggle.h>
#include <ui/base/Logo.h>
#include <ui/base/SegmentedControl.h>
#include <ui/base/SlateAuroraLookAndFeel.h>
#include <ui/base/Theme.h>
#include <ui/shell/Toolbar.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

// 0.75 has a case of its own because the cast to int would turn it into "0x"; whole scales go
// through the cast, so 2.0f gives "2x". The exact comparison is sound because 0.75 has an exact
// float representation. Another fractional scale would need its own case, or it would share a
// name, and so an image file, with the whole number below it.
std::string scaleName (float scale)
{
    return scale == 0.75f ? "0.75x" : std::to_string ((int) scale) + "x";
}

// Depends on the working directory of the test process. Nothing is created here; Sheet::save makes
// the folder when it first needs it.
juce::File galleryFolder()
{
    return juce::File::getCurrentWorkingDirectory().getChildFile ("gallery");
}

/** One gallery image: cells drawn at natural-size coordinates, scaled as the window would be. */
struct Sheet
{
    // Takes the size in natural units and allocates scaled pixels: 1020 x 284 at 0.75 becomes 765
    // x 213.
    Sheet (int w, int h, float s)
        : scale (s), image (juce::Image::ARGB, juce::roundToInt ((float) w * s), juce::roundToInt ((float) h * s), true)
    {
        juce::Graphics g (image);
        // Filling first lets translucent drawing blend with the window background, which is what
        // over() reproduces for the expected colours.
        g.fillAll (Theme::background);
    }

    // Runs paint with the cell's top-left corner as its origin, in natural units. Each call has a
    // Graphics of its own, so the transform, clip and any state that paint leaves behind end with
    // the cell.
    void draw (juce::Rectangle<int> cell, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Graphics g (image);
        // The translation is applied first and then scaled along with the content. At scale 2, the
        // point (5, 5) of a cell at (210, 10) lands on pixel (430, 30).
        g.addTransform (juce::AffineTransform::translation ((float) cell.getX(), (float) cell.getY()).scaled (scale));
        // Set after the transform, so the clip is in cell units too. Drawing that overruns its
        // cell is cut off instead of spoiling a neighbour.
        g.reduceClipRegion (0, 0, cell.getWidth(), cell.getHeight());
        paint (g);
    }

    // Uses the component's size but not its position in its parent, which is why the tests can
    // leave components at 0, 0. The component must already have its size, since an empty one gives
    // an empty cell.
    void drawComponent (juce::Component& c, juce::Point<int> at)
    {
        draw ({ at.x, at.y, c.getWidth(), c.getHeight() }, [&] (juce::Graphics& g) { c.paintEntireComponent (g, true); });
    }

    // Takes sheet coordinates, not cell coordinates, so callers add the cell's origin themselves.
    // At scale 2, (218, 60) reads pixel (436, 120).
    juce::Colour at (float x, float y) const
    {
        return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale));
    }

    // The scale is part of the file name, so runs of a test at different scales do not overwrite
    // each other's images. A failed ASSERT marks the test as failed but only returns from this
    // function; the calling test carries on.
    void save (const juce::String& name) const
    {
        const auto file = galleryFolder().getChildFile (name + "@" + scaleName (scale) + ".png");
        file.getParentDirectory().createDirectory();
        // FileOutputStream starts at the end of an existing file, so without this a second run
        // would append its PNG to the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // Pixels per natural unit, used alike by draw, at and save.
    float scale;
    juce::Image image;
};

/** The colour seen where `colour` is drawn over the window background. */
juce::Colour over (juce::Colour colour)
{
    return Theme::background.overlaidWith (colour);
}

// Compares the largest difference among red, green and blue with the tolerance and ignores alpha.
// For example, (100, 50, 50) against (102, 50, 54) gives 4 and fails at the default of 3. The
// default absorbs rounding from blending; callers pass more where they sample a gradient.
// Returning an AssertionResult puts both colours in the failure message.
testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto d = std::max ({ std::abs (actual.getRed() - expected.getRed()), std::abs (actual.getGreen() - expected.getGreen()),
                               std::abs (actual.getBlue() - expected.getBlue()) });

    if (d <= tolerance)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "pixel " << actual.toDisplayString (true) << " expected "
                                         << expected.toDisplayString (true);
}

// Drawn in a 24-unit box, the size passed with it to IconButton.
juce::Path gearIcon()
{
    auto p = juce::Drawable::parseSVGPath ("M12 2 L14 5 L18 4 L19 8 L22 10 L20 14 L22 18 L18 19 L16 22 L12 20 L8 22 "
                                           "L6 19 L2 18 L4 14 L2 10 L5 8 L6 4 L10 5 Z");
    // The hub, from 9 to 15 on both axes, is centred on the box's middle at (12, 12).
    p.addEllipse (9.0f, 9.0f, 6.0f, 6.0f);
    return p;
}

// An open path of two strokes meeting at (8, 10), with no area to fill. Its coordinates belong to
// a 16-unit box, so it is passed with 16 where the gear has 24.
juce::Path chevronIcon()
{
    juce::Path p;
    p.startNewSubPath (5.0f, 6.0f);
    p.lineTo (8.0f, 10.0f);
    p.lineTo (11.0f, 6.0f);
    return p;
}

// Three bars on a common baseline: 8 + 6, 4 + 10 and 2 + 12 all end at y = 14.
juce::Path barsIcon()
{
    juce::Path p;
    p.addRectangle (2.0f, 8.0f, 3.0f, 6.0f);
    p.addRectangle (6.5f, 4.0f, 3.0f, 10.0f);
    p.addRectangle (11.0f, 2.0f, 3.0f, 12.0f);
    return p;
}

// The parameter is the scale. GoogleTest builds a new fixture for each test and scale, so the
// toolbar lists start empty and their indices match the scene tables. Member order matters: lnf is
// declared before root and thus outlives it.
struct Gallery : testing::TestWithParam<float>
{
    SlateAuroraLookAndFeel lnf;
    juce::Component root;

    Gallery()  { root.setLookAndFeel (&lnf); }
    // Runs after the test body, whose local components are already gone and have left root by
    // themselves. The toolbars are members and still alive here, so they are detached before root
    // is destroyed, and root lets go of lnf before lnf is destroyed.
    ~Gallery() override
    {
        root.removeAllChildren();
        root.setLookAndFeel (nullptr);
    }

    // Makes a component a visible child of root, so that it finds lnf through its parent. Root
    // does not take ownership: the caller keeps the component alive for as long as it is needed.
    // The reference comes back so that creation, adoption and setup can be chained.
    template <typename C>
    C& adopt (C& c)
    {
        root.addAndMakeVisible (c);
        return c;
    }

    /** A toolbar over a model of its own, at a width, with a solo banner and a protection state
        (a trip at a fixed time), B available and the pill's pulse at a fixed phase. */
    struct ToolbarScene { int width; bool tonal, meters, listenBar, mono; int protection; juce::String solo; };

    // Adds one model and one toolbar to the fixture's lists and returns the toolbar laid out and
    // ready to draw. The first call fills index 0, the second index 1, and tests later look
    // toolbars up by that index.
    Toolbar& addToolbar (const ToolbarScene& s)
    {
        // The model is held by pointer, so its address stays the same when the vector grows; a
        // toolbar built earlier on another model is not disturbed.
        auto& model = *toolbarModels.emplace_back (std::make_unique<test::RecordingEditorModel>());
        model.view.showTonal = s.tonal;
        model.view.showMeters = s.meters;
        model.view.listenBar = s.listenBar;
        model.mono = s.mono;
        model.protection.state = s.protection;
        model.protection.peak = 1.047f;
        // juce::Time counts months from 0, so 11 is December. The last argument makes this local
        // time, which keeps the clock time at 14:03:27 in any time zone and the picture the same.
        model.protection.tripTimeMs = juce::Time (2026, 11, 16, 14, 3, 27, 0, true).toMilliseconds();

        auto& toolbar = adopt (*toolbars.emplace_back (std::make_unique<Toolbar> (model)));
        toolbar.setSize (s.width, ToolbarLayout::height);
        toolbar.soloText = s.solo;
        // Called once the model, the width and the solo text are in place, so that it works from
        // the complete scene.
        toolbar.update();
        // Written after update(), as is the pulse phase, so that these are the values in force
        // when the toolbar is drawn. The fixed phase keeps an animated pill from differing between
        // runs.
        toolbar.abSwitch.bAvailable = true;
        toolbar.pill.pulsePhase = 0.25f;
        return toolbar;
    }

    // Declared before the toolbars because members are destroyed in reverse order: each toolbar
    // goes while the model it was built on still exists.
    std::vector<std::unique_ptr<test::RecordingEditorModel>> toolbarModels;
    std::vector<std::unique_ptr<Toolbar>> toolbars;
};

// Calls the look and feel's drawing methods directly instead of painting the components, so hover
// is simply an argument and no mouse has to be simulated.
TEST_P (Gallery, TextButtonsAndSwitches)
{
    Sheet sheet (420, 330, GetParam());

    struct State { const char* text; bool hover, enabled, toggles, on, filled, link; const char* glyph; };
    const State states[] {
        { "Cancel", false, true, false, false, false, false, nullptr },
        { "Cancel (hover)", true, true, false, false, false, false, nullptr },
        { "Disabled", true, false, false, false, false, false, nullptr },
        { "Toggled on", false, true, true, true, false, false, nullptr },
        { "On, not toggling", false, true, false, true, false, false, nullptr },
        { "Rename", false, true, false, false, true, false, nullptr },
        { "Rename (disabled)", false, false, false, false, true, false, nullptr },
        { "Show in Folder", false, true, false, false, false, true, nullptr },
        { "Link (hover)", true, true, false, false, false, true, nullptr },
        { "Add reference", false, true, false, false, false, false, "+" },
    };

    // Root refers to these buttons without owning them, so the list holds them until the test
    // ends.
    std::vector<std::unique_ptr<juce::TextButton>> buttons;

    for (size_t i = 0; i < std::size (states); ++i)
    {
        const auto& s = states[i];
        auto& b = adopt (*buttons.emplace_back (std::make_unique<juce::TextButton> (s.text)));
        b.setSize (180, 28);
        b.setEnabled (s.enabled);
        b.setClickingTogglesState (s.toggles);
        // Set regardless of whether a click toggles the button. That makes "On, not toggling"
        // possible: its toggle state is on, yet it is expected to look unfilled.
        b.setToggleState (s.on, juce::dontSendNotification);

        if (s.filled)
        {
            // Overrides the colour on this button alone. It reaches the drawing code through the
            // findColour call below.
            b.setColour (juce::TextButton::buttonColourId, Theme::accent);
            b.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        }

        // Links and leading glyphs are passed to the look and feel as component properties, since
        // juce::TextButton has no field for them.
        b.getProperties().set ("link", s.link);

        if (s.glyph != nullptr)
        {
            b.getProperties().set ("leadingGlyph", juce::String (juce::CharPointer_UTF8 (s.glyph)));
            // Stored as text, because a property holds a juce::var and not a Colour.
            b.getProperties().set ("leadingColour", Theme::lilac.toString());
        }

        // Two columns 200 apart and rows 36 apart. Index 3, "Toggled on", falls in column 1, row
        // 1, at (210, 46); the pixel checks below rely on these positions.
        const juce::Point<int> at (10 + (int) (i % 2) * 200, 10 + (int) (i / 2) * 36);
        sheet.draw ({ at.x, at.y, 180, 28 }, [&] (juce::Graphics& g)
        {
            lnf.drawButtonBackground (g, b, b.findColour (juce::TextButton::buttonColourId), s.hover, false);
            lnf.drawButtonText (g, b, s.hover, false);
        });
    }

    // Switch-style toggle buttons: off, on, hover, disabled, and one narrower than its track.
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    // The fields are text, on, hover, enabled and width, in that order.
    const std::tuple<const char*, bool, bool, bool, int> switches[] {
        { "Loop region", false, false, true, 180 }, { "Level match", true, false, true, 180 },
        { "Hover", false, true, true, 180 }, { "Disabled", true, false, false, 180 }, { "Narrow", true, false, true, 20 },
    };

    for (size_t i = 0; i < std::size (switches); ++i)
    {
        const auto& [text, on, hover, enabled, width] = switches[i];
        auto& t = adopt (*toggles.emplace_back (std::make_unique<juce::ToggleButton> (text)));
        t.setSize (width, 24);
        t.setToggleState (on, juce::dontSendNotification);
        t.setEnabled (enabled);
        // The hover flag is copied under a new name because C++17 lambdas cannot capture a
        // structured binding directly. The cell is as wide as the button, so index 4 gets a cell
        // only 20 wide at (10, 264).
        sheet.draw ({ 10 + (int) (i % 2) * 200, 200 + (int) (i / 2) * 32, width, 24 },
                    [&, isHovered = hover] (juce::Graphics& g) { lnf.drawToggleButton (g, t, isHovered, false); });
    }

    sheet.save ("buttons");

    // Toggled on: a solid accent pill; not toggling on click: drawn as off (no fill).
    EXPECT_TRUE (near (sheet.at (10 + 8, 10 + 14), Theme::background)) << "rest: no fill";
    // Index 3 at (210, 46), sampled 8 in from the left and at half the 28 px height, clear of the
    // centred text.
    EXPECT_TRUE (near (sheet.at (210 + 8, 46 + 14), Theme::accent)) << "toggled on";
    // Index 4 at (10, 82): the toggle state is on, but without toggling on click it gets no accent
    // fill.
    EXPECT_TRUE (near (sheet.at (10 + 8, 82 + 14), Theme::background)) << "on, not toggling";
    EXPECT_TRUE (near (sheet.at (210 + 8, 82 + 14), Theme::accent)) << "filled";
    // Index 6 at (10, 118). The disabled fill is expected as the accent at 40 per cent over the
    // background, so the expected colour is blended in the same way.
    EXPECT_TRUE (near (sheet.at (10 + 8, 118 + 14), over (scaleAlpha (Theme::accent, 0.4f)))) << "filled, disabled";

    // Switch tracks: lilac on, dim off; the narrow one still draws its whole track.
    EXPECT_TRUE (near (sheet.at (10 + 180 - 28 + 22, 200 + 12), Theme::textDim)) << "off";
    // The track sits at the button's right edge. The on and off switches are sampled at opposite
    // ends of it, 6 and 22 px into its last 28 px.
    EXPECT_TRUE (near (sheet.at (210 + 180 - 28 + 6, 200 + 12), Theme::lilac)) << "on";
    // 10 + 20 - 24 + 6 is x = 12, just 2 px inside the narrow button, so this fails if the left
    // part of the track is missing.
    EXPECT_TRUE (near (sheet.at (10 + 20 - 24 + 6, 264 + 12), Theme::lilac)) << "narrow";
}

// Paints real components through drawComponent. They are locals adopted into root, and each
// detaches itself from root when it is destroyed at the end of the test.
TEST_P (Gallery, FieldsAndLabels)
{
    Sheet sheet (420, 130, GetParam());

    juce::ComboBox combo;
    adopt (combo).setBounds (0, 0, 180, 28);
    combo.addItem ("Pink noise", 1);
    // Selects by the id given to addItem, not by index; 0 would mean that nothing is selected.
    combo.setSelectedId (1, juce::dontSendNotification);
    sheet.drawComponent (combo, { 10, 10 });

    juce::TextEditor editor;
    adopt (editor).setBounds (0, 0, 180, 30);
    editor.setText ("Reference mix 2");
    editor.setIndents (10, 0);
    editor.setJustification (juce::Justification::centredLeft);
    sheet.drawComponent (editor, { 210, 10 });

    juce::TextEditor empty;
    adopt (empty).setBounds (0, 0, 180, 30);
    empty.setTextToShowWhenEmpty ("Folder name", Theme::textMuted);
    empty.setIndents (10, 0);
    empty.setJustification (juce::Justification::centredLeft);
    sheet.drawComponent (empty, { 210, 50 });

    // A label that chooses its own default font still draws in Manrope.
    juce::Label label ({}, "Integrated loudness");
    adopt (label).setBounds (0, 0, 180, 24);
    sheet.drawComponent (label, { 10, 50 });
    // Asks the resolved typeface for its name, so a fallback to some system font fails here even
    // if the font had been requested by the right name.
    EXPECT_EQ (label.getFont().getTypefacePtr()->getName(), "Manrope");
    EXPECT_EQ (editor.getFont().getTypefacePtr()->getName(), "Manrope");

    sheet.save ("fields");
    // 4 px from the left edge lies within the 10 px indent, where no letter can cover the sample.
    EXPECT_TRUE (near (sheet.at (210 + 4, 10 + 15), Theme::fieldBackground)) << "text editor";
    EXPECT_TRUE (near (sheet.at (10 + 90, 10 + 3), Theme::background)) << "combo box: no fill";
}

// Stacks four groups of controls on one sheet: A/B switches from y = 10, segmented controls from
// 230, icon toggles at 300 and icon buttons at 350. The later groups have fixed positions, so more
// switch rows would run into them.
TEST_P (Gallery, SharedControls)
{
    Sheet sheet (480, 420, GetParam());

    // A/B switches: large and small, A selected, B selected, B unavailable, hovering B.
    struct AB { bool large, b, available, hoverB; };
    // The large switches must be the first three entries: the layout below counts the small ones
    // from index 3.
    const AB abStates[] { { true, false, true, false }, { true, true, true, false }, { true, false, false, false },
                          { false, false, true, false }, { false, true, true, false }, { false, false, false, false },
                          { false, false, true, true } };
    std::vector<std::unique_ptr<ABSwitch>> switches;
    int y = 10;

    for (size_t i = 0; i < std::size (abStates); ++i)
    {
        const auto& s = abStates[i];
        auto& ab = adopt (*switches.emplace_back (std::make_unique<ABSwitch> (s.large)));
        ab.setSize (s.large ? 200 : 200, s.large ? 64 : 28);
        ab.bSelected = s.b;
        ab.bAvailable = s.available;

        // Hover is produced by a real mouse event. x = 150 falls in the right half of the 200 px
        // switch, the B side.
        if (s.hoverB)
            ab.mouseMove (test::mouseAt (ab, { 150.0f, 10.0f }));

        // The small switches restart the column count, so indices 3, 4, 5 and 6 go to x = 10, 225,
        // 10 and 225.
        const auto x = s.large ? 10 + (int) (i % 2) * 215 : 10 + (int) ((i - 3) % 2) * 215;
        sheet.drawComponent (ab, { x, y });

        // Moves down when a row is full, and after index 2, which stands alone in the last large
        // row. The rows start at y = 10, 84, 158 and 196, so the last one ends at 224, above the
        // segmented controls at 230.
        if (s.large ? i % 2 == 1 || i == 2 : (i - 3) % 2 == 1 || i == 6)
            y += ab.getHeight() + 10;
    }

    // A selected (large): the amber end of its gradient on the left; B selected: lilac.
    EXPECT_TRUE (near (sheet.at (10 + 4, 10 + 32), Theme::amber, 12)) << "A selected";
    // Index 1 starts at x = 225, so this is 5 px inside its right edge.
    EXPECT_TRUE (near (sheet.at (225 + 195, 10 + 32), Theme::lilac)) << "B selected";

    // Segmented controls: first selected, second selected, first selected with the second hovered.
    std::vector<std::unique_ptr<SegmentedControl>> segments;

    for (int i = 0; i < 3; ++i)
    {
        auto& sc = adopt (*segments.emplace_back (std::make_unique<SegmentedControl> (juce::StringArray { "Spectrum", "Bands" })));
        sc.setSize (180, 26);
        sc.selected = i == 1 ? 1 : 0;

        // The position comes from the control's own segmentBounds, so the hover hits the second
        // segment however the widths are divided.
        if (i == 2)
            sc.mouseMove (test::mouseAt (sc, sc.segmentBounds()[1].getCentre()));

        sheet.drawComponent (sc, { 10 + (i % 2) * 205, 230 + (i / 2) * 34 });
    }

    EXPECT_TRUE (near (sheet.at (10 + 8, 230 + 13), Theme::accent)) << "selected segment";
    // The second control starts at x = 215 and has its second segment selected, so its first one
    // must show the bare background.
    EXPECT_TRUE (near (sheet.at (215 + 8, 230 + 13), Theme::background)) << "unselected segment";

    // Icon toggles: with text on and off, without text, disabled, hovered.
    std::vector<std::unique_ptr<IconToggle>> iconToggles;
    // The fields are text shown, on, enabled and hover, in that order.
    const std::tuple<bool, bool, bool, bool> toggleStates[] {
        { true, true, true, false }, { true, false, true, false }, { false, true, true, false },
        { false, false, true, false }, { true, true, false, false }, { true, false, true, true },
    };
    int x = 10;

    for (const auto& [text, on, enabled, hover] : toggleStates)
    {
        auto& t = adopt (*iconToggles.emplace_back (std::make_unique<IconToggle> ("Tonal", barsIcon(), false, text)));
        // The preferred width differs between toggles with and without text, so the row is built
        // from the actual widths instead of a fixed column step.
        t.setSize (t.preferredWidth(), 28);
        t.setToggleState (on, juce::dontSendNotification);
        t.setEnabled (enabled);

        // Sets the button state directly, which shows the hovered look without a mouse event.
        if (hover)
            t.setState (juce::Button::buttonOver);

        sheet.drawComponent (t, { x, 300 });
        x += t.getWidth() + 8;
    }

    EXPECT_TRUE (near (sheet.at (10 + 6, 300 + 14), Theme::accent)) << "icon toggle on";

    // Icon buttons: gear, chevron, close; at rest and hovered; one smaller than its icon.
    std::vector<std::unique_ptr<IconButton>> iconButtons;
    // The fields are icon, box, stroke, hover and size. The box must be the one the path was drawn
    // in: 24 for the gear, 16 for the chevron. The last entry squeezes a 24-unit icon into a 12 px
    // button.
    const std::tuple<juce::Path, float, float, bool, int> iconStates[] {
        { gearIcon(), 24.0f, 1.8f, false, 28 }, { gearIcon(), 24.0f, 1.8f, true, 28 },
        { chevronIcon(), 16.0f, 2.0f, false, 28 }, { chevronIcon(), 16.0f, 2.0f, true, 28 },
        { gearIcon(), 24.0f, 1.8f, false, 12 },
    };
    x = 10;

    for (const auto& [icon, box, stroke, hover, size] : iconStates)
    {
        auto& b = adopt (*iconButtons.emplace_back (std::make_unique<IconButton> ("Settings", icon, box, stroke)));
        b.setSize (size, size);

        if (hover)
            b.setState (juce::Button::buttonOver);

        sheet.drawComponent (b, { x, 350 });
        x += size + 10;
    }

    // The second button starts at 10 + 28 + 10 = 48. The sample is 2 px below its top edge, above
    // the gear, so it reads the hover fill and not the icon.
    EXPECT_TRUE (near (sheet.at (48 + 14, 350 + 2), Theme::surface)) << "hovered icon button";

    sheet.save ("controls");
}

// Draws the logo at 24, 40 and 100 px. The checks use the largest, where one pixel covers the
// smallest share of the artwork.
TEST_P (Gallery, Logo)
{
    Sheet sheet (210, 120, GetParam());
    sheet.draw ({ 10, 10, 24, 24 }, [] (juce::Graphics& g) { drawLogo (g, { 0.0f, 0.0f, 24.0f, 24.0f }); });
    sheet.draw ({ 44, 10, 40, 40 }, [] (juce::Graphics& g) { drawLogo (g, { 0.0f, 0.0f, 40.0f, 40.0f }); });
    sheet.draw ({ 94, 10, 100, 100 }, [] (juce::Graphics& g) { drawLogo (g, { 0.0f, 0.0f, 100.0f, 100.0f }); });
    sheet.save ("logo");

    // The tile's diagonal gradient, left of the band.
    const auto tile = juce::Colour (0xff6a3bb0).interpolatedWith (juce::Colour (0xff1d2e7a), (5.0f + 50.0f) / 200.0f);
    // The gradient runs from corner to corner, so the share at (x, y) of a 100 px tile is (x + y)
    // / 200. At (5, 50) that is 0.275, which takes red from 106 towards 29 and gives about 85.
    EXPECT_TRUE (near (sheet.at (94 + 5, 10 + 50), tile));
    // The line's warm gradient near its left end; the corner outside the tile stays background.
    EXPECT_TRUE (near (sheet.at (94 + 14, 10 + 66), juce::Colour (0xffffc23d), 24));
    // 1 px in from both edges is still inside the cell but outside the tile's rounded corner.
    EXPECT_TRUE (near (sheet.at (94 + 1, 10 + 1), Theme::background));
}

// Covers the toolbar's forms at several widths, checking both what the layout reports and what is
// painted at those places.
TEST_P (Gallery, Toolbar)
{
    Sheet sheet (1020, 284, GetParam());

    // Full width with the listen bar hidden, mono, a solo banner and a tripped pill; compact and
    // tripped; narrow and armed; narrow and off with only the meters shown; a band soloed beside
    // the small A/B switch on a toolbar too short for the band's name.
    struct State { int width; int protection; bool listenBar, mono, tonal; const char* solo; };
    const State states[] {
        { 1000, ProtectionStatus::tripped, false, true, true, "SOLO HIGH-MID" },
        { 700, ProtectionStatus::tripped, true, false, true, "" },
        { 400, ProtectionStatus::armed, true, false, true, "" },
        { 400, ProtectionStatus::off, true, false, false, "" },
        { 560, ProtectionStatus::tripped, false, true, true, "SOLO LOW-MID" },
    };

    std::vector<juce::Point<int>> origins;

    for (size_t i = 0; i < std::size (states); ++i)
    {
        const auto& s = states[i];
        auto& toolbar = addToolbar ({ s.width, s.tonal, true, s.listenBar, s.mono, s.protection, s.solo });
        // emplace_back returns a reference into the vector, but auto copies the point, so later
        // growth of the vector cannot invalidate it.
        const auto at = origins.emplace_back (10, 10 + (int) i * 54);
        sheet.drawComponent (toolbar, at);
    }

    // Turns a point in toolbar i's own coordinates into sheet coordinates. The layout rectangles
    // and child bounds used below are all relative to their toolbar.
    const auto in = [&] (size_t i, juce::Point<int> p) { return sheet.at ((float) (origins[i].x + p.x), (float) (origins[i].y + p.y)); };
    const auto& full = *toolbars[0];
    const auto pill0 = full.getLayout().pill;
    const auto badge = full.getLayout().monoBadge;

    EXPECT_TRUE (near (in (0, { 300, 3 }), Theme::toolbar)) << "toolbar background";
    EXPECT_TRUE (near (in (0, { badge.getX() + 5, badge.getCentreY() }), Theme::yellow)) << "mono badge";
    // 5 px inside the pill's right edge, where a tripped pill shows its reset area.
    EXPECT_TRUE (near (in (0, { pill0.getRight() - 5, pill0.getCentreY() }), Theme::red)) << "reset area";
    EXPECT_TRUE (full.abSwitch.isVisible());
    EXPECT_GE (full.abSwitch.getWidth(), ABSwitch::smallMinimumWidth) << "the only A/B control on screen stays usable";

    // A band heard alone always shows: the forms give way around the banner, the switch keeps
    // its minimum.
    for (const size_t i : { (size_t) 0, (size_t) 4 })
    {
        const auto& l = toolbars[i]->getLayout();
        // An ASSERT, because the checks that follow take their positions from the banner and would
        // mean nothing if it were empty.
        ASSERT_FALSE (l.banner.isEmpty()) << i;
        // The banner is a translucent yellow: alpha 0x29 is 41 of 255, about 16 per cent, over the
        // toolbar colour.
        EXPECT_TRUE (near (in (i, { l.banner.getX() + 10, l.banner.getY() + 3 }), Theme::toolbar.overlaidWith (Theme::yellow.withAlpha ((juce::uint8) 0x29)), 6))
            << "banner " << i;
        EXPECT_GE (toolbars[i]->abSwitch.getWidth(), ABSwitch::smallMinimumWidth) << i;
        // Requires a gap of at least 10 px between the switch and the banner.
        EXPECT_LE (toolbars[i]->abSwitch.getRight() + 10, l.banner.getX()) << i;
    }

    EXPECT_FALSE (full.getLayout().bannerShortened) << "the compact form leaves room for the band's name";
    EXPECT_TRUE (full.getLayout().compact);
    // The 560 px toolbar has the same flags as the 1000 px one, but there the compact form is not
    // enough and the band's name goes too.
    EXPECT_TRUE (toolbars[4]->getLayout().bannerShortened);
    // 5 px into the switch, where the A half's gradient begins; the wide tolerance allows for how
    // far it has moved from amber.
    EXPECT_TRUE (near (in (0, { full.abSwitch.getX() + 5, full.abSwitch.getBounds().getCentreY() }), Theme::amber, 40))
        << "the selected A half is drawn";

    const auto trackOf = [&] (size_t i) {
        // The pill reports its track in its own coordinates, so its position is added to get
        // toolbar coordinates.
        return toolbars[i]->pill.geometry().track.translated ((float) toolbars[i]->pill.getX(), (float) toolbars[i]->pill.getY());
    };
    const auto armedTrack = trackOf (2), offTrack = trackOf (3);
    // Armed is sampled 3 px from the track's left end and off 3 px from its right end.
    EXPECT_TRUE (near (in (2, { (int) armedTrack.getX() + 3, (int) armedTrack.getCentreY() }), Theme::green)) << "armed track";
    EXPECT_TRUE (near (in (3, { (int) offTrack.getRight() - 3, (int) offTrack.getCentreY() }), Theme::textDim)) << "off track";
    // In this scene the meters are the only view shown, and the toggle that would hide them is
    // disabled.
    EXPECT_FALSE (toolbars[3]->metersToggle.isEnabled());

    sheet.save ("toolbar");
}

// Checks in pixels as well as in layout that nothing overlaps or is cut off, by looking for strips
// of bare toolbar between neighbouring items.
TEST_P (Gallery, ToolbarAtTheWindowsWidths)
{
    // The toolbar as wide as the window's natural widths, with a band soloed, the protection
    // tripped (or armed) and MONO on: the tightest forms at 372 px (the references collapsed and
    // the meters alone), the band's name giving way at 568 px, the product name at 704 px, and
    // the widths where the banner once covered the product name (900 px, listen bar shown) or
    // lost the band's name beside a wider toolbar (1024 px).
    struct Scene { int width; bool tonal, meters, listenBar; int protection; const char* solo; };
    const Scene scenes[] {
        { 372, false, true, false, ProtectionStatus::tripped, "SOLO PRESENCE" },
        { 372, false, true, false, ProtectionStatus::armed, "SOLO HIGH-MID" },
        { 372, false, true, true, ProtectionStatus::tripped, "SOLO HIGH-MID" },
        { 568, false, true, false, ProtectionStatus::tripped, "SOLO HIGH-MID" },
        { 704, true, false, false, ProtectionStatus::tripped, "SOLO HIGH-MID" },
        { 900, true, false, true, ProtectionStatus::tripped, "SOLO HIGH-MID" },
        { 1024, true, true, false, ProtectionStatus::tripped, "SOLO HIGH-MID" },
        { 1220, true, true, false, ProtectionStatus::tripped, "SOLO PRESENCE" },
    };

    // The widest scene, 1220, plus 10 on each side gives 1240. The height follows the table: eight
    // scenes give 10 + 8 * 54 = 442.
    Sheet sheet (1240, 10 + (int) std::size (scenes) * 54, GetParam());

    for (size_t i = 0; i < std::size (scenes); ++i)
    {
        const auto& s = scenes[i];
        auto& toolbar = addToolbar ({ s.width, s.tonal, s.meters, s.listenBar, true, s.protection, s.solo });
        sheet.drawComponent (toolbar, { 10, 10 + (int) i * 54 });
    }

    // Saved before the checks, because a failing ASSERT below leaves the test at once and the
    // picture is most useful then.
    sheet.save ("toolbar-widths");

    for (size_t i = 0; i < std::size (scenes); ++i)
    {
        const auto& toolbar = *toolbars[i];
        const auto& l = toolbar.getLayout();
        const auto origin = juce::Point<int> (10, 10 + (int) i * 54);
        const auto in = [&] (int x, int y) { return sheet.at ((float) (origin.x + x), (float) (origin.y + y)); };

        // What the toolbar draws, left to right, with the product name as far as its text reaches.
        std::vector<juce::Rectangle<int>> drawn { l.logo, l.banner, l.monoBadge, l.showLabel };

        // The layout's rectangle may be wider than the text, so it is cut to the measured width,
        // rounded up to cover a partly filled last pixel. The measurement holds only while this
        // font matches the one the name is drawn in.
        if (! l.productName.isEmpty())
            drawn.push_back (l.productName.withWidth ((int) std::ceil (textWidth (Fonts::font (600, 14.0f, 0.02f), "Quenlis"))));

        // The list needs its explicit element type because these members have different classes.
        // Their bounds are already in toolbar coordinates, like the layout's rectangles.
        for (const auto* c : std::initializer_list<const juce::Component*> { &toolbar.abSwitch, &toolbar.pill, &toolbar.tonalToggle,
                                                                             &toolbar.metersToggle, &toolbar.listenBarToggle, &toolbar.settingsButton })
            if (c->isVisible())
                drawn.push_back (c->getBounds());

        // Items that a narrow form leaves out have empty rectangles. Left in, they would count as
        // neighbours and break the order check.
        drawn.erase (std::remove_if (drawn.begin(), drawn.end(), [] (auto r) { return r.isEmpty(); }), drawn.end());
        std::sort (drawn.begin(), drawn.end(), [] (auto a, auto b) { return a.getX() < b.getX(); });

        // Between neighbours and at both ends, only the toolbar's own background: nothing is
        // drawn over anything else or cut off at an edge.
        std::vector<int> clearColumns { 2, scenes[i].width - 3 };

        // Written as k + 1 < size so that an empty list does not wrap the unsigned size around.
        for (size_t k = 0; k + 1 < drawn.size(); ++k)
        {
            // getRight() is the first column after an item, so strictly less leaves at least one
            // free column. With items ending at 100 and starting at 110, column 105 is checked;
            // with 100 and 101, column 100, which is still free.
            ASSERT_LT (drawn[k].getRight(), drawn[k + 1].getX()) << scenes[i].width << " px, item " << k;
            clearColumns.push_back ((drawn[k].getRight() + drawn[k + 1].getX()) / 2);
        }

        // Scans each clear column on every second row, leaving out 3 px at the top and bottom
        // edges.
        for (const auto x : clearColumns)
            for (int y = 3; y < ToolbarLayout::height - 3; y += 2)
                ASSERT_TRUE (near (in (x, y), Theme::toolbar, 4)) << scenes[i].width << " px at " << x << ", " << y;

        // The band heard alone, the A/B switch and the reset all show.
        ASSERT_FALSE (l.banner.isEmpty()) << scenes[i].width;
        EXPECT_TRUE (near (in (l.banner.getX() + 10, l.banner.getY() + 3), Theme::toolbar.overlaidWith (Theme::yellow.withAlpha ((juce::uint8) 0x29)), 6))
            << "banner at " << scenes[i].width;
        // The toolbar's own A/B switch appears exactly when the listen bar is hidden.
        EXPECT_EQ (toolbar.abSwitch.isVisible(), ! scenes[i].listenBar);

        if (toolbar.abSwitch.isVisible())
        {
            EXPECT_GE (toolbar.abSwitch.getWidth(), ABSwitch::smallMinimumWidth) << scenes[i].width;
            EXPECT_TRUE (near (in (toolbar.abSwitch.getX() + 5, toolbar.abSwitch.getBounds().getCentreY()), Theme::amber, 40))
                << "the selected A half at " << scenes[i].width;
        }

        // The armed scene has no red reset area, so it is left out here.
        if (scenes[i].protection == ProtectionStatus::tripped)
        {
            const auto pill = toolbar.pill.getBounds();
            EXPECT_TRUE (near (in (pill.getRight() - 5, pill.getCentreY()), Theme::red)) << "reset at " << scenes[i].width;
        }
    }

    // The tightest: the reset area alone, without MONO or the meters toggle that cannot be
    // clicked; the banner's band name and the product name give way before anything else.
    EXPECT_EQ (toolbars[0]->pill.getWidth(), 62);
    // Near the pill's left edge the colour is the same red as at its right edge, so the reset area
    // fills all 62 px.
    EXPECT_TRUE (near (sheet.at (10.0f + (float) toolbars[0]->pill.getX() + 8.0f, 10.0f + 22.0f), Theme::red)) << "the whole pill resets";
    EXPECT_TRUE (toolbars[0]->getLayout().monoBadge.isEmpty());
    EXPECT_FALSE (toolbars[0]->metersToggle.isVisible());
    // Index 3 is the 568 px scene and index 4 the 704 px one. Between them the order of giving way
    // shows: at 704 the product name is gone but the band's name is whole, at 568 the band's name
    // is shortened too.
    EXPECT_TRUE (toolbars[3]->getLayout().bannerShortened);
    EXPECT_FALSE (toolbars[4]->getLayout().bannerShortened);
    EXPECT_TRUE (toolbars[4]->getLayout().productName.isEmpty());
    // At 900 px, index 5, the product name is back; 1024 px keeps the band's name, and 1220 px no
    // longer needs the compact form.
    EXPECT_FALSE (toolbars[5]->getLayout().productName.isEmpty());
    EXPECT_FALSE (toolbars[6]->getLayout().bannerShortened);
    EXPECT_FALSE (toolbars[7]->getLayout().compact);
}

// Plays the part of the menu window: measures the items, adds up the size, then calls the look and
// feel's drawing methods in order. Measuring and drawing have to agree on the border, the 26 px
// header and the row heights, or rows would be cut off or leave a gap.
TEST_P (Gallery, PopupMenu)
{
    struct Item { juce::String text; bool separator, active, highlighted, ticked, submenu; juce::String shortcut; std::optional<juce::Colour> colour; };
    const Item items[] {
        { "Rename", false, true, false, false, false, {}, {} },
        { "Rename (highlighted)", false, true, true, false, false, "Ctrl+R", {} },
        { "Periwinkle", false, true, false, true, false, {}, Theme::referencePalette[0] },
        { "Teal", false, true, true, false, false, {}, Theme::referencePalette[1] },
        { "Move to", false, true, false, false, true, {}, {} },
        { "Re-analyse\nReads the source file again", false, true, false, false, false, {}, {} },
        { "Locate file", false, false, false, false, false, {}, {} },
        { {}, true, true, false, false, false, {}, {} },
        { "Delete reference", false, true, false, false, false, {}, {} },
        { "Delete reference", false, true, true, false, false, {}, {} },
    };

    // A menu inside the window, whose rounded corners show the window behind them.
    juce::Component inside;
    // A parent component marks the menu as living inside the window, the case in which its corners
    // may show what lies behind.
    const auto options = juce::PopupMenu::Options().withParentComponent (&inside);
    int width = 0;

    for (const auto& item : items)
    {
        int w = 0, h = 0;
        // The shortcut is measured as part of the text, with four spaces as the gap, so that the
        // widest row has room for both.
        lnf.getIdealPopupMenuItemSizeWithOptions (item.text + (item.shortcut.isNotEmpty() ? "    " + item.shortcut : juce::String()),
                                                  item.separator, 24, w, h, options);
        width = std::max (width, w + 30);
    }

    const auto border = lnf.getPopupMenuBorderSizeWithOptions (options);
    // The border at top and bottom plus the section header; the rows are added below.
    int height = 2 * border + 26;

    for (const auto& item : items)
    {
        int w = 0, h = 0;
        // Uses the same arguments as the drawing pass, so the summed heights match the rows
        // exactly. The shortcut is left out because only the height counts here.
        lnf.getIdealPopupMenuItemSizeWithOptions (item.text, item.separator, 24, w, h, options);
        height += h;
    }

    Sheet sheet (width + 20, height + 20, GetParam());
    // Ends up holding one entry, the middle of the first highlighted row, relative to the menu's
    // top.
    std::vector<int> highlightedRows;

    sheet.draw ({ 10, 10, width, height }, [&] (juce::Graphics& g)
    {
        lnf.drawPopupMenuBackgroundWithOptions (g, width, height, options);
        lnf.drawPopupMenuSectionHeaderWithOptions (g, { border, border, width - 2 * border, 26 }, "Reference", options);
        int rowY = border + 26;

        for (const auto& item : items)
        {
            int w = 0, h = 0;
            lnf.getIdealPopupMenuItemSizeWithOptions (item.text, item.separator, 24, w, h, options);
            // The icon is null for each item, and the colour pointer is null unless the item has a
            // colour.
            lnf.drawPopupMenuItem (g, { border, rowY, width - 2 * border, h }, item.separator, item.active,
                                   item.highlighted, item.ticked, item.submenu, item.text, item.shortcut, nullptr,
                                   item.colour ? &*item.colour : nullptr);

            // Keeps the first highlighted row only: "Rename (highlighted)", which has no colour of
            // its own to disturb the accent.
            if (item.highlighted && highlightedRows.size() < 1)
                highlightedRows.push_back (rowY + h / 2);

            rowY += h;
        }
    });

    sheet.save ("menu");
    EXPECT_TRUE (near (sheet.at (10 + 3, 10 + (float) height / 2), Theme::surface)) << "menu background";
    // Sampled 4 px in from the border, at the left end of the highlight.
    EXPECT_TRUE (near (sheet.at (10 + (float) border + 4, 10 + (float) highlightedRows[0]), Theme::accent)) << "highlighted row";
    EXPECT_TRUE (near (sheet.at (10 + 1, 10 + 1), Theme::background)) << "rounded corner shows what lies behind";
}

// The gallery's X server has no compositor, as plain window managers have none: a transparent
// corner of a menu's own window would show black there.
TEST (MenuWindow, WithoutACompositorAMenuInItsOwnWindowIsOpaqueToItsCorners)
{
    // The test has a meaning only where windows cannot be translucent, so it stops at once on a
    // desktop that supports them.
    ASSERT_FALSE (juce::Desktop::canUseSemiTransparentWindows());
    SlateAuroraLookAndFeel lnf;
    auto& desktop = juce::Desktop::getInstance();
    // Counted before the menu opens, so that windows left by other tests do not affect the check
    // below.
    const auto windowsBefore = desktop.getNumComponents();

    juce::PopupMenu menu;
    menu.addItem (1, "Rename");
    menu.addItem (2, "Delete (moves to the Trash)");
    menu.setLookAndFeel (&lnf);
    // Returns without waiting for a choice, so the test can inspect the open window.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 1, 1 }));

    ASSERT_EQ (desktop.getNumComponents(), windowsBefore + 1);
    // Exactly one window was added, and the newest is the last on the desktop's list.
    auto* window = desktop.getComponent (desktop.getNumComponents() - 1);
    EXPECT_TRUE (window->isOpaque());

    const auto image = window->createComponentSnapshot (window->getLocalBounds());
    // Compared exactly, unlike the sheets' pixels: an opaque corner is plain surface colour with
    // nothing blended in.
    EXPECT_EQ (image.getPixelAt (1, 1), Theme::surface) << "corner";
    EXPECT_EQ (image.getPixelAt (image.getWidth() - 2, image.getHeight() - 2), Theme::surface) << "corner";

    // Closes the menu and delivers the messages that follow while menu and lnf, both locals, still
    // exist.
    juce::PopupMenu::dismissAllActiveMenus();
    test::deliverPendingMessages();
}

// The dialog is a real AlertWindow painted as a component, while the tooltip is drawn straight
// through the look and feel.
TEST_P (Gallery, AlertBoxAndTooltip)
{
    auto alert = std::make_unique<juce::AlertWindow> ("Rename reference", "Choose a new name for this reference.",
                                                      juce::MessageBoxIconType::NoIcon);
    // Set directly, because the dialog is not adopted into root and cannot inherit it.
    alert->setLookAndFeel (&lnf);
    // Must come before the two helpers and getTextEditor below, which refer to this editor by its
    // name.
    alert->addTextEditor ("name", "Drums bus");
    addDialogButtons (*alert, "Rename", "name", "Drums bus");
    styleDialogTextEditor (*alert, "name", "Reference name");
    // The second argument asks for a change message. The new text also differs from the "Drums
    // bus" given to addDialogButtons.
    alert->getTextEditor ("name")->setText ("Drums bus final", true);
    test::deliverPendingMessages();   // the text-change message enables "Rename"

    // Read after the editor and buttons are added, since they affect the dialog's size.
    const auto aw = alert->getWidth(), ah = alert->getHeight();
    const auto tip = juce::String ("A reference with a rather long name, shortened in the list and shown whole here");
    // Only the width and height are used; the point and the 400 px area serve to let the look and
    // feel work out the wrapping.
    const auto tipBounds = lnf.getTooltipBounds (tip, { 150, 0 }, { 0, 0, 400, 400 });

    // The height is the dialog and the tooltip with 10 px above, between and below, which is why
    // the tooltip starts at ah + 20.
    Sheet sheet (std::max (aw, tipBounds.getWidth()) + 20, ah + tipBounds.getHeight() + 30, GetParam());
    sheet.drawComponent (*alert, { 10, 10 });
    sheet.draw ({ 10, ah + 20, tipBounds.getWidth(), tipBounds.getHeight() },
                [&] (juce::Graphics& g) { lnf.drawTooltip (g, tip, tipBounds.getWidth(), tipBounds.getHeight()); });
    sheet.save ("alert");

    // The fixture's destructor detaches only root, so the dialog has to let go of lnf here.
    alert->setLookAndFeel (nullptr);

    EXPECT_TRUE (near (sheet.at (10 + (float) aw / 2, 10 + 4), Theme::cardTop, 4)) << "card top";
    EXPECT_TRUE (near (sheet.at (10 + (float) aw / 2, 10 + (float) ah - 4), Theme::cardBottom, 4)) << "card bottom";
    EXPECT_TRUE (near (sheet.at (10 + 4, (float) ah + 20 + (float) tipBounds.getHeight() / 2), Theme::surface)) << "tooltip";
    EXPECT_GT (tipBounds.getHeight(), 40);   // wrapped at 280 pixels
}

// The window's smallest scale too, where hairlines and small text are most at risk.
INSTANTIATE_TEST_SUITE_P (Scales, Gallery, testing::Values (1.0f, 2.0f, 0.75f), [] (const auto& param)
{
    // GoogleTest allows only letters, digits and underscores in parameter names, so "0.75x"
    // becomes "0_75x". The image files keep the dot.
    auto name = scaleName (param.param);
    std::replace (name.begin(), name.end(), '.', '_');
    return name;
});

} // namespace
} // namespace quenlis
