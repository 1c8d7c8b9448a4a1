#include "PlayerWorker.h"

#include "engine/RegularFileInputStream.h"
#include "library/AudioFormats.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

//==============================================================================
/** The thread "Quenlis player": made anew for each host rate, it makes passes while a stream has
    room, looks again at its cadence while one is filling, and otherwise sleeps until woken. */
class PlayerWorker::DecodingThread : public juce::Thread
{
public:
    explicit DecodingThread (PlayerWorker& w) : juce::Thread ("Quenlis player"), worker (w) {}

    void run() override
    {
        juce::ScopedNoDenormals noDenormals;
        bool startPending = false;
        PlayRequest startRequest;

        while (! threadShouldExit())
        {
            bool renderedIntoRoom = false;
            worker.workerPass (startPending, startRequest, renderedIntoRoom);

            if (renderedIntoRoom)
                continue;

            // While a stream is filling, the audio thread frees room without waking the worker,
            // so it looks again at its cadence. Otherwise only a signal brings new work: a
            // request, a stream released after a crossfade, streams dropped, or the exit.
            // Asleep is told from the very time-out the wait is given.
            const auto timeoutMs = worker.isStreaming() ? ReferencePlayer::idleWaitMs : -1;
            worker.asleep.store (timeoutMs < 0);
            worker.player.wakeEvent.wait (timeoutMs);
            worker.asleep.store (false);
        }
    }

private:
    PlayerWorker& worker;
};

//==============================================================================
PlayerWorker::PlayerWorker (ReferencePlayer& owner)
    : player (owner),
      loopScratch (4 * (size_t) PlayerBlock::frames, 0.0f)
{
}

PlayerWorker::~PlayerWorker()
{
    stop();
    closeFile();
}

void PlayerWorker::start()
{
    thread = std::make_unique<DecodingThread> (*this);
    thread->startThread (juce::Thread::Priority::high);
}

void PlayerWorker::stop()
{
    if (thread != nullptr)
    {
        // Never killed: a thread stopped by force would leave its locks and the host's
        // process in an unknown state. Every wait of the worker ends on this signal.
        thread->signalThreadShouldExit();
        player.wakeEvent.signal();
        thread->waitForThreadToExit (-1);
        thread.reset();
    }
}

void PlayerWorker::prepare()
{
    fillStream = -1;
    offeredSinceStart = false;
    converter.reset();
    loopConverter.reset();
}

PlayRequest PlayerWorker::continuing (double at) const noexcept
{
    return { at >= 0.0 ? at : current.start, current.regionStart, current.regionEnd, current.loop };
}

//==============================================================================
namespace
{
    /** The listen state for a path that did not open as a regular file. */
    ListenStatus stateForUnopened (RegularFileInputStream::Kind kind) noexcept
    {
        switch (kind)
        {
            case RegularFileInputStream::Kind::other:   return ReferencePlayer::unreadable;
            case RegularFileInputStream::Kind::denied:  return ReferencePlayer::noPermission;
            case RegularFileInputStream::Kind::regular:
            case RegularFileInputStream::Kind::missing:
            case RegularFileInputStream::Kind::directory:
            default:                                    return ReferencePlayer::fileMissing;
        }
    }
}

void PlayerWorker::revokeOffer() noexcept
{
    auto offered = player.offeredStream.load();
    if (offered >= 0)
        player.offeredStream.compare_exchange_strong (offered, -1);
}

void PlayerWorker::closeFile()
{
    converter.reset();
    loopConverter.reset();
    reader.reset();
}

std::unique_ptr<juce::AudioFormatReader> PlayerWorker::openReader (const juce::String& path, State& newState)
{
    newState = ReferencePlayer::fileMissing;

    if (path.isEmpty())
        return {};

    // The path may have come from another machine's curve file, and what it names may have
    // changed since anyone looked: each format gets a stream that is known to be a regular
    // file, opened without blocking.
    const juce::File file (path);
    std::unique_ptr<juce::AudioFormatReader> opened;
    newState = ReferencePlayer::unreadable;

    for (int i = 0; i < player.formatManager.getNumKnownFormats() && opened == nullptr; ++i)
    {
        auto* format = player.formatManager.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        auto kind = RegularFileInputStream::Kind::missing;
        auto stream = RegularFileInputStream::open (file, kind);

        if (stream == nullptr)
        {
            newState = stateForUnopened (kind);
            return {};
        }

        opened.reset (format->createReaderFor (stream.release(), true));
    }

    if (opened == nullptr)
    {
        // No format for the name: still tell a missing file, a folder or a file that may not be
        // read from an unreadable one.
        auto kind = RegularFileInputStream::Kind::missing;
        if (RegularFileInputStream::open (file, kind) == nullptr)
            newState = stateForUnopened (kind);
        return {};
    }

    if (opened->sampleRate <= 0.0 || opened->lengthInSamples <= 0)
        return {};

    newState = ReferencePlayer::ready;
    return opened;
}

