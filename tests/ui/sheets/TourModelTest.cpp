/*
 * Checks the model that sits between the editor and the real model and can swap in example data.
 * With the example off, calls pass straight through. With it on, listening requests are dropped
 * and example readings are returned, while other requests still reach the inner model. Live meters
 * and frames are still read from the inner model during the example, and the latest live spectrum
 * frame is kept. The tests see this through a recording inner model that counts what reaches it.
 */
#include <support/RecordingEditorModel.h>
#include <ui/sheets/TourExample.h>
#include <ui/sheets/TourModel.h>

#include <gtest/gtest.h>

#include <cstring>

namespace quenlis
{
namespace
{

/** The recording model, also counting the listening requests and handing out live frames. */
struct ListeningModel : test::RecordingEditorModel
{
    // The exchange clears the pointer, so a frame set by a test is returned once and later reads
    // give null until it is set again. Reads are counted even when there is no frame.
    const SpectrumFrame* getNewSpectrumFrame() override     { ++spectrumReads; return std::exchange (spectrumFrame, nullptr); }
    void restartPlayback() override                         { ++restarts; }
    void seekTo (double) override                           { ++seeks; }
    void selectRegion (const juce::String&) override        { ++selections; }
    void setRegions (const std::vector<ReferenceCurve::Region>&) override { ++regionEdits; }
    void relinkSource (const juce::File&) override          { ++relinks; }

    const SpectrumFrame* spectrumFrame = nullptr;   // handed out once
    int spectrumReads = 0, restarts = 0, seeks = 0, selections = 0, regionEdits = 0, relinks = 0;

