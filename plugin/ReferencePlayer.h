#pragma once

#include "ListenState.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quenlis
{

class PlayerWorker;

/** What the reference player plays: a start time and an optional range, looped or not. */
struct PlayRequest
{
    double start = 0.0;         // source seconds at which playback begins
    double regionStart = 0.0;   // seconds
    double regionEnd = -1.0;    // seconds; <= regionStart means no range: play to the file's end
    bool loop = false;

    bool operator== (const PlayRequest& o) const noexcept
    {
        return start == o.start && regionStart == o.regionStart && regionEnd == o.regionEnd && loop == o.loop;
    }
    bool operator!= (const PlayRequest& o) const noexcept  { return ! (*this == o); }
};

/** One block of the reference converted to the host's rate. */
struct PlayerBlock
{
    static constexpr int frames = 256;

    float left[frames];
    float right[frames];        // a mono file gives the same frames as left
    std::int32_t frameCount;    // valid frames; below 256 only in the last block of a range
    double position;            // source seconds of the first frame
    bool endOfStream;           // nothing follows this block
    bool parked;                // silence written while decoding is parked
};

/** A ring of blocks from the player's worker (the one writer) to the audio thread (the one
    reader). The worker resets a stream only while the audio thread does not hold it. */
struct PlayerStream
{
    std::vector<PlayerBlock> blocks;
    std::uint64_t mask = 0;
    std::atomic<std::uint64_t> writeCount { 0 };
    std::atomic<std::uint64_t> readCount { 0 };
    std::atomic<bool> inUse { false };
    std::atomic<std::uint64_t> parkedUntil { 0 };
    bool resume = false;        // continues the playback that ran before parking
    std::uint32_t resets = 0;   // the player's reset count when the stream started
    std::int32_t readOffset = 0;
    bool ended = false;
};

/** Plays the active reference's source file in place of the mix.

    The message thread posts requests (load, clear, seek, range changes); the worker thread
    "Quenlis player" (PlayerWorker) opens the file, converts it to the host's rate and writes blocks
    of 256 frames into one of two streams; the host's audio thread reads the current stream and
    crosses over 12 ms from one stream to the next, and fades B over 10 ms when the host's
    transport stops or starts. After B has not been wanted for 5 s the worker
    writes silent parked blocks that keep the position running, and decoding resumes in a new
    stream that the audio thread skips forward to where playback has got to.

    The audio thread allocates nothing and takes one lock only: the wake-up event's, after it has
    released a stream.
*/
class ReferencePlayer
{
public:
    /** The listen states, of which the player publishes all but capture. */
    using State = ListenStatus;
    static constexpr State idle = State::idle;
    static constexpr State loading = State::loading;
    static constexpr State ready = State::ready;
    static constexpr State fileMissing = State::fileMissing;
    static constexpr State unreadable = State::unreadable;
    static constexpr State noPermission = State::noPermission;

    static constexpr double defaultSampleRate = 48000.0;
    static constexpr int blockFrames = PlayerBlock::frames;
    static constexpr int maxSubBlockFrames = 1024;
    static constexpr int blocksPerPass = 16;
    static constexpr int blocksBeforeOffer = 8;
    static constexpr double streamCrossfadeSeconds = 0.012;
    static constexpr double rangeFadeSeconds = 0.006;
    static constexpr double transportFadeSeconds = 0.01;   // B's fade at the host's stop and start
    static constexpr double minLoopSeconds = 0.05;
    static constexpr double maxCatchUpSeconds = 0.25;
    static constexpr double keepAliveDefaultSeconds = 5.0;
    static constexpr int idleWaitMs = 8;     // the worker's cadence while a stream is filling

    ReferencePlayer();
    ~ReferencePlayer();

    //==============================================================================
    // Message thread

    /** (Re)starts the worker for a host rate; only while no block is processed. */
    void prepare (double newSampleRate);

    void load (const juce::File& source, const PlayRequest& request);
    void clear();
    void seek (const PlayRequest& request);
    void updateRange (const PlayRequest& request);

    State getState() const noexcept                { return static_cast<State> (state.load()); }
    double getPosition() const noexcept            { return position.load(); }
    bool isEnded() const noexcept                  { return ended.load(); }
    double getDurationSeconds() const noexcept     { return durationSeconds.load(); }
    double getFileSampleRate() const noexcept      { return fileSampleRate.load(); }
    double getSampleRate() const noexcept          { return sampleRate.load(); }
    int getStreamCapacity() const noexcept         { return (int) streams[0].blocks.size(); }

    /** Where readers are created: the formats every decoder of the system accepts. */
    juce::AudioFormatManager& getFormatManager() noexcept  { return formatManager; }

    //==============================================================================
    // Audio thread

    /** Once per block while B is selected and ready: whether the next block holds decoded audio. */
    bool isLive() const noexcept;

    /** Fills numFrames (at most 1024) of each buffer with the reference, zeros where there is none. */
    void renderSubBlock (float* left, float* right, int numFrames, bool wanted, bool transportStopped) noexcept;

    /** Frames the audio thread can read before its current stream runs dry (0 without one); a
        large number once the stream's end is queued. For tests and diagnostics. */
    int readableFrames() const noexcept;

    /** Whether a primed stream waits to be claimed. */
    bool hasOffer() const noexcept  { return offeredStream.load() >= 0; }

    /** Whether the worker sleeps until it is asked for something: it waits for the wake-up event
        without a time-out, so it makes no pass until a request, the audio thread letting a stream
        go, or its exit signals it. For tests and diagnostics. */
    bool isWorkerAsleep() const noexcept;

    /** Audio-thread seconds of absence after which decoding parks (tests shorten it). */
    double keepAliveSeconds = keepAliveDefaultSeconds;

private:
    // The decoding side reads the requests and fills the streams below.
    friend class PlayerWorker;

    // Audio thread
    int readStream (PlayerStream& stream, float* left, float* right, int numFrames, double* newPosition) noexcept;
    int peekStream (const PlayerStream& stream, float* left, float* right, int numFrames, int skip) const noexcept;
    void fadeOutAfterStop (float* left, float* right, int numFrames) noexcept;
    void rampTransportFade (float* left, float* right, int numFrames, bool up) noexcept;
    void publishPosition (double value) noexcept;
    void dropStreams (int keepHeld = -1) noexcept;
    void claimStream (int index, double positionNow, double rate) noexcept;
    void releaseFadingStream() noexcept;

    std::unique_ptr<PlayerWorker> worker;
    juce::WaitableEvent wakeEvent;

    std::mutex requestLock;
    bool pendingLoad = false, pendingClear = false, pendingSeek = false, pendingRange = false;
    juce::String requestPath;
    PlayRequest request, rangeRequest;

    juce::AudioFormatManager formatManager;

    // Worker to audio
    PlayerStream streams[2];
    std::atomic<int> offeredStream { -1 };
    // Counts the requests to drop both streams (a clear, a failed load); each stream carries
    // the count at its start, so a stream offered before a drop is never played after it.
    std::atomic<std::uint32_t> resetStreams { 0 };

    // Audio to worker
    std::atomic<bool> keepAlive { true };

    // Published
    std::atomic<std::int32_t> state { static_cast<std::int32_t> (idle) };
    std::atomic<double> sampleRate { defaultSampleRate };
    std::atomic<double> durationSeconds { 0.0 };
    std::atomic<double> fileSampleRate { 0.0 };
    std::atomic<double> position { -1.0 };
    std::atomic<bool> ended { false };

    // Audio thread only
    int currentStream = -1, fadingStream = -1;
    int fadePosition = 0, fadeLength = 1;
    std::int64_t idleSamples = 0;
    double publishedPosition = -1.0;    // the value this thread last stored in position
    std::uint32_t seenResets = 0;
    std::vector<float> fadeScratch;

    // The host's stop fades B out on audio read ahead without consuming it, so the position
    // holds where the transport stopped; the next roll fades B in from there.
    int transportFadeFrames = 0;        // 0 silent .. transportFadeLength heard
    int transportFadeLength = 1;
    bool rolledLast = true;             // the previous sub-block ran with the transport rolling
    int stopPeekFrames = 0;             // frames read ahead since the stop

    JUCE_DECLARE_NON_COPYABLE (ReferencePlayer)
};

} // namespace quenlis
