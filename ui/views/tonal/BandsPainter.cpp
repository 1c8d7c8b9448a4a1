/*
 * Paints the reference's level range per band with the mix's level against it, once as columns
 * over the plot and once as compact chips. Both read a finished TonalPicture, whose bandStatistics
 * holds three values per band, so its size divided by 3 is the number of columns. ColumnShapes::of
 * works out a column's geometry for both paintBandColumn and coveredBoxes, so the arrow labels,
 * placed last, avoid the same shapes that were painted. Levels are drawn relative to the
 * reference's median, which puts that median at 0 dB in each band.
 */
#include "BandsPainter.h"

#include "TonalOptions.h"
#include "engine/BandNames.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

namespace quenlis
{

namespace
{
    /** A text led by an up or down triangle, in the current colour and font. The triangle is
        drawn as a shape: the embedded typeface has no arrow glyphs. */
    constexpr float arrowWidth = 7.0f, arrowHeight = 6.0f;     // px
    // The leading space is the gap between the triangle and the words.
    const char* const moreText = " more than reference";
    const char* const lessText = " less than reference";

    void drawArrowText (juce::Graphics& g, bool up, const juce::String& text, juce::Rectangle<float> area)
    {
        const float cy = area.getCentreY();
        // y grows downwards, so the tip of an up arrow is at the smaller y, 3 px above the centre,
        // and its base 3 px below.
        const float tip = up ? cy - arrowHeight / 2.0f : cy + arrowHeight / 2.0f;
        const float base = up ? cy + arrowHeight / 2.0f : cy - arrowHeight / 2.0f;

        juce::Path arrow;
        arrow.addTriangle (area.getX(), base, area.getX() + arrowWidth, base, area.getX() + arrowWidth / 2.0f, tip);
        g.fillPath (arrow);
        g.drawText (text, area.withTrimmedLeft (arrowWidth), juce::Justification::centredLeft, false);
    }

    juce::Font bandsSmallFont()     { return Fonts::font (500, 10.0f); }

    /** A band's p10, p50 and p90 (dB) from the reference's figures. */
    struct BandFigures
    {
        float p10, p50, p90;

        // Band 2 reads elements 6, 7 and 8. Nothing is checked here, so the band must be below
        // statistics.size() / 3.
        static BandFigures of (const std::vector<float>& statistics, int band) noexcept
        {
            return { statistics[(size_t) band * 3], statistics[(size_t) band * 3 + 1], statistics[(size_t) band * 3 + 2] };
        }
    };

    juce::Font figureFont()         { return Fonts::font (500, 12.0f); }

    /** What one band's column draws over the plot: the reference's bar, the mix's marker with its
        glow and the figure under or over it. Empty rectangles for what the band does not draw. */
    struct ColumnShapes
    {
        float cx = 0.0f, barCorner = 0.0f;
        juce::Rectangle<float> bar, glow, marker, figureBox, figureInk;
        juce::String figure;
        juce::Colour colour;

