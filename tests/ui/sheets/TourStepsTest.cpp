/*
 * Checks the guided tour: which steps it has for a given set of shown panels and an empty or
 * filled library, what they say, and where they point. The step tests fill in a view, pass it to
 * makeTourSteps together with target functions, and compare the resulting list. The last test
 * leaves the list aside and works on the target functions themselves, which turn a component into
 * a rectangle in another component's coordinates at the moment they are called.
 */
#include <ui/sheets/TourSteps.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

juce::StringArray titlesOf (const std::vector<TourStep>& steps)
{
    juce::StringArray titles;

    for (const auto& step : steps)
        titles.add (step.title);

    return titles;
}

TourTargets numberedTargets()
{
    // Each target answers with its own x, so a step's target can be told apart.
    const auto at = [] (int x) { return [x] { return juce::Rectangle<int> (x, 0, 10, 10); }; };
    // Numbering starts at 1, which leaves 0 free to stand for a step without a target in the digit
    // strings below.
    return { at (1), at (2), at (3), at (4), at (5), at (6) };
}

TEST (TourSteps, FollowThePanelsShownAndTheLibrary)
{
    // Each targets string holds one digit per title, in the same order. In the third row "0256"
    // means that the welcome step has no target, and that the tonal, overload and reference steps
    // use the second, fifth and sixth target.
    const struct
    {
        bool collapsed, tonal, meters, listen, empty;
        const char* titles;
        const char* targets;
    } cases[] = {
        { false, true, true, true, true,
          "Welcome to Quenlis|Your References|Tonal Balance|Meters|Listen A/B|Overload Protection|Add Your First Reference", "0123456" },
        { false, true, true, true, false,
          "Welcome to Quenlis|Your References|Tonal Balance|Meters|Listen A/B|Overload Protection|Choose A Reference", "0123456" },
        { true, true, false, false, true,
          "Welcome to Quenlis|Tonal Balance|Overload Protection|Add Your First Reference", "0256" },
        { true, false, false, false, false,
          "Welcome to Quenlis|Overload Protection|Choose A Reference", "056" },
        { false, false, true, false, true,
          "Welcome to Quenlis|Your References|Meters|Overload Protection|Add Your First Reference", "01356" },
    };

    for (const auto& c : cases)
    {
        EditorModel::View view;
        view.referencesCollapsed = c.collapsed;
        view.showTonal = c.tonal;
        view.showMeters = c.meters;
        view.listenBar = c.listen;

        const auto steps = makeTourSteps (view, c.empty, numberedTargets());
        EXPECT_EQ (titlesOf (steps).joinIntoString ("|"), c.titles);

        juce::String targets;

        for (const auto& step : steps)
            targets << (step.target == nullptr ? 0 : step.target().getX());

        EXPECT_EQ (targets, c.targets) << c.titles;
    }
}

TEST (TourSteps, BodiesReadAsWritten)
{
    // The default view shows every panel, so all seven steps exist. The fixed indexes below rely
    // on that count, which is why it is asserted first.
    const auto steps = makeTourSteps ({}, true, {});
    ASSERT_EQ (steps.size(), 7u);

    EXPECT_EQ (steps[0].body, "Quenlis compares your mix with tracks you trust. Focus in on tonal balance, loudness, and stereo image. "
                              "For accurate readings, put it last on your main output, after any limiter. This short tour shows you around.");
    EXPECT_TRUE (steps[2].body.startsWith ("The blue band is where the reference's frequency balance usually sits"));
    EXPECT_TRUE (steps[2].body.endsWith ("so only the shape is compared. Bands view gives you one number per band."));
    EXPECT_EQ (steps[5].body, "Use overload protection to catch any audio spikes that go above a threshold, which you can change in settings.");
    EXPECT_EQ (steps[6].body, "Drop an audio file on the References panel or add one here. It's analyzed in a few seconds and saved to your library.");
    EXPECT_EQ (makeTourSteps ({}, false, {}).back().body, "Click a reference to get started or add a new one here.");

    // With no target functions given, even the steps that normally point at a panel must hold
    // null, so a caller can test for it before calling.
    for (const auto& step : steps)
        EXPECT_EQ (step.target, nullptr);
}

TEST (TourSteps, TargetsFollowComponentsAndForgetThemWhenGone)
{
    juce::Component main, toolbar, add, plus;
    main.setBounds (0, 0, 800, 600);
    main.addAndMakeVisible (toolbar);
    toolbar.setBounds (10, 0, 700, 44);
    toolbar.addAndMakeVisible (add);
    toolbar.addAndMakeVisible (plus);
    add.setBounds (600, 8, 80, 28);
    plus.setBounds (650, 10, 24, 24);

    // Results are in main's coordinates: 10 for the toolbar plus 600 for the button gives x = 610.
    // Nothing here is on screen, so a target may depend on the visible flag but not on
    // isShowing().
    const auto pill = tourTargetOf (add, main);
    const auto either = tourTargetOfFirstVisible (add, plus, main);
    EXPECT_EQ (pill(), juce::Rectangle<int> (610, 8, 80, 28));
    EXPECT_EQ (either(), juce::Rectangle<int> (610, 8, 80, 28));

    // Asked afresh every time: the layout of the moment.
    toolbar.setTopLeftPosition (20, 4);
    EXPECT_EQ (pill(), juce::Rectangle<int> (620, 12, 80, 28));

    add.setVisible (false);
    EXPECT_TRUE (pill().isEmpty());
    // With the first choice hidden, the second answers: 20 + 650 = 670 and 4 + 10 = 14.
    EXPECT_EQ (either(), juce::Rectangle<int> (670, 14, 24, 24));

    // Lives on the heap so that it can be destroyed while its target function is still held.
    auto gone = std::make_unique<juce::Component>();
    toolbar.addAndMakeVisible (*gone);
    gone->setBounds (1, 1, 5, 5);
    const auto target = tourTargetOf (*gone, main);
    EXPECT_EQ (target(), juce::Rectangle<int> (21, 5, 5, 5));
    gone.reset();
    EXPECT_TRUE (target().isEmpty());
}

} // namespace
} // namespace quenlis
