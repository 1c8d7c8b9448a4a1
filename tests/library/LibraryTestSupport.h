#pragma once

#include "engine/CurveFile.h"
#include "support/CurveFixtures.h"
#include "library/LibraryService.h"
#include "support/MessageLoopStep.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <functional>


namespace quenlis::test
{

/** Runs the message loop for a while (timers, async calls, change messages), and at least
    until every message posted before the call has been delivered, however slow the machine. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

/** Runs the message loop until done() or the time-out; done() at the end. The default bounds
    only a test that would hang: the wait ends as soon as the event happens. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! done() && juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

    return done();
}

/** Counts change messages. */
struct ChangeCounter final : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override  { ++count; }
    int count = 0;
};

/** A small curve with the header fields the library lists. */
inline ReferenceCurve makeCurve (const juce::String& id, const juce::String& name)
{
    ReferenceCurve c;
    c.id = id;
    c.name = name;
    c.colour = "#112233";
    c.integrated = -12.0;
    c.durationSeconds = 180.0;
    c.analysisVersion = 2;
    c.sourcePath = "/music/" + name + ".wav";
    c.created = "2026-12-16T10:00:00Z";
    return c;
}

/** Writes a curve file directly, as another program or the file manager would. */
inline juce::File writeCurve (const juce::File& file, const juce::String& id, const juce::String& name)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (saveCurveFile (makeCurve (id, name), file));
    return file;
}

/** Rewrites a file's settings.json text as another process would (a new inode). */
inline void writeSettingsText (const juce::String& text)
{
    const auto file = Settings::file();
    file.getParentDirectory().createDirectory();
    juce::TemporaryFile temp (file);
    ASSERT_TRUE (temp.getFile().replaceWithText (text));
    ASSERT_TRUE (temp.overwriteTargetFileWithTemporary());
}

} // namespace quenlis::test