bool PlayerWorker::isFull (const PlayerStream& stream) const noexcept
{
    return stream.writeCount.load (std::memory_order_relaxed) - stream.readCount.load (std::memory_order_acquire) > stream.mask;
}

void PlayerWorker::workerPass (bool& startPending, PlayRequest& startRequest, bool& renderedIntoRoom)
{
    bool takeLoad, takeClear, takeSeek, takeRange;
    juce::String path;
    PlayRequest takenRequest, takenRange;

    {
        const std::lock_guard<std::mutex> lock (player.requestLock);
        takeLoad = player.pendingLoad;
        takeClear = player.pendingClear;
        takeSeek = player.pendingSeek;
        takeRange = player.pendingRange;
        path = player.requestPath;
        takenRequest = player.request;
        takenRange = player.rangeRequest;
        player.pendingLoad = player.pendingClear = player.pendingSeek = player.pendingRange = false;
        player.requestPath = {};
        player.request = player.rangeRequest = PlayRequest {};
    }

    if (takeLoad || takeClear || takeSeek)
        resumeNext = false;

    if (takeClear)
    {
        revokeOffer();
        closeFile();
        fillStream = -1;
        // The reset is stored first: an audio thread that sees the -1 also sees the reset, and
        // its position write-back can't replace the -1 (see publishPosition).
        player.resetStreams.fetch_add (1);
        player.position.store (-1.0);
        startPending = false;
    }

    if (takeLoad)
    {
        closeFile();
        State newState = ReferencePlayer::fileMissing;
        reader = openReader (path, newState);

        if (reader != nullptr)
        {
            fileEndsEarly = declaredLengthInSamples (*reader) > reader->lengthInSamples;
            player.fileSampleRate.store (reader->sampleRate);
            player.durationSeconds.store ((double) reader->lengthInSamples / reader->sampleRate);
        }

        {
            // A load or clear posted meanwhile has already set its own state.
            const std::lock_guard<std::mutex> lock (player.requestLock);
            if (! player.pendingLoad && ! player.pendingClear)
                player.state.store (static_cast<std::int32_t> (newState));
        }

        if (reader != nullptr)
        {
            startPending = true;
            startRequest = takenRequest;
        }
        else
        {
            startPending = false;
            revokeOffer();
            fillStream = -1;
            player.resetStreams.fetch_add (1);
        }
    }

    if (takeSeek && reader != nullptr)
    {
        startPending = true;
        startRequest = takenRequest;
    }

    if (takeRange)
    {
        if (startPending)
        {
            startRequest.regionStart = takenRange.regionStart;
            startRequest.regionEnd = takenRange.regionEnd;
            startRequest.loop = takenRange.loop;
        }
        else
        {
            current.regionStart = takenRange.regionStart;
            current.regionEnd = takenRange.regionEnd;
            current.loop = takenRange.loop;

            if (regionEnded && reader != nullptr && (current.loop || current.regionEnd > current.start))
            {
                startPending = true;
                startRequest = { std::max (player.position.load(), 0.0), current.regionStart, current.regionEnd, current.loop };
            }
        }
    }

    const auto alive = player.keepAlive.load();
    if (alive && parked)
    {
        parked = false;
        if (reader != nullptr && fillStream >= 0 && ! startPending)
        {
            startPending = true;
            startRequest = continuing (player.position.load());
            resumeNext = true;
        }
    }
    else if (! alive && ! parked)
    {
        parked = true;
    }

    if (startPending && reader != nullptr)
    {
        revokeOffer();

        int chosen = -1;
        for (int index : { 1, 0 })
        {
            // The offer first: the audio thread holds a stream before it takes back its offer.
            if (player.offeredStream.load() != index && ! player.streams[index].inUse.load())
            {
                chosen = index;
                break;
            }
        }

        if (chosen >= 0)
        {
            auto& stream = player.streams[chosen];
            stream.writeCount.store (0);
            stream.readCount.store (0);
            stream.parkedUntil.store (0);
            stream.resume = resumeNext;
            stream.resets = player.resetStreams.load();
            resumeNext = false;

            current = startRequest;
            const auto rate = player.sampleRate.load();
            converter = std::make_unique<RateConverter> (*reader, rate);
            loopConverter = std::make_unique<RateConverter> (*reader, rate);
            converter->seek (juce::jlimit (0.0, player.durationSeconds.load(), current.start));

            loopFadeRemaining = loopFadeLength = 0;
            regionEnded = false;
            fillStream = chosen;
            offeredSinceStart = false;
            startPending = false;
        }
    }

    if (fillStream >= 0 && converter != nullptr)
    {
        auto& stream = player.streams[fillStream];

        if (! regionEnded && ! isFull (stream))
        {
            renderedIntoRoom = true;
            renderBlock();
            for (int i = 1; i < ReferencePlayer::blocksPerPass && ! isFull (stream) && ! regionEnded; ++i)
                renderBlock();
        }

        if (! offeredSinceStart
            && (stream.writeCount.load (std::memory_order_relaxed) >= (std::uint64_t) ReferencePlayer::blocksBeforeOffer || regionEnded))
        {
            player.offeredStream.store (fillStream);
            offeredSinceStart = true;
        }
    }
}

