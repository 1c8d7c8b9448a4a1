#include "ProcessorTestSupport.h"

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

using namespace quenlis;
using namespace quenlis::test;

namespace
{

// Counts what the host hears about the saved state, and from which thread.
struct StateNotices final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.nonParameterStateChanged)
            return;

        ++count;

        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++offMessageThread;
    }

    std::atomic<int> count { 0 }, offMessageThread { 0 };
};

struct HostStateNotice : ProcessorFixture
{
    QuenlisProcessor& createListened (juce::AudioProcessor::WrapperType format = juce::AudioProcessor::wrapperType_Undefined)
    {
        // The format is read when the processor is made, as a wrapper makes it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (format);
        auto& p = create();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        quenlis::test::pumpMessages (HostStateNotifier::minimumIntervalMs + 50);
        p.addListener (&notices);
        return p;
    }

    // Long enough for a notice held back by an earlier one.
    int noticesAfterSettling()
    {
        quenlis::test::pumpMessages (2 * HostStateNotifier::minimumIntervalMs + 100);
        return notices.count.exchange (0);
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->removeListener (&notices);

        ProcessorFixture::TearDown();
    }

    StateNotices notices;
};

TEST_F (HostStateNotice, EveryChangeToTheSavedStateIsAnnouncedOnceAndARepeatNotAtAll)
{
    auto& p = createListened();

    const std::pair<const char*, std::function<void()>> changes[] {
        { "mono",        [&] { p.setMono (true); } },
        { "protection",  [&] { p.setProtectionArmed (false); } },
        { "reference",   [&] { p.setReference ("42", "Song"); } },
        { "tilt",        [&] { auto v = p.getView(); v.tilt = 3.0; p.applyView (v); } },
        { "region",      [&] { auto v = p.getView(); v.listenRegion = "7"; p.applyView (v); } },
        { "folders",     [&] { auto v = p.getView(); v.closedFolders = juce::StringArray { "Rock" }; p.applyView (v); } },
    };

    for (const auto& [name, change] : changes)
    {
        change();
        EXPECT_EQ (noticesAfterSettling(), 1) << name;
        change();
        EXPECT_EQ (noticesAfterSettling(), 0) << name << " again";
    }

    EXPECT_EQ (notices.offMessageThread.load(), 0);
}

// A drag sets the View on every mouse move: the host hears of it a few times a second, and
// last of the state where the drag ended. The notifier's clock skips 2 ms a move ahead of the
// real one, so the drag spans a second of it at once; it never runs behind, so a comparison the
// notifier's timer defers (in real time) never comes early on it.
TEST (HostStateNotifierPacing, ADragIsCoalescedAndItsEndReachesTheHost)
{
    constexpr int moves = 500;
    constexpr double moveMs = 2.0;
    double skippedMs = 0.0;     // message thread only
    const auto clockMs = [&] { return juce::Time::getMillisecondCounterHiRes() + skippedMs; };

    int tilt = 0;
    std::vector<int> told;      // the state each notice gave the host
    HostStateNotifier notifier ([&] { return juce::MemoryBlock (&tilt, sizeof (tilt)); },
                                [&] { told.push_back (tilt); },
                                clockMs);
    notifier.takeKnownState();

    const auto start = clockMs();
    for (int move = 1; move <= moves; ++move)
    {
        skippedMs += moveMs;
        tilt = move;
        notifier.stateMayHaveChanged();
        quenlis::test::pumpMessages (0);
    }

    const auto spanMs = clockMs() - start;
    const auto duringDrag = (int) told.size();
    EXPECT_GE (duringDrag, 2) << "the host hears of a drag while it lasts";
    EXPECT_LE (duringDrag, (int) (spanMs / HostStateNotifier::minimumIntervalMs) + 2) << spanMs << " ms";

    // The last move lands in a notice of its own if none covered it yet, and the same state
    // again tells the host nothing.
    EXPECT_TRUE (quenlis::test::pumpUntil ([&] { return ! told.empty() && told.back() == tilt; }));
    const auto toldAtEnd = told.size();
    skippedMs += HostStateNotifier::minimumIntervalMs;
    notifier.stateMayHaveChanged();
    quenlis::test::pumpMessages (0);
    EXPECT_EQ (told.size(), toldAtEnd);
    notifier.stop();
}

