#include "PlayerTestSupport.h"
#include "library/LibraryTestSupport.h"
#include "support/CurveFixtures.h"

#include "engine/CurveFile.h"
#include "engine/RegionCurve.h"
#include "library/LibraryService.h"
#include "plugin/ListenController.h"

#include <gtest/gtest.h>

using namespace quenlis;
using namespace quenlis::test;

namespace
{

constexpr double fileRate = 8000.0;     // the host runs at the file's rate: playback is an exact copy
constexpr double trackSeconds = 100.0;

struct ListenControllerTest : quenlis::test::TempHome
{
    void SetUp() override
    {
        TempHome::SetUp();
        audio = home.getChildFile ("audio/track.wav");
        audio.getParentDirectory().createDirectory();
        ASSERT_TRUE (writeIndexFile (audio, fileRate, trackSeconds));

        auto c = fixtures::makeAnalysedCurve (trackSeconds);
        c.id = "7";
        c.name = "Night Drive";
        c.sourcePath = audio.getFullPathName();
        c.regions = { { "1", "Verse", 60.0, 90.0, true }, { "2", "Cue", 30.0, -1.0, true } };
        writeReference (c);

        auto plain = fixtures::makeAnalysedCurve (trackSeconds, 2);
        plain.id = "8";
        plain.name = "No Regions";
        plain.sourcePath = audio.getFullPathName();
        plain.regions.clear();
        plain.truePeakMax = -std::numeric_limits<double>::infinity();
        writeReference (plain);

        auto captured = fixtures::makeAnalysedCurve (trackSeconds, 3);
        captured.id = "9";
        captured.name = "Captured";
        captured.sourceType = "capture";
        captured.sourcePath = {};
        writeReference (captured);

        service = std::make_unique<LibraryService>();
        ASSERT_EQ (service->getLibrary().entries.size(), 3u);
        player.prepare (fileRate);
        controller = std::make_unique<ListenController> (
            *service, player, [this] { return referenceId; }, [this] { return view; },
            [this] (const ViewState& v) { view = v; ++applied; });
    }

    void TearDown() override
    {
        controller.reset();
        service.reset();
        TempHome::TearDown();
    }

    void writeReference (const ReferenceCurve& c)
    {
        libraryRoot().createDirectory();
        ASSERT_TRUE (saveCurveFile (c, libraryRoot().getChildFile (c.name + ".qncurve")));
    }

    void activate (const juce::String& id)
    {
        referenceId = id;
        controller->update();
    }

    /** Source seconds at which the newest start plays its first frame. */
    double startedAt()
    {
        EXPECT_TRUE (waitForState (player, ReferencePlayer::ready));
        AudioDriver driver (player);
        EXPECT_TRUE (driver.waitForStart (256));
        return player.getPosition() - 256.0 / fileRate;
    }

    float regionLoudness (const juce::String& id)
    {
        const auto& regions = controller->getCurve()->regions;
        const auto& r = regions[(size_t) findRegionIndex (regions, id)];
        return (float) buildRegionCurve (*controller->getCurve(), r.start, r.end > r.start ? r.end : trackSeconds).integrated;
    }

    juce::File audio;
    ReferencePlayer player;
    std::unique_ptr<LibraryService> service;
    std::unique_ptr<ListenController> controller;
    juce::String referenceId;
    ViewState view;
    int applied = 0;
};

} // namespace

TEST_F (ListenControllerTest, RestoredPositionIsUsedOnlyInsideWhatIsAboutToPlay)
{
    struct Case { const char* region; double restored, expected; };
    const Case cases[] = { { "1", 75.0, 75.0 }, { "1", 95.0, 60.0 }, { "", 75.0, 75.0 }, { "2", 10.0, 30.0 }, { "2", 45.0, 45.0 } };

    for (const auto& c : cases)
    {
        activate ({});
        EXPECT_EQ (player.getState(), ReferencePlayer::idle);
        view.listenRegion = c.region;
        controller->setPendingPosition (c.restored);
        activate ("7");
        EXPECT_NEAR (startedAt(), c.expected, 1e-9) << c.region << " at " << c.restored;
        EXPECT_EQ (controller->getSelectedRegionId(), juce::String (c.region));
    }

    // Used once only.
    activate ({});
    view.listenRegion = {};
    activate ("7");
    EXPECT_NEAR (startedAt(), 0.0, 1e-9);
}

