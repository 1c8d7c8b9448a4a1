/*
 * Opens the plug-in's window on a real processor and checks how it scales, saves settings, handles
 * keys and follows restored host states. The fixture builds the processor, optionally edits the
 * settings, then builds the window, and takes them down in reverse. Resizes run from the window's
 * size to the stored scale, while View edits run through the editor to the processor and, for
 * display defaults, to the settings. Restores come from another thread, so those tests pump
 * messages or read the View again before they look at the result.
 */
#include "library/LibraryTestSupport.h"

#include <library/LibraryService.h>
#include <formats/EditorFactory.h>
#include <plugin/SessionState.h>
#include <ui/shell/HostDescription.h>
#include <ui/shell/MainView.h>
#include <ui/shell/QuenlisEditor.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <tuple>

namespace quenlis
{
namespace
{

/** A processor and its window in a temporary home folder. */
class EditorWindow : public test::TempHome
{
protected:
    // The window refers to the processor, so it goes first. Both go before the temporary home
    // folder is torn down.
    void TearDown() override
    {
        editor.reset();
        processor.reset();
        TempHome::TearDown();
    }

    // The edit runs before the window is made, so the window opens with the edited settings.
    // Before a second call in one test both members must be reset, editor first: assigning the new
    // processor would otherwise destroy the old one under a living window.
    QuenlisEditor& open (std::function<void (Settings&)> edit = {})
    {
        processor = std::make_unique<QuenlisProcessorWithEditor>();

        if (edit)
        {
            auto settings = service().getSettings();
            edit (settings);
            service().setSettings (settings);
        }

        editor = std::make_unique<QuenlisEditor> (*processor);
        return *editor;
    }

    LibraryService& service()   { return processor->getLibraryService(); }