        // Fills the shapes in steps and returns early when data is missing, leaving the later
        // rectangles empty for callers to test with isEmpty. The statistics must not be empty, as
        // their count divides the plot's width.
        static ColumnShapes of (const TonalPicture& picture, const BandsRows& rows, int k)
        {
            ColumnShapes c;
            const auto& plot = picture.layout.plotArea;
            const float w = plot.getWidth() / (float) (picture.bandStatistics.size() / 3);
            c.cx = plot.getX() + (float) k * w + w / 2.0f;
            const auto [p10, p50, p90] = BandFigures::of (picture.bandStatistics, k);

            // A band no window of the reference reached has no position to draw at.
            if (! (std::isfinite (p10) && std::isfinite (p50) && std::isfinite (p90)))
                return c;

            // hw is half the bar's width: a 100 px column gives a 34 px bar with hw 17 and corner
            // 10. In narrow columns the corner shrinks to hw, so the radius never exceeds half the
            // width.
            const float hw = 0.5f * std::min (64.0f, 0.34f * w);
            c.barCorner = std::min (hw, 10.0f);
            // With p10 -30, p50 -26 and p90 -23 dB the bar runs from +3 down to -4 dB around the
            // median's line.
            c.bar = juce::Rectangle<float>::leftTopRightBottom (c.cx - hw, rows.yFor (p90 - p50), c.cx + hw, rows.yFor (p10 - p50));

            // mixBandLevels may be indexed only after this check.
            if (! picture.mixHasLevelFor (k))
                return c;

            const float v = picture.mixBandLevels[(size_t) k];
            const float mw = std::min (120.0f, 0.62f * w);
            const float ym = rows.yFor (v - p50);
            c.colour = BandVerdict::of (v, p10, p50, p90).colour();
            // The glow surrounds the marker by 2 px on each side, 9 px high against 5, with both
            // centred on ym.
            c.glow = { c.cx - mw / 2.0f - 2.0f, ym - 4.5f, mw + 4.0f, 9.0f };
            c.marker = { c.cx - mw / 2.0f, ym - 2.5f, mw, 5.0f };
            c.figure = signedDbText (v - p50);
            c.figureBox = { c.cx - 40.0f, rows.labelCentreFor (ym) - 8.0f, 80.0f, 16.0f };
            // Narrows the 80 px box to the measured text, so that the arrow labels keep clear of
            // the figure and not of the blank space beside it.
            c.figureInk = c.figureBox.withSizeKeepingCentre (std::min (c.figureBox.getWidth(), textWidth (figureFont(), c.figure)),
                                                             c.figureBox.getHeight());
            return c;
        }
    };
}

std::vector<juce::Rectangle<float>> BandsPainter::coveredBoxes (const TonalPicture& picture, const BandsRows& rows)
{
    std::vector<juce::Rectangle<float>> covered;

    for (int k = 0; k < (int) picture.bandStatistics.size() / 3; ++k)
    {
        const auto c = ColumnShapes::of (picture, rows, k);

        // The marker is left out because the glow encloses it.
        for (const auto& box : { c.bar, c.glow, c.figureInk })
            if (! box.isEmpty())
                covered.push_back (box);
    }

    return covered;
}

void BandsPainter::paintBands (juce::Graphics& g, const TonalPicture& picture, std::vector<juce::Rectangle<float>>& soloAreas)
{
    const auto& plot = picture.layout.plotArea;

    // The message replaces the whole view, and soloAreas gains no entries, so no column can be
    // soloed then.
    if (picture.reference == nullptr || picture.bandStatistics.empty())
    {
        g.setColour (Theme::overlay);
        g.fillRoundedRectangle (plot, TonalPainter::plotCorner);
        TonalPainter::drawMessage (g, picture, TonalPainter::noReferenceText);
        return;
    }

    const auto rows = BandsRows::forContent (picture.layout.contentArea);
    paintBandsGrid (g, picture, rows);

    for (int k = 0; k < (int) picture.bandStatistics.size() / 3; ++k)
        paintBandColumn (g, picture, rows, k, soloAreas);

    // The arrow labels keep clear of what the bands show and of the caption pill drawn later.
    auto covered = coveredBoxes (picture, rows);
    covered.push_back (picture.captionPill());

    const auto font = bandsSmallFont();
    // Must add the same arrowWidth that drawArrowText trims from its area, or the text would not
    // fit the label found for it.
    const auto widthOf = [&font] (const juce::String& text) { return arrowWidth + textWidth (font, text); };
    g.setColour (Theme::textDim);
    g.setFont (font);
    drawArrowText (g, true, moreText, rows.moreLabel (plot, widthOf (moreText), covered));
    drawArrowText (g, false, lessText, rows.lessLabel (plot, widthOf (lessText), covered));
}

void BandsPainter::paintBandsGrid (juce::Graphics& g, const TonalPicture& picture, const BandsRows& rows)
{
    const auto& plot = picture.layout.plotArea;
    const float top = rows.top, bottom = rows.bottom;

    g.setFont (bandsSmallFont());

    for (const auto& line : bandsGridlines())
    {
        // Dropping the fraction puts the 1 px line on a whole coordinate, where it stays sharp at
        // a scale of 1: 116.6 becomes 116.
        const float y = std::trunc (top + line.fraction * (bottom - top));
        g.setColour (line.centre ? Theme::gridCentreLine : Theme::gridLine);
        g.fillRect (juce::Rectangle<float> (plot.getX(), y, plot.getWidth(), 1.0f));
        g.setColour (Theme::textMuted);
        // The box ends 7 px left of the plot, and its 14 px height is centred on the line's y.
        g.drawText (line.label, juce::Rectangle<float> (plot.getX() - 37.0f, y - 7.0f, 30.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }

    // Restores the untransformed context on return, so the columns painted next are not rotated.
    juce::Graphics::ScopedSaveState saved (g);
    const float middle = 0.5f * (top + bottom);
    // A quarter turn anticlockwise about (7, middle). The 160 px text box is centred on that same
    // point, so the turned text reads upwards in a strip from x = 1 to 13.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 7.0f, middle));
    g.setColour (Theme::textDim);
    g.drawText ("dB vs reference median", juce::Rectangle<float> (-73.0f, middle - 6.0f, 160.0f, 12.0f),
                juce::Justification::centred, false);
}

void BandsPainter::paintBandColumn (juce::Graphics& g, const TonalPicture& picture, const BandsRows& rows, int k,
                                    std::vector<juce::Rectangle<float>>& soloAreas)
{
    const auto& plot = picture.layout.plotArea;
    const auto& crossovers = picture.view.crossovers;
    const float top = rows.top, bottom = rows.bottom;
    const float w = plot.getWidth() / (float) (picture.bandStatistics.size() / 3);
    // The names and edges come from the crossovers but the columns from bandStatistics, so both
    // must describe the same bands.
    const auto names = bandNamesFor (bandCountFor (crossovers));
    const auto edges = bandEdges (crossovers);
    const float columnX = plot.getX() + (float) k * w;

    if (k % 2 == 1)
    {
        g.setColour (Theme::bandStripe);
        // The stripe starts 36 px above the rows, behind the band's name and frequency range, and
        // ends 34 px below them.
        g.fillRect (juce::Rectangle<float> (columnX, top - 36.0f, w, bottom - top + 70.0f));
    }

    g.setColour (Theme::textPrimary);
    g.setFont (Fonts::font (600, 12.0f));
    g.drawText (names[k], juce::Rectangle<float> (columnX, top - 34.0f, w, 16.0f), juce::Justification::centred, false);

    const juce::Rectangle<float> soloArea (columnX + w - 25.0f, top - 34.0f, BandChips::soloButtonWidth,
                                           BandChips::soloButtonHeight);
    // Comes before the early returns below, so a band without figures still gets its solo button.
    // Columns are painted in order, so in a list that starts empty the index is the band. The
    // stored area lacks the soloReach that the hover test adds.
    soloAreas.push_back (soloArea);
    drawSoloButton (g, k == picture.soloBand,
                    picture.mouseInside && soloArea.expanded (BandChips::soloReach).contains (picture.mousePosition), soloArea);

    // Band k lies between edges k and k + 1, so four bands need five edges.
    if ((size_t) k + 1 < edges.size())
    {
        g.setColour (Theme::textMuted);
        g.setFont (bandsSmallFont());
        g.drawText (frequencyLabel (edges[(size_t) k]) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"))
                        + frequencyLabel (edges[(size_t) k + 1]) + " Hz",
                    juce::Rectangle<float> (columnX, top - 19.0f, w, 14.0f), juce::Justification::centred, false);
    }

    const auto c = ColumnShapes::of (picture, rows, k);

    if (c.bar.isEmpty())
        return;

    g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0x4c));
    g.fillRoundedRectangle (c.bar, c.barCorner);
    g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0xb2));
    g.drawRoundedRectangle (c.bar, c.barCorner, 1.0f);

    // With a bar present, an empty marker means that the mix has no level in this band, and the
    // reference's range stands alone.
    if (c.marker.isEmpty())
        return;

    g.setColour (c.colour.withAlpha ((juce::uint8) 0x40));
    // The corner is half the glow's height, as 2.5 is for the marker, which gives both fully round
    // ends.
    g.fillRoundedRectangle (c.glow, 4.5f);
    g.setColour (c.colour);
    g.fillRoundedRectangle (c.marker, 2.5f);
    g.setFont (figureFont());
    g.drawText (c.figure, c.figureBox, juce::Justification::centred, false);
}

