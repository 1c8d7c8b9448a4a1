/*
 * Builds a references panel inside a host component, puts it into a given state through the
 * fixture's service and model or by writing its members, then renders it or sends it clicks, menu
 * calls and drags. Rendered images are saved and sampled at a few pixels, while input is judged by
 * what reaches `model.activations` and the library. Menus, dialogs and drags finish through the
 * message queue, so the tests pump messages before checking their results. The fixture keeps
 * ownership of the panel, which has to leave the host before it is destroyed.
 */
#include "GallerySupport.h"
#include "tests/ui/library/PanelTestSupport.h"

#include <ui/base/SlateAuroraLookAndFeel.h>

#include <gtest/gtest.h>

// The references panel drawn to PNG files, and its menus and dialogs opened over a window;
// runs under the X server with the rest of the gallery.
namespace quenlis
{
namespace
{

/** A window-like host that row drags need, with the plug-in's look. */
struct Host : juce::Component, juce::DragAndDropContainer {};

struct ReferencesGallery : test::PanelTest
{
    // Declared before the host so that it is destroyed after it; JUCE asserts when a look-and-feel
    // is deleted while a component still uses it.
    SlateAuroraLookAndFeel lnf;
    Host host;

    void SetUp() override
    {
        PanelTest::SetUp();
        host.setLookAndFeel (&lnf);
        host.setSize (800, 700);
    }

    // The order matters: menus close and their pending callbacks run while the panel still exists,
    // then the panel leaves the host, and only then does the base class tear down what it set up.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        test::deliverPendingMessages();

        // True only after a test that called `addToDesktop`, which the drag test needs for a real
        // peer.
        if (host.isOnDesktop())
            host.removeFromDesktop();

        // Null when a test has already destroyed the panel, as the dialog test does.
        if (panel != nullptr)
            host.removeChildComponent (panel.get());

        PanelTest::TearDown();
        host.setLookAndFeel (nullptr);
    }

    // Adding by reference gives the host no ownership, so the returned reference is valid until
    // `panel` is reset.
    ReferencesPanel& showPanel (int width = 248, int height = 600)
    {
        makePanel (width, height);
        host.addAndMakeVisible (*panel);
        return *panel;
    }

    // Dialogs are looked for among the host's direct children. The first one found is returned, or
    // null if none is open, so callers assert on the result before using it.
    juce::AlertWindow* openDialog()
    {
        for (auto* c : host.getChildren())
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (c))
                return alert;

        return nullptr;
    }

    // Counts pixels whose red, green and blue each differ from the colour by at most the
    // tolerance, ignoring alpha. For 0xff5fc8b5 and a tolerance of 40, red may run from 55 to 135,
    // green from 160 to 240 and blue from 141 to 221. The area is in image pixels, so panel
    // coordinates fit only a render at scale 1.
    static int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                n += std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                     && std::abs (p.getBlue() - colour.getBlue()) <= tolerance;
            }

        return n;
    }
};

