#include "ReferencePlayer.h"

#include "engine/RegularFileInputStream.h"
#include "library/AudioFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quenlis
{

namespace
{
    constexpr double halfPi = juce::MathConstants<double>::halfPi;

    int streamCapacityFor (double rate) noexcept
    {
        int n = 16;
        while (0.5 * rate > (double) n * PlayerBlock::frames)
            n *= 2;
        return n;
    }

}

//==============================================================================
/** The player's decoding thread: takes requests, fills the streams, sleeps on the wake-up event. */
class ReferencePlayer::Worker : public juce::Thread
{
public:
    explicit Worker (ReferencePlayer& p) : juce::Thread ("Quenlis player"), player (p) {}

    void run() override
    {
        juce::ScopedNoDenormals noDenormals;
        bool startPending = false;
        PlayRequest startRequest;

        while (! threadShouldExit())
        {
            bool renderedIntoRoom = false;
            player.workerPass (startPending, startRequest, renderedIntoRoom);

            if (renderedIntoRoom)
                continue;

            // While a stream is filling, the audio thread frees room without waking the worker,
            // so it looks again at its cadence. Otherwise only a signal brings new work: a
            // request, a stream released after a crossfade, streams dropped, or the exit.
            // Asleep is told from the very time-out the wait is given.
            const auto timeoutMs = player.isStreaming() ? idleWaitMs : -1;
            player.workerAsleep.store (timeoutMs < 0);
            player.wakeEvent.wait (timeoutMs);
            player.workerAsleep.store (false);
        }
    }

private:
    ReferencePlayer& player;
};

//==============================================================================
ReferencePlayer::ReferencePlayer()
    : loopScratch (4 * (size_t) PlayerBlock::frames, 0.0f)
{
    registerAudioFormats (formatManager);
}

ReferencePlayer::~ReferencePlayer()
{
    stopWorker();

    converter.reset();
    loopConverter.reset();
    reader.reset();
}

void ReferencePlayer::stopWorker()
{
    if (worker != nullptr)
    {
        // Never killed: a thread stopped by force would leave its locks and the host's
        // process in an unknown state. Every wait of the worker ends on this signal.
        worker->signalThreadShouldExit();
        wakeEvent.signal();
        worker->waitForThreadToExit (-1);
        worker.reset();
    }
}

void ReferencePlayer::prepare (double newSampleRate)
{
    stopWorker();

    const auto rate = newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;
    sampleRate.store (rate);

    const auto capacity = streamCapacityFor (rate);
    for (auto& stream : streams)
    {
        PlayerBlock silent {};
        stream.blocks.assign ((size_t) capacity, silent);
        stream.mask = (std::uint64_t) capacity - 1;
        stream.writeCount.store (0);
        stream.readCount.store (0);
        stream.parkedUntil.store (0);
        stream.inUse.store (false);
        stream.resume = false;
        stream.ended = false;
        stream.readOffset = 0;
    }

    fadeScratch.assign (2 * (size_t) maxSubBlockFrames, 0.0f);
    offeredStream.store (-1);
    currentStream = fadingStream = -1;
    fillStream = -1;
    offeredSinceStart = false;
    publishedPosition = position.load();
    seenResets = resetStreams.load();

    // Playback resumes where it was, at the new rate.
    if (reader != nullptr)
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        if (! pendingSeek && ! pendingLoad)
        {
            const auto at = position.load();
            request = { at >= 0.0 ? at : current.start, current.regionStart, current.regionEnd, current.loop };
            pendingSeek = true;
        }
    }

    converter.reset();
    loopConverter.reset();

    worker = std::make_unique<Worker> (*this);
    worker->startThread (juce::Thread::Priority::high);
}

//==============================================================================
void ReferencePlayer::load (const juce::File& source, const PlayRequest& newRequest)
{
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        pendingLoad = true;
        pendingClear = false;
        requestPath = source.getFullPathName();
        pendingSeek = pendingRange = false;
        request = newRequest;
        // Inside the lock, so a worker that finishes this load quickly is never overwritten.
        state.store (static_cast<std::int32_t> (loading));
    }
    wakeEvent.signal();
}

