#include "AnalysisQueue.h"

#include <algorithm>

namespace quenlis
{

//==============================================================================
/** One analysis on the pool. It holds the job records itself, and reaches the queue only
    through a weak reference on the message thread. */
class AnalysisQueue::Job final
{
public:
    Job (std::shared_ptr<Registry> registryToUse, juce::WeakReference<AnalysisQueue> queueToUse, int jobId,
         juce::String pathToAnalyse, std::shared_ptr<std::atomic<bool>> flag, AnalysisFunction body)
        : registry (std::move (registryToUse)),
          queue (std::move (queueToUse)),
          id (jobId),
          path (std::move (pathToAnalyse)),
          cancelFlag (std::move (flag)),
          analyse (std::move (body))
    {
    }

    void run (const std::atomic<bool>& stopRequested)
    {
        const AnalysisCancelled cancelled = [this, &stopRequested] { return cancelFlag->load() || stopRequested.load(); };

        const AnalysisProgress progress = [records = registry, weak = queue, jobId = id] (double value, const ReferenceCurve& partial)
        {
            auto copy = std::make_shared<ReferenceCurve> (partial);
            std::vector<WindowRecord>().swap (copy->windows);

            {
                const std::lock_guard<std::mutex> lock (records->mutex);

                if (auto job = records->jobs.find (jobId); job != records->jobs.end())
                {
                    job->second.progress = value;
                    job->second.curve = std::move (copy);
                }
            }

            if (! records->progressPosted.exchange (true))
                juce::MessageManager::callAsync ([weak]
                {
                    if (auto* q = weak.get())
                        q->progressArrived();
                });
        };

        auto result = std::make_shared<AnalysisResult> (analyse ? analyse (path, progress, cancelled) : AnalysisResult {});

        juce::MessageManager::callAsync ([weak = queue, jobId = id, result]
        {
            if (auto* q = weak.get())
                q->deliver (jobId, std::move (*result));
        });
    }

private:
    std::shared_ptr<Registry> registry;
    juce::WeakReference<AnalysisQueue> queue;
    const int id;
    const juce::String path;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    AnalysisFunction analyse;
};

//==============================================================================
AnalysisQueue::AnalysisQueue (AnalysisFunction body, int stopTimeoutMs,
                              std::function<void()> onProgressToUse, FinishedCallback onFinishedToUse)
    : analyse (std::move (body)),
      jobStopTimeoutMs (stopTimeoutMs),
      onProgress (std::move (onProgressToUse)),
      onFinished (std::move (onFinishedToUse))
{
}

AnalysisQueue::~AnalysisQueue()
{
    {
        // The flags are shared with the jobs; reading the map needs the lock only against a
        // pool thread, and none of them takes it for long.
        const std::lock_guard<std::mutex> lock (registry->mutex);

        for (auto& flag : registry->cancelFlags)
            flag.second->store (true);
    }

    pool.stopJobs (jobStopTimeoutMs);
    masterReference.clear();
    // A job that outlived the wait is disowned by now; the pool still joins its thread.
}

int AnalysisQueue::start (const juce::File& file)
{
    auto flag = std::make_shared<std::atomic<bool>> (false);
    int id = 0;

    {
        const std::lock_guard<std::mutex> lock (registry->mutex);
        id = registry->nextJobId++;

        JobState state;
        state.file = file.getFullPathName();
        state.title = file.getFileNameWithoutExtension();
        registry->jobs[id] = std::move (state);
        registry->cancelFlags[id] = flag;
    }

    pool.add ([job = std::make_shared<Job> (registry, this, id, file.getFullPathName(), flag, analyse)]
              (const std::atomic<bool>& stopRequested) { job->run (stopRequested); });
    return id;
}

std::optional<JobState> AnalysisQueue::progress (int id) const
{
    const std::lock_guard<std::mutex> lock (registry->mutex);

    if (auto job = registry->jobs.find (id); job != registry->jobs.end())
        return job->second;

    return std::nullopt;
}

void AnalysisQueue::cancel (int id)
{
    const std::lock_guard<std::mutex> lock (registry->mutex);

    if (auto flag = registry->cancelFlags.find (id); flag != registry->cancelFlags.end())
        flag->second->store (true);

    registry->jobs.erase (id);
    registry->finishedCurves.erase (id);
}

void AnalysisQueue::progressArrived()
{
    // Cleared before the owner reads the records: a later report posts a new notice.
    registry->progressPosted.store (false);

    if (onProgress)
        onProgress();
}

void AnalysisQueue::deliver (int id, AnalysisResult result)
{
    JobState copy;

    {
        const std::lock_guard<std::mutex> lock (registry->mutex);
        auto job = registry->jobs.find (id);

        if (job == registry->jobs.end())
            return;

        auto& state = job->second;
        state.finished = true;
        state.progress = 1.0;
        state.message = outcomeMessage (result.outcome);

        if (result.outcome == AnalysisOutcome::success && result.curve)
        {
            const auto& curve = *result.curve;
            state.integrated = curve.integrated;
            state.windowCount = (std::int32_t) curve.windowLoudness.size();
            state.windowsUsed = (std::int32_t) std::count_if (curve.windowLoudness.begin(), curve.windowLoudness.end(),
                                                              [&] (float l) { return l > curve.absoluteGate && l > curve.integrated + curve.relativeGate; });
            state.curve = std::make_shared<const ReferenceCurve> (curve);
            registry->finishedCurves[id] = std::move (result.curve);
        }
        else
        {
            registry->finishedCurves[id] = std::nullopt;
        }

        copy = state;
    }

    if (onFinished)
        onFinished (id, copy);
}

std::optional<ReferenceCurve> AnalysisQueue::takeCurveToSave (int id, const SaveRequest& request)
{
    const std::lock_guard<std::mutex> lock (registry->mutex);
    auto job = registry->jobs.find (id);

    if (job == registry->jobs.end())
        return std::nullopt;

    auto& state = job->second;
    state.saveWhenDone = true;
    state.request = request;

    if (request.name.isNotEmpty())
        state.title = request.name;

    if (! state.finished)
        return std::nullopt;

    std::optional<ReferenceCurve> result;

    if (auto finished = registry->finishedCurves.find (id); finished != registry->finishedCurves.end())
    {
        result = std::move (finished->second);
        registry->finishedCurves.erase (finished);
    }

    return result;
}

void AnalysisQueue::recordSave (int id, const SaveOutcome& outcome)
{
    const std::lock_guard<std::mutex> lock (registry->mutex);

    if (auto job = registry->jobs.find (id); job != registry->jobs.end())
    {
        job->second.saved = outcome.saved;
        job->second.savedId = outcome.id;
        job->second.savedName = outcome.name;

        if (outcome.error.isNotEmpty())
            job->second.message = outcome.error;
    }
}

} // namespace quenlis
