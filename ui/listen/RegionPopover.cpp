/*
 * Edits one region in place in the bar's working list, which it finds by id each time because
 * indexes shift when regions are added or removed. Typing changes the name in that list at once,
 * while the toggles and Delete also commit through the bar. Return, Escape, Done and Delete all
 * end in close(), which commits, hides the card and posts its destruction. Painting and hit
 * testing share the same geometry through separate numbers, so a row or button moved in one must
 * be moved in the other.
 */
#include "RegionPopover.h"

#include "ListenBar.h"
#include "ListenTexts.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

#include <algorithm>

namespace quenlis
{

namespace
{
    constexpr float loopRowY = 74.0f, compareRowY = 102.0f;    // px of the toggle rows' tops
    constexpr float cardCorner = 12.0f;                         // px
}

// The bounds are half-open, so a point on the border at y = 98 belongs to the compare row alone.
// Each row's area starts 4 px above its drawn row and ends with it, which leaves no dead gap
// between the two. range must be false for a start point: on its 118 px card the buttons span y 86
// to 110, where the toggle rows would otherwise take the press first.
RegionPopover::Hit RegionPopover::hitAt (juce::Point<float> p, int w, int h, bool range)
{
    const float fw = (float) w, fh = (float) h;

    if (range && p.y >= 70.0f && p.y < 98.0f)
        return Hit::loopRow;

    if (range && p.y >= 98.0f && p.y < 126.0f)
        return Hit::compareRow;

    // The buttons hang from the bottom edge, so one test serves both card heights: 146 to 170 on a
    // 178 px card. At 250 px width Done spans x 176 to 238.
    if (p.y >= fh - 32.0f && p.y < fh - 8.0f)
    {
        if (p.x >= 12.0f && p.x < 78.0f)
            return Hit::deleteButton;

        if (p.x >= fw - 74.0f && p.x < fw - 12.0f)
            return Hit::doneButton;
    }

    return Hit::none;
}

// index must be valid here, as it is used unchecked; afterwards only the copied id is kept. The
// bar is held by reference and has to outlive the card.
RegionPopover::RegionPopover (ListenBar& bar, int index, bool opensNew)
    : regionId (bar.regions[(size_t) index].id), owner (bar), isNew (opensNew)
{
    nameEditor.setFont (Fonts::font (600, 12.5f));
    nameEditor.setText (bar.regions[(size_t) index].name, juce::dontSendNotification);
    nameEditor.setIndents (8, 0);      // centred on the "NAME" label's line: no top indent
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setColour (juce::TextEditor::outlineColourId, Theme::lilac);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, Theme::lilac);

    // The region may have gone from the list while the card is still up, so the index is looked up
    // on each change and a missing region leaves the list alone.
    nameEditor.onTextChange = [this]
    {
        const int i = regionIndex();

        if (i >= 0)
        {
            owner.regions[(size_t) i].name = nameEditor.getText();
            owner.repaint();
        }

        updateNameTooltip();
    };

    nameEditor.onReturnKey = [this] { close(); };
    nameEditor.onEscapeKey = [this] { close(); };

    addAndMakeVisible (nameEditor);
}

int RegionPopover::regionIndex() const
{
    return findRegionIndex (owner.regions, regionId);
}

void RegionPopover::close()
{
    // Commits may lead back here, and several controls call this, so the flag is set before any
    // other work and later calls do nothing.
    if (closing)
        return;

    closing = true;

    // After a delete there is no region left to name; the commit below still runs.
    if (const int i = regionIndex(); i >= 0)
    {
        auto& r = owner.regions[(size_t) i];

        if (r.name.trim().isEmpty())
            r.name = defaultRegionName (r, i);
    }

    owner.commitRegions();

    // This runs inside a callback of the card or its editor, so destroying the card now would free
    // the object whose code is still running. Both pointers turn null if the bar or the card goes
    // before the message arrives.
    juce::MessageManager::callAsync ([bar = juce::WeakReference<ListenBar> (&owner),
                                      self = juce::Component::SafePointer<RegionPopover> (this)]
    {
        // Only the card that posted this goes: the bar may have opened another one meanwhile.
        if (bar != nullptr && self != nullptr && bar->popover.get() == self.getComponent())
            bar->popover.reset();
    });

    setVisible (false);
}

void RegionPopover::updateNameTooltip()
{
    // Before the first layout there is no width to compare with, and resized() calls this again
    // once there is one.
    if (nameEditor.getWidth() <= 0)
    {
        nameEditor.setTooltip ({});
        return;
    }

    const auto border = nameEditor.getBorder();
    // On a 250 px card the editor is 182 px wide, which leaves 170 px less the side borders once
    // the 8 px indent and 4 px of slack are taken off.
    const float room = (float) (nameEditor.getWidth() - nameEditor.getLeftIndent() - border.getLeft() - border.getRight() - 4);
    const auto text = nameEditor.getText();
    nameEditor.setTooltip (textWidth (nameEditor.getFont(), text) > room ? text : juce::String());
}

void RegionPopover::resized()
{
    // The field starts where the 44 px "NAME" label ends (12 + 44 = 56) and leaves 12 px at the
    // right, hence the 68. The tooltip depends on this width, so it is updated after the bounds
    // are set.
    nameEditor.setBounds (56, 38, getWidth() - 68, 26);
    updateNameTooltip();
}

