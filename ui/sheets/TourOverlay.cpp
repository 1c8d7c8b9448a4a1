/*
 * Runs a step-by-step tour as a layer over its parent: it dims the window, leaves a hole around
 * the step's target and puts a card with text and buttons near it. start takes the steps and
 * showStep sets the buttons; layoutBubble then asks the target for its place and keeps the result
 * in card, which paint reads back. A non-empty steps vector means that a tour is running. The free
 * layout functions work on plain rectangles and hold no state, while reportShown and finish tell
 * the owner through callbacks.
 */
#include "TourOverlay.h"

#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    constexpr int roomBeside = TourCardLayout::cardWidth + TourCardLayout::gap + TourCardLayout::margin;   // 369
    constexpr int roomAboveOrBelowBeyondText = TourCardLayout::chromeHeight + TourCardLayout::gap + TourCardLayout::margin;   // 143
    constexpr int pointerInset = 20;            // the pointer keeps this far from the card's corners
    constexpr float pointerHalfWidth = 9.0f;
    constexpr float pointerLength = 9.0f;
    constexpr float cardCornerRadius = 12.0f;
    constexpr float spotCornerRadius = 10.0f;
    constexpr int spotGrowth = 4;
    constexpr int spotInset = 2;
    constexpr int headerHeight = 24;
    constexpr int counterWidth = 44;
    constexpr int buttonRowBelowText = 68;      // card top + text height + this = the button row
    constexpr int buttonTextPadding = 34;
    constexpr float nextTextMinWidth = 44.0f;
    constexpr float nextTextMaxWidth = 270.0f;
    constexpr int bodyBottomReserve = 46;       // the button row below the body

    juce::Font buttonFont()     { return Fonts::font (500, 12.0f, 0.02f); }

    int buttonTextWidth (const juce::TextButton& button)
    {
        return (int) std::ceil (textWidth (buttonFont(), button.getButtonText()));
    }

    // isCommandDown means Command on a Mac and Ctrl elsewhere, so Ctrl is tested by itself to
    // catch it on a Mac as well.
    bool hasModifiers (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
    }
}

// Tries places in a fixed order: right of the target, left, below, above, then a narrower card
// beside it, and at last a card at the overlay's edge. bubbleSide names the card edge that carries
// the pointer: 1 top, 2 bottom, 3 left, 4 right. The text height comes from a callback because the
// text wraps differently at another width.
TourCardLayout layoutTourCard (juce::Rectangle<int> target, int width, int height, const TourTextHeight& textHeightFor)
{
    TourCardLayout layout;

    // Clipped to the overlay; a target wholly outside keeps no area (an edge-on one keeps its place).
    const auto left = std::max (target.getX(), 0);
    const auto top = std::max (target.getY(), 0);
    // Turns negative when the target lies outside: x from 900 to 1000 in a width of 800 gives
    // -100, and spotTarget is not set. A target starting exactly at 800 gives 0 and is kept.
    const auto clippedWidth = std::min (target.getRight(), width) - left;
    const auto clippedHeight = std::min (target.getBottom(), height) - top;

    if (! target.isEmpty() && clippedWidth >= 0 && clippedHeight >= 0)
        layout.spotTarget = { left, top, clippedWidth, clippedHeight };

    const auto& t = layout.spotTarget;
    const auto cx = t.getX() + t.getWidth() / 2;
    const auto cy = t.getY() + t.getHeight() / 2;
    auto cardWidth = TourCardLayout::cardWidth;
    auto textHeight = textHeightFor (TourCardLayout::bodyWidth);
    auto bh = textHeight + TourCardLayout::chromeHeight;
    const auto halfCard = TourCardLayout::cardWidth / 2;
    int x = 0, y = 0;

    if (t.getWidth() > 0 && t.getHeight() > 0)
    {
        // Needs room for the whole card, gap and margin: in a width of 1000, a target ending at
        // 600 leaves 400, enough for 369.
        if (width - t.getRight() >= roomBeside)
        {
            x = t.getRight() + TourCardLayout::gap;
            y = cy - bh / 2;
            layout.bubbleSide = 3;
        }
        else if (t.getX() >= roomBeside)
        {
            x = t.getX() - TourCardLayout::gap - TourCardLayout::cardWidth;
            y = cy - bh / 2;
            layout.bubbleSide = 4;
        }
        else if (height - t.getBottom() >= textHeight + roomAboveOrBelowBeyondText)
        {
            x = cx - halfCard;
            y = t.getBottom() + TourCardLayout::gap;
            layout.bubbleSide = 1;
        }
        else if (t.getY() >= textHeight + roomAboveOrBelowBeyondText)
        {
            x = cx - halfCard;
            y = t.getY() - TourCardLayout::gap - bh;
            layout.bubbleSide = 2;
        }
        else if (const auto roomRight = width - t.getRight() - TourCardLayout::gap - TourCardLayout::margin,
                            roomLeft = t.getX() - TourCardLayout::gap - TourCardLayout::margin;
                 std::max (roomRight, roomLeft) >= TourCardLayout::narrowestCardWidth)
        {
            // Less than a whole card's room beside the target: a narrower, taller card there.
            cardWidth = std::max (roomRight, roomLeft);
            // Measured again, as a narrower body can wrap into more lines. Both rooms are below a
            // full card's width here, or an earlier branch would have matched.
            textHeight = textHeightFor (cardWidth - 2 * TourCardLayout::padding);
            bh = textHeight + TourCardLayout::chromeHeight;
            x = roomRight >= roomLeft ? t.getRight() + TourCardLayout::gap : t.getX() - TourCardLayout::gap - cardWidth;
            y = cy - bh / 2;
            layout.bubbleSide = roomRight >= roomLeft ? 3 : 4;
        }
        else
        {
            // Nothing fits, so the card goes to the overlay's edge on the roomier side and may
            // cover the target. No bubbleSide is set here, nor for the centred card below.
            x = width - t.getRight() >= t.getX() ? width - TourCardLayout::cardWidth - TourCardLayout::margin
                                                 : TourCardLayout::margin;
            y = cy - bh / 2;
        }
    }
    else
    {
        x = width / 2 - halfCard;
        y = height / 2 - bh / 2;
    }

    const auto margin = TourCardLayout::margin;
    // Finally the card is pulled inside the margins. The left and top limits win, so in an overlay
    // too small for the card its beginning stays in view.
    x = x < margin ? margin : std::min (x, std::max (width - cardWidth - margin, margin));
    y = y < margin ? margin : std::min (y, std::max (height - margin - bh, margin));
    layout.bubble = { x, y, cardWidth, bh };
    layout.textHeight = textHeight;
    return layout;
}

