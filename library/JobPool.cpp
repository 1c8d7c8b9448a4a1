#include "JobPool.h"

#include <juce_core/juce_core.h>

#include <chrono>

namespace quenlis
{

JobPool::JobPool (int numThreads)
{
    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([this] { run(); });
}

JobPool::~JobPool()
{
    stopJobs (-1);

    {
        const std::lock_guard<std::mutex> lock (mutex);
        closing = true;
    }

    jobWaiting.notify_all();

    for (auto& thread : threads)
        thread.join();
}

void JobPool::add (Job job)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        queue.push_back (std::move (job));
    }

    jobWaiting.notify_one();
}

bool JobPool::stopJobs (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    queue.clear();
    stopRequested = true;

    const auto noneRunning = [this] { return running == 0; };

    if (timeoutMs < 0)
        jobEnded.wait (lock, noneRunning);
    else
        jobEnded.wait_for (lock, std::chrono::milliseconds (timeoutMs), noneRunning);

    return running == 0;
}

void JobPool::run()
{
    juce::Thread::setCurrentThreadName ("Quenlis jobs");
    std::unique_lock<std::mutex> lock (mutex);

    for (;;)
    {
        jobWaiting.wait (lock, [this] { return closing || ! queue.empty(); });

        if (queue.empty())
            return;

        auto job = std::move (queue.front());
        queue.pop_front();
        ++running;
        lock.unlock();

        job (stopRequested);
        job = nullptr;     // whatever the job holds goes before the pool counts it as ended

        lock.lock();
        --running;
        jobEnded.notify_all();
    }
}

} // namespace quenlis
