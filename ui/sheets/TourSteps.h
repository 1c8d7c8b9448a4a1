#pragma once

#include "ui/base/EditorModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quenlis
{

/** One step of the guided tour: a card's title and text and the area it points at. */
struct TourStep
{
    using Target = std::function<juce::Rectangle<int>()>;

    juce::String title;
    juce::String body;
    Target target;          // the area to spotlight in the main view's coordinates; empty: none
};

/** Where each part of the window is, in the main view's coordinates, asked afresh whenever the
    tour's card is laid out. An empty function stands for a part without a target. */
struct TourTargets
{
    TourStep::Target references;        // the references panel
    TourStep::Target tonal;             // the tonal view
    TourStep::Target meters;            // the meters view
    TourStep::Target listenBar;         // the listen bar
    TourStep::Target protectionPill;    // the toolbar's protection pill
    TourStep::Target addButton;         // the references panel's add button, else its plus button
};

/** The steps of the tour for the panels the View shows and whether the library is empty:
    the welcome, then references, tonal balance, meters and listen bar as shown, the protection
    pill, and adding or choosing a reference (3 to 7 steps).

    MainView::startTour calls it with EditorModel::getView(), the library's emptiness and
    targets made with tourTargetOf, and hands the result to TourOverlay::start.
*/
std::vector<TourStep> makeTourSteps (const EditorModel::View& view, bool libraryEmpty, const TourTargets& targets);

/** A target that follows a component: its bounds in the coordinates of `relativeTo`, or an
    empty rectangle once either has gone or while the component is hidden. */
TourStep::Target tourTargetOf (juce::Component& component, juce::Component& relativeTo);

/** The first visible component's bounds in the coordinates of `relativeTo`: the references
    panel's add button, else its plus button. */
TourStep::Target tourTargetOfFirstVisible (juce::Component& first, juce::Component& second, juce::Component& relativeTo);

} // namespace quenlis
