#include "SpectrumWorker.h"

#include "DigitalSilence.h"

#include <cmath>

namespace quenlis
{

SpectrumWorker::SpectrumWorker()
    : thread (AnalysisThread::getShared()),
      chunkLeft ((size_t) chunkSize, 0.0f),
      chunkRight ((size_t) chunkSize, 0.0f)
{
}

SpectrumWorker::~SpectrumWorker()
{
    thread->removeTimeSliceClient (this);
}

bool SpectrumWorker::prepare (double sampleRate)
{
    thread->removeTimeSliceClient (this);
    const std::lock_guard<std::mutex> lock (mutex);

    prepared = analyser.prepare (sampleRate);
    feed.reset();

    if (! prepared)
        return false;

    live.prepare (sampleRate, analyser.getHop());
    scopeDecimation = std::max (1, (int) std::lround (sampleRate / scopeRate));
    wasActive = false;
    lastSpectrumWanted = false;
    lastResponseMode = 99;
    lastResetCount = meterResetCount.load();
    thread->addTimeSliceClient (this, 0);
    return true;
}

void SpectrumWorker::wake()
{
    thread->moveToFrontOfQueue (this);
}

void SpectrumWorker::restart()
{
    analyser.reset();
    live.reset();
}

int SpectrumWorker::useTimeSlice()
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (! prepared || ! analysisWanted.load())
    {
        wasActive = false;
        return idleSliceMs;
    }

    if (! wasActive)
    {
        feed.skipAll();
        restart();
        wasActive = true;
    }

    const bool wantSpectrum = spectrumWanted.load();
    const bool wantScope = scopeWanted.load();

    if (wantSpectrum && ! lastSpectrumWanted)
        restart();

    lastSpectrumWanted = wantSpectrum;

    if (const int mode = responseMode.load(); mode != lastResponseMode)
    {
        live.setResponseMode (mode);
        lastResponseMode = mode;
    }

    if (const int resets = meterResetCount.load(); resets != lastResetCount)
    {
        lastResetCount = resets;
        analyser.reset();
        live.restartMeasurement();
    }

    live.measuring = meterMeasuring.load();

    bool discontinuity = false;
    const int n = feed.read (chunkLeft.data(), chunkRight.data(), chunkSize, discontinuity);

    if (discontinuity)
        analyser.reset();

    if (n == 0)
        return emptySliceMs;

    // Written back whether or not they change, so the loop runs in vectors.
    for (int i = 0; i < n; ++i)
    {
        const float l = chunkLeft[(size_t) i], r = chunkRight[(size_t) i];
        chunkLeft[(size_t) i] = std::isfinite (l) ? l : 0.0f;
        chunkRight[(size_t) i] = std::isfinite (r) ? r : 0.0f;
    }

    if (wantSpectrum)
    {
        live.loudness.measuring = live.measuring;
        live.loudness.process (chunkLeft.data(), chunkRight.data(), n);
    }

    if (wantScope)
    {
        auto& scope = scopeFrames.writeSlot();
        const int h = scopeDecimation;
        scope.count = std::min (n / h, ScopeFrame::maxPoints);

        for (int j = 0; j < scope.count; ++j)
        {
            const auto i = (size_t) (n - (scope.count - j) * h);
            scope.mid[j] = (chunkLeft[i] + chunkRight[i]) * 0.5f;
            scope.side[j] = (chunkLeft[i] - chunkRight[i]) * 0.5f;
        }

        scopeFrames.publish();
    }

    if (wantSpectrum && analyser.feedLive (chunkLeft.data(), chunkRight.data(), n, live))
    {
        live.buildFrame (spectrumFrames.writeSlot(), feed.getDroppedBlocks());
        spectrumFrames.publish();
    }

    if (n == chunkSize)
        return 0;

    return isDigitalSilence (chunkLeft.data(), chunkRight.data(), n) ? silentSliceMs : partialSliceMs;
}

} // namespace quenlis
