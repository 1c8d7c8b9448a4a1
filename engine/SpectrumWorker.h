#pragma once

#include "AnalysisFeed.h"
#include "AnalysisThread.h"
#include "FrameTriple.h"
#include "LiveSpectrumState.h"
#include "SpectrumAnalyser.h"
#include "SpectrumFrame.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace quenlis
{

/** One instance's live analysis of the mix it passes through. The audio thread pushes into
    feed and sets the control atomics; the worker's time slices on the shared AnalysisThread
    drain the feed, run the analyser and the live accumulation under mutex, and publish
    SpectrumFrames and ScopeFrames that the message thread takes without locks.
*/
class SpectrumWorker : public juce::TimeSliceClient
{
public:
    static constexpr int chunkSize = AnalysisFeed::maxReadFrames;
    static constexpr int idleSliceMs = 500;       // no analysis wanted: wake() calls sooner
    static constexpr int emptySliceMs = 10;       // nothing waiting
    static constexpr int partialSliceMs = 5;      // some data was waiting
    static constexpr int silentSliceMs = 20;      // only digital silence was waiting: a signal
                                                  // that starts is still seen within a 30 Hz frame
    static constexpr double scopeRate = 24000.0;  // Hz of scope points before the 768 cap

    SpectrumWorker();
    ~SpectrumWorker() override;

    /** Unregisters, prepares analyser, live state and feed for the rate under the mutex, and
        registers again. Returns false, leaving the worker unregistered and idle, for a rate
        the analyser refuses. Message or host thread; never the audio thread. */
    bool prepare (double sampleRate);

    int useTimeSlice() override;

    /** Has the analysis thread call the worker at once, as when analysis becomes wanted, instead
        of at the end of its idle slice. Message or host thread; never the audio thread. */
    void wake();

    //  Written by the processor (the audio or message thread).
    AnalysisFeed feed;
    std::atomic<bool> analysisWanted { false };
    std::atomic<bool> spectrumWanted { false };
    std::atomic<bool> scopeWanted { false };
    std::atomic<int> responseMode { 1 };
    std::atomic<int> meterResetCount { 0 };
    std::atomic<bool> meterMeasuring { true };

    //  Read by the editor.
    FrameTriple<SpectrumFrame> spectrumFrames;
    FrameTriple<ScopeFrame> scopeFrames;

private:
    void restart();

    std::shared_ptr<AnalysisThread> thread;
    std::mutex mutex;
    SpectrumAnalyser analyser;
    LiveSpectrumState live;
    std::vector<float> chunkLeft, chunkRight;
    int scopeDecimation = 4;
    bool prepared = false;
    bool wasActive = false;
    bool lastSpectrumWanted = false;
    int lastResponseMode = 99;
    int lastResetCount = 0;

    JUCE_DECLARE_NON_COPYABLE (SpectrumWorker)
};

} // namespace quenlis
