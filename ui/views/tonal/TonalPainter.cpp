#include "TonalPainter.h"

#include "BandsPainter.h"
#include "SpectrumPainter.h"
#include "ui/base/Fonts.h"
#include "ui/base/Theme.h"

namespace quenlis
{

namespace
{
    juce::Font tonalCaptionFont()   { return Fonts::font (700, 10.5f); }
}

bool TonalPicture::mixHasLevelFor (int band) const noexcept
{
    return bandHasMixLevel (hasFrame, mixBandLevels, bandStatistics, band);
}

juce::Rectangle<float> TonalPicture::captionPill() const
{
    if (caption.isEmpty() || reference == nullptr)
        return {};

    const auto pill = CaptionPill::bounds (layout.plotArea, textWidth (tonalCaptionFont(), caption));

    if (! view.bandsView || bandStatistics.empty())
        return pill;

    // Over the bands it moves down (or to the right) rather than cover a band's figure.
    const auto rows = BandsRows::forContent (layout.contentArea);
    return BandsRows::clearPlace (layout.plotArea, pill, 0.5f * (rows.top + rows.bottom) - pill.getHeight(),
                                  BandsPainter::coveredBoxes (*this, rows));
}

TonalPainter::TonalPainter()
{
    backgroundLayer.opaque = true;
    panelLayer.opaque = true;
    backdropLayer.opaque = true;
    overlayLayer.sparse = true;
    messageLayer.sparse = true;
}

void TonalPainter::paint (juce::Graphics& g, const TonalPicture& picture)
{
    const auto& layout = picture.layout;

    {
        // The Spectrum's background layer covers the content area, all but its edge pixels.
        juce::Graphics::ScopedSaveState saved (g);

        if (! picture.view.bandsView)
            g.excludeClipRegion (layout.contentArea.reduced (1));

        drawBackdrop (g, picture);
    }

    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (500, 10.0f, 0.11f));
    g.drawText ("TILT", picture.tiltLabel, juce::Justification::centredRight, false);

    bandSoloAreas.clear();

    if (picture.view.bandsView)
        BandsPainter::paintBands (g, picture, bandSoloAreas);
    else
        paintSpectrum (g, picture);

    BandsPainter::paintChips (g, picture);
    paintCaption (g, picture);
}

void TonalPainter::drawBackdrop (juce::Graphics& g, const TonalPicture& picture)
{
    const auto top = picture.top, windowHeight = picture.windowHeight;

    backdropLayer.draw (g, { top, windowHeight, picture.bounds.getWidth(), picture.bounds.getHeight() }, picture.bounds,
                        [top, windowHeight] (juce::Graphics& lg)
    {
        lg.setGradientFill (windowBackdrop ((float) top, (float) windowHeight));
        lg.fillAll();
    });
}

void TonalPainter::drawMessage (juce::Graphics& g, const TonalPicture& picture, const juce::String& text)
{
    g.setColour (Theme::textMuted);
    g.setFont (Fonts::font (500, 13.0f));
    g.drawText (text, picture.layout.plotArea.toNearestInt(), juce::Justification::centred, false);
}

void TonalPainter::updateShownReference (const TonalPicture& picture)
{
    if (picture.key == displayKey)
        return;

    const int c = channelRow (picture.view.channel);
    BandCurve* curves[] { &shown.low, &shown.median, &shown.high };

    for (int k = 0; k < 3; ++k)
    {
        if (picture.reference != nullptr)
            applyDisplayTransform (picture.reference->curves[(size_t) (c * 3 + k)].data(), curves[k]->data(),
                                   picture.view.smoothingOctaves, picture.view.tilt);
        else
            curves[k]->fill (0.0f);
    }

    displayKey = picture.key;
}

