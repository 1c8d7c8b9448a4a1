#include "GallerySupport.h"
#include "tests/support/RecordingEditorModel.h"
#include "tests/support/SameAddressRecords.h"
#include "support/UiTestSupport.h"

#include <engine/CurveStatistics.h>
#include <engine/HalfFloat.h>
#include <engine/SpectrumFrame.h>
#include <ui/base/SlateAuroraLookAndFeel.h>
#include <ui/base/Theme.h>
#include <ui/views/tonal/TonalView.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quenlis
{
namespace
{

/** A gently falling tonal balance (dB relative to the window loudness) with a little wobble. */
float balanceAt (double hz, float offset)
{
    const auto octaves = (float) std::log2 (hz / 100.0);
    return -24.0f - 3.5f * octaves + 1.5f * std::sin (octaves * 2.1f) + offset;
}

/** A reference of twenty windows spread around the balance (shifted by offset dB), with its
    gated curves. */
ReferenceCurve makeReferenceCurve (float offset = 0.0f)
{
    ReferenceCurve c;
    c.id = "1";
    c.integrated = -14.0;

    for (int w = 0; w < 20; ++w)
    {
        c.windowLoudness.push_back (-14.0f);
        WindowRecord record;
        const float spread = 4.0f * std::sin ((float) w * 1.7f);

        for (int row = 0; row < ReferenceCurve::numRows; ++row)
            for (int b = 0; b < ReferenceCurve::numBands; ++b)
                record.values[(size_t) (row * ReferenceCurve::numBands + b)]
                    = floatToHalf (balanceAt (bandCentreHz (b), spread * (0.5f + (float) b / 240.0f) - 6.0f * (float) row + offset));

        c.windows.push_back (record);
    }

    computeGatedCurves (c, c.absoluteGate, c.relativeGate);
    return c;
}

std::shared_ptr<const ReferenceCurve> tonalReference()
{
    return std::make_shared<const ReferenceCurve> (makeReferenceCurve());
}

/** A mix a little bright in the highs and thin in the lows. */
SpectrumFrame makeMixFrame()
{
    SpectrumFrame f;

    for (int row = 0; row < 3; ++row)
    {
        for (int b = 0; b < ReferenceCurve::numBands; ++b)
        {
            const double hz = bandCentreHz (b);
            const float tilt = hz < 80.0 ? -7.0f : hz > 5000.0 ? 4.0f : 0.0f;
            const float v = b < 6 ? -150.0f : balanceAt (hz, tilt - 6.0f * (float) row);
            f.curves[SpectrumFrame::currentBlock][row][b] = v;
            f.curves[SpectrumFrame::lowBlock][row][b] = v - 3.0f;
            f.curves[SpectrumFrame::highBlock][row][b] = v + 2.5f;
        }
    }

    f.hasRange = 1;
    f.frameCount = 100;
    return f;
}

struct TonalGallery : testing::TestWithParam<float>
{
    SlateAuroraLookAndFeel lnf;
    test::RecordingEditorModel model;
    test::SameAddressRecords records;       // outlives the view
    std::unique_ptr<TonalView> view;

    void SetUp() override
    {
        model.referenceId = "1";
        model.soloBand = 2;
        model.view.showMixRange = true;
        model.view.showReferenceMedian = true;
        view = std::make_unique<TonalView> (model);
        view->setLookAndFeel (&lnf);
        view->setSize (652, 520);
        view->setReference (tonalReference());
        view->setSpectrumFrame (makeMixFrame());
        view->setCaption (juce::String (juce::CharPointer_UTF8 ("Reference: Chorus \xc2\xb7 1:04\xe2\x80\x93" "1:36")));

        for (int i = 0; i < 200; ++i)
            view->tick();
    }

    void TearDown() override
    {
        view->setLookAndFeel (nullptr);
    }

    juce::Image render()                                            { return renderScaled (*view, GetParam()); }

    void save (const juce::Image& image, const juce::String& name)  { saveGalleryImage (image, name, GetParam()); }

    juce::Colour at (const juce::Image& image, juce::Point<float> p) const   { return scaledPixel (image, p, GetParam()); }
};

TEST_P (TonalGallery, SpectrumAndBands)
{
    // Spectrum mode with the readout under the mouse at 3 kHz.
    const auto& plot = view->getLayout().plotArea;
    const PlotMapping mapping { plot, view->getRange().shownLow, view->getRange().shownHigh };
    const juce::Point<float> mouse (mapping.xForFrequency (3000.0), plot.getCentreY());
    view->mouseMove (test::mouseAt (*view, mouse));
    auto image = render();
    save (image, "tonal-spectrum");

    const BandChips chips { view->getLayout().chipRow.toFloat(), 4 };
    EXPECT_EQ (at (image, chips.soloButton (2).getCentre().translated (-5.0f, 0.0f)), Theme::yellow) << "soloed button";
    EXPECT_EQ (at (image, { chips.chip (0).getX() + 4.0f, chips.chip (0).getCentreY() }), Theme::red) << "thin lows";

    model.view.bandsView = true;
    view->resized();
    image = render();
    save (image, "tonal-bands");
    EXPECT_EQ (view->getBandSoloAreas().size(), 4u);
}

// The app's first frames with a silent input: nothing was measured, so nothing is shaded
// against the reference; the picture is the one without the delta area.
TEST_P (TonalGallery, SpectrumBeforeAnySignal)
{
    SpectrumFrame silent;

    for (auto& block : silent.curves)
        for (auto& row : block)
            std::fill (std::begin (row), std::end (row), -150.0f);     // the analyser's "no data"

    silent.silent = 1;
    silent.frameCount = 40;
    view->setCaption ({});
    view->setSpectrumFrame (silent);

    for (int i = 0; i < 200; ++i)
        view->tick();

    const auto image = render();
    save (image, "tonal-spectrum-silent");

    model.view.showDeltaArea = false;
    view->resized();
    const auto withoutDelta = render();
    int differing = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            differing += image.getPixelAt (x, y) != withoutDelta.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0) << "no delta shading without a measured mix";
}

// Bands mode with the lows far above the reference: the marker and its figure sit at the top
// row, where the "more than reference" caption is.
TEST_P (TonalGallery, BandFarAboveTheReference)
{
    auto frame = makeMixFrame();

    for (auto& row : frame.curves[SpectrumFrame::currentBlock])
        for (int b = 6; b < ReferenceCurve::numBands; ++b)
            if (bandCentreHz (b) < 120.0)
                row[(size_t) b] += 29.0f;

    view->setSpectrumFrame (frame);
    model.view.bandsView = true;
    view->resized();

    // The first band's figure: red, with nothing of the labels over it.
    const auto plot = view->getLayout().plotArea;
    const auto rows = BandsRows::forContent (view->getLayout().contentArea);
    const auto figure = juce::Rectangle<float> (24.0f, 10.0f).withCentre ({ plot.getX() + plot.getWidth() / 8.0f,
                                                                             rows.labelCentreFor (rows.top) });
    const auto figureClear = [&] (const juce::Image& image)
    {
        int red = 0, other = 0;

        for (auto y = figure.getY(); y < figure.getBottom(); y += 1.0f)
        {
            for (auto x = figure.getX(); x < figure.getRight(); x += 1.0f)
            {
                const auto c = at (image, { x, y });
                const auto brightest = std::max ({ c.getRed(), c.getGreen(), c.getBlue() });

                if (brightest > 140)
                    ++(c.getRed() == brightest && c.getRed() > c.getBlue() + 30 ? red : other);    // red, or grey and lilac
            }
        }

        return red > 10 && other == 0;
    };

    view->setCaption ({});
    auto image = render();
    save (image, "tonal-bands-far-above");
    EXPECT_TRUE (figureClear (image)) << "without a caption";

    view->setCaption (juce::String (juce::CharPointer_UTF8 ("Reference: Chorus \xc2\xb7 1:04\xe2\x80\x93" "1:36")));
    image = render();
    save (image, "tonal-bands-far-above-caption");
    EXPECT_TRUE (figureClear (image)) << "with the caption pill";
}

TEST_P (TonalGallery, HiddenViewReturnsWithAnotherRecordAtTheSameAddress)
{
    // One region compared while the view shows; while it is hidden that record is freed and the
    // next region's record lands at its address.
    view->setReference (records.make (makeReferenceCurve (-9.0f)));
    for (int i = 0; i < 200; ++i)
        view->tick();
    render();

    view->setVisible (false);
    view->setReference (nullptr);
    view->setReference (records.make (makeReferenceCurve (6.0f)));
    view->setVisible (true);

    const auto image = render();
    save (image, "tonal-view-returns");

    // The same contents in a record elsewhere draw the same picture.
    view->setReference (std::make_shared<const ReferenceCurve> (makeReferenceCurve (6.0f)));
    const auto elsewhere = render();
    int differing = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            differing += image.getPixelAt (x, y) != elsewhere.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

INSTANTIATE_TEST_SUITE_P (Scales, TonalGallery, testing::Values (1.0f, 2.0f), [] (const auto& param)
{
    return param.param == 1.0f ? std::string ("1x") : std::string ("2x");
});

} // namespace
} // namespace quenlis
