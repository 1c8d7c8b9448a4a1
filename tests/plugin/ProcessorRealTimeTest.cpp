// The one source file of quenlis_plugin_tests that defines the allocation hooks.
#define QUENLIS_ALLOCATION_COUNTER_HOOKS
#include "support/AllocationCounter.h"

#include "ProcessorTestSupport.h"

#include "engine/CurveFile.h"
#include "support/CurveFixtures.h"

using namespace quenlis;
using namespace quenlis::test;

namespace
{

/** Drives the block path through everything that changes its course (A/B switches, new
    reference streams, offline renders, overloads and re-arming, band solo, mono, bypass) and counts the heap
    allocations made on the calling (audio) thread while it runs. */
struct ProcessorRealTime : ProcessorFixture
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        const auto audio = home.getChildFile ("audio/tone.wav");
        audio.getParentDirectory().createDirectory();
        ASSERT_TRUE (writeSineFile (audio, 44100.0, 20.0, 440.0, 0.3f));   // another rate: the converter runs

        auto c = fixtures::makeAnalysedCurve (20.0);
        c.id = "1";
        c.name = "Tone";
        c.sourcePath = audio.getFullPathName();
        c.regions.clear();
        libraryRoot().createDirectory();
        ASSERT_TRUE (saveCurveFile (c, libraryRoot().getChildFile ("Tone.qncurve")));

        create (rate, blockSize);
        processor->setEditorOpen (true);
        processor->setReference ("1", "Tone");
        processor->getListenController().update();
        ASSERT_TRUE (waitForState (processor->getPlayer(), ReferencePlayer::ready));
        // The first blocks claim the reference's stream: its offer is there before they run.
        ASSERT_TRUE (waitUntil ([this] { return processor->getPlayer().hasOffer(); }));
        buffer.setSize (2, blockSize);
    }

    /** Processes blocks (timing them roughly like a host), returning the allocations inside. */
    std::int64_t blocks (int count, bool bypass = false, float overloadValue = 0.0f)
    {
        std::int64_t allocations = 0;

        for (int b = 0; b < count; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, testSignal (ch, frame + i));

            if (overloadValue != 0.0f)
                buffer.setSample (0, blockSize / 2, overloadValue);

            frame += blockSize;
            const AllocationCounter counter;

            if (bypass)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);

            allocations += counter.allocations();
            juce::Thread::sleep (1);
        }

        return allocations;
    }

    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::int64_t frame = 0;
};

TEST_F (ProcessorRealTime, BlockPathAllocatesNothingWhateverHappens)
{
    auto& p = *processor;
    std::int64_t allocations = blocks (40);

    for (int round = 0; round < 3; ++round)
    {
        p.setListenB (true);                                // A/B switch
        allocations += blocks (30);
        p.setNonRealtime (true);                            // an export: the mix, B waits
        allocations += blocks (5);
        p.setNonRealtime (false);
        p.getListenController().seek (2.0 + round);         // a new stream to claim
        ASSERT_TRUE (waitUntil ([&p] { return p.getPlayer().hasOffer(); }));
        allocations += blocks (30);
        p.setSoloBand (round);                              // band solo and its crossfade
        p.setMono (round % 2 == 0);
        allocations += blocks (10);
        allocations += blocks (3, true);                    // bypassed while B is heard: B fades
        allocations += blocks (3);
        p.setListenB (false);
        allocations += blocks (10);
        allocations += blocks (1, false, 4.0f);             // overload trips the guard
        allocations += blocks (4);
        p.resetProtection();                                // re-arm ramp
        allocations += blocks (10);
        p.setSoloBand (-1);
        allocations += blocks (10, true);                   // bypassed
        p.resetMeters();
        allocations += blocks (5);
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (p.getSpectrumWorker().feed.getWritePosition(), 0u);
    EXPECT_GT (p.getPlayer().getPosition(), 0.0);
}

} // namespace
