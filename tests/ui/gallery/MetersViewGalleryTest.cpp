/*
 * Draws a MetersView at scales 1 and 2, saves each state as a gallery image and probes a few
 * pixels for colours that prove the state. The fixture builds the temporary home, the library
 * service, the model that points at it and then the view, fed with a fixed reference, snapshot and
 * clock. A test changes the model's view settings through show(), then renders, saves and samples.
 * Geometry is read from the view's layout after the change, in unscaled coordinates.
 */
#include "GallerySupport.h"
#include "tests/support/CurveFixtures.h"
#include "tests/support/RecordingEditorModel.h"
#include "tests/support/TempHome.h"

#include <engine/LoudnessMeter.h>
#include <library/LibraryService.h>
#include <plugin/ExchangeRecords.h>
#include <ui/base/SlateAuroraLookAndFeel.h>
#include <ui/base/Theme.h>
#include <ui/views/meters/LevelMeters.h>
#include <ui/views/meters/MetersView.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace quenlis
{
namespace
{

/** A reference a little louder than the mix, with its level and stereo statistics. */
std::shared_ptr<const ReferenceCurve> metersReference()
{
    // The integrated value is set apart from the snapshot's, so a comparison has something to
    // show: -14.0 here against -15.2 there is 1.2 louder.
    auto c = fixtures::makeAnalysedCurve (6.0);
    c.integrated = -14.0;
    return std::make_shared<const ReferenceCurve> (c);
}

ChannelLevels levels (float peak, float rms, float vu)
{
    // Filled by position, so the order must follow the fields of ChannelLevels. For levels (-4.0f,
    // -16.5f, -25.0f) the first three are -4.0, -3.6 and -2.8, and peak - rms gives 12.5.
    return { peak, peak + 0.4f, peak + 1.2f, rms, rms + 0.5f, rms + 1.5f, peak - rms, peak + 1.5f,
             vu, vu - 1.0f, vu + 2.0f, vu + 6.0f, vu + 8.0f };
}

MeterSnapshot makeSnapshot()
{
    MeterSnapshot s {};
    s.momentary = -12.6f;
    s.shortTerm = -13.4f;
    s.integrated = -15.2f;
    s.loudnessRange = 5.8f;
    s.maxMomentary = -9.1f;
    s.maxShortTerm = -11.0f;
    s.truePeakMax = -0.9f;
    s.left = levels (-4.0f, -16.5f, -25.0f);
    s.right = levels (-5.0f, -17.5f, -24.0f);
    s.right.vuMax = -17.0f;         // +4 VU at -18 dBFS calibration: the right lamp lights
    s.correlation = 0.52f;
    s.width = 0.41f;
    s.balance = -0.03f;
    s.measuring = 1;
    return s;
}

struct MetersGallery : test::TempHome, testing::WithParamInterface<float>
{
    static constexpr int width = 320, height = 720;

    SlateAuroraLookAndFeel lnf;
    std::unique_ptr<LibraryService> service;
    test::RecordingEditorModel model;
    std::unique_ptr<MetersView> view;

    void SetUp() override
    {
        TempHome::SetUp();

        service = std::make_unique<LibraryService>();
        {
            // The settings are changed in a local object and count only once handed back through
            // setSettings. This happens before the view is built.
            auto settings = service->getSettings();
            settings.streamingTargets = { { "Spotify", -14.0, -1.0 } };
            service->setSettings (settings);
        }
        model.libraryService = service.get();
        view = std::make_unique<MetersView> (model);
        view->setLookAndFeel (&lnf);
        // A constant clock keeps the images independent of when the test runs.
        view->clock = [] { return 10.0; };
        view->setSize (width, height);
        view->reference = metersReference();
        view->applySnapshot (makeSnapshot());
    }

    void TearDown() override
    {
        // The view lets go of the look and feel first, since JUCE expects no component to be using
        // one when it is destroyed. The view then goes before the service it reaches through the
        // model.
        view->setLookAndFeel (nullptr);
        view.reset();
        service.reset();
        TempHome::TearDown();
    }

    void show (const std::function<void (EditorModel::View&)>& change)
    {
        // The settings stay in the model from one call to the next, so states within a test add
        // up: the VU images still carry scale 4 and combined bars. The size doesn't change, so the
        // layout is redone by calling resized() directly.
        change (model.view);
        view->syncFromSettings();
        view->resized();
    }

    juce::Image render()                                            { return renderScaled (*view, GetParam()); }

    void save (const juce::Image& image, const juce::String& name)  { saveGalleryImage (image, name, GetParam()); }

    juce::Colour at (const juce::Image& image, juce::Point<float> p) const   { return scaledPixel (image, p, GetParam()); }
};

TEST_P (MetersGallery, BarsAndVuFaces)
{
    show ([] (EditorModel::View& v) { v.meterScale = 1; });     // K-20
    auto image = render();
    save (image, "meters-bars-k20");

    const auto bars = LevelBarGeometry::in (view->getLayout().levelsArea.toFloat());
    const auto leftRms = levelBarSlots (false).front();
    // Slot positions are offsets from the middle of the level area. The probe sits in the centre
    // of the bar, 4 px above its foot, where even a low level has filled it.
    const auto low = at (image, { bars.mid + leftRms.x + leftRms.width / 2.0f, bars.bottom - 4.0f });
    EXPECT_GT (low.getGreen(), low.getRed()) << "K-20 bars are green below the K zero";

    show ([] (EditorModel::View& v) { v.meterScale = 4; v.combinedBars = true; });   // Spotify
    save (render(), "meters-bars-target");

    show ([] (EditorModel::View& v) { v.vuView = true; });
    image = render();
    save (image, "meters-vu");

    const auto faces = VuFace::in (view->getLayout().levelsArea.toFloat());
    // Captures the image by reference and so reads the VU rendering assigned just above, 14 px in
    // from the face's top right corner.
    const auto lamp = [&] (const VuFace& face) { return at (image, { face.right() - 14.0f, face.y + 14.0f }); };
    EXPECT_EQ (lamp (faces[1]), Theme::red) << "the right channel went beyond +3 VU";
    EXPECT_NE (lamp (faces[0]), Theme::red);

    show ([] (EditorModel::View& v) { v.stereoCollapsed = true; v.vuPeakMode = true; });
    save (render(), "meters-vu-peak-collapsed");
}

TEST_P (MetersGallery, EmptyMetersShowNoReadings)
{
    // A new view given what a freshly prepared meter publishes before any audio arrives.
    view->setLookAndFeel (nullptr);
    // The assignment destroys the view from SetUp, which is why its look and feel is cleared
    // first. The new view gets neither the fixture's reference nor its snapshot.
    view = std::make_unique<MetersView> (model);
    view->setLookAndFeel (&lnf);
    view->clock = [] { return 10.0; };
    view->setSize (width, height);

    LoudnessMeter meter;
    meter.prepare (48000.0);

    for (int i = 0; i < 2; ++i)         // the second one passes the readout hold
        view->applySnapshot (makeMeterSnapshot (meter));

    const auto image = render();
    save (image, "meters-empty");

    // Empty bars and no loudness, not a reading of silence.
    const auto bars = LevelBarGeometry::in (view->getLayout().levelsArea.toFloat());
    const auto leftRms = levelBarSlots (false).front();
    const auto middle = bars.mid + leftRms.x + leftRms.width / 2.0f;
    EXPECT_EQ (at (image, { middle, bars.bottom - 4.0f }), Theme::fieldBackground) << "the foot of the bar";
    EXPECT_EQ (at (image, { middle, bars.levelToY (-1.0f) }), Theme::fieldBackground) << "near full scale";
    // Minus infinity stands for no reading, as distinct from a very low one.
    EXPECT_EQ (view->getReadings().shown.integrated, -std::numeric_limits<float>::infinity());

    show ([] (EditorModel::View& v) { v.stereoCollapsed = true; });
    save (render(), "meters-empty-collapsed");
}

// A streaming target with a name longer than the summary line has room for, compared without a
// reference.
TEST_P (MetersGallery, LongStreamingTargetName)
{
    {
        auto settings = service->getSettings();
        // Replaces the target from SetUp, so the list again holds a single entry for scale 4 to
        // select.
        settings.streamingTargets = { { "My very long broadcast target b 12345", -23.0, -1.0 } };
        service->setSettings (settings);
    }
    show ([] (EditorModel::View& v) { v.meterScale = 4; v.showReference = false; });
    const auto image = render();
    save (image, "meters-long-target");
}

// Both scales are exact as floats, so comparing with == is enough to pick the test name's suffix.
INSTANTIATE_TEST_SUITE_P (Scales, MetersGallery, testing::Values (1.0f, 2.0f), [] (const auto& param)
{
    return param.param == 1.0f ? std::string ("1x") : std::string ("2x");
});

} // namespace
} // namespace quenlis