void BandsPainter::paintChips (juce::Graphics& g, const TonalPicture& picture)
{
    const auto chips = picture.chips();
    const auto names = bandNamesFor (chips.count);
    const auto chipCorner = TonalPainter::chipCorner;

    for (int j = 0; j < chips.count; ++j)
    {
        const auto chip = chips.chip (j);
        const auto inner = chips.textArea (j);

        g.setColour (Theme::fieldBackground);
        g.fillRoundedRectangle (chip, chipCorner);
        g.setColour (Theme::hairline);
        // Half a pixel less on each side keeps the 1 px outline within the chip; the lower limit
        // of 0 avoids a negative size for tiny chips.
        g.drawRoundedRectangle (chip.withSizeKeepingCentre (std::max (chip.getWidth() - 1.0f, 0.0f),
                                                            std::max (chip.getHeight() - 1.0f, 0.0f)),
                                chipCorner, 1.0f);

        // The verdict stripe goes over the background and hairline but under the name, the solo
        // outline and the button, so this call has to stay between them.
        paintChipFigures (g, picture, j);

        g.setColour (Theme::textMuted);
        g.setFont (Fonts::font (500, 10.0f, 0.1f));
        // Leaves 22 px free at the right of the name's line; a longer name is cut with an
        // ellipsis.
        g.drawText (names[j].toUpperCase(), juce::Rectangle<float> (inner.getX(), inner.getY(), std::max (inner.getWidth() - 22.0f, 0.0f), 14.0f),
                    juce::Justification::centredLeft, true);

        if (j == picture.soloBand)
        {
            g.setColour (Theme::yellow.withAlpha ((juce::uint8) 0xcc));
            g.drawRoundedRectangle (chip, chipCorner, 1.0f);
        }

        drawSoloButton (g, j == picture.soloBand, picture.mouseInside && chips.soloHitArea (j).contains (picture.mousePosition),
                        chips.soloButton (j));
    }
}