    std::unique_ptr<QuenlisProcessor> processor;
    std::unique_ptr<QuenlisEditor> editor;
};

TEST_F (EditorWindow, OpensAtTheStoredScaleClamped)
{
    // The scale is held between 0.75 and 2.0: a stored 3.0 opens at 2.0, a stored 0.5 at 0.75.
    // There 822 x 0.75 = 616.5 gives a height of 617.
    struct Case { float stored, scale; int width, height; };

    for (const auto& c : { Case { 1.0f, 1.0f, 1220, 822 }, Case { 3.0f, 2.0f, 2440, 1644 },
                           Case { 0.5f, 0.75f, 915, 617 }, Case { 1.5f, 1.5f, 1830, 1233 } })
    {
        auto& e = open ([&] (Settings& s) { s.uiScale = c.stored; });
        EXPECT_EQ (e.getUiScale(), c.scale);
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);

        // The main view keeps its natural size under the scale.
        EXPECT_EQ (e.getMainView().getBounds(), juce::Rectangle<int> (0, 0, 1220, 822));
        // mat00 is the horizontal scale, so the enlargement sits in the transform and not in the
        // view's own bounds.
        EXPECT_EQ (e.getMainView().getTransform().mat00 * 1220.0f, (float) c.width);

        // Reset here because open replaces the processor before the editor.
        editor.reset();
        processor.reset();
    }
}

TEST_F (EditorWindow, OpeningTellsTheProcessorAndClosingUndoesIt)
{
    open();
    EXPECT_TRUE (processor->isEditorOpen());
    EXPECT_NE (dynamic_cast<QuenlisEditor*> (editor.get()), nullptr);
    editor.reset();
    EXPECT_FALSE (processor->isEditorOpen());

    // The plug-in's processor makes this window as its editor.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditor());
    // createEditor hands over ownership. The pointer ends with the test body, before TearDown
    // destroys the processor.
    EXPECT_NE (dynamic_cast<QuenlisEditor*> (created.get()), nullptr);
}

TEST_F (EditorWindow, AUserResizeSetsTheScaleAndClosingSoonAfterSavesIt)
{
    auto& e = open();
    // 1830 / 1220 and 1233 / 822 are both 1.5, so the new size keeps the natural shape.
    e.setSize (1830, 1233);

    EXPECT_FLOAT_EQ (e.getUiScale(), 1.5f);
    // The resize only starts the timer; the settings still hold the old scale until it fires or
    // the window closes.
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (service().getSettings().uiScale, 1.0f);     // not before 400 ms

    // Closing must not lose the waiting change: it is written at once, both to the service's
    // settings and to the file, which is loaded afresh below.
    editor.reset();
    EXPECT_FLOAT_EQ (service().getSettings().uiScale, 1.5f);
    EXPECT_FLOAT_EQ (Settings::load (Settings::file()).uiScale, 1.5f);
}

TEST_F (EditorWindow, ATinyScaleChangeIsNotSaved)
{
    auto& e = open();
    const auto before = Settings::file().getLastModificationTime();
    // Both sides grow by just under half a percent (1226 / 1220 = 1.0049), too little to count as
    // a new scale.
    e.setSize (1226, 826);                             // 1.0049

    // Called by hand instead of waiting for the timer. The file's unchanged modification time
    // shows that nothing was written, not even the same value.
    e.timerCallback();
    EXPECT_EQ (service().getSettings().uiScale, 1.0f);
    EXPECT_EQ (Settings::file().getLastModificationTime(), before);
}

/** Where the main view is drawn in the window. */
juce::Rectangle<float> contentIn (QuenlisEditor& e)
{
    // The view's own bounds leave the transform out, so it is applied here to get the area in
    // window coordinates.
    auto& view = e.getMainView();
    return view.getLocalBounds().toFloat().transformedBy (view.getTransform());
}

TEST_F (EditorWindow, AFrameOfAnotherShapeShowsTheWholeContentCentredAtItsShape)
{
    // The smaller ratio decides: at 1464 x 1644 the width gives 1.2 and the height 2.0, so 1.2; at
    // 1400 x 850 the height gives 1.034, below the width's 1.148. The reported scale stays in
    // range: 600 / 1220 = 0.49 reads 0.75, and 1700 / 822 = 2.07 reads 2.0. The checks below
    // measure the drawn content against the window, not against this number.
    struct Case { int width, height; float scale; };

    // The scale follows the largest copy that fits, within the settings' range.
    for (const auto& c : { Case { 1464, 1644, 1.2f }, Case { 1150, 900, 1150.0f / 1220.0f },
                           Case { 1400, 850, 850.0f / 822.0f }, Case { 600, 700, 0.75f },
                           Case { 3000, 1700, 2.0f } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        auto& e = open();
        e.setSize (c.width, c.height);

        EXPECT_FLOAT_EQ (e.getUiScale(), c.scale);
        const auto t = e.getMainView().getTransform();
        // Equal horizontal and vertical scale means the leftover room becomes a margin.
        EXPECT_FLOAT_EQ (t.mat00, t.mat11) << "not stretched";

        const auto content = contentIn (e);
        const auto window = e.getLocalBounds().toFloat();
        EXPECT_TRUE (window.expanded (0.01f).contains (content)) << "cut off: " << content.toString();
        // The content must touch the window's full width or full height; otherwise a larger copy
        // would still fit. The margin of 0.01 allows for float rounding.
        EXPECT_TRUE (std::abs (content.getWidth() - window.getWidth()) < 0.01f
                     || std::abs (content.getHeight() - window.getHeight()) < 0.01f) << "the largest that fits";
        EXPECT_NEAR (content.getCentreX(), window.getCentreX(), 0.5f);
        EXPECT_NEAR (content.getCentreY(), window.getCentreY(), 0.5f);

        editor.reset();
        processor.reset();
    }
}

TEST_F (EditorWindow, TheWrappersSizeIsTakenAsItIsAndTheCornerKeepsTheShape)
{
    // A plug-in wrapper puts the host's size on the editor, constrained, after its own window took it.
    auto& e = open();
    juce::Component wrapper;
    wrapper.addAndMakeVisible (e);
    wrapper.setSize (1150, 900);
    // 1150 x 900 is not the natural shape, yet this call must leave it alone. Forcing the shape
    // here would make the window differ from the frame the host has already given it.
    e.setBoundsConstrained ({ 1150, 900 });
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1150, 900));
    EXPECT_TRUE (e.getLocalBounds().toFloat().expanded (0.01f).contains (contentIn (e)));

    // A drag of the corner keeps the natural shape and the limits.
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    wrapper.setSize (1220, 822);
    e.setBounds (0, 0, 1220, 822);
    // The four flags are top, left, bottom and right; only the last two are set, as for a drag of
    // the bottom right corner. The asked 1400 x 850 has a ratio of 1.65, and the result must come
    // back to about 1.48.
    constrainer->setBoundsForComponent (&e, { 0, 0, 1400, 850 }, false, false, true, true);
    EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1220.0 / 822.0, 0.01);
    constrainer->setBoundsForComponent (&e, { 0, 0, 300, 200 }, false, false, true, true);
    // 1220 x 0.75 = 915, however small the drag asks the window to be.
    EXPECT_NEAR (e.getWidth(), 915, 1);                 // the smallest scale

    // The wrapper ends with the test body while the window lives until TearDown, so the two are
    // parted first.
    wrapper.removeChildComponent (&e);
}

