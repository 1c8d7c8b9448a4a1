#include "ReferencePlayer.h"

#include "PlayerWorker.h"
#include "library/AudioFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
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
ReferencePlayer::ReferencePlayer()
    : worker (std::make_unique<PlayerWorker> (*this))
{
    registerAudioFormats (formatManager);
}

ReferencePlayer::~ReferencePlayer()
{
    worker.reset();     // stops the thread and closes the file before anything it reads goes
}

void ReferencePlayer::prepare (double newSampleRate)
{
    worker->stop();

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
    transportFadeLength = std::max (1, (int) std::lround (transportFadeSeconds * rate));
    transportFadeFrames = transportFadeLength;
    rolledLast = true;
    stopPeekFrames = 0;
    worker->prepare();
    publishedPosition = position.load();
    seenResets = resetStreams.load();

    // Playback resumes where it was, at the new rate.
    if (worker->hasFile())
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        if (! pendingSeek && ! pendingLoad)
        {
            request = worker->continuing (position.load());
            pendingSeek = true;
        }
    }

    worker->start();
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
bool ReferencePlayer::isWorkerAsleep() const noexcept
{
    return worker->isAsleep();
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

int ReferencePlayer::peekStream (const PlayerStream& stream, float* left, float* right, int numFrames,
                                 int skip) const noexcept
{
    // Blocks between the read and write counts stay as they are until the reader moves on.
    if (stream.ended)
        return 0;

    const auto w = stream.writeCount.load (std::memory_order_acquire);
    auto offset = (std::int64_t) stream.readOffset + skip;
    int filled = 0;

    for (auto r = stream.readCount.load (std::memory_order_relaxed); r < w && filled < numFrames; ++r)
    {
        const auto& block = stream.blocks[(size_t) (r & stream.mask)];

        if (offset < block.frameCount)
        {
            const auto from = (int) offset;
            const auto n = std::min (block.frameCount - from, numFrames - filled);
            std::memcpy (left + filled, block.left + from, sizeof (float) * (size_t) n);
            std::memcpy (right + filled, block.right + from, sizeof (float) * (size_t) n);
            filled += n;
            offset = 0;
        }
        else
        {
            offset -= block.frameCount;
        }

        if (block.endOfStream)
            break;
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

void ReferencePlayer::dropStreams (int keepHeld) noexcept
{
    const bool held = currentStream >= 0 || fadingStream >= 0;

    for (int k = 0; k < (int) std::size (streams); ++k)
        if (k != keepHeld)
            streams[k].inUse.store (false);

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

    bool claimed = false;
    const auto k = offeredStream.load();
    if (k >= 0 && k != currentStream && fadingStream < 0)
    {
        // Held before the offer is taken back: the worker, which looks at the offer first, never
        // finds the stream free in between and starts filling it again.
        streams[k].inUse.store (true);

        if (auto offered = k; offeredStream.compare_exchange_strong (offered, -1))
        {
            // Position first, then the reset count: a -1 read here belongs to a reset that the
            // count read after it includes, so a stream that started after that reset may
            // overwrite it.
            const auto positionNow = position.load();
            const auto resets = resetStreams.load();
            if (resets != seenResets)
            {
                dropStreams (k);
                seenResets = resets;
            }
            if (streams[k].resets == resets)
            {
                claimStream (k, positionNow, rate);
                claimed = true;
            }
            else
            {
                streams[k].inUse.store (false);     // offered before a clear or a failed load: never played
            }
        }
        else
        {
            streams[k].inUse.store (false);
        }
    }

    if (transportStopped)
    {
        // Only what was heard fades out: a first block that finds the transport stopped, or a
        // start claimed while it stands, begins silent and fades in on the next roll.
        if (rolledLast)
        {
            stopPeekFrames = 0;
            if (currentStream < 0)
                transportFadeFrames = 0;
        }

        rolledLast = false;

        if (claimed)
            transportFadeFrames = 0;

        // Nothing but the fade-out is heard while the transport is stopped, so a stream fading out
        // is let go at once: a crossfade waiting for the transport would keep the stream from the
        // worker, and a start asked for meanwhile would begin only after the transport rolled.
        if (fadingStream >= 0)
            releaseFadingStream();

        if (currentStream >= 0 && transportFadeFrames > 0)
            fadeOutAfterStop (left, right, numFrames);
        else
            transportFadeFrames = 0;

        return;
    }

    rolledLast = true;

    if (currentStream < 0)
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

    if (transportFadeFrames < transportFadeLength)
        rampTransportFade (left, right, numFrames, true);

    if (newPosition >= 0.0)
        publishPosition (newPosition);
    ended.store (stream.ended);
}

void ReferencePlayer::fadeOutAfterStop (float* left, float* right, int numFrames) noexcept
{
    peekStream (streams[currentStream], left, right, numFrames, stopPeekFrames);
    stopPeekFrames += numFrames;
    rampTransportFade (left, right, numFrames, false);
}

void ReferencePlayer::rampTransportFade (float* left, float* right, int numFrames, bool up) noexcept
{
    // Equal-power, and the fade moves before each frame is used, as the A/B crossfade does.
    const auto length = transportFadeLength;
    auto frames = transportFadeFrames;

    for (int i = 0; i < numFrames; ++i)
    {
        frames = up ? std::min (length, frames + 1) : std::max (0, frames - 1);
        const auto g = (float) std::sin (halfPi * frames / length);
        left[i] *= g;
        right[i] *= g;
    }

    transportFadeFrames = frames;
}

} // namespace quenlis