TourButtonBounds layoutTourButtons (juce::Rectangle<int> bubble, int textHeight, float nextTextWidth,
                                    float previousTextWidth, float skipTextWidth) noexcept
{
    const auto rowY = bubble.getY() + textHeight + buttonRowBelowText;
    const auto left = bubble.getX() + TourCardLayout::padding;
    // A text 30 wide is raised to 44, which makes the button 78 wide and leaves 226 for the left
    // one. A longer next text caps the left button further, down to 0 at 270.
    const auto nw = (int) std::ceil (juce::jlimit (nextTextMinWidth, nextTextMaxWidth, nextTextWidth));
    const auto room = (int) nextTextMaxWidth - nw;

    TourButtonBounds bounds;
    bounds.next = { bubble.getRight() - TourCardLayout::padding - buttonTextPadding - nw, rowY,
                    nw + buttonTextPadding, TourCardLayout::buttonHeight };
    bounds.previous = { left, rowY, std::min (room, (int) std::ceil (previousTextWidth) + buttonTextPadding), TourCardLayout::buttonHeight };
    // Same place as previous: showStep shows skip only on step 0 and previous only after it.
    bounds.skip = { left, rowY, std::min (room, (int) std::ceil (skipTextWidth) + buttonTextPadding), TourCardLayout::buttonHeight };
    return bounds;
}

juce::Rectangle<int> tourSpotlight (juce::Rectangle<int> spotTarget, juce::Rectangle<int> overlayBounds) noexcept
{
    if (spotTarget.isEmpty())
        return {};

    // Adds 4 px on each side, so a 100 by 40 target gets a 108 by 48 hole, but stays 2 px inside
    // the overlay so that the outline is not cut off.
    const auto spot = spotTarget.expanded (spotGrowth).getIntersection (overlayBounds.reduced (spotInset));
    return spot.isEmpty() ? juce::Rectangle<int>() : spot;
}

