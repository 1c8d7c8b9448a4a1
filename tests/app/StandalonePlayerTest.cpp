/*
 * Feeds the processor through juce::AudioProcessorPlayer as a device would, but block by block
 * from the test itself, and checks the meters and the playback of B. SetUp stores a reference,
 * makes the processor and announces the device; runDevice then supplies a sine and appends the
 * output to left and right, which the tests examine by frame index. Time is counted in frames
 * delivered, so a test must run the device for anything to advance. B has to be selected and on
 * offer before the run that should play it.
 */
#include "plugin/ProcessorTestSupport.h"

#include "engine/CurveFile.h"
#include "support/CurveFixtures.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>

// The Standalone app runs the processor through the framework's processor player, whose play
// head has a running time and never says it plays. The app has no transport, so B plays and the
// meters measure as in a host without transport information.

using namespace quenlis;
using namespace quenlis::test;

namespace
{

/** A sound card as the processor player sees one: stereo in and out, 48 kHz, 480 frames. */
struct TestDevice final : juce::AudioIODevice
{
    TestDevice() : juce::AudioIODevice ("Test device", "Test") {}

    juce::StringArray getOutputChannelNames() override    { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override     { return { "Left", "Right" }; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override   { return { blockSize }; }
    int getDefaultBufferSize() override                   { return blockSize; }
    // Opening, closing, starting and stopping do nothing, because the fixture calls the player's
    // callbacks directly.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override  { return {}; }
    void close() override {}
    bool isOpen() override                                { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override                             { return true; }
    juce::String getLastError() override                  { return {}; }
    int getCurrentBufferSizeSamples() override            { return blockSize; }
    double getCurrentSampleRate() override                { return rate; }
    int getCurrentBitDepth() override                     { return 32; }
    // The number is a bit mask: 3 is binary 11, channels 0 and 1 on.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override  { return 3; }
    int getOutputLatencyInSamples() override              { return 0; }
    int getInputLatencyInSamples() override               { return 0; }

    static constexpr double rate = 48000.0;
    // 480 frames at 48 kHz are 10 ms, so 100 blocks make a second.
    static constexpr int blockSize = 480;
};

class StandalonePlayer : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();

        // The reference: a 300 Hz sine at 0.25, 30 s.
        const auto audio = home.getChildFile ("audio/reference.wav");
        audio.getParentDirectory().createDirectory();
        ASSERT_TRUE (writeSineFile (audio, TestDevice::rate, 30.0, 300.0, 0.25f));

        auto c = fixtures::makeAnalysedCurve (30.0);
        // selectB asks for the reference by this id.
        c.id = "1";
        c.name = "Reference";
        c.sourcePath = audio.getFullPathName();
        c.regions.clear();
        // A 1 kHz sine of 0.1 in both channels also measures about -20 LUFS, so matching the
        // reference to the input changes its level little.
        c.integrated = -20.0;
        // An amplitude of 0.25 is 20 log10 (0.25), about -12 dBFS.
        c.truePeakMax = c.samplePeakMax = -12.0;
        libraryRoot().createDirectory();
        ASSERT_TRUE (saveCurveFile (c, libraryRoot().getChildFile ("Reference.qncurve")));

        // Made as the app makes it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<QuenlisProcessor>();
        // The type stays set until changed, so it is put back to keep processors made later from
        // being Standalone too.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);

        appPlayer.setProcessor (processor.get());
        // Comes after setProcessor: the player then prepares the processor with this device's
        // rate, block size and channels.
        appPlayer.audioDeviceAboutToStart (&device);
    }

    void TearDown() override
    {
        // The player doesn't own the processor, so it must let go of it before the base fixture
        // tears down.
        appPlayer.audioDeviceStopped();
        appPlayer.setProcessor (nullptr);
        ProcessorFixture::TearDown();
    }

    /** Runs the device for frames, its input a 1 kHz sine at -20 dBFS, collecting the output. */
    void runDevice (int frames)
    {
        std::vector<float> in[2], out[2];
        for (auto* v : { &in[0], &in[1], &out[0], &out[1] })
            v->resize ((size_t) TestDevice::blockSize);

        // Taken after the resize, which allocates; the vectors keep their size from here on, so
        // the pointers hold for every block.
        const float* ins[] = { in[0].data(), in[1].data() };
        float* outs[] = { out[0].data(), out[1].data() };

        // Whole blocks are run, so the count rounds up: 1000 frames become three blocks, 1440
        // frames.
        for (int done = 0; done < frames; done += TestDevice::blockSize)
        {
            // Faster than real time: wait (bounded) for the player's worker instead of underrunning.
            auto& player = processor->getPlayer();
            // A player that isn't ready is not waited for, as in a test that selects no reference.
            // If the wait runs out, the block runs anyway and the test's expectations decide.
            if (player.getState() == ReferencePlayer::ready)
                waitUntil ([&] { return player.readableFrames() >= TestDevice::blockSize || player.hasOffer(); });

            // inputFrames counts on across blocks and calls, so the sine has no jump in phase that
            // would disturb the peak readings.
            for (int i = 0; i < TestDevice::blockSize; ++i)
                in[0][(size_t) i] = in[1][(size_t) i]
                    = 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) (inputFrames + i) / TestDevice::rate);

            appPlayer.audioDeviceIOCallbackWithContext (ins, 2, outs, 2, TestDevice::blockSize, {});
            inputFrames += TestDevice::blockSize;
            left.insert (left.end(), out[0].begin(), out[0].end());
            right.insert (right.end(), out[1].begin(), out[1].end());
        }
    }