// A restore is what the host gave; the A/B choice is a parameter the host follows itself; the
// audio thread never announces anything.
TEST_F (HostStateNotice, RestoresParametersAndAudioTellTheHostNothing)
{
    auto& p = createListened();

    juce::MemoryBlock saved;
    {
        QuenlisProcessor other;
        other.setMono (true);
        auto v = other.getView();
        v.tilt = 1.5;
        v.showMeters = false;
        other.applyView (v);
        other.getStateInformation (saved);
        quenlis::test::pumpMessages (10);
    }

    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (p.isMono());
    EXPECT_EQ (noticesAfterSettling(), 0);

    p.setListenB (true);
    p.getListenBParameter().setValueNotifyingHost (0.0f);
    EXPECT_EQ (noticesAfterSettling(), 0);

    run (48000, 512, [] (int ch, std::int64_t n) { return 0.1f * (float) std::sin (0.01 * (double) n + ch); });
    EXPECT_EQ (noticesAfterSettling(), 0);

    // After the restore a real change is still announced.
    p.setMono (false);
    EXPECT_EQ (noticesAfterSettling(), 1);
    EXPECT_EQ (notices.offMessageThread.load(), 0);
}

// An LV2 host hears of the A/B parameter as a patch property, which Ardour keeps no control
// for: switching A/B in the window must mark its session modified like any other change.
// Deleting a reference from the library, in any instance, leaves no reference chosen in every
// instance that had it, before the library's change reaches a view; the host hears of the new
// state. A reference whose file goes otherwise stays chosen, as missing.
TEST_F (HostStateNotice, ADeletedReferenceIsNoLongerChosenInAnyInstance)
{
    writeCurve (libraryRoot().getChildFile ("Alpha.qncurve"), "a", "Alpha");
    const auto beta = writeCurve (libraryRoot().getChildFile ("Beta.qncurve"), "b", "Beta");
    auto& p = createListened();
    auto& service = p.getLibraryService();
    service.rescanLibrary();

    QuenlisProcessor sameReference, otherReference;
    p.setReference ("a", "Alpha");
    sameReference.setReference ("a", "Alpha");
    otherReference.setReference ("b", "Beta");
    noticesAfterSettling();

    EXPECT_FALSE (service.deleteReference ("gone"));
    EXPECT_EQ (p.getReferenceId(), "a");

    ASSERT_TRUE (service.deleteReference ("a"));
    EXPECT_EQ (p.getReferenceId(), "");
    EXPECT_EQ (p.getReferenceName(), "");
    EXPECT_EQ (sameReference.getReferenceId(), "");
    EXPECT_EQ (otherReference.getReferenceId(), "b");
    EXPECT_EQ (noticesAfterSettling(), 1);

    ASSERT_TRUE (beta.deleteFile());
    service.rescanLibrary();
    quenlis::test::pumpMessages (50);
    EXPECT_EQ (otherReference.getReferenceId(), "b");
    EXPECT_EQ (otherReference.getReferenceName(), "Beta");
}

TEST_F (HostStateNotice, TheABChoiceIsAnnouncedToAnLV2Host)
{
    auto& p = createListened (juce::AudioProcessor::wrapperType_LV2);

    p.setListenB (true);
    EXPECT_EQ (noticesAfterSettling(), 1);
    p.setListenB (true);
    EXPECT_EQ (noticesAfterSettling(), 0);
    p.setListenB (false);
    EXPECT_EQ (noticesAfterSettling(), 1);

    // A restore is still what the host gave.
    juce::MemoryBlock saved;
    {
        QuenlisProcessor other;
        other.setListenB (true);
        other.getStateInformation (saved);
        quenlis::test::pumpMessages (10);
    }

    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (p.getListenBParameter().get());
    EXPECT_EQ (noticesAfterSettling(), 0);
    EXPECT_EQ (notices.offMessageThread.load(), 0);
}