void TonalPainter::paintSpectrum (juce::Graphics& g, const TonalPicture& picture)
{
    const auto& layout = picture.layout;
    const auto& view = picture.view;
    const auto& key = picture.key;
    const int c = channelRow (view.channel);

    updateShownReference (picture);

    BandCurve mix {};
    applyDisplayTransform (picture.frame.curves[SpectrumFrame::currentBlock][c], mix.data(), view.smoothingOctaves, view.tilt);

    if (const juce::Point<int> now { picture.top, picture.windowHeight }; now != backdropFor)
    {
        backdropFor = now;
        backgroundLayer.invalidate();
        panelLayer.invalidate();
    }

    const auto background = [this, &picture] (juce::Graphics& lg) { paintBackground (lg, picture); };

    {
        // A frame repaints the strips its curve crossed: many rectangles, which the renderer cuts
        // out of an image's area line by line. Made one edge table first, the clip is met once
        // per line. An edge table covers the last column of the clip's bounds by 255/256 only:
        // that column is drawn through the rectangles.
        const juce::Graphics::ScopedSaveState saved (g);
        const auto lastColumn = g.getClipBounds().removeFromRight (1);
        juce::Path area;
        area.addRectangle (layout.contentArea.withRight (std::min (layout.contentArea.getRight(), lastColumn.getX())));

        if (g.reduceClipRegion (area))
            backgroundLayer.draw (g, key, layout.contentArea, background);

        g.restoreState();
        g.saveState();

        if (g.reduceClipRegion (layout.contentArea.getIntersection (lastColumn)))
            backgroundLayer.draw (g, key, layout.contentArea, background);
    }

    SpectrumPainter::paintMix (g, picture, shown, mix);

    // The band names and splits stand where they are whatever the shown range: easing it leaves
    // them be.
    auto overlayKey = key;
    overlayKey.shownLow = overlayKey.shownHigh = 0.0f;
    overlayLayer.draw (g, overlayKey, layout.contentArea, [&picture] (juce::Graphics& lg) { SpectrumPainter::paintOverlay (lg, picture); });

    if (picture.reference == nullptr)
    {
        // Over the curve, which every frame repaints: drawn once as an image, the same pixels.
        const juce::String text (picture.referenceChosen ? missingReferenceText : noReferenceText);
        messageLayer.draw (g, { text, layout.contentArea }, layout.contentArea,
                           [&picture, &text] (juce::Graphics& lg) { drawMessage (lg, picture, text); });
        return;
    }

    if (picture.mouseInside && picture.dragIndex < 0)
        SpectrumPainter::paintReadout (g, picture, shown, mix);
}

void TonalPainter::paintBackground (juce::Graphics& g, const TonalPicture& picture)
{
    // Easing the shown range draws this layer again at every tick; the backdrop and the panel
    // under the gridlines stay put. At a whole-number density their image lands pixel for
    // pixel, the same pixels drawn anew.
    const auto panel = [this, &picture] (juce::Graphics& pg)
    {
        drawBackdrop (pg, picture);
        SpectrumPainter::paintPanel (pg, picture);
    };

    if (const auto s = g.getInternalContext().getPhysicalPixelScaleFactor(); s == std::floor (s))
    {
        auto panelKey = picture.key;
        panelKey.shownLow = panelKey.shownHigh = 0.0f;
        panelLayer.draw (g, panelKey, picture.layout.contentArea, panel);
    }
    else
    {
        panel (g);
    }

    SpectrumPainter::paintBackground (g, picture, shown);
}

void TonalPainter::paintCaption (juce::Graphics& g, const TonalPicture& picture)
{
    const auto pill = picture.captionPill();

    if (pill.isEmpty())
        return;

    g.setColour (Theme::captionPillFill);
    g.fillRoundedRectangle (pill, chipCorner);
    g.setColour (Theme::lilac.withAlpha ((juce::uint8) 0xb2));
    g.drawRoundedRectangle (pill.reduced (0.5f), chipCorner, 1.0f);
    g.setColour (Theme::lilac);
    g.setFont (tonalCaptionFont());
    g.drawFittedText (picture.caption, juce::Rectangle<float> (pill.getX() + 10.0f, pill.getY(), std::max (pill.getWidth() - 20.0f, 0.0f), 20.0f)
                                           .toNearestInt(),
                      juce::Justification::centred, 1);
}

} // namespace quenlis
