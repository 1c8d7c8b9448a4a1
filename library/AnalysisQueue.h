#pragma once

#include "AnalysisJob.h"
#include "JobPool.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace quenlis
{

/** The analysis jobs of the process: it registers and queues them on a pool of two threads,
    keeps their records (progress, partial and final curve, outcome, the user's save request)
    and hands a finished curve over once for saving. It tells its owner on the message thread
    when a job's progress moved (one notice waiting at a time, however often the job reports)
    and when a job has finished.

    Message thread, except progress (any thread) and the pool threads, which touch only the job
    records under their mutex.
*/
class AnalysisQueue
{
public:
    static constexpr int jobThreads = 2;

    /** Called on the message thread after a job has finished, with its record. */
    using FinishedCallback = std::function<void (int id, const JobState& record)>;

    /** body runs every job (pool thread); destruction waits stopTimeoutMs for running jobs. */
    AnalysisQueue (AnalysisFunction body, int stopTimeoutMs,
                   std::function<void()> onProgress, FinishedCallback onFinished);

    /** Asks every job to stop and waits for them up to the stop timeout. */
    ~AnalysisQueue();

    /** Registers and queues the analysis of an audio file; the job's id (1, 2, 3 ...). */
    int start (const juce::File& file);

    /** A copy of a job's record; empty for an unknown or cancelled id. Any thread. */
    std::optional<JobState> progress (int id) const;

    /** Stops a job and forgets its record and result. */
    void cancel (int id);

    /** Takes the user's save request for a job; once the job has finished without error, its
        curve to save (handed out only once), else nothing and the save waits for the end. */
    std::optional<ReferenceCurve> takeCurveToSave (int id, const SaveRequest& request);

    /** Records how the save of a job's curve went. */
    void recordSave (int id, const SaveOutcome& outcome);

private:
    /** The job records, shared with the pool's jobs so that a job outliving the queue never
        touches a destroyed mutex or map. */
    struct Registry
    {
        std::mutex mutex;
        std::map<int, JobState> jobs;
        std::map<int, std::shared_ptr<std::atomic<bool>>> cancelFlags;
        std::map<int, std::optional<ReferenceCurve>> finishedCurves;
        int nextJobId = 1;
        std::atomic<bool> progressPosted { false };     // a progress notice waits on the message thread
    };

    class Job;

    void deliver (int id, AnalysisResult result);
    void progressArrived();

    const AnalysisFunction analyse;
    const int jobStopTimeoutMs;
    const std::function<void()> onProgress;
    const FinishedCallback onFinished;
    std::shared_ptr<Registry> registry = std::make_shared<Registry>();
    JobPool pool { jobThreads };

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalysisQueue)
    JUCE_DECLARE_NON_COPYABLE (AnalysisQueue)
};

} // namespace quenlis