TEST_F (EditorWindow, HidingAPanelKeepsTheScale)
{
    auto& e = open ([] (Settings& s) { s.uiScale = 1.5f; });
    auto view = e.getView();
    view.showMeters = false;
    // The View is changed before the toolbar's callback is called, because the callback carries no
    // argument and can only act on what is already set.
    e.getMainView().tourModel.setView (view);
    e.getMainView().toolbar.onPanelsChanged();

    // The main view shrinks in its own units, from 1220 to 900. The window follows by the scale:
    // 900 x 1.5 = 1350, and the height stays 822 x 1.5 = 1233.
    EXPECT_EQ (e.getMainView().getWidth(), 900);
    EXPECT_EQ (e.getWidth(), 1350);
    EXPECT_EQ (e.getHeight(), 1233);
    EXPECT_FLOAT_EQ (e.getUiScale(), 1.5f);
}

TEST_F (EditorWindow, PlainBSwitchesBetweenAAndB)
{
    auto& e = open();
    auto& listenB = processor->getListenBParameter();

    // A true result means that the key was used up. Two presses bring the parameter back to false,
    // which the loop below relies on.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('b', {}, 'b')));
    EXPECT_TRUE (listenB.get());
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('b', {}, 'b')));
    EXPECT_FALSE (listenB.get());

    // Shift, command or alt with B, and another letter, must return false so that the key can go
    // on to whoever else handles it, and must leave the parameter alone.
    for (const auto& key : { juce::KeyPress ('b', juce::ModifierKeys::shiftModifier, 'B'),
                             juce::KeyPress ('b', juce::ModifierKeys::commandModifier, 'b'),
                             juce::KeyPress ('b', juce::ModifierKeys::altModifier, 'b'),
                             juce::KeyPress ('a', {}, 'a') })
    {
        EXPECT_FALSE (e.keyPressed (key));
        EXPECT_FALSE (listenB.get());
    }
}

TEST_F (EditorWindow, OnlyDisplayDefaultChangesReachTheSettings)
{
    auto& e = open();
    auto& s = service();
    // Kept as JSON text, so one comparison covers the whole set of defaults.
    const auto defaultsBefore = juce::JSON::toString (s.getSettings().displayDefaults);

    auto view = e.getView();
    // Neither edit may reach the defaults: showTonal is not one of them, and a tilt moved by 1e-12
    // counts as unchanged. The processor's View still takes the hidden panel.
    view.showTonal = false;
    view.tilt += 1e-12;
    e.setView (view);
    EXPECT_FALSE (e.getView().showTonal);
    EXPECT_EQ (juce::JSON::toString (s.getSettings().displayDefaults), defaultsBefore);
    EXPECT_FALSE (s.hasPendingDisplayDefaults());

    view.tilt = 3.0;
    view.crossovers = { 200.0, 2000.0 };
    e.setView (view);

    const auto& defaults = s.getSettings().displayDefaults;
    EXPECT_EQ ((double) defaults["tilt"], 3.0);
    EXPECT_EQ (defaults["crossovers"].size(), 2);
    // The response was not edited here, yet it is stored beside the two changed values.
    EXPECT_EQ ((int) defaults["response"], view.response);
    // The settings in memory already hold the new values while the service still counts them as
    // pending.
    EXPECT_TRUE (s.hasPendingDisplayDefaults());
    EXPECT_EQ (e.getView().tilt, 3.0);
}

TEST_F (EditorWindow, DisplayDefaultsKeepUnknownKeys)
{
    open ([] (Settings& s) {
        // The var takes a counted reference to the object, so the raw pointer needs no delete.
        auto* object = new juce::DynamicObject();
        object->setProperty ("laterKey", "kept");
        object->setProperty ("tilt", 1.0);
        s.displayDefaults = juce::var (object);
    });

    auto view = editor->getView();
    // Flipped rather than set, so that it is a change whatever the starting value is.
    view.vuView = ! view.vuView;
    editor->setView (view);

    const auto& defaults = service().getSettings().displayDefaults;
    // Defaults are merged into the stored object. Replacing it would drop keys that this build
    // does not know.
    EXPECT_EQ (defaults["laterKey"].toString(), "kept");
    EXPECT_EQ ((bool) defaults["vuView"], view.vuView);
}