juce::Path tourCardPath (const TourCardLayout& layout)
{
    const auto card = layout.bubble.toFloat();
    juce::Path path;
    path.addRoundedRectangle (card, cardCornerRadius);

    if (layout.bubbleSide == 0)
        return path;

    const auto& t = layout.spotTarget;
    const auto cx = t.getX() + t.getWidth() / 2;
    const auto cy = t.getY() + t.getHeight() / 2;

    // Limited to the card's inner range; the lower limit wins when the card is too small.
    const auto limit = [] (int v, int low, int high) { return (float) std::max (low, std::min (v, high)); };
    // The pointer aims at the target's centre but stays 20 px from the card's corners: on a card
    // from 100 to 400, a centre at 90 gives 120.
    const auto ax = limit (cx, layout.bubble.getX() + pointerInset, layout.bubble.getRight() - pointerInset);
    const auto ay = limit (cy, layout.bubble.getY() + pointerInset, layout.bubble.getBottom() - pointerInset);
    const auto w = pointerHalfWidth, len = pointerLength;

    // Each triangle turns the same way as the card's outline, so the 1 px where they overlap
    // stays filled under the non-zero rule.
    switch (layout.bubbleSide)
    {
        case 1:  path.addTriangle ({ ax - w, card.getY() + 1 }, { ax, card.getY() - len }, { ax + w, card.getY() + 1 }); break;
        case 2:  path.addTriangle ({ ax + w, card.getBottom() - 1 }, { ax, card.getBottom() + len }, { ax - w, card.getBottom() - 1 }); break;
        case 3:  path.addTriangle ({ card.getX() + 1, ay + w }, { card.getX() - len, ay }, { card.getX() + 1, ay - w }); break;
        case 4:  path.addTriangle ({ card.getRight() - 1, ay - w }, { card.getRight() + len, ay }, { card.getRight() - 1, ay + w }); break;
        default: break;
    }

    return path;
}

//==============================================================================
TourOverlay::TourOverlay()
{
    setVisible (false);
    setWantsKeyboardFocus (true);
    // Clicks on the dimmed area stop here, while the buttons still get theirs.
    setInterceptsMouseClicks (true, true);

    for (auto* button : { &skipButton, &previousButton, &nextButton })
    {
        // Focus stays with the overlay, so key presses go to its keyPressed and not to the button
        // clicked last.
        button->setWantsKeyboardFocus (false);
        button->setVisible (false);
        addChildComponent (*button);
    }

    nextButton.setColour (juce::TextButton::buttonColourId, Theme::accent);
    nextButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    nextButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);

    for (auto* button : { &skipButton, &previousButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button->setColour (juce::TextButton::textColourOffId, Theme::textSecondary);
        button->setColour (juce::TextButton::textColourOnId, Theme::textSecondary);
    }

    // Each button reports first: using the tour counts as having seen it, and onShown then comes
    // before onFinished.
    skipButton.onClick = [this]
    {
        reportShown();
        finish();
    };

    previousButton.onClick = [this]
    {
        reportShown();
        showStep (stepIndex - 1);
    };

    nextButton.onClick = [this]
    {
        reportShown();

        if (stepIndex + 1 < (int) steps.size())
            showStep (stepIndex + 1);
        else
            finish();
    };
}

TourOverlay::~TourOverlay()
{
    stopTimer();
}

void TourOverlay::start (std::vector<TourStep> newSteps)
{
    if (newSteps.empty())
    {
        // Nothing to show: a running tour ends as usual, and no empty overlay is left over
        // the window catching every click.
        finish();
        // finish returns at once when no tour is running, so these two lines cover that case.
        stopTimer();
        setVisible (false);
        return;
    }

    // A tour still running is replaced without a call to onFinished.
    steps = std::move (newSteps);

    tickCount = 0;
    shownReported = false;
    startTimer (tickIntervalMs);

    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    // Made visible before showStep, which takes the keyboard focus only while the overlay is
    // showing.
    setVisible (true);
    toFront (true);
    showStep (0);
}

void TourOverlay::showStep (int index)
{
    if (steps.empty())
        return;

    const auto count = (int) steps.size();
    // An index out of range goes to the nearest end. The early return above guarantees at least
    // one step.
    stepIndex = juce::jlimit (0, count - 1, index);

    skipButton.setVisible (stepIndex == 0 && count > 1);
    previousButton.setVisible (stepIndex > 0);
    nextButton.setVisible (true);

    const juce::String nextText (stepIndex == count - 1 ? "Finish" : "Next");

    if (nextButton.getButtonText() != nextText)
        nextButton.setButtonText (nextText);

    // Comes after the label is set, because the next button's width follows from its text.
    layoutBubble();
    repaint();

    if (isShowing())
        grabKeyboardFocus();
}

// Empty steps mark the tour as over, so a second call does nothing. The state is cleared before
// the callback, which can therefore start another tour.
void TourOverlay::finish()
{
    if (steps.empty())
        return;

    stopTimer();
    steps.clear();
    setVisible (false);

    if (onFinished != nullptr)
        onFinished();
}

void TourOverlay::reportShown()
{
    stopTimer();

    if (shownReported)
        return;

    // Set before the callback, so a call back into here can't report twice. start clears it for
    // the next tour.
    shownReported = true;

    if (onShown != nullptr)
        onShown();
}

// Used both to measure in layoutBubble and to draw in paint, so the height reserved matches the
// text drawn.
juce::TextLayout TourOverlay::makeBodyLayout (float width) const
{
    juce::AttributedString text;

    if (! steps.empty())
        text.append (steps[(size_t) stepIndex].body, Fonts::font (500, 14.0f), Theme::textSecondary);

    text.setLineSpacing (3.0f);
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    layout.createLayout (text, width);
    return layout;
}

