/*
 * Turns the panels currently on view into an ordered list of tour cards, and makes the callbacks
 * that say where each card should point. The list is fixed once built: a panel opened or closed
 * later neither adds nor removes a step. The positions stay live, because a step stores a function
 * rather than a rectangle, and that function measures its component again at each call. An empty
 * rectangle is the common answer for a component that is hidden or gone.
 */
#include "TourSteps.h"

namespace quenlis
{

// With showMeters alone set and the references collapsed, the result is four steps: welcome,
// Meters, Overload Protection and the closing step.
std::vector<TourStep> makeTourSteps (const EditorModel::View& view, bool libraryEmpty, const TourTargets& targets)
{
    std::vector<TourStep> steps;

    // The empty braces leave the target an empty std::function, which throws when called, so a
    // user of the steps must test it first.
    steps.push_back ({ "Welcome to Quenlis",
                       "Quenlis compares your mix with tracks you trust. Focus in on tonal balance, loudness, and stereo image. "
                       "For accurate readings, put it last on your main output, after any limiter. This short tour shows you around.",
                       {} });

    if (! view.referencesCollapsed)
        steps.push_back ({ "Your References",
                           "Your reference tracks live here. Each one is analyzed once and saved to your library. "
                           "Click one to compare your mix against it and use folders to keep them organized.",
                           targets.references });

    if (view.showTonal)
        steps.push_back ({ "Tonal Balance",
                           "The blue band is where the reference's frequency balance usually sits, and the orange line is your mix. "
                           "Red shows where your mix is above the reference, amber where it's below. Both are matched for loudness, "
                           "so only the shape is compared. Bands view gives you one number per band.",
                           targets.tonal });

    if (view.showMeters)
        steps.push_back ({ "Meters",
                           "View loudness, true peak, levels, and stereo image, with the reference as a benchmark. "
                           "Hide the reference values to use them as plain meters.",
                           targets.meters });

    if (view.listenBar)
        steps.push_back ({ "Listen A/B",
                           "Switch between your mix (A) and the reference (B) without leaving your session. "
                           "Drag on the waveform to mark a section, such as a chorus, and compare against just that part.",
                           targets.listenBar });

    steps.push_back ({ "Overload Protection",
                       "Use overload protection to catch any audio spikes that go above a threshold, which you can change in settings.",
                       targets.protectionPill });

    if (libraryEmpty)
        steps.push_back ({ "Add Your First Reference",
                           "Drop an audio file on the References panel or add one here. "
                           "It's analyzed in a few seconds and saved to your library.",
                           targets.addButton });
    else
        steps.push_back ({ "Choose A Reference",
                           "Click a reference to get started or add a new one here.",
                           targets.addButton });

    return steps;
}

namespace
{
    // Null pointers are expected here, since the callers pass on what their SafePointers still
    // hold. A component at (10, 20) inside a panel at (200, 50) of relativeTo comes out at (210,
    // 70), its size unchanged.
    juce::Rectangle<int> areaIn (const juce::Component* component, const juce::Component* relativeTo)
    {
        if (component == nullptr || relativeTo == nullptr || ! component->isVisible())
            return {};

        return relativeTo->getLocalArea (component, component->getLocalBounds());
    }
}

TourStep::Target tourTargetOf (juce::Component& component, juce::Component& relativeTo)
{
    // The function may outlive both components. A SafePointer turns null when its component is
    // deleted, where a captured reference would dangle.
    return [c = juce::Component::SafePointer<juce::Component> (&component),
            r = juce::Component::SafePointer<juce::Component> (&relativeTo)]
    {
        return areaIn (c.getComponent(), r.getComponent());
    };
}

TourStep::Target tourTargetOfFirstVisible (juce::Component& first, juce::Component& second, juce::Component& relativeTo)
{
    return [a = juce::Component::SafePointer<juce::Component> (&first),
            b = juce::Component::SafePointer<juce::Component> (&second),
            r = juce::Component::SafePointer<juce::Component> (&relativeTo)]
    {
        // The choice is made again at each call, so the target moves to the second component as
        // soon as the first is hidden or deleted.
        if (a != nullptr && a->isVisible())
            return areaIn (a.getComponent(), r.getComponent());

        return areaIn (b.getComponent(), r.getComponent());
    };
}

} // namespace quenlis
