/*
 * Draws the new-reference sheet at scales 1 and 2 in its main states, saves the images and checks
 * buttons, messages and selected pixels. SetUp puts one curve and one folder on disk, rescans and
 * opens the sheet on that library. A test then names an audio file with setFile(), puts a made-up
 * job record on the sheet and calls render(), which also refreshes the buttons. Expectations about
 * buttons therefore belong after render(). The unwritable states come from replacing folders on
 * disk with plain files.
 */
#include "GallerySupport.h"

#include "support/AudioTestFiles.h"
#include "support/CurveFixtures.h"
#include "support/TempHome.h"

#include <engine/CurveFile.h>
#include <ui/base/Fonts.h>
#include <ui/library/NewReferenceChoices.h>
#include <ui/library/NewReferenceSheet.h>
#include <ui/base/SlateAuroraLookAndFeel.h>

#include <cstdlib>

namespace quenlis
{
namespace
{

/** The new-reference sheet over a library in a temporary home, in its main states. The job
    body waits until cancelled, so the states shown are set on the sheet's job record. */
class NewReferenceGallery : public test::TempHome, public testing::WithParamInterface<float>
{
protected:
    static constexpr int width = 900, height = 640;

    SlateAuroraLookAndFeel lnf;
    std::unique_ptr<LibraryService> service;
    std::unique_ptr<NewReferenceSheet> sheet;
    std::unique_ptr<test::TestFolder> files;

    void SetUp() override
    {
        TempHome::SetUp();

        LibraryService::Options options;
        // No result ever comes from here: the body ends only on cancellation and then carries no
        // curve.
        options.analyse = [] (const juce::String&, const AnalysisProgress&, const AnalysisCancelled& cancelled)
        {
            while (! cancelled())
                juce::Thread::sleep (1);

            return AnalysisResult { AnalysisOutcome::cancelled, std::nullopt };
        };
        service = std::make_unique<LibraryService> (options);

        auto existing = fixtures::makeAnalysedCurve (30.0);
        existing.name = "Night Drive";
        // Takes one palette colour, so the sheet has to propose another; AnalysingAndDone relies
        // on that.
        existing.colour = "#7D9CFF";
        const auto root = service->getLibrary().root;
        root.getChildFile ("Film").createDirectory();
        ASSERT_TRUE (saveCurveFile (existing, root.getChildFile ("Night Drive.qncurve")));
        // The folder and the curve were written straight to disk, so the service learns of them
        // only through this rescan.
        service->rescanLibrary();

        files = std::make_unique<test::TestFolder>();
        sheet = std::make_unique<NewReferenceSheet> (*service, "Make it the active reference when ready");
        sheet->setLookAndFeel (&lnf);
        sheet->setSize (width, height);
    }

    void TearDown() override
    {
        // The sheet holds a reference to the service, so it is destroyed first, after letting go
        // of the look and feel.
        sheet->setLookAndFeel (nullptr);
        sheet.reset();
        service.reset();
        TempHome::TearDown();
    }

    juce::File audio (const juce::String& name, double seconds)
    {
        const auto f = files->file (name);
        // The same rate goes to the generator and the writer, so the file lasts as long as asked:
        // 12 s is 96000 samples per channel. EXPECT is used because a gtest ASSERT can't return
        // from a function that returns a value.
        EXPECT_TRUE (test::writeAudio (f, test::musicLike (seconds, 8000.0), 8000.0, 24));
        return f;
    }

    static JobState jobWith (double progress, bool finished)
    {
        // The message is left at its default, so a finished job counts as a success until a test
        // sets one.
        JobState job;
        job.progress = progress;
        job.finished = finished;
        job.curve = std::make_shared<ReferenceCurve> (fixtures::makeAnalysedCurve (60.0));
        job.integrated = -14.23;
        job.windowsUsed = 18;
        job.windowCount = 20;
        return job;
    }

    juce::Image render (const juce::String& name)
    {
        // Tests assign the job record directly, which notifies nobody, so the buttons are brought
        // up to date here before drawing.
        sheet->updateButtons();
        const auto image = renderScaled (*sheet, GetParam());
        saveGalleryImage (image, name, GetParam());
        return image;
    }