void TourOverlay::layoutBubble()
{
    if (steps.empty() || getWidth() < 1)
        return;

    const auto& step = steps[(size_t) stepIndex];
    // Asked anew on each layout, so the hole can follow a view that has moved. A step without a
    // target gets a centred card.
    const auto target = step.target != nullptr ? step.target() : juce::Rectangle<int>();

    card = layoutTourCard (target, getWidth(), getHeight(),
                           [this] (int bodyWidth) { return (int) std::ceil (makeBodyLayout ((float) bodyWidth).getHeight()); });
    layoutButtons (card.textHeight);
}

void TourOverlay::layoutButtons (int textHeight)
{
    const auto bounds = layoutTourButtons (card.bubble, textHeight, (float) buttonTextWidth (nextButton),
                                           (float) buttonTextWidth (previousButton), (float) buttonTextWidth (skipButton));
    nextButton.setBounds (bounds.next);
    previousButton.setBounds (bounds.previous);
    skipButton.setBounds (bounds.skip);
}

void TourOverlay::paint (juce::Graphics& g)
{
    if (steps.empty())
        return;

    const auto bounds = getLocalBounds();
    const auto spot = tourSpotlight (card.spotTarget, bounds);

    juce::Path dim;
    dim.addRectangle (bounds);

    if (! spot.isEmpty())
        dim.addRoundedRectangle (spot.toFloat(), spotCornerRadius);

    // Even-odd filling: the spotlight lies inside the overlay's rectangle, so its area is covered
    // twice and stays undimmed.
    dim.setUsingNonZeroWinding (false);
    g.setColour (Theme::tourDim);
    g.fillPath (dim);

    if (! spot.isEmpty())
    {
        g.setColour (Theme::lilac);
        g.drawRoundedRectangle (spot.toFloat(), spotCornerRadius, 2.0f);
    }

    const auto cardPath = tourCardPath (card);
    const auto& bubble = card.bubble;
    juce::DropShadow (Theme::cardShadow, 24, { 0, 8 }).drawForPath (g, cardPath);

    g.setGradientFill (juce::ColourGradient::vertical (Theme::cardTop, (float) bubble.getY(), Theme::cardBottom, (float) bubble.getBottom()));
    g.fillPath (cardPath);
    g.setColour (Theme::cardOutline);
    g.strokePath (cardPath, juce::PathStrokeType (1.0f));

    const auto x0 = bubble.getX() + TourCardLayout::padding;
    const auto y0 = bubble.getY() + TourCardLayout::padding;
    const auto iw = bubble.getWidth() - 2 * TourCardLayout::padding;
    const auto ih = std::max (bubble.getHeight() - 2 * TourCardLayout::padding, 0);
    const auto hh = std::min (ih, headerHeight);
    const auto cw = std::min (iw, counterWidth);

    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (600, 12.0f, 0.04f));
    g.drawText (juce::String (stepIndex + 1) + " / " + juce::String ((int) steps.size()),
                x0 + iw - cw, y0, cw, hh, juce::Justification::centredRight, false);

    g.setColour (Theme::textPrimary);
    g.setFont (Fonts::font (700, 18.0f));
    g.drawText (steps[(size_t) stepIndex].title, x0, y0, iw - cw, hh, juce::Justification::centredLeft, true);

    const auto gap = std::min (ih - hh, 8);
    makeBodyLayout ((float) iw).draw (g, juce::Rectangle<int> (x0, y0 + hh + gap, iw, std::max (ih - hh - gap - bodyBottomReserve, 0)).toFloat());
}

bool TourOverlay::keyPressed (const juce::KeyPress& key)
{
    if (steps.empty())
        return false;

    // Any key counts as having seen the tour, even one that has no action here.
    reportShown();

    // Swallowed without effect, as are unknown keys below, so that the key goes no further.
    if (hasModifiers (key))
        return true;

    const auto code = key.getKeyCode();

    // Goes through the button's onClick, so on the last step these keys finish the tour.
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::rightKey)
        nextButton.triggerClick();
    else if (code == juce::KeyPress::leftKey && stepIndex > 0)
        showStep (stepIndex - 1);
    else if (code == juce::KeyPress::escapeKey)
        finish();

    return true;
}

void TourOverlay::resized()
{
    layoutBubble();
}

// A click outside the buttons does nothing; the tour moves by buttons and keys.
void TourOverlay::mouseDown (const juce::MouseEvent&)
{
}

void TourOverlay::timerCallback()
{
    // Ticks while the overlay is hidden do not count towards the time after which the tour is
    // reported as shown.
    if (! isShowing())
        return;

    if (++tickCount == ticksUntilShown)
        reportShown();
}

} // namespace quenlis