void ReferencePlayer::clear()
{
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        pendingLoad = pendingSeek = pendingRange = false;
        requestPath = {};
        request = rangeRequest = PlayRequest {};
        pendingClear = true;
        state.store (static_cast<std::int32_t> (idle));
    }
    wakeEvent.signal();
}

void ReferencePlayer::seek (const PlayRequest& newRequest)
{
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        if (pendingLoad)
        {
            request = newRequest;
        }
        else
        {
            pendingSeek = true;
            request = newRequest;
            pendingRange = false;
        }
    }
    wakeEvent.signal();
}

void ReferencePlayer::updateRange (const PlayRequest& newRequest)
{
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        if (pendingLoad || pendingSeek)
        {
            request.regionStart = newRequest.regionStart;
            request.regionEnd = newRequest.regionEnd;
            request.loop = newRequest.loop;
        }
        else
        {
            pendingRange = true;
            rangeRequest = newRequest;
        }
    }
    wakeEvent.signal();
}

//==============================================================================
void ReferencePlayer::revokeOffer() noexcept
{
    auto offered = offeredStream.load();
    if (offered >= 0)
        offeredStream.compare_exchange_strong (offered, -1);
}

void ReferencePlayer::closeFile()
{
    converter.reset();
    loopConverter.reset();
    reader.reset();
}

std::unique_ptr<juce::AudioFormatReader> ReferencePlayer::openReader (const juce::String& path, State& newState)
{
    newState = fileMissing;

    if (path.isEmpty())
        return {};

    // The path may have come from another machine's curve file, and what it names may have
    // changed since anyone looked: each format gets a stream that is known to be a regular
    // file, opened without blocking.
    const juce::File file (path);
    std::unique_ptr<juce::AudioFormatReader> opened;
    newState = unreadable;

    for (int i = 0; i < formatManager.getNumKnownFormats() && opened == nullptr; ++i)
    {
        auto* format = formatManager.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        auto kind = RegularFileInputStream::Kind::missing;
        auto stream = RegularFileInputStream::open (file, kind);

        if (stream == nullptr)
        {
            newState = kind == RegularFileInputStream::Kind::other ? unreadable : fileMissing;
            return {};
        }

        opened.reset (format->createReaderFor (stream.release(), true));
    }

    if (opened == nullptr)
    {
        // No format for the name: still tell a missing file or a folder from an unreadable one.
        auto kind = RegularFileInputStream::Kind::missing;
        if (RegularFileInputStream::open (file, kind) == nullptr && kind != RegularFileInputStream::Kind::other)
            newState = fileMissing;
        return {};
    }

    if (opened->sampleRate <= 0.0 || opened->lengthInSamples <= 0)
        return {};

    newState = ready;
    return opened;
}

bool ReferencePlayer::isFull (const PlayerStream& stream) const noexcept
{
    return stream.writeCount.load (std::memory_order_relaxed) - stream.readCount.load (std::memory_order_acquire) > stream.mask;
}

