/*
 * Computes the sheet's rectangles from its size and a few state flags, without touching a
 * component. newReferenceLayout first settles the card's height, then cuts rows off its top one
 * after another, and finally sets the buttons against the bottom of what remains. The smaller
 * functions divide single boxes into their parts with the same clamping, so a cramped box yields
 * empty parts rather than negative sizes.
 */
#include "NewReferenceLayout.h"

#include "ui/base/SlateAuroraLookAndFeel.h"

#include <algorithm>

namespace quenlis
{

namespace
{
    constexpr int contentInset = 18;       // card edge to content, left
    constexpr int contentTop = 16;
    constexpr int contentWidth = 404;
    constexpr int fieldLeft = 90;          // card x to the fields of the labelled rows
    constexpr int fieldWidth = newReferenceFieldWidth;
    constexpr int swatchStep = 31, swatchSize = 20;
    constexpr int buttonHeight = 34;
    constexpr int footerRule = 8;          // footer height the buttons' row keeps free
}

NewReferenceLayout newReferenceLayout (int width, int height, NewReferenceLayoutState state)
{
    NewReferenceLayout l;

    // A message that wraps grows the card by its further lines.
    const auto messageGrowth = state.messageLine ? newReferenceMessageLineStep * std::max (state.messageLines - 1, 0) : 0;
    // These amounts mirror the slices below: the message slice grows from 10 to 40, and the error
    // box is 70 high against 118 for the preview. Change them together, so that 70 px remain for
    // footer and buttons in each state. A three-line message adds 30 + 28 = 58, giving a 544 px
    // card.
    const auto extra = (state.messageLine ? newReferenceMessageExtra + messageGrowth : 0)
                     - (state.fileError ? newReferenceErrorShrink : 0);
    const auto natural = extra + (state.newFolderMode ? newReferenceCardHeightNewFolder : newReferenceCardHeight);
    // A window too short for the natural height shrinks the card: 400 px leaves 380. The outer max
    // keeps it from going negative.
    const auto cardHeight = std::max (0, std::min (height - newReferenceWindowMargin, natural));
    l.card = { (width - newReferenceCardWidth) / 2, (height - cardHeight) / 2, newReferenceCardWidth, cardHeight };

    const auto cx = l.card.getX();
    const auto left = cx + contentInset;
    auto y = l.card.getY() + contentTop;
    auto rest = std::max (cardHeight - 2 * contentTop, 0);

    // Takes the next slice from the top: its height, limited to what is left.
    auto slice = [&] (int size)
    {
        // Once rest is 0, later slices get height 0 at the same y. Calls whose result is ignored
        // are gaps between rows.
        const auto h = std::min (size, rest);
        const auto top = y;
        rest -= h;
        y += h;
        return std::pair<int, int> { top, h };
    };

    auto [titleY, titleH] = slice (24);
    l.closeButton = { cx + 398, titleY, 24, titleH };
    slice (12);

    auto [fileY, fileH] = slice (54);
    l.fileBox = { left, fileY, contentWidth, fileH };
    // Leaves 13 px above and below inside the file box, so a 54 px box gives a 28 px button and
    // one under 26 px gives height 0.
    l.changeButton = { cx + 342, fileY + 13, 74, std::max (fileH, 26) - 26 };
    slice (12);

    auto [curveY, curveH] = slice (state.fileError ? 0 : 118);
    l.curveBox = { left, curveY, contentWidth, curveH };
    l.plotBounds = { cx + 28, curveY + 8, 384, 74 };

    // errorBox stays empty without a file error, which the sheet's paint uses to choose where a
    // failure is drawn.
    if (state.fileError)
    {
        auto [errorY, errorH] = slice (70);
        l.errorBox = { left, errorY, contentWidth, errorH };
    }

    slice (12);

    auto [nameY, nameH] = slice (32);
    l.nameRow = { left, nameY, contentWidth, nameH };
    l.nameEditor = { cx + fieldLeft, nameY, fieldWidth, nameH };

    auto [messageY, messageH] = slice (state.messageLine ? 40 + messageGrowth : 10);
    l.messageArea = { cx + fieldLeft, messageY, fieldWidth, messageH };
    // The link completes the message: its text starts where the message's does.
    l.replaceButton = { cx + fieldLeft - SlateAuroraLookAndFeel::linkTextInset, messageY + 20 + messageGrowth, 170, 18 };

    auto [folderY, folderH] = slice (32);
    l.folderRow = { left, folderY, contentWidth, folderH };
    l.folderBox = { cx + fieldLeft, folderY, fieldWidth, folderH };
    slice (10);

    if (state.newFolderMode)
    {
        auto [newY, newH] = slice (32);
        l.newFolderRow = { left, newY, contentWidth, newH };
        l.newFolderEditor = { cx + fieldLeft, newY, fieldWidth, newH };
        slice (10);
    }

    auto [colourY, colourH] = slice (26);
    l.colourRow = { left, colourY, contentWidth, colourH };

    // Centres the swatches in the row: in a 26 px row each starts 3 px below its top.
    for (int i = 0; i < newReferenceSwatchCount; ++i)
        l.swatches[(size_t) i] = { cx + fieldLeft + swatchStep * i, colourY + colourH / 2 - swatchSize / 2, swatchSize, swatchSize };

    slice (10);

    auto [toggleY, toggleH] = slice (22);
    l.toggle = { left, toggleY, contentWidth, toggleH };
    slice (10);

    // The buttons take their height before the footer does. With 70 px left, q is 34 and rest
    // becomes 36, so the buttons start 36 px down and the footer gets 28. With under 34 px left
    // the buttons shrink and the footer is empty.
    const auto q = std::min (rest, buttonHeight);
    rest -= q;
    l.addButton = { cx + 232, y + rest, 190, q };
    l.cancelButton = { cx + 134, y + rest, 90, q };
    l.footerArea = { left, y, contentWidth, rest > footerRule ? rest - footerRule : 0 };
    return l;
}

NewReferenceFileBoxParts newReferenceFileBoxParts (juce::Rectangle<int> fileBox)
{
    // Each step takes at most what the previous one left. A 404 x 54 box has a 384 x 34 inside: 34
    // for the tile, 10 for the gap, and 340 - 86 = 254 for the text, which therefore ends 16 px
    // before the Change button.
    const auto box = fileBox.toFloat();
    const juce::Rectangle<float> inner { box.getX() + 10.0f, box.getY() + 10.0f,
                                         std::max (box.getWidth() - 20.0f, 0.0f), std::max (box.getHeight() - 20.0f, 0.0f) };

    NewReferenceFileBoxParts parts;
    parts.tile = inner.withWidth (std::min (inner.getWidth(), 34.0f));

    const auto remaining = inner.getWidth() - parts.tile.getWidth();
    const auto gap = std::min (remaining, 10.0f);
    const auto width = remaining - gap;
    const juce::Rectangle<float> column { parts.tile.getRight() + gap, inner.getY(),
                                          width - std::min (width, 86.0f), inner.getHeight() };

    const auto nameHeight = std::min (inner.getHeight(), 17.0f);
    parts.nameLine = column.withHeight (nameHeight);
    parts.infoLine = column.withTrimmedTop (nameHeight);
    return parts;
}

NewReferenceErrorBoxParts newReferenceErrorBoxParts (juce::Rectangle<int> box)
{
    // A 404 x 70 box leaves 380 x 50 inside. After the 16 px icon and the 10 px gap, the text is
    // 354 px wide.
    const auto b = box.toFloat();
    const auto innerWidth = std::max (b.getWidth() - 24.0f, 0.0f);
    const auto innerHeight = std::max (b.getHeight() - 20.0f, 0.0f);

    NewReferenceErrorBoxParts parts;
    parts.icon = { b.getX() + 12.0f, b.getY() + 10.0f, std::min (innerWidth, 16.0f), std::min (innerHeight, 16.0f) };

    const auto textWidth = innerWidth - parts.icon.getWidth();
    const auto gap = std::min (textWidth, 10.0f);
    parts.text = juce::Rectangle<float> (parts.icon.getRight() + gap, b.getY() + 10.0f, textWidth - gap, innerHeight)
                     .toNearestInt();
    return parts;
}

NewReferenceProgressParts newReferenceProgressParts (juce::Rectangle<int> curveBox, juce::Rectangle<int> plot)
{
    const auto x = (float) curveBox.getX() + 10.0f;
    const auto width = (float) std::max (curveBox.getWidth() - 20, 0);
    const auto bottom = (float) plot.getBottom();
    return { { x, bottom + 6.0f, width, 4.0f }, { x, bottom + 16.0f, width, 16.0f } };
}

juce::Rectangle<float> outlineRect (juce::Rectangle<int> r)
{
    // A 1 px stroke centred on this rectangle covers whole edge pixels instead of straddling two,
    // so a 404 px box gives a width of 403.
    const auto f = r.toFloat();
    return { f.getX() + 0.5f, f.getY() + 0.5f, std::max (f.getWidth() - 1.0f, 0.0f), std::max (f.getHeight() - 1.0f, 0.0f) };
}

} // namespace quenlis