void RegionPopover::drawToggleRow (juce::Graphics& g, const juce::String& label, float y, bool on)
{
    const float w = (float) getWidth();

    g.setColour (Theme::textSecondary);
    g.setFont (Fonts::font (500, 11.5f));
    g.drawText (label, juce::Rectangle<float> (12.0f, y, 160.0f, 24.0f), juce::Justification::centredLeft, false);

    const float tx = w - 40.0f, ty = y + 5.0f;
    g.setColour (on ? Theme::lilac : Theme::textDim);
    g.fillRoundedRectangle (tx, ty, 28.0f, 15.0f, 7.5f);
    g.setColour (Theme::knob);
    // The 11 px knob keeps 2 px to the end of the 28 px track on either side: 2 px from the left
    // when off, 28 - 15 - 11 = 2 px from the right when on.
    g.fillEllipse (on ? tx + 15.0f : tx + 2.0f, ty + 2.0f, 11.0f, 11.0f);
}

void RegionPopover::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cw = std::max (w - 2.0f, 0.0f), ch = std::max (h - 2.0f, 0.0f);

    // The shadow stays inside the component, whose edges would cut it square: a rim 1 px
    // beyond the card at its sides and bottom, rounded like the card's corners.
    g.setColour (Theme::popoverShadow);
    g.fillRoundedRectangle (0.0f, 2.0f, w, std::max (h - 2.0f, 0.0f), cardCorner + 1.0f);

    g.setGradientFill (juce::ColourGradient::vertical (Theme::cardTop, 0.0f, Theme::cardBottom, ch));
    g.fillRoundedRectangle (1.0f, 1.0f, cw, ch, cardCorner);
    g.setColour (faintOutline());
    g.drawRoundedRectangle (1.5f, 1.5f, std::max (cw - 1.0f, 0.0f), std::max (ch - 1.0f, 0.0f), cardCorner, 1.0f);

    const int index = regionIndex();

    // Without its region the card is drawn as an empty background.
    if (index < 0)
        return;

    const auto& r = owner.regions[(size_t) index];
    const bool range = ! r.isStartPoint();

    const auto title = isNew ? juce::String (range ? "New region" : "New start point")
                             : (range ? "Region " : "Start point ") + juce::String (index + 1);
    g.setColour (Theme::textPrimary);
    g.setFont (Fonts::font (700, 12.5f));
    g.drawText (title, juce::Rectangle<float> (12.0f, 10.0f, 140.0f, 18.0f), juce::Justification::centredLeft, false);

    const auto subtitle = range ? regionLabel (r) + labelSeparator + formatTimeSpan (r.start, r.end) : regionLabel (r);
    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (500, 11.0f));
    g.drawText (subtitle, juce::Rectangle<float> (100.0f, 10.0f, w - 112.0f, 18.0f), juce::Justification::centredRight, false);

    g.setFont (Fonts::font (700, 9.5f, 0.08f));
    g.drawText ("NAME", juce::Rectangle<float> (12.0f, 38.0f, 44.0f, 26.0f), juce::Justification::centredLeft, false);

    if (range)
    {
        drawToggleRow (g, "Loop at the end", loopRowY, r.loop);
        drawToggleRow (g, "Use for the curve", compareRowY, owner.view.compareRegion && owner.selectedId() == r.id);
    }

    g.setColour (Theme::hairline.withAlpha ((juce::uint8) 0x1f));
    g.fillRect (juce::Rectangle<float> (12.0f, h - 42.0f, w - 24.0f, 1.0f));

    g.setColour (Theme::hairline.withAlpha ((juce::uint8) 0x24));
    // Inset by half a pixel so that the 1 px stroke fills the edge of the 66 x 24 px hit area
    // instead of straddling it.
    g.drawRoundedRectangle (12.5f, h - 31.5f, 65.0f, 23.0f, 12.0f, 1.0f);
    g.setColour (Theme::dangerText);
    g.setFont (Fonts::font (600, 11.5f));
    g.drawText ("Delete", juce::Rectangle<float> (12.0f, h - 32.0f, 66.0f, 24.0f), juce::Justification::centred, false);

    const juce::Rectangle<float> done (w - 74.0f, h - 32.0f, 62.0f, 24.0f);

    if (! Theme::accent.isTransparent())
    {
        g.setColour (Theme::accent);
        g.fillRoundedRectangle (done, 12.0f);
    }

    g.setColour (juce::Colours::white);
    g.drawText ("Done", done, juce::Justification::centred, false);
}

// Works on the view asked from the model at this moment, not on the copy that paint() reads.
void RegionPopover::mouseUp (const juce::MouseEvent& e)
{
    const int index = regionIndex();

    if (index < 0)
        return;

    const bool range = ! owner.regions[(size_t) index].isStartPoint();
    const auto id = regionId;
    const auto current = owner.model.getView();
    // Taken before the switch because a deleted region can no longer be matched with the
    // selection.
    const bool isSelected = selectedRegionId (owner.regions, current.listenRegion) == id;

    switch (hitAt (e.position, getWidth(), getHeight(), range))
    {
        case Hit::loopRow:
            owner.regions[(size_t) index].loop = ! owner.regions[(size_t) index].loop;
            owner.commitRegions();
            repaint();
            break;

        case Hit::compareRow:
            // The row counts as on only if the flag is set and this region is selected. Otherwise
            // the region is selected first, so that the flag then applies to it and not to the one
            // selected before.
            if (current.compareRegion && isSelected)
            {
                owner.setUseRegionForCurve (false);
            }
            else
            {
                owner.selectRegion (id);
                owner.setUseRegionForCurve (true);
            }

            repaint();
            break;

        case Hit::deleteButton:
        {
            const bool wasSelected = isSelected;
            // The region leaves the list before the commit, and the selection is cleared after it.
            // close() then finds no region, so it cannot rename another one.
            removeRegion (owner.regions, id);
            owner.commitRegions();

            if (wasSelected)
                owner.selectRegion ({});

            close();
            break;
        }

        case Hit::doneButton:
            close();
            break;

        case Hit::none:
            break;
    }
}

} // namespace quenlis