    juce::Colour pixel (const juce::Image& image, juce::Point<float> p) const   { return scaledPixel (image, p, GetParam()); }
};

TEST_P (NewReferenceGallery, AnalysingAndDone)
{
    sheet->setFile (audio ("Night Drive.wav", 12.0));
    sheet->job = jobWith (0.42, false);
    const auto analysing = render ("newref-analysing");

    // A point in the corner, outside the sheet's panel, shows the backdrop: the background under a
    // colour of alpha 0x8c, about 55 percent. The tolerance of 2 a channel allows for rounding in
    // the blend.
    const auto backdrop = pixel (analysing, { 4.0f, 4.0f }), dimmed = Theme::background.overlaidWith (juce::Colour (0x8c0a0c14));
    EXPECT_NEAR (backdrop.getRed(), dimmed.getRed(), 2);
    EXPECT_NEAR (backdrop.getGreen(), dimmed.getGreen(), 2);
    EXPECT_NEAR (backdrop.getBlue(), dimmed.getBlue(), 2);
    // The duplicate line shows while the name collides: the collision line wins.
    EXPECT_TRUE (sheet->replaceButton.isVisible());
    // The ring around the proposed colour (Teal: Periwinkle is taken).
    const auto teal = sheet->swatchBounds[1].toFloat();
    EXPECT_EQ (pixel (analysing, teal.getCentre()), Theme::referencePalette[1]);

    // The new name no longer collides with the curve in the library. Passing false sends no change
    // message, so the sheet catches up in render().
    sheet->nameEditor.setText ("Night Drive master", false);
    sheet->job = jobWith (1.0, true);
    const auto done = render ("newref-done");
    const auto bar = newReferenceProgressParts (sheet->curveBox, sheet->plotBounds).track;
    // Only a full bar reaches 3 px from the right end; at the earlier progress of 0.42 this point
    // would still be bare track.
    EXPECT_EQ (pixel (done, { bar.getRight() - 3.0f, bar.getCentreY() }), Theme::green);
}

TEST_P (NewReferenceGallery, FailuresAndNewFolder)
{
    sheet->setFile (audio ("Too short.wav", 4.0));
    const auto refused = render ("newref-refused");
    const auto box = sheet->errorBox.toFloat();
    ASSERT_FALSE (box.isEmpty());
    // Compares a point just inside the error box with one 12 px below it, so the test asks for a
    // red tint without fixing its exact colour.
    EXPECT_GT (pixel (refused, { box.getRight() - 20.0f, box.getBottom() - 6.0f }).getRed(),
               pixel (refused, { box.getRight() - 20.0f, box.getBottom() + 12.0f }).getRed());

    sheet->setFile (audio ("Quiet.wav", 12.0));
    auto failed = jobWith (1.0, true);
    // Progress and the finished flag match a successful job; the message alone makes this one a
    // failure and keeps "Add reference" off.
    failed.message = "This file is mostly silent.";
    sheet->job = failed;
    render ("newref-failed");
    EXPECT_FALSE (sheet->addButton.isEnabled());

    sheet->job.reset();
    // The synchronous notification runs the box's change handler before the sheet is rendered.
    sheet->folderBox.setSelectedId (999, juce::sendNotificationSync);
    render ("newref-newfolder");
    EXPECT_TRUE (sheet->newFolderEditor.isVisible());
}

// The library folder cannot be written: found out as the sheet opens, one red line says so and
// how to get out, the footer promises nothing and "Add reference" waits. A library folder of
// its own that cannot be written points at another folder instead.
TEST_P (NewReferenceGallery, UnwritableLibraryFolder)
{
    sheet->setFile (audio ("Night Drive.wav", 12.0));
    sheet->job = jobWith (1.0, true);
    const auto root = service->getLibrary().root;
    const auto film = root.getChildFile ("Film");
    ASSERT_TRUE (film.deleteRecursively() && film.replaceWithText ("not a folder"));     // still offered in the box
    // The library hasn't been rescanned, so its list still has "Film" although a plain file now
    // stands there. The item id is the folder's index counted from firstFolderId.
    sheet->folderBox.setSelectedId (firstFolderId + service->getLibrary().folders.indexOf ("Film"), juce::sendNotificationSync);
    render ("newref-unwritable-folder");
    EXPECT_FALSE (sheet->addButton.isEnabled());
    EXPECT_FALSE (sheet->replaceButton.isVisible());
    EXPECT_TRUE (sheet->messageLines().joinIntoString (" ").endsWith ("or choose another folder below."));
    EXPECT_TRUE (sheet->footerText().startsWith ("Nothing is saved while"));

    // Now the root itself becomes a plain file, so choosing another folder is no way out and the
    // message must point to Settings instead.
    ASSERT_TRUE (root.deleteRecursively() && root.replaceWithText ("not a folder"));
    sheet->setFile (audio ("Night Drive.wav", 12.0));
    sheet->job = jobWith (1.0, true);
    const auto image = render ("newref-unwritable");
    EXPECT_TRUE (sheet->isVisible());
    EXPECT_FALSE (sheet->addButton.isEnabled());
    EXPECT_FALSE (sheet->replaceButton.isVisible()) << "nothing is saved, so no name is announced";
    EXPECT_TRUE (sheet->messageLines()[0].startsWith ("The library folder"));
    EXPECT_TRUE (sheet->messageLines().joinIntoString (" ").endsWith ("in Settings."));
    EXPECT_EQ (sheet->footerText(), "Nothing is saved while ~/Music/Quenlis/ can't be written.");

    // The disabled button is drawn dimmed, not in its full accent.
    const auto add = sheet->addButton.getBounds().toFloat();
    EXPECT_NE (pixel (image, { add.getX() + 12.0f, add.getCentreY() }), Theme::accent);

    // Calls commit() directly, past the disabled button: the sheet must stay open here too.
    sheet->commit();
    EXPECT_TRUE (sheet->isVisible());
}

// A curve whose highs fall away runs along the plot's floor under the frequency labels: it stops
// short of them.
TEST_P (NewReferenceGallery, PreviewCurveLeavesTheAxisLabelsClear)
{
    sheet->setFile (audio ("Night Drive.wav", 12.0));
    sheet->job.reset();
    // The baseline: the same sheet and file with no job, to be compared with the drawing that has
    // a curve.
    const auto empty = render ("newref-rolloff-empty");

    auto job = jobWith (1.0, true);
    auto curve = fixtures::makeAnalysedCurve (60.0);

    // Bands 0 to 11 rise by 6 and bands 12 to 180 stay. From there each band falls 2 further, -2
    // at 181 and -28 at 194, until the drop holds at -30 from 195, which brings the right end down
    // to the plot's floor.
    for (auto& row : curve.curves)
        for (int b = 0; b < ReferenceCurve::numBands; ++b)
            row[(size_t) b] += b < 12 ? 6.0f : b >= 195 ? -30.0f : b > 180 ? -2.0f * (float) (b - 180) : 0.0f;

    job.curve = std::make_shared<ReferenceCurve> (curve);
    sheet->job = job;
    const auto drawn = render ("newref-rolloff");

    // The labels' corners of the plot look the same with the curve as without it.
    const auto plot = sheet->plotBounds.toFloat();
    const auto labelFont = Fonts::font (500, 9.0f);
    // Rounded up so that the compared areas cover the whole of each label.
    const auto low = std::ceil (textWidth (labelFont, "20 Hz")), high = std::ceil (textWidth (labelFont, "20 kHz"));
    // Counts the points, one per unit in each direction, where the two renderings differ.
    const auto differingIn = [&] (juce::Rectangle<float> area)
    {
        int differing = 0;

        for (auto y = area.getY(); y < area.getBottom(); y += 1.0f)
            for (auto x = area.getX(); x < area.getRight(); x += 1.0f)
                differing += pixel (drawn, { x, y }) != pixel (empty, { x, y }) ? 1 : 0;

        return differing;
    };

    // The labels lie in the bottom 12 px of the plot.
    const auto floor = plot.getY() + plot.getHeight() - 12.0f;
    EXPECT_EQ (differingIn ({ plot.getX(), floor, low, 12.0f }), 0) << "20 Hz";
    EXPECT_EQ (differingIn ({ plot.getRight() - high, floor, high, 12.0f }), 0) << "20 kHz";
    // This strip ends 10 px short of the "20 kHz" label. It must differ, otherwise the two checks
    // above would also pass with no curve drawn at all.
    EXPECT_GT (differingIn ({ plot.getRight() - high - 40.0f, floor, 30.0f, 12.0f }), 0) << "the curve runs up to them";
}

INSTANTIATE_TEST_SUITE_P (Scales, NewReferenceGallery, testing::Values (1.0f, 2.0f), [] (const auto& param)
{
    return param.param == 1.0f ? std::string ("x1") : std::string ("x2");
});

} // namespace
} // namespace quenlis