    // Listen requests are recorded by the base model as a list, the others as counters here. The
    // sum is zero only if none of them came through.
    int listeningRequests() const   { return (int) listenRequests.size() + restarts + seeks + selections + regionEdits + relinks; }
};

// Sends one request of each listening kind, so a forwarding model adds exactly six to the count.
// The file need not exist, as the recording model only counts the call.
void sendListeningRequests (EditorModel& model)
{
    model.setListenB (true);
    model.restartPlayback();
    model.seekTo (12.0);
    model.selectRegion ("3");
    model.setRegions ({});
    model.relinkSource (juce::File ("/tmp/a.wav"));
}

// Requests that have to get through with the example on or off. The view is read, changed and
// stored back, so its other settings survive.
void sendOtherRequests (EditorModel& model)
{
    model.setMono (true);
    model.setProtectionArmed (true);
    model.resetProtection();
    model.resetMeters();
    auto view = model.getView();
    view.tilt = 3.0;
    model.setView (view);
    model.setSoloBand (2);
}

TEST (TourModel, ForwardsEverythingWhileTheExampleIsOff)
{
    ListeningModel inner;
    // These values differ from the example's, such as -14 against -11.3 and fileMissing against
    // ready, so example data can't pass for forwarded data.
    inner.metersReadable = true;
    inner.meters.integrated = -14.0f;
    inner.listen.state = ListenStatus::fileMissing;
    inner.referenceId = "abc";
    TourModel model (inner);

    EXPECT_FALSE (model.isDemo());

    MeterSnapshot meters {};
    EXPECT_TRUE (model.getMeterSnapshot (meters));
    EXPECT_FLOAT_EQ (meters.integrated, -14.0f);
    EXPECT_EQ (model.getListenState().state, ListenStatus::fileMissing);
    EXPECT_EQ (model.getReferenceId(), "abc");
    EXPECT_EQ (model.getHostDescription(), "test");

    // The result of the read is passed on too, not just the snapshot.
    inner.metersReadable = false;
    EXPECT_FALSE (model.getMeterSnapshot (meters));

    sendListeningRequests (model);
    EXPECT_EQ (inner.listenRequests, std::vector<bool> { true });
    EXPECT_EQ (inner.listeningRequests(), 6);

    sendOtherRequests (model);
    EXPECT_TRUE (inner.mono);
    EXPECT_EQ (inner.soloBand, 2);
    EXPECT_DOUBLE_EQ (inner.view.tilt, 3.0);
}

TEST (TourModel, ExampleIgnoresListeningButKeepsTheRestLive)
{
    ListeningModel inner;
    TourModel model (inner);
    model.setDemo (true);

    sendListeningRequests (model);
    EXPECT_EQ (inner.listeningRequests(), 0);
    EXPECT_EQ (inner.viewsStored, 0);

    const auto listen = model.getListenState();
    EXPECT_EQ (listen.state, ListenStatus::ready);
    EXPECT_DOUBLE_EQ (listen.position, 74.0);
    EXPECT_FLOAT_EQ (listen.gainDb, -1.2f);

    sendOtherRequests (model);
    EXPECT_TRUE (inner.mono);
    EXPECT_TRUE (model.isMono());
    EXPECT_EQ (inner.armedRequests, std::vector<bool> { true });
    EXPECT_EQ (inner.resetRequests, 1);
    EXPECT_EQ (inner.meterResets, 1);
    EXPECT_EQ (inner.viewsStored, 1);
    EXPECT_EQ (inner.soloBand, 2);
    EXPECT_EQ (model.getSoloBand(), 2);

    // Switched off again, requests reach the processor once more.
    model.setDemo (false);
    model.seekTo (3.0);
    EXPECT_EQ (inner.seeks, 1);
}

TEST (TourModel, ExampleMetersStillReadTheLiveOnes)
{
    ListeningModel inner;
    inner.metersReadable = false;
    TourModel model (inner);
    model.setDemo (true);

    MeterSnapshot meters {};
    // Succeeds although the inner model has nothing readable: the live result doesn't decide
    // whether the example is shown.
    EXPECT_TRUE (model.getMeterSnapshot (meters));
    EXPECT_EQ (inner.meterReads, 1);

    const auto example = makeTourMeterSnapshot();
    EXPECT_EQ (std::memcmp (&meters, &example, sizeof (MeterSnapshot)), 0);
}

TEST (TourModel, ExampleFrameIsHandedOutOnceAndLiveFramesAreKept)
{
    ListeningModel inner;
    TourModel model (inner);

    SpectrumFrame live {};
    live.frameCount = 7;
    inner.spectrumFrame = &live;
    EXPECT_EQ (model.getNewSpectrumFrame(), &live);
    EXPECT_EQ (model.getLastLiveFrame().frameCount, 7);
    EXPECT_EQ (model.getNewSpectrumFrame(), nullptr);

    model.setDemo (true);
    // Frame counts 7 and 9 tell the live frames apart, so the checks show which one was kept last.
    SpectrumFrame later {};
    later.frameCount = 9;
    inner.spectrumFrame = &later;

    EXPECT_EQ (model.getNewSpectrumFrame(), &tourExampleFrame());
    EXPECT_EQ (model.getLastLiveFrame().frameCount, 9);

    inner.spectrumFrame = &live;
    // The example was already handed out, and the live frame is held back rather than returned,
    // yet it still becomes the last live one.
    EXPECT_EQ (model.getNewSpectrumFrame(), nullptr);
    EXPECT_EQ (model.getLastLiveFrame().frameCount, 7);
    // Two reads before the example and two during it: each call reads the inner model once, even
    // when the example or null is returned.
    EXPECT_EQ (inner.spectrumReads, 4);

    // Switched on again: the example once more.
    model.setDemo (true);
    // The example was not switched off in between, so setDemo (true) makes the frame available
    // again even when already on.
    EXPECT_EQ (model.getNewSpectrumFrame(), &tourExampleFrame());
}

TEST (TourModel, LastLiveFrameIsEmptyWhenNoneCame)
{
    ListeningModel inner;
    TourModel model (inner);
    model.setDemo (true);
    model.getNewSpectrumFrame();
    model.setDemo (false);

    // The example frame must not be stored as a live one; otherwise its frame count of 1000 would
    // appear here.
    EXPECT_EQ (model.getLastLiveFrame().frameCount, 0);
    EXPECT_EQ (model.getLastLiveFrame().hasRange, 0);
}

TEST (TourModel, ScopeFramesUseGrowingSeedsAndConsumeTheLiveOnes)
{
    ListeningModel inner;
    TourModel model (inner);
    ScopeFrame live {};
    live.count = 5;

    inner.scopeFrame = &live;
    EXPECT_EQ (model.getNewScopeFrame(), &live);
    // Passing on a live frame doesn't use up a seed, so the example starts at 1.
    EXPECT_EQ (model.getScopeSeed(), 1);

    model.setDemo (true);
    inner.scopeFrame = &live;

    ScopeFrame expected;
    // A live frame waits only in the first round. Unlike the spectrum example, a new scope frame
    // comes on each call, whether or not a live one arrived.
    for (int seed = 1; seed <= 3; ++seed)
    {
        const auto* frame = model.getNewScopeFrame();
        ASSERT_NE (frame, nullptr);
        fillTourScopeFrame (expected, seed);
        EXPECT_EQ (frame->count, 768);
        EXPECT_EQ (std::memcmp (frame->mid, expected.mid, sizeof (expected.mid)), 0) << seed;
        EXPECT_EQ (std::memcmp (frame->side, expected.side, sizeof (expected.side)), 0) << seed;
    }

    // The waiting live frame was taken during the example, so it can't turn up late once the
    // example ends.
    EXPECT_EQ (inner.scopeFrame, nullptr);
    // Seeds 1, 2 and 3 are used, and the value read is the one for the next frame.
    EXPECT_EQ (model.getScopeSeed(), 4);
}

} // namespace
} // namespace quenlis