/** A state as a host keeps it: the processor's own, then every display choice, the reference,
    mono, protection and A/B changed, as a preset saved at other settings holds them. */
SessionState otherState (const ViewState& current)
{
    SessionState s;
    // Starts from the current View, so fields not set below stay equal and whole Views can be
    // compared later.
    s.view = current;
    s.view.tilt = 3.0;
    s.view.bandsView = true;
    s.view.response = 3;
    s.view.channel = 1;
    s.view.crossovers = { 200.0, 2000.0 };
    s.view.vuView = true;
    s.view.showMeters = false;
    s.view.listenBar = false;
    s.view.referencesCollapsed = true;
    s.view.matchLevel = false;
    s.mono = true;
    s.protectionArmed = false;
    s.listenB = true;
    s.referenceId = "ref-1";
    s.referenceName = "Kick Drum";
    return s;
}

/** The View as saved, as text: every field compared at once, and shown when they differ. */
juce::String viewText (const ViewState& v)
{
    // Only the View is filled in; the other session fields keep their initial values, so two texts
    // differ only where the Views do.
    SessionState s;
    s.view = v;
    juce::MemoryBlock block;
    writeSession (s, block);
    return juce::ValueTree::readFromData (block.getData(), block.getSize()).toXmlString();
}

/** Restores a state the way a host's preset menu does: on a thread of the host's. */
void restoreOnHostThread (QuenlisProcessor& p, const SessionState& state)
{
    juce::MemoryBlock block;
    writeSession (state, block);
    // The thread is joined before the function returns, because the lambda refers to the block and
    // the processor by reference. What must happen on the message thread may still be waiting at
    // that point.
    std::thread ([&] { p.setStateInformation (block.getData(), (int) block.getSize()); }).join();
}

TEST_F (EditorWindow, AStateRestoredWhileOpenShowsAtOnceAndADisplayChangeKeepsTheRest)
{
    // The file carries the id that the saved state names. It is written before the rescan, so the
    // restored reference can be found in the library.
    test::writeCurve (libraryRoot().getChildFile ("Kick Drum.qncurve"), "ref-1", "Kick Drum");
    auto& e = open();
    service().rescanLibrary();
    test::pumpMessages (0);

    auto& v = e.getMainView();
    const auto saved = otherState (processor->getView());
    // The wait below ends when the tilt is 3.0, so it would prove nothing if the tilt began there.
    ASSERT_NE (processor->getView().tilt, saved.view.tilt);

    restoreOnHostThread (*processor, saved);

    // The next tick shows all of it.
    ASSERT_TRUE (test::pumpUntil ([&] { return v.tonalView.getViewState().tilt == 3.0; }, 2000));
    const auto& tonal = v.tonalView.getViewState();
    EXPECT_TRUE (tonal.bandsView);
    EXPECT_EQ (tonal.response, 3);
    EXPECT_EQ (tonal.channel, 1);
    EXPECT_EQ (tonal.crossovers, saved.view.crossovers);
    EXPECT_TRUE (v.metersView.getViewState().vuView);
    EXPECT_FALSE (v.metersView.isVisible() || v.listenBarView.isVisible());
    EXPECT_FALSE (v.toolbar.metersToggle.getToggleState() || v.toolbar.listenBarToggle.getToggleState());
    EXPECT_TRUE (v.toolbar.abSwitch.isVisible());
    EXPECT_EQ (v.referencesPanel.getWidth(), 52);
    EXPECT_EQ (v.getWidth(), MainView::preferredWidth (e));
    // The window is at scale 1.0, so its width equals the main view's, now without the meters and
    // with the references collapsed.
    EXPECT_EQ (e.getWidth(), MainView::preferredWidth (e));
    ASSERT_NE (v.activeCurve, nullptr);
    EXPECT_EQ (v.activeCurve->id, "ref-1");
    // The meters must share the very same record, not a copy with equal contents.
    EXPECT_EQ (v.metersView.reference, v.activeCurve);
    EXPECT_TRUE (v.toolbar.mono);
    EXPECT_EQ (v.toolbar.pill.status.state, ProtectionStatus::off);
    EXPECT_TRUE (processor->getListenBParameter().get());

    // One display choice changed as a click does: the rest stays as restored.
    auto& toggle = v.toolbar.listenBarToggle;
    // The synchronous notification runs the button's handlers before the checks below. The
    // restored listenBar was false, so this turns it on.
    toggle.setToggleState (! toggle.getToggleState(), juce::sendNotificationSync);

    auto expected = saved.view;
    expected.listenBar = true;
    // Comparing the whole View shows that the click started from the restored one. An edit based
    // on the View from before the restore would undo the other fields.
    EXPECT_EQ (viewText (processor->getView()), viewText (expected));
    EXPECT_TRUE (v.listenBarView.isVisible());
    EXPECT_TRUE (processor->isMono());
    EXPECT_EQ (processor->getReferenceId(), "ref-1");
}