// The host's own A/B setting (its automation playing, its generic control) is no change to tell
// it of, even where a comparison comes after it (here the restore's own); the window's choice is
// one, even where it brings back the value the host last saved.
TEST_F (HostStateNotice, AnABChoiceTheLV2HostMakesItselfIsNotAnnouncedAndTheWindowsIs)
{
    auto& p = createListened (juce::AudioProcessor::wrapperType_LV2);

    juce::MemoryBlock saved;
    {
        QuenlisProcessor other;
        other.setReference ("42", "Song");
        other.getStateInformation (saved);
        quenlis::test::pumpMessages (10);
    }

    p.setStateInformation (saved.getData(), (int) saved.getSize());
    p.getListenBParameter().setValueNotifyingHost (1.0f);     // as the LV2 wrapper sets it
    EXPECT_EQ (noticesAfterSettling(), 0);

    p.getListenBParameter().setValueNotifyingHost (0.0f);
    p.setMono (true);
    EXPECT_EQ (noticesAfterSettling(), 1) << "a real change after it";

    p.getListenBParameter().setValueNotifyingHost (1.0f);
    p.setListenB (false);
    EXPECT_EQ (noticesAfterSettling(), 1) << "the window's choice of the saved A";

    // A restore replaces a choice not yet announced.
    p.setListenB (true);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (noticesAfterSettling(), 0);
    EXPECT_EQ (notices.offMessageThread.load(), 0);
}

//==============================================================================
// A host may make, prepare and delete an instance on a thread of its own (LV2 hosts do) while the
// message thread compares its state.

/** A processor that says when its deletion is about to wait for the message thread. */
struct HeldDeletion final : QuenlisProcessor
{
    explicit HeldDeletion (std::function<void()> waits)  { beforeWaitingForMessageThread = std::move (waits); }
};

/** Runs a function once, inside the first announcement of a state change. */
struct InsideAnnouncement final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged && once != nullptr)
            std::exchange (once, nullptr)();
    }

    std::function<void()> once;
};

// The message thread is held inside the announcement while the host thread deletes the
// instance: the deletion must wait until the comparison and its announcement are over, and then
// nothing of the instance may be touched (the next listener is still to be called).
TEST_F (HostStateNotice, DeletionOnAHostThreadWaitsForTheComparisonInProgress)
{
    juce::WaitableEvent hostMoved;
    std::atomic<bool> deleted { false };
    auto* p = new HeldDeletion ([&] { hostMoved.signal(); });
    p->setPlayConfigDetails (2, 2, 48000.0, 512);
    p->prepareToPlay (48000.0, 512);

    // The processor calls its listeners last added first.
    StateNotices after;
    InsideAnnouncement inside;
    p->addListener (&after);
    p->addListener (&inside);

    std::thread host;
    bool deletedDuringAnnouncement = true;

    inside.once = [&]
    {
        host = std::thread ([&]
        {
            delete p;
            deleted.store (true);
            hostMoved.signal();
        });

        // Until the deletion has ended, or waits for this thread.
        ASSERT_TRUE (hostMoved.wait (30000));
        deletedDuringAnnouncement = deleted.load();
    };

    p->setMono (true);
    EXPECT_TRUE (pumpUntil ([&] { return deleted.load(); }));

    if (host.joinable())
        host.join();

    EXPECT_FALSE (deletedDuringAnnouncement);
    EXPECT_EQ (after.count.load(), 1);
}

// As an LV2 host does it: made, restored and prepared on the host's thread, and deleted at once,
// with the restore's comparison still to come or under way.
TEST_F (HostStateNotice, InstancesMadeAndDeletedOnAHostThreadLeaveNothingBehind)
{
    juce::MemoryBlock saved;
    {
        QuenlisProcessor other;
        other.setReference ("42", "Song");
        other.setMono (true);
        other.getStateInformation (saved);
    }

    for (int run = 0; run < 20; ++run)
    {
        std::atomic<bool> done { false };

        std::thread host ([&]
        {
            auto p = std::make_unique<QuenlisProcessor>();
            p->setPlayConfigDetails (2, 2, 48000.0, 512);
            p->setStateInformation (saved.getData(), (int) saved.getSize());
            p->prepareToPlay (48000.0, 512);
            p.reset();
            done.store (true);
        });

        EXPECT_TRUE (pumpUntil ([&] { return done.load(); })) << "run " << run;
        host.join();
    }
}

} // namespace