TEST_F (ListenControllerTest, RegionOfAnotherReferenceIsClearedAndAReloadKeepsIt)
{
    view.listenRegion = "1";
    activate ("7");
    EXPECT_EQ (controller->getSelectedRegionId(), "1");
    EXPECT_EQ (player.getState() == ReferencePlayer::loading || player.getState() == ReferencePlayer::ready, true);

    // The same reference read again after an edit elsewhere keeps the selection.
    auto regions = controller->getCurve()->regions;
    regions.push_back ({ "3", "Outro", 95.0, 99.0, false });
    ASSERT_TRUE (service->setReferenceRegions ("7", regions));
    service->dropCachedCurve ("7");
    controller->update();
    EXPECT_EQ (controller->getCurve()->regions.size(), 3u);
    EXPECT_EQ (view.listenRegion, "1");

    activate ("8");
    EXPECT_EQ (view.listenRegion, "");
    EXPECT_EQ (controller->getSelectedRegionId(), "");
}

TEST_F (ListenControllerTest, TheRegionComparisonEndsWhenNoRegionOfTheReferenceIsSelected)
{
    // Another reference: its region does not carry over, nor does the comparison.
    view.listenRegion = "1";
    view.compareRegion = true;
    activate ("7");
    EXPECT_TRUE (view.compareRegion);
    activate ("8");
    EXPECT_EQ (view.listenRegion, "");
    EXPECT_FALSE (view.compareRegion);

    // A restored session comparing with nothing selected, or a region this reference lacks.
    for (const char* restored : { "", "5" })
    {
        view.listenRegion = restored;
        view.compareRegion = true;
        activate ("7");
        EXPECT_FALSE (view.compareRegion) << restored;
        EXPECT_EQ (view.listenRegion, "") << restored;
        activate ({});
    }

    // The compared region deleted.
    activate ("7");
    controller->selectRegion ("1");
    view.compareRegion = true;
    controller->update();
    EXPECT_TRUE (view.compareRegion);
    controller->setRegions ({ { "2", "Cue", 30.0, -1.0, true } });
    EXPECT_EQ (view.listenRegion, "");
    EXPECT_FALSE (view.compareRegion);

    // Without a curve nothing is decided.
    activate ("missing");
    view.listenRegion = "1";
    view.compareRegion = true;
    controller->update();
    EXPECT_TRUE (view.compareRegion);
}

TEST_F (ListenControllerTest, SeeksOutsideTheRangeClearTheSelectionAndLevels)
{
    activate ("7");
    EXPECT_NEAR (startedAt(), 0.0, 1e-9);   // the load's own start, before any seek
    const auto wholeTrack = controller->referenceIntegrated.load();
    EXPECT_FLOAT_EQ (wholeTrack, (float) controller->getCurve()->integrated);

    controller->selectRegion ("1");
    EXPECT_EQ (view.listenRegion, "1");
    EXPECT_FLOAT_EQ (controller->referenceIntegrated.load(), regionLoudness ("1"));
    EXPECT_NE (controller->referenceIntegrated.load(), wholeTrack);
    EXPECT_NEAR (startedAt(), 60.0, 1e-9);

    controller->seek (70.0);        // inside: kept
    EXPECT_EQ (controller->getSelectedRegionId(), "1");
    EXPECT_NEAR (startedAt(), 70.0, 1e-9);

    controller->seek (95.0);        // outside: whole track again
    EXPECT_EQ (controller->getSelectedRegionId(), "");
    EXPECT_EQ (view.listenRegion, "");
    EXPECT_FLOAT_EQ (controller->referenceIntegrated.load(), wholeTrack);
    EXPECT_NEAR (startedAt(), 95.0, 1e-9);

    controller->selectRegion ("2"); // a start point: any seek leaves it
    EXPECT_NEAR (startedAt(), 30.0, 1e-9);
    controller->seek (40.0);
    EXPECT_EQ (controller->getSelectedRegionId(), "");
    EXPECT_NEAR (startedAt(), 40.0, 1e-9);  // takes this start's stream before the next one

    controller->selectRegion ("nope");
    EXPECT_EQ (controller->getSelectedRegionId(), "");
    EXPECT_NEAR (startedAt(), 0.0, 1e-9);

    controller->seek (-3.0);
    EXPECT_NEAR (startedAt(), 0.0, 1e-9);
    controller->seek (500.0);
    EXPECT_TRUE (waitForState (player, ReferencePlayer::ready));
    AudioDriver driver (player);
    ASSERT_TRUE (driver.waitForStart (256));
    EXPECT_TRUE (player.isEnded());
    EXPECT_NEAR (player.getPosition(), trackSeconds, 1e-9);
}