    /** Largest magnitude of the output from frame `from` on. */
    float loudestFrom (size_t from) const
    {
        // A start at or past the end gives 0, which fails a check for loudness. left and right
        // grow together in runDevice, so one size serves both.
        float loudest = 0.0f;
        for (auto i = from; i < left.size(); ++i)
            loudest = std::max ({ loudest, std::abs (left[i]), std::abs (right[i]) });
        return loudest;
    }

    // Waits for the file to be ready before switching B on, then for the offer, so the next run
    // has audio to play. An ASSERT that fails here ends this helper, not the calling test.
    void selectB()
    {
        processor->setReference ("1", "Reference");
        processor->getListenController().update();
        ASSERT_TRUE (waitForState (processor->getPlayer(), ReferencePlayer::ready));
        processor->setListenB (true);
        ASSERT_TRUE (waitUntil ([&] { return processor->getPlayer().hasOffer(); }));
    }

    TestDevice device;
    juce::AudioProcessorPlayer appPlayer;
};

} // namespace

TEST_F (StandalonePlayer, MetersMeasureEverythingWithASignalIn)
{
    runDevice (48000 * 4);

    MeterSnapshot s {};
    ASSERT_TRUE (processor->getMeterSnapshot (s));
    EXPECT_EQ (s.measuring, 1);
    // The tone is steady, and 4 s fill the 3 s short-term window, so both readings must agree.
    EXPECT_NEAR (s.shortTerm, s.integrated, 0.1f);
    EXPECT_TRUE (std::isfinite (s.integrated));
    EXPECT_NEAR (s.truePeakMax, -20.0f, 0.2f);
    // 1 kHz has 48 frames a period at this rate, so a sample falls on the crest of 0.1, which is
    // -20 dBFS.
    EXPECT_NEAR (s.left.peakMax, -20.0f, 0.2f);
    EXPECT_TRUE (std::isfinite (s.left.rmsMax));
    EXPECT_TRUE (std::isfinite (s.loudnessRange));

    processor->resetMeters();
    // One block is 10 ms, far less than the 400 ms that integrated loudness needs for a first
    // value, so a finite reading would be left over from before the reset.
    runDevice (TestDevice::blockSize);
    ASSERT_TRUE (processor->getMeterSnapshot (s));
    EXPECT_FALSE (std::isfinite (s.integrated)) << "Reset starts new readings";
}

TEST_F (StandalonePlayer, BPlaysAsSoonAsItIsSelectedAndRestartStartsItThere)
{
    runDevice (48000 * 4);      // the level match has followed the mix
    // The output index where B begins; selectB doesn't run the device, so nothing is appended in
    // between.
    const auto selectedAt = left.size();
    selectB();
    runDevice (48000);

    const auto shown = processor->listenState();
    EXPECT_TRUE (shown.hostPlaying) << "never \"waiting on DAW playback\"";
    EXPECT_GT (shown.position, 0.9);
    // Skips the first 0.1 s after the change. The mix peaks at 0.1, so it can't pass 0.15 by
    // itself.
    EXPECT_GT (loudestFrom (selectedAt + 4800), 0.15f) << "the reference is heard, louder than the mix";

    processor->getListenController().restartRegion();
    ASSERT_TRUE (waitUntil ([&] { return processor->getPlayer().hasOffer(); }));
    runDevice (TestDevice::blockSize);
    runDevice (48000 / 2);
    // One block of 0.01 s and half a second since the restart make 0.51 s; without the restart the
    // position would be near 1.5 s.
    EXPECT_NEAR (processor->listenState().position, 0.5 + TestDevice::blockSize / TestDevice::rate, 0.02);
}