void ReferencePlayer::workerPass (bool& startPending, PlayRequest& startRequest, bool& renderedIntoRoom)
{
    bool takeLoad, takeClear, takeSeek, takeRange;
    juce::String path;
    PlayRequest takenRequest, takenRange;

    {
        const std::lock_guard<std::mutex> lock (requestLock);
        takeLoad = pendingLoad;
        takeClear = pendingClear;
        takeSeek = pendingSeek;
        takeRange = pendingRange;
        path = requestPath;
        takenRequest = request;
        takenRange = rangeRequest;
        pendingLoad = pendingClear = pendingSeek = pendingRange = false;
        requestPath = {};
        request = rangeRequest = PlayRequest {};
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
        resetStreams.fetch_add (1);
        position.store (-1.0);
        startPending = false;
    }

    if (takeLoad)
    {
        closeFile();
        State newState = fileMissing;
        reader = openReader (path, newState);

        if (reader != nullptr)
        {
            fileSampleRate.store (reader->sampleRate);
            durationSeconds.store ((double) reader->lengthInSamples / reader->sampleRate);
        }

        {
            // A load or clear posted meanwhile has already set its own state.
            const std::lock_guard<std::mutex> lock (requestLock);
            if (! pendingLoad && ! pendingClear)
                state.store (static_cast<std::int32_t> (newState));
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
            resetStreams.fetch_add (1);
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
                startRequest = { std::max (position.load(), 0.0), current.regionStart, current.regionEnd, current.loop };
            }
        }
    }

    const auto alive = keepAlive.load();
    if (alive && parked)
    {
        parked = false;
        if (reader != nullptr && fillStream >= 0 && ! startPending)
        {
            const auto at = position.load();
            startPending = true;
            startRequest = { at >= 0.0 ? at : current.start, current.regionStart, current.regionEnd, current.loop };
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
            if (! streams[index].inUse.load() && offeredStream.load() != index)
            {
                chosen = index;
                break;
            }
        }

        if (chosen >= 0)
        {
            auto& stream = streams[chosen];
            stream.writeCount.store (0);
            stream.readCount.store (0);
            stream.parkedUntil.store (0);
            stream.resume = resumeNext;
            stream.resets = resetStreams.load();
            resumeNext = false;

            current = startRequest;
            const auto rate = sampleRate.load();
            converter = std::make_unique<RateConverter> (*reader, rate);
            loopConverter = std::make_unique<RateConverter> (*reader, rate);
            converter->seek (juce::jlimit (0.0, durationSeconds.load(), current.start));

            loopFadeRemaining = loopFadeLength = 0;
            regionEnded = false;
            fillStream = chosen;
            offeredSinceStart = false;
            startPending = false;
        }
    }

    if (fillStream >= 0 && converter != nullptr)
    {
        auto& stream = streams[fillStream];

        if (! regionEnded && ! isFull (stream))
        {
            renderedIntoRoom = true;
            renderBlock();
            for (int i = 1; i < blocksPerPass && ! isFull (stream) && ! regionEnded; ++i)
                renderBlock();
        }

        if (! offeredSinceStart
            && (stream.writeCount.load (std::memory_order_relaxed) >= (std::uint64_t) blocksBeforeOffer || regionEnded))
        {
            offeredStream.store (fillStream);
            offeredSinceStart = true;
        }
    }
}