void BandsPainter::paintChipFigures (juce::Graphics& g, const TonalPicture& picture, int j)
{
    // The mix's level against the reference's median, its verdict and the reference's range;
    // a dash while there is nothing to compare.
    const auto chips = picture.chips();
    const auto chip = chips.chip (j);
    const auto inner = chips.textArea (j);
    const auto valueFont = Fonts::font (500, 15.0f);
    const auto verdictFont = Fonts::font (500, 10.5f);
    const auto rangeFont = Fonts::font (500, 9.5f);
    const auto hasLevel = picture.mixHasLevelFor (j);
    // The median is read only once the mix is known to have a level. It can still be non-finite
    // where the reference has no figures for the band, and then the dash is shown too.
    const float p50 = hasLevel ? picture.bandStatistics[(size_t) j * 3 + 1] : 0.0f;

    if (! hasLevel || ! std::isfinite (p50))
    {
        g.setColour (Theme::textMuted);
        g.setFont (valueFont);
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")),
                    juce::Rectangle<float> (inner.getX(), chip.getY() + 20.0f, inner.getWidth(), 20.0f),
                    juce::Justification::centredLeft, false);
        return;
    }

    const float v = picture.mixBandLevels[(size_t) j];
    const auto figures = BandFigures::of (picture.bandStatistics, j);
    const auto verdict = BandVerdict::of (v, figures.p10, p50, figures.p90);

    {
        // The block limits the clip to the stripe, so the texts below are drawn without it.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (chip.toNearestIntEdges());
        const auto area = chips.stripe (j);
        juce::Path stripe;
        // The four flags round the two left corners and keep the right ones square, so the stripe
        // follows the chip's left edge.
        stripe.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                    TonalPainter::chipCorner, TonalPainter::chipCorner, true, false, true, false);
        g.setColour (verdict.colour());
        g.fillPath (stripe);
    }

    // A mix at -20 dB against a median of -23 dB shows a difference of +3 dB.
    const auto dbText = signedDbText (v - p50) + " dB";
    g.setColour (Theme::textPrimary);
    g.setFont (valueFont);
    g.drawText (dbText, juce::Rectangle<float> (inner.getX(), chip.getY() + 19.0f, inner.getWidth(), 20.0f),
                juce::Justification::centredLeft, false);

    // The verdict shares the line with the figure and is dropped when both and an 8 px gap do not
    // fit: 45 px and 50 px of text need 103 px. The stripe's colour still tells it.
    if (inner.getWidth() >= textWidth (valueFont, dbText) + 8.0f + textWidth (verdictFont, verdict.text))
    {
        g.setColour (verdict.colour());
        g.setFont (verdictFont);
        g.drawText (verdict.text, juce::Rectangle<float> (inner.getX(), chip.getY() + 20.0f, inner.getWidth(), 20.0f),
                    juce::Justification::centredRight, false);
    }

    // The range is relative to the median like the figure above it: p10 -30, p50 -26 and p90 -23
    // dB are passed as -4 and 3. The measuring function uses the font set below, so the widths
    // match what is drawn.
    const auto rangeText = chipRangeText (figures.p10 - p50, figures.p90 - p50, inner.getWidth(),
                                          [&rangeFont] (const juce::String& t) { return textWidth (rangeFont, t); });
    g.setColour (Theme::textMuted);
    g.setFont (rangeFont);
    g.drawText (rangeText, juce::Rectangle<float> (inner.getX(), chip.getY() + 40.0f, inner.getWidth(),
                                                   std::max (inner.getHeight() - 34.0f, 0.0f)),
                juce::Justification::centredLeft, true);
}

} // namespace quenlis
