/*
 * Tests a record shared between one writer and its readers, where a read made during a write fails
 * and leaves the output as it was. The first test pauses a write half way on a single thread; the
 * second sets three reader threads against a busy writer and counts copies that mix two writes.
 */
#include "plugin/SequenceLocked.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace quenlis;

namespace
{

struct Words
{
    // Each write fills all twelve elements with one number, so a copy taken from two writes shows
    // up as unequal elements.
    std::uint32_t value[12];
};

TEST (SequenceLocked, ReaderFailsWhileTheWriterIsBetweenItsIncrementsAndSucceedsAfter)
{
    SequenceLocked<Words> record;
    Words w {};
    std::fill (std::begin (w.value), std::end (w.value), 7u);
    record.write (w);

    record.beginWriteForTest();
    Words out {};
    EXPECT_FALSE (record.read (out));
    EXPECT_EQ (out.value[0], 0u);       // untouched

    record.endWriteForTest();
    EXPECT_TRUE (record.read (out));
    EXPECT_EQ (out.value[11], 7u);
    EXPECT_EQ (record.getCounter() % 2, 0u);
}

// One writer and several readers: every successful read is one whole record. Also run under
// ThreadSanitizer, which must find no race.
TEST (SequenceLocked, ConcurrentReadersNeverSeeATornRecord)
{
    SequenceLocked<Words> record;
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 }, succeeded { 0 };

    std::vector<std::thread> readers;

    for (int r = 0; r < 3; ++r)
    {
        readers.emplace_back ([&]
        {
            Words out;

            while (! stop.load())
            {
                if (! record.read (out))
                    continue;

                succeeded.fetch_add (1);

                for (auto v : out.value)
                    if (v != out.value[0])
                        torn.fetch_add (1);
            }
        });
    }

    Words w;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    // Makes at least 100000 writes, then carries on until 1000 reads have succeeded or the 30
    // seconds are over, because a writer that never pauses may leave readers few chances.
    for (std::uint32_t i = 1; i <= 100000 || (succeeded.load() < 1000 && std::chrono::steady_clock::now() < deadline); ++i)
    {
        std::fill (std::begin (w.value), std::end (w.value), i);
        record.write (w);
    }

    stop.store (true);

    for (auto& t : readers)
        t.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (succeeded.load(), 0);
}

} // namespace