void ReferencePlayer::renderBlock()
{
    PlayerBlock block;
    std::fill (std::begin (block.left), std::end (block.left), 0.0f);
    std::fill (std::begin (block.right), std::end (block.right), 0.0f);
    block.frameCount = PlayerBlock::frames;
    block.position = 0.0;
    block.endOfStream = false;
    block.parked = parked;

    const auto rate = sampleRate.load();
    const auto duration = durationSeconds.load();

    if (loopFadeRemaining <= 0)
    {
        const bool looping = current.loop && current.regionEnd > current.regionStart + minLoopSeconds;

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
                // block boundaries, so a short last block never cuts off.
                if (end < duration - 0.001)
                {
                    const auto fadeFrames = std::max (1L, std::lround (rangeFadeSeconds * rate));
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
        loopFadeRemaining = loopFadeLength = std::max (1, (int) std::lround (rangeFadeSeconds * rate));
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
            const auto theta = halfPi * (L - R + i + 1) / (L + 1);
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

void ReferencePlayer::emit (const PlayerBlock& block)
{
    auto& stream = streams[fillStream];
    const auto w = stream.writeCount.load (std::memory_order_relaxed);
    stream.blocks[(size_t) (w & stream.mask)] = block;
    if (block.parked)
        stream.parkedUntil.store (w + 1);
    stream.writeCount.store (w + 1, std::memory_order_release);
}

//==============================================================================
bool ReferencePlayer::isLive() const noexcept
{
    if (currentStream < 0)
        return true;

    const auto& stream = streams[currentStream];
    return stream.parkedUntil.load() <= stream.readCount.load (std::memory_order_relaxed);
}

int ReferencePlayer::readableFrames() const noexcept
{
    if (currentStream < 0)
        return 0;

    const auto& stream = streams[currentStream];
    if (stream.ended)
        return std::numeric_limits<int>::max();

    std::int64_t total = -stream.readOffset;
    const auto w = stream.writeCount.load (std::memory_order_acquire);
    for (auto r = stream.readCount.load (std::memory_order_relaxed); r < w; ++r)
    {
        const auto& block = stream.blocks[(size_t) (r & stream.mask)];
        total += block.frameCount;
        if (block.endOfStream)
            return std::numeric_limits<int>::max();
    }

    return (int) std::min<std::int64_t> (std::max<std::int64_t> (total, 0), std::numeric_limits<int>::max());
}

int ReferencePlayer::readStream (PlayerStream& stream, float* left, float* right, int numFrames,
                                 double* newPosition) noexcept
{
    const auto rate = sampleRate.load (std::memory_order_relaxed);
    int filled = 0;

    while (filled < numFrames && ! stream.ended)
    {
        const auto r = stream.readCount.load (std::memory_order_relaxed);
        if (r == stream.writeCount.load (std::memory_order_acquire))
            break;

        const auto& block = stream.blocks[(size_t) (r & stream.mask)];
        const auto n = std::min (block.frameCount - stream.readOffset, numFrames - filled);
        if (n > 0)
        {
            std::memcpy (left + filled, block.left + stream.readOffset, sizeof (float) * (size_t) n);
            std::memcpy (right + filled, block.right + stream.readOffset, sizeof (float) * (size_t) n);
            stream.readOffset += n;
            filled += n;
        }

        if (newPosition != nullptr)
            *newPosition = block.position + stream.readOffset / rate;

        if (stream.readOffset >= block.frameCount)
        {
            const bool last = block.endOfStream;
            stream.readOffset = 0;
            stream.readCount.store (r + 1, std::memory_order_release);
            if (last)
                stream.ended = true;
        }
    }

    return filled;
}

void ReferencePlayer::publishPosition (double value) noexcept
{
    // Compare-exchange from the value this thread stored last: when the worker has cleared the
    // position meanwhile, its -1 stays and the stream reset that came with it follows.
    auto expected = publishedPosition;
    if (position.compare_exchange_strong (expected, value))
        publishedPosition = value;
    else
        publishedPosition = expected;
}

void ReferencePlayer::dropStreams() noexcept
{
    const bool held = currentStream >= 0 || fadingStream >= 0;
    streams[0].inUse.store (false);
    streams[1].inUse.store (false);
    currentStream = fadingStream = -1;
    ended.store (false);

    // A start that found both streams held waits for them.
    if (held)
        wakeEvent.signal();
}

void ReferencePlayer::releaseFadingStream() noexcept
{
    streams[fadingStream].inUse.store (false);
    fadingStream = -1;
    wakeEvent.signal();
}

void ReferencePlayer::claimStream (int k, double positionNow, double rate) noexcept
{
    auto& claimed = streams[k];
    claimed.inUse.store (true);
    publishedPosition = positionNow;
    claimed.readOffset = 0;
    claimed.ended = false;

    // A restart after parking joins the running playback where it has got to.
    const auto r = claimed.readCount.load (std::memory_order_relaxed);
    if (claimed.resume && currentStream >= 0 && r != claimed.writeCount.load (std::memory_order_acquire))
    {
        auto d = std::llround ((positionNow - claimed.blocks[(size_t) (r & claimed.mask)].position) * rate);
        if (d > 0 && d < (long long) (maxCatchUpSeconds * rate))
        {
            while (d > 0)
            {
                const auto rc = claimed.readCount.load (std::memory_order_relaxed);
                if (rc == claimed.writeCount.load (std::memory_order_acquire))
                    break;
                const auto& block = claimed.blocks[(size_t) (rc & claimed.mask)];
                if (block.endOfStream)
                    break;
                const auto n = (int) std::min<long long> (block.frameCount - claimed.readOffset, d);
                claimed.readOffset += n;
                d -= n;
                if (claimed.readOffset >= block.frameCount)
                {
                    claimed.readOffset = 0;
                    claimed.readCount.store (rc + 1, std::memory_order_release);
                }
            }
        }
    }

    // A new start shows where it begins at once, also while the transport is stopped and nothing
    // is read; a restart after parking goes on from the position that was running.
    if (! claimed.resume && r != claimed.writeCount.load (std::memory_order_acquire))
        publishPosition (claimed.blocks[(size_t) (r & claimed.mask)].position);

    if (currentStream >= 0)
    {
        fadingStream = currentStream;
        fadePosition = 0;
        fadeLength = std::max (1, (int) std::lround (streamCrossfadeSeconds * rate));
    }

    currentStream = k;
    ended.store (false);
}

void ReferencePlayer::renderSubBlock (float* left, float* right, int numFrames, bool wanted, bool transportStopped) noexcept
{
    numFrames = juce::jlimit (0, maxSubBlockFrames, numFrames);
    const auto rate = sampleRate.load (std::memory_order_relaxed);

    if (const auto resets = resetStreams.load(); resets != seenResets)
    {
        dropStreams();
        seenResets = resets;
    }

    constexpr std::int64_t idleCap = std::int64_t (1) << 40;
    idleSamples = wanted ? 0 : std::min (idleSamples + numFrames, idleCap);
    keepAlive.store (keepAliveSeconds * rate > (double) idleSamples);

    std::fill_n (left, numFrames, 0.0f);
    std::fill_n (right, numFrames, 0.0f);

    auto k = offeredStream.load();
    if (k >= 0 && k != currentStream && fadingStream < 0 && offeredStream.compare_exchange_strong (k, -1))
    {
        // Position first, then the reset count: a -1 read here belongs to a reset that the count
        // read after it includes, so a stream that started after that reset may overwrite it.
        const auto positionNow = position.load();
        const auto resets = resetStreams.load();
        if (resets != seenResets)
        {
            dropStreams();
            seenResets = resets;
        }
        auto& claimed = streams[k];
        if (claimed.resets == resets)
            claimStream (k, positionNow, rate);
        // else: offered before a clear or a failed load; it is never played.
    }

    // Nothing is heard while the transport is stopped, so a stream fading out is let go at once:
    // a fade waiting for the transport would keep the stream from the worker, and a start asked
    // for meanwhile would begin only after the transport rolled.
    if (transportStopped && fadingStream >= 0)
        releaseFadingStream();

    if (transportStopped || currentStream < 0)
        return;

    auto& stream = streams[currentStream];
    double newPosition = -1.0;
    readStream (stream, left, right, numFrames, &newPosition);

    int done = 0;
    while (fadingStream >= 0 && done < numFrames)
    {
        const auto chunk = std::min ({ numFrames - done, maxSubBlockFrames, fadeLength - fadePosition });
        auto* fadeLeft = fadeScratch.data();
        auto* fadeRight = fadeLeft + maxSubBlockFrames;
        std::fill_n (fadeLeft, chunk, 0.0f);
        std::fill_n (fadeRight, chunk, 0.0f);
        readStream (streams[fadingStream], fadeLeft, fadeRight, chunk, nullptr);

        for (int j = 0; j < chunk; ++j)
        {
            const auto theta = halfPi * (fadePosition + j + 1) / (fadeLength + 1);
            const auto a = (float) std::sin (theta);
            const auto b = (float) std::cos (theta);
            left[done + j] = left[done + j] * a + fadeLeft[j] * b;
            right[done + j] = right[done + j] * a + fadeRight[j] * b;
        }

        fadePosition += chunk;
        done += chunk;

        if (fadePosition >= fadeLength)
            releaseFadingStream();
    }

    if (newPosition >= 0.0)
        publishPosition (newPosition);
    ended.store (stream.ended);
}

} // namespace quenlis