TEST_F (ReferencesGallery, ExpandedList)
{
    addCurve ("a", "Alpha");
    addCurve ("b", "Beta, with a name far too long for one row of the list");
    addCurve ("c", "Gamma", "Pop");
    addCurve ("d", "Delta", "Rock");
    ASSERT_TRUE (service->setReferenceColour ("a", "#5FC8B5"));
    ASSERT_TRUE (service->setReferenceColour ("b", "#E8B468"));
    ASSERT_TRUE (service->setReferenceColour ("c", "#6FD3FF"));
    model.referenceId = "a";
    // Of the two folders with entries only this one is open, which is why exactly one guide line
    // is expected below.
    model.view.openFolders = { "Pop" };

    // An analysis still running into the open folder.
    auto release = std::make_shared<std::atomic<bool>> (false);
    // The stub keeps the job unfinished while both scales are drawn. The flag is shared and
    // captured by value, so it stays alive for a worker thread that outlasts the test body.
    analyse = [release] (const juce::String&, const AnalysisProgress&, const AnalysisCancelled& cancelled)
    {
        while (! release->load() && ! cancelled())
            juce::Thread::sleep (1);

        return AnalysisResult { AnalysisOutcome::cancelled, std::nullopt };
    };
    const auto audio = home.getChildFile ("Night Drive.wav");
    ASSERT_TRUE (audio.replaceWithText ("x"));
    const auto job = service->startAnalysis (audio);
    SaveRequest request;
    request.folder = "Pop";
    request.colour = "#E48FD6";
    // Committed while the analysis is still running, so the pending row already has a folder and a
    // colour.
    service->commitAnalysis (job, request);

    auto& p = showPanel();
    p.addPendingJob (job, true);
    p.status = "Old Song: The audio is too short.";
    p.justAdded["c"] = juce::Time::getMillisecondCounterHiRes() + 1200.0;
    // The status and the `justAdded` entry were written straight into the panel, so the layout is
    // run by hand before drawing.
    p.resized();

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = renderScaled (p, scale);
        saveGalleryImage (image, "references-expanded", scale);

        // The checks below use panel coordinates as pixel positions, which holds only at scale 1;
        // at 2.0 each point would be twice as far out.
        if (scale != 1.0f)
            continue;

        // Active row outlined in its colour; the guide line beside the open folder's contents.
        const auto first = p.getLocalArea (&p.content, p.getRows()[0].bounds);
        // The strip is 2 by 20 pixels, so more than 10 of 40 must match, which leaves room for
        // blended edges.
        EXPECT_GT (countNear (image, { first.getX(), first.getY() + 10, 2, 20 }, juce::Colour (0xff5fc8b5), 40), 10);

        ASSERT_EQ (p.getGuideLines().size(), 1u);
        const auto guide = p.getLocalArea (&p.content, p.getGuideLines()[0]);
        EXPECT_NE (image.getPixelAt (guide.getX(), guide.getCentreY()), image.getPixelAt (guide.getX() + 3, guide.getCentreY()));

        // The status line in yellow under the add button.
        const auto add = p.addButton.getBounds();
        EXPECT_GT (countNear (image, { add.getX(), add.getBottom() + 8, add.getWidth(), 30 }, Theme::yellow, 50), 20);
    }

    // Lets the worker leave its loop. A failed assertion above returns before this line, and then
    // the loop ends through `cancelled()`.
    release->store (true);
}

TEST_F (ReferencesGallery, CollapsedWithGlow)
{
    model.view.referencesCollapsed = true;
    auto& p = showPanel (52, 600);
    p.startGlow();

    // Advances the animation by direct calls, so the picture does not depend on a timer.
    for (int i = 0; i < 16; ++i)
        p.tick();

    for (const auto scale : { 1.0f, 2.0f })
        saveGalleryImage (renderScaled (p, scale), "references-collapsed-glow", scale);

    const auto image = renderScaled (p, 1.0f);
    const auto plus = p.plusButton.getBounds();
    const auto glow = image.getPixelAt (plus.getX() - 5, plus.getCentreY());
    // Same column as the glow sample but 30 pixels below the button, so the two differ by the glow
    // and not by their distance from the edge.
    const auto far = image.getPixelAt (plus.getX() - 5, plus.getBottom() + 30);
    EXPECT_NE (glow, far);
    EXPECT_GT (glow.getBlue(), far.getBlue());

    addCurve ("a", "Alpha Beta");
    addCurve ("b", "Gamma", "Pop");
    ASSERT_TRUE (service->setReferenceColour ("a", "#E8B468"));
    ASSERT_TRUE (service->setReferenceColour ("b", "#6FD3FF"));
    model.referenceId = "b";
    p.refresh();
    // With references now in the list, a single tick is enough to end the glow.
    p.tick();
    EXPECT_FALSE (p.glow);
    saveGalleryImage (renderScaled (p, 2.0f), "references-collapsed-chips", 2.0f);
}

