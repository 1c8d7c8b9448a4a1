#pragma once

#include "MeterFormat.h"
#include "MeterMarks.h"
#include "MeterTiming.h"
#include "MetersDrawing.h"
#include "MetersLayout.h"
#include "ui/base/DialogHelpers.h"
#include "ui/base/EditorModel.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace quenlis
{

/** What one pass of the meters' drawing draws from: the view's display state, readings, needles,
    scope image and layout, with the figures worked out once for the pass. The view builds one
    for each paint; it refers to the view's members and lives no longer than the paint. */
struct MetersFrame
{
    const MetersLayout& layout;
    const EditorModel::View& view;
    const MeterReadings& readings;
    const VuNeedles& needles;
    const juce::Image& scope;
    const ReferenceCurve* reference = nullptr;  // the reference shown; null when none is
    MetersPassValues pass;
    ScaleOption scale;
    bool rmsAes17 = false;                      // RMS and VU read the AES17 way
    int height = 0;                             // px: the view's
    bool staticLayer = false;                   // the scales and labels under the live values, else the live values

    /** The same frame for the static layer. */
    MetersFrame forStaticLayer() const          { auto copy = *this; copy.staticLayer = true; return copy; }
};

/** The small pieces both meters painters draw with. Message thread only (fonts). */
struct MetersInk
{
    // How far the pixels of the parts drawn over the static layer at every frame reach beyond
    // their boxes: shared by their drawing and by the repaint of the ones that changed.
    static constexpr float textMargin = 2.0f;       // px around a text's box that its glyphs' edges may reach
    static constexpr float shapeMargin = 1.0f;      // px around a shape for its antialiased edge

    static juce::Rectangle<int> areaAround (juce::Rectangle<float> box, float margin);

    /** A text in a font and colour, in a box it never spills out of. */
    static void drawText (juce::Graphics&, const juce::String& text, const juce::Font&, juce::Colour,
                          juce::Rectangle<float> box, juce::Justification);

    static void drawLine (juce::Graphics&, juce::Point<float> from, juce::Point<float> to, juce::Colour, float width);

    static juce::Colour white (juce::uint8 alpha);

    /** A text as a mark records it. */
    static MeterText textOf (const juce::String& text) noexcept;

    /** Records a part drawn in a box, with the values, text and colour it shows there. */
    static void addMark (std::vector<MeterMark>& out, juce::Rectangle<float> box, float margin, std::array<float, 4> values,
                         const MeterText& text, juce::Colour colour);
};

/** Draws the meters view: the header, the loudness cards and summary line, the level bars or VU
    faces (through LevelsPainter), the stereo section and the correlation bar, each either as
    its static layer or as the live values over it. A plain class the view owns for the summary
    line's text layout, which it keeps between frames. Message thread only (fonts). */
class MetersPainter : private MetersInk
{
public:
    /** Draws the layer the frame selects. */
    void paint (juce::Graphics&, const MetersFrame&);

    /** The parts the live layer draws, each with the values it shows: a new frame repaints the
        ones whose values changed. */
    static void collectMarks (const MetersFrame&, std::vector<MeterMark>& out);

    /** Where the integrated-loudness card is in a layout; a click in it resets the meters. */
    static juce::Rectangle<int> integratedCard (const MetersLayout&);

    /** The summary line's comparison where the last pass shortened it, with its whole text. */
    const std::optional<TooltipSpot>& getSummarySpot() const noexcept     { return summarySpot; }

private:
    juce::TextLayout summaryLayout;
    juce::String summaryLayoutKey;
    juce::String summaryFitted, summaryFittedKey;       // the comparison as drawn, and the text and width it was fitted for
    std::optional<TooltipSpot> summarySpot;

    static void paintHeader (juce::Graphics&, const MetersFrame&);
    static void paintReadouts (juce::Graphics&, const MetersFrame&);
    void paintSummary (juce::Graphics&, const MetersFrame&);
    static void paintStereoHeader (juce::Graphics&, const MetersFrame&);
    static void paintScope (juce::Graphics&, const MetersFrame&);
    static void paintStereoRows (juce::Graphics&, const MetersFrame&);
    static void paintCorrelationBar (juce::Graphics&, const MetersFrame&);
};

} // namespace quenlis