void PlayerWorker::renderBlock()
{
    PlayerBlock block;
    std::fill (std::begin (block.left), std::end (block.left), 0.0f);
    std::fill (std::begin (block.right), std::end (block.right), 0.0f);
    block.frameCount = PlayerBlock::frames;
    block.position = 0.0;
    block.endOfStream = false;
    block.parked = parked;

    const auto rate = player.sampleRate.load();
    const auto duration = player.durationSeconds.load();

    if (loopFadeRemaining <= 0)
    {
        const bool looping = current.loop && current.regionEnd > current.regionStart + ReferencePlayer::minLoopSeconds;

        if (! looping)
        {
            const bool inRange = current.regionStart < current.regionEnd && current.regionEnd <= duration;
            const auto end = inRange ? current.regionEnd : duration;
            block.position = converter->getPosition();
            const auto remaining = std::llround ((end - block.position) * rate);

            if (remaining <= PlayerBlock::frames)
            {
                block.frameCount = (std::int32_t) std::max<long long> (remaining, 0);
                block.endOfStream = true;
                regionEnded = true;
            }

            if (parked)
            {
                converter->skip (block.frameCount);
            }
            else
            {
                converter->pull (block.left, block.right, block.frameCount);

                // A range that stops inside the file fades out over its last 6 ms, across
                // block boundaries, so a short last block never cuts off; so does a file that
                // was cut off, whose audio stops wherever the cut fell.
                if (end < duration - 0.001 || fileEndsEarly)
                {
                    const auto fadeFrames = std::max (1L, std::lround (ReferencePlayer::rangeFadeSeconds * rate));
                    for (int j = 0; j < block.frameCount; ++j)
                    {
                        const auto after = remaining - 1 - j;   // frames that follow this one in the range
                        if (after < fadeFrames)
                        {
                            const auto g = (float) ((double) (after + 1) / (double) (fadeFrames + 1));
                            block.left[j] *= g;
                            block.right[j] *= g;
                        }
                    }
                }
            }

            emit (block);
            return;
        }

        const auto end = std::min (duration, current.regionEnd);
        block.position = converter->getPosition();
        const auto remaining = std::llround ((end - block.position) * rate);

        if (remaining >= 1)
        {
            block.frameCount = (std::int32_t) std::min<long long> (remaining, PlayerBlock::frames);
            if (parked)
                converter->skip (block.frameCount);
            else
                converter->pull (block.left, block.right, block.frameCount);
            emit (block);
            return;
        }

        loopConverter->seek (current.regionStart);
        loopFadeRemaining = loopFadeLength = std::max (1, (int) std::lround (ReferencePlayer::rangeFadeSeconds * rate));
    }

    // Loop seam: the audio running on past the loop's end fades into the loop's start.
    const int count = std::min (loopFadeRemaining, PlayerBlock::frames);
    block.position = loopConverter->getPosition();

    if (parked)
    {
        converter->skip (count);
        loopConverter->skip (count);
    }
    else
    {
        auto* oldLeft = loopScratch.data();
        auto* oldRight = oldLeft + PlayerBlock::frames;
        auto* newLeft = oldRight + PlayerBlock::frames;
        auto* newRight = newLeft + PlayerBlock::frames;
        converter->pull (oldLeft, oldRight, count);
        loopConverter->pull (newLeft, newRight, count);

        const auto L = (double) loopFadeLength;
        const auto R = (double) loopFadeRemaining;
        for (int i = 0; i < count; ++i)
        {
            const auto theta = juce::MathConstants<double>::halfPi * (L - R + i + 1) / (L + 1);
            const auto a = (float) std::sin (theta);
            const auto b = (float) std::cos (theta);
            block.left[i] = newLeft[i] * a + oldLeft[i] * b;
            block.right[i] = newRight[i] * a + oldRight[i] * b;
        }
    }

    loopFadeRemaining -= count;
    if (loopFadeRemaining <= 0)
        std::swap (converter, loopConverter);

    block.frameCount = count;
    emit (block);
}

void PlayerWorker::emit (const PlayerBlock& block)
{
    auto& stream = player.streams[fillStream];
    const auto w = stream.writeCount.load (std::memory_order_relaxed);
    stream.blocks[(size_t) (w & stream.mask)] = block;
    if (block.parked)
        stream.parkedUntil.store (w + 1);
    stream.writeCount.store (w + 1, std::memory_order_release);
}

} // namespace quenlis