TEST_F (ReferencesGallery, MenusOpenAtTheRowAndTheAddMenuExpandsFirst)
{
    addCurve ("a", "Alpha");
    auto& p = showPanel();

    const auto row = p.getRows()[0].bounds;
    // Ten pixels in from the right edge lies the part of the row that opens its menu instead of
    // activating the entry.
    click ({ (float) row.getRight() - 10.0f, (float) row.getCentreY() });
    EXPECT_TRUE (model.activations.empty());
    // Returns true only if a menu was open, so this both proves that it appeared and closes it for
    // the next step.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    click (row.getCentre().toFloat(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (model.activations.empty());
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    p.setCollapsed (true);
    p.showAddMenu (p.plusButton);
    EXPECT_FALSE (p.isCollapsed());
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (ReferencesGallery, RenameAndNewFolderDialogs)
{
    addCurve ("a", "Alpha");
    model.referenceId = "a";
    auto& p = showPanel();

    p.renameEntry (indexOf ("a"));
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Rename");
    ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
    EXPECT_EQ (dialog->getTextEditor ("name")->getText(), "Alpha");
    dialog->getTextEditor ("name")->setText ("Alpha Prime", true);
    // Ends the dialog with result 1, as accepting it would. The callback arrives as a message, so
    // nothing is renamed until the queue is delivered.
    dialog->exitModalState (1);
    test::deliverPendingMessages();

    ASSERT_NE (service->getLibrary().findEntry ("a"), nullptr);
    EXPECT_EQ (service->getLibrary().findEntry ("a")->name, "Alpha Prime");
    ASSERT_FALSE (model.activations.empty());
    // Renaming the active reference activates it again under its new name.
    EXPECT_EQ (model.activations.back(), std::make_pair (juce::String ("a"), juce::String ("Alpha Prime")));

    p.showNewFolderDialog();
    dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditor ("name")->getTextToShowWhenEmpty(), "Folder name, e.g. Trailer");
    // The surrounding spaces must be gone from the stored name.
    dialog->getTextEditor ("name")->setText ("  Trailer ", true);
    dialog->exitModalState (1);
    test::deliverPendingMessages();
    EXPECT_TRUE (service->getLibrary().folders.contains ("Trailer"));

    // Closing the window while a dialog is open: the answer reaches nobody.
    p.renameEntry (indexOf ("a"));
    dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    juce::Component::SafePointer<juce::Component> watch (dialog);
    host.removeChildComponent (panel.get());
    panel.reset();
    // Checked before any message is delivered: the dialog goes away together with the panel, not
    // later through the queue.
    EXPECT_EQ (watch.getComponent(), nullptr);
    test::deliverPendingMessages();
}

TEST_F (ReferencesGallery, ADragOfSixPixelsSuppressesTheClick)
{
    addCurve ("a", "Alpha");
    auto& p = showPanel();
    const auto start = p.getRows()[0].bounds.getCentre().toFloat();
    const auto left = juce::ModifierKeys::leftButtonModifier;

    // A drag starts only from a real press: the events come through the window's peer.
    host.addToDesktop (0);
    host.setVisible (true);
    auto* peer = host.getPeer();
    ASSERT_NE (peer, nullptr);

    // Takes a point in the list's coordinates and passes it to the peer in the host's; empty
    // modifiers mean that the button is released.
    const auto mouse = [&] (juce::Point<float> inList, juce::ModifierKeys buttons)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, host.getLocalPoint (&p.content, inList),
                                buttons, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };

    mouse (start, left);
    mouse (start + juce::Point<float> (3.0f, 5.4f), left);     // 6.2 px: rounds to 6
    mouse (start + juce::Point<float> (3.0f, 5.4f), {});
    // The drag ends through messages, so it must be over before the activations are checked and
    // the next press begins.
    EXPECT_TRUE (test::pumpUntil ([this] { return ! host.isDragAndDropActive(); }));
    EXPECT_TRUE (model.activations.empty());

    // 5.4 px rounds to 5: still a click.
    mouse (start, left);
    mouse (start + juce::Point<float> (3.0f, 4.5f), left);
    mouse (start + juce::Point<float> (3.0f, 4.5f), {});
    // Exactly one, because the drag before it added none.
    EXPECT_EQ (model.activations.size(), 1u);
}

} // namespace
} // namespace quenlis
