#pragma once

#include "RateConverter.h"
#include "ReferencePlayer.h"

#include <atomic>
#include <memory>
#include <vector>

namespace quenlis
{

/** The reference player's decoding side.

    On its thread "Quenlis player" it takes the requests the message thread has posted to the
    player, opens the file, converts it to the host's rate and writes blocks into the player's
    streams, parks decoding while B is not wanted, and sleeps on the player's wake-up event when
    there is nothing to write. The player's message thread starts and stops it; what it keeps
    besides is touched by nothing else while it runs.
*/
class PlayerWorker
{
public:
    using State = ReferencePlayer::State;

    explicit PlayerWorker (ReferencePlayer& owner);
    ~PlayerWorker();

    //==============================================================================
    // Message thread

    void start();

    /** Ends the thread and waits for it; never kills it. */
    void stop();

    /** While stopped, before a new host rate: lets go of the stream being filled and the
        converters made for the old rate. The file stays open. */
    void prepare();

    /** While stopped: whether a file is open. */
    bool hasFile() const noexcept  { return reader != nullptr; }

    /** While stopped: the request that plays on from at (seconds), or from where the last
        start began when at < 0, with the same range. */
    PlayRequest continuing (double at) const noexcept;

    /** Whether the thread waits for the wake-up event without a time-out. Any thread. */
    bool isAsleep() const noexcept  { return asleep.load(); }

private:
    class DecodingThread;

    // Worker thread
    void workerPass (bool& startPending, PlayRequest& startRequest, bool& renderedIntoRoom);
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::String& path, State& newState);
    bool isStreaming() const noexcept  { return fillStream >= 0 && converter != nullptr && ! regionEnded; }
    void revokeOffer() noexcept;
    void closeFile();
    void renderBlock();
    void emit (const PlayerBlock& block);
    bool isFull (const PlayerStream& stream) const noexcept;

    ReferencePlayer& player;
    std::unique_ptr<DecodingThread> thread;
    std::atomic<bool> asleep { false };

    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<RateConverter> converter, loopConverter;
    PlayRequest current;
    int fillStream = -1;
    bool offeredSinceStart = false;
    bool regionEnded = false;
    bool fileEndsEarly = false;         // the file stops before its header's length, mid-sound
    int loopFadeRemaining = 0, loopFadeLength = 0;
    bool parked = false;
    bool resumeNext = false;
    std::vector<float> loopScratch;     // 4 x 256: old and new frames of a loop crossfade

    JUCE_DECLARE_NON_COPYABLE (PlayerWorker)
};

} // namespace quenlis
