#pragma once

#include "TourSteps.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quenlis
{

/** Where the tour's card goes for one step, in overlay pixels. */
struct TourCardLayout
{
    static constexpr int cardWidth = 340;
    static constexpr int narrowestCardWidth = 280;      // a card this narrow beside a target beats one over it
    static constexpr int padding = 18;                  // card edge to content
    static constexpr int bodyWidth = cardWidth - 2 * padding;
    static constexpr int chromeHeight = 114;            // card height beyond the body text
    static constexpr int gap = 17;                      // target to card
    static constexpr int margin = 12;                   // card to overlay edge
    static constexpr int buttonHeight = 28;

    juce::Rectangle<int> spotTarget;    // the target clipped to the overlay; empty: none
    juce::Rectangle<int> bubble;        // the card
    int bubbleSide = 0;                 // 0 no pointer, 1 below the target, 2 above, 3 right, 4 left
    int textHeight = 0;                 // px of the body text at the card's width
};

/** The height (px) of the body text wrapped to a width (px). */
using TourTextHeight = std::function<int (int bodyWidth)>;

/** The card's place for a target (empty: none) in an overlay of width x height. The card goes
    beside, below or above the target where a whole card has room; where none has, a narrower
    card (down to narrowestCardWidth) beside it, so that it leaves the target clear; failing that,
    over the target's side with less room. */
TourCardLayout layoutTourCard (juce::Rectangle<int> target, int width, int height, const TourTextHeight& textHeightFor);

/** Bounds of the three buttons of a card; a button that is not shown gets what it would have. */
struct TourButtonBounds
{
    juce::Rectangle<int> next, previous, skip;
};

/** The button row of a card whose body is textHeight high, from the buttons' text widths. */
TourButtonBounds layoutTourButtons (juce::Rectangle<int> bubble, int textHeight, float nextTextWidth,
                                    float previousTextWidth, float skipTextWidth) noexcept;

/** The lit area for a clipped target: grown by 4 px, kept 2 px inside the overlay. */
juce::Rectangle<int> tourSpotlight (juce::Rectangle<int> spotTarget, juce::Rectangle<int> overlayBounds) noexcept;

/** The card's outline: its rounded rectangle and, for a side other than 0, the pointer
    triangle towards the target's centre. */
juce::Path tourCardPath (const TourCardLayout& layout);

/** The guided tour on screen: it dims the main view except a spotlight on the step's target
    and shows a card with the step's title, text, a counter and "Skip tour", "Previous" and
    "Next" or "Finish". It fills the main view while shown and keeps every click for itself.
    Its 250 ms timer counts the time on screen until the first interaction or 3 s, which it
    reports once through onShown.

    A hidden child of the main view. Message thread.
*/
class TourOverlay : public juce::Component,
                    public juce::Timer
{
public:
    static constexpr int tickIntervalMs = 250;
    static constexpr int ticksUntilShown = 12;          // 3 s on screen

    TourOverlay();
    ~TourOverlay() override;

    /** Called when the tour ends: finished, skipped or dismissed. */
    std::function<void()> onFinished;
    /** Called at most once per tour, at the first key or button press or after 3 s on screen
        (the main view writes the seen marker here). */
    std::function<void()> onShown;

    /** Runs a tour: with at least one step, fills the parent, shows itself in front with the
        keyboard focus and shows the first step. No steps: nothing is shown, and a tour that
        was running ends (onFinished). */
    void start (std::vector<TourStep> newSteps);

    /** Shows the step at the index (limited to the steps), sets the buttons and places the
        card beside the step's target; used again after the main view was resized. */
    void showStep (int index);

    /** Ends a running tour: hides the overlay and calls onFinished. */
    void finish();

    /** Counts as the first interaction: stops the timer and calls onShown once. */
    void reportShown();

    /** Places the spotlight and the card for the current step at the overlay's size. */
    void layoutBubble();

    /** The current step's body laid out for a width. */
    juce::TextLayout makeBodyLayout (float width) const;

    const std::vector<TourStep>& getSteps() const noexcept   { return steps; }
    int getStepIndex() const noexcept                       { return stepIndex; }
    bool isRunning() const noexcept                         { return ! steps.empty(); }
    int getTickCount() const noexcept                       { return tickCount; }
    const TourCardLayout& getCardLayout() const noexcept    { return card; }

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::TextButton skipButton { "Skip tour" };
    juce::TextButton previousButton { "Previous" };
    juce::TextButton nextButton { "Next" };

private:
    void timerCallback() override;
    void layoutButtons (int textHeight);

    std::vector<TourStep> steps;
    int stepIndex = 0;
    int tickCount = 0;
    bool shownReported = false;
    TourCardLayout card;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TourOverlay)
};

} // namespace quenlis
