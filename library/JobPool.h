#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quenlis
{

/** A fixed set of worker threads that run queued jobs in order. Stopping never kills a thread
    (a killed thread takes the host process with it): running jobs are asked to stop through the
    flag they are handed, and every thread is joined.

    Jobs are added and the pool is destroyed on the message thread; jobs run on the pool's threads. */
class JobPool
{
public:
    /** A job's body; it should return soon once the flag reads true. */
    using Job = std::function<void (const std::atomic<bool>& stopRequested)>;

    explicit JobPool (int numThreads);

    /** Stops the jobs, waiting as long as they take, and joins the threads. */
    ~JobPool();

    void add (Job job);

    /** Drops the queued jobs, asks the running ones to stop and waits for them up to timeoutMs
        (for ever when negative). True when no job runs any more. */
    bool stopJobs (int timeoutMs);

private:
    void run();

    std::mutex mutex;
    std::condition_variable jobWaiting, jobEnded;
    std::deque<Job> queue;
    int running = 0;
    bool closing = false;
    std::atomic<bool> stopRequested { false };
    std::vector<std::thread> threads;

    JobPool (const JobPool&) = delete;
    JobPool& operator= (const JobPool&) = delete;
};

} // namespace quenlis