// The active reference deleted from its row's menu: no reference is chosen, and the list and
// the views say so (no row for a missing file), down to an empty library.
TEST_F (EditorWindow, DeletingTheActiveReferenceLeavesNoneChosen)
{
    test::writeCurve (libraryRoot().getChildFile ("Kick Drum.qncurve"), "ref-1", "Kick Drum");
    auto& e = open();
    service().rescanLibrary();
    processor->setReference ("ref-1", "Kick Drum");
    auto& v = e.getMainView();
    v.referencesPanel.refresh();
    test::pumpMessages (0);
    ASSERT_NE (v.activeCurve, nullptr);

    // Deletes by id, as the row's menu does. The pump afterwards lets the resulting messages
    // arrive before the checks.
    v.referencesPanel.deleteEntry ("ref-1");
    test::pumpMessages (50);

    EXPECT_TRUE (service().getLibrary().entries.empty());
    EXPECT_EQ (processor->getReferenceId(), "");
    EXPECT_EQ (v.activeCurve, nullptr);
    EXPECT_EQ (v.metersView.reference, nullptr);

    // Such a row would appear if the id stayed chosen after its file was gone.
    for (const auto& row : v.referencesPanel.getRows())
        EXPECT_NE (row.kind, ReferenceRow::missingActive);
}

TEST_F (EditorWindow, AnEditOfTheViewShownBeforeARestoreIsDropped)
{
    auto& e = open();
    const auto defaultsBefore = juce::JSON::toString (service().getSettings().displayDefaults);
    const auto saved = otherState (processor->getView());

    // A view read its View, then the host restored a state before the edit arrived.
    auto edited = e.getView();
    restoreOnHostThread (*processor, saved);
    edited.response = 0;
    e.setView (edited);

    // The late edit is dropped as a whole, not merged. Its other fields still hold the old View
    // and would overwrite the restored one.
    EXPECT_EQ (viewText (processor->getView()), viewText (saved.view));
    EXPECT_EQ (juce::JSON::toString (service().getSettings().displayDefaults), defaultsBefore);

    // An edit of the restored View is taken.
    edited = e.getView();
    edited.response = 0;
    e.setView (edited);

    auto expected = saved.view;
    expected.response = 0;
    EXPECT_EQ (viewText (processor->getView()), viewText (expected));
}

TEST_F (EditorWindow, HostDescriptionNamesTheFormat)
{
    auto& e = open();
    // No plug-in wrapper made this processor, so its format is the undefined one.
    EXPECT_TRUE (e.getHostDescription().endsWith (" (Undefined)"));
}

// The app is its own host; a plug-in names the host the framework found, known or not.
TEST (HostDescription, TheAppNamesItselfAndPlugInsTheirHost)
{
    using P = juce::AudioProcessor;
    // Only the app replaces the host's name with its own. A plug-in in an unrecognised host keeps
    // "Unknown", so the text shows that the host was not identified.
    const std::tuple<const char*, P::WrapperType, const char*> cases[] {
        { "Unknown", P::wrapperType_Standalone, "Quenlis (Standalone)" },
        { "Unknown", P::wrapperType_LV2, "Unknown (LV2)" },
        { "Ardour", P::wrapperType_VST3, "Ardour (VST3)" },
        { "Ardour", P::wrapperType_LV2, "Ardour (LV2)" },
    };

    for (const auto& [host, format, text] : cases)
        EXPECT_EQ (hostDescription (host, format), text);
}

TEST_F (EditorWindow, TheAppsWindowNamesTheAppAsItsHost)
{
    // As the app's wrapper makes its processor.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = open();
    // A processor takes its type when it is constructed, so the setting is needed only during
    // open. It is put back because it would carry over to the processors of later tests.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (e.getHostDescription(), "Quenlis (Standalone)");
}

} // namespace
} // namespace quenlis
