#include "library/JobPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace quenlis
{
namespace
{

TEST (JobPool, RunsEveryJobAndDropsQueuedOnesOnStop)
{
    std::atomic<int> ran { 0 };
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<int> started { 0 };

    JobPool pool (2);

    for (int i = 0; i < 6; ++i)
        pool.add ([&] (const std::atomic<bool>&) { ++ran; });

    // Both threads held by jobs that only end when told: the queued ones behind them never run.
    for (int i = 0; i < 2; ++i)
        pool.add ([&, released] (const std::atomic<bool>& stop)
        {
            ++started;
            while (! stop && released.wait_for (std::chrono::milliseconds (1)) != std::future_status::ready) {}
        });

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (started < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();

    ASSERT_EQ (started, 2);
    EXPECT_EQ (ran, 6);

    pool.add ([&] (const std::atomic<bool>&) { ran += 100; });
    EXPECT_TRUE (pool.stopJobs (-1)) << "the stop flag ends the running jobs";
    EXPECT_EQ (ran, 6) << "the queued job was dropped";
}

// A job that ignores the stop request for longer than any kill limit is waited for, not killed.
TEST (JobPool, DestructionJoinsASlowJob)
{
    std::atomic<bool> finished { false };
    std::atomic<bool> started { false };

    {
        JobPool pool (1);
        pool.add ([&] (const std::atomic<bool>&)
        {
            started = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (800));
            finished = true;
        });

        while (! started)
            std::this_thread::yield();

        EXPECT_FALSE (pool.stopJobs (10)) << "still running after a short wait";
    }

    EXPECT_TRUE (finished);
}

} // namespace
} // namespace quenlis