TEST_F (ListenControllerTest, LoopFlagChangeReachesThePlayerWithoutMovingThePosition)
{
    view.listenRegion = "1";
    activate ("7");
    EXPECT_NEAR (startedAt(), 60.0, 1e-9);

    AudioDriver driver (player);
    driver.run ((int) (10.0 * fileRate), 1000);
    const auto before = player.getPosition();

    auto regions = controller->getCurve()->regions;
    const auto verse = (size_t) findRegionIndex (regions, "1");
    regions[verse].loop = false;
    controller->setRegions (regions);
    EXPECT_FALSE (controller->getCurve()->regions[(size_t) findRegionIndex (controller->getCurve()->regions, "1")].loop);
    EXPECT_EQ (view.listenRegion, "1");

    // No new start: the position runs on, and the range now ends instead of wrapping. The
    // worker takes the new range before it renders its next blocks, long before the end.
    driver.run (1000, 1000);
    EXPECT_NEAR (player.getPosition(), before + 1000.0 / fileRate, 1e-9);
    driver.run ((int) (25.0 * fileRate), 1000);
    EXPECT_TRUE (player.isEnded());
    EXPECT_NEAR (player.getPosition(), 90.0, 1e-9);
}

TEST_F (ListenControllerTest, CapturedReferencePlaysNothingAndInfinitePeakPublishesNaN)
{
    activate ("9");
    EXPECT_EQ (player.getState(), ReferencePlayer::idle);
    EXPECT_EQ (controller->getSourceFile(), juce::File());
    EXPECT_FALSE (std::isnan (controller->referenceIntegrated.load()));

    activate ("8");
    EXPECT_TRUE (std::isnan (controller->referenceTruePeakMax.load()));
    EXPECT_FALSE (std::isnan (controller->referenceSamplePeakMax.load()));

    activate ("unknown");
    EXPECT_EQ (player.getState(), ReferencePlayer::idle);
    EXPECT_TRUE (std::isnan (controller->referenceIntegrated.load()));
    EXPECT_EQ (controller->getCurve(), nullptr);
}

TEST_F (ListenControllerTest, MissingFileComesBackOrIsRelinked)
{
    activate ("7");
    ASSERT_TRUE (waitForState (player, ReferencePlayer::ready));

    const auto moved = home.getChildFile ("elsewhere/renamed track.wav");
    moved.getParentDirectory().createDirectory();
    ASSERT_TRUE (audio.moveFileTo (moved));
    player.load (audio, {});
    ASSERT_TRUE (waitForState (player, ReferencePlayer::fileMissing));

    controller->update();   // still missing: nothing changes
    EXPECT_EQ (player.getState(), ReferencePlayer::fileMissing);

    controller->relinkSource (moved);
    EXPECT_EQ (controller->getSourceFile(), moved);
    EXPECT_EQ (referenceId, "7");
    EXPECT_TRUE (waitForState (player, ReferencePlayer::ready));

    // Back at the old place under the old name: a relink there, then the file vanishes and
    // returns, and the tick loads it again.
    ASSERT_TRUE (moved.moveFileTo (audio));
    controller->relinkSource (audio);
    EXPECT_TRUE (waitForState (player, ReferencePlayer::ready));
    ASSERT_TRUE (audio.moveFileTo (moved));
    player.load (audio, {});
    ASSERT_TRUE (waitForState (player, ReferencePlayer::fileMissing));
    ASSERT_TRUE (moved.moveFileTo (audio));
    controller->update();
    EXPECT_TRUE (waitForState (player, ReferencePlayer::ready));
}

TEST_F (ListenControllerTest, RegionChosenThroughTheViewReachesThePlayer)
{
    activate ("7");
    EXPECT_NEAR (startedAt(), 0.0, 1e-9);
    view.listenRegion = "1";
    controller->update();
    EXPECT_EQ (controller->getSelectedRegionId(), "1");
    EXPECT_NEAR (startedAt(), 60.0, 1e-9);

    controller->restartRegion();
    EXPECT_NEAR (startedAt(), 60.0, 1e-9);
}
