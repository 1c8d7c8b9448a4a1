#pragma once

#include "ui/base/DialogHelpers.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quenlis
{

/** Draws the references panel's glow and its list rows: the collapsed list's chips and the
    expanded list's missing-reference, analysing, folder-header and reference rows. Each call
    draws one row from plain values in the list's coordinates and records the tooltip areas of
    the texts it shortened. Message thread (fonts). */
struct ReferenceRowPainter
{
    using Spots = std::vector<TooltipSpot>;

    /** The glow around the add button (or "+") that invites the first reference;
        phase in seconds since it began (a 2.2-s cycle). */
    static void drawGlow (juce::Graphics&, juce::Rectangle<int> button, float phaseSeconds);

    /** The glow's intensity, 0 ... 1, at a phase. */
    static float glowIntensity (float phaseSeconds);

    static void drawChip (juce::Graphics&, Spots&, juce::Rectangle<int> bounds, const juce::String& name,
                          juce::Colour colour, bool active);

    static void drawMissing (juce::Graphics&, Spots&, juce::Rectangle<int> bounds, const juce::String& name);

    static void drawJob (juce::Graphics&, Spots&, juce::Rectangle<int> bounds, const juce::String& title,
                         double progress, juce::Colour colour, float spinPhase);

    struct Folder
    {
        juce::String name;
        int count = 0;
        bool open = false;
        bool holdsActive = false;
        bool dropHover = false;
        bool mouseOver = false;
    };

    static void drawFolder (juce::Graphics&, Spots&, juce::Rectangle<int> bounds, const Folder&);

    struct Reference
    {
        juce::String name;
        juce::String details;
        juce::String detailsTooltip;    // shown over the details line; none when empty
        juce::Colour colour;
        bool active = false;
        bool mouseOver = false;
        bool mouseOverMenu = false;
        bool focusedHighlight = false;
        float justAddedTint = 0.0f;     // 0 ... 0.35 towards lilac
    };

    static void drawReference (juce::Graphics&, Spots&, juce::Rectangle<int> bounds, const Reference&);

    /** Whether a point lies in a row's menu-button strip (20 px ending 8 px before its right edge). */
    static bool inMenuButton (juce::Rectangle<int> row, juce::Point<int> p);

    /** The left column's box for the spinner or colour ring of a row. */
    static juce::Point<float> ringOrigin (juce::Rectangle<int> row);
};

} // namespace quenlis
