#pragma once

#include "support/LocalHttpServer.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace quenlis::test
{

/** A stand-in xdg-open, first on PATH for its lifetime, that records its arguments one per
    line in a file, so tests see exactly what a desktop launch passed (and that no shell ran). */
class FakeXdgOpen
{
public:
    /** Makes bin/xdg-open and the record file opened.txt in a folder. */
    explicit FakeXdgOpen (const juce::File& folder)
        : bin (folder.getChildFile ("bin")), log (folder.getChildFile ("opened.txt")),
          path ("PATH", bin.getFullPathName() + ":/usr/bin:/bin")
    {
        const auto script = bin.getChildFile ("xdg-open");
        EXPECT_TRUE (bin.createDirectory());
        EXPECT_TRUE (script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                                             + log.getFullPathName() + "'; done\n", false, false, "\n"));
        EXPECT_TRUE (script.setExecutePermission (true));
    }

    /** What was recorded, once a whole line is there (at most 30 s), then forgotten. */
    juce::String takeOpened()
    {
        for (int i = 0; i < 3000 && ! log.loadFileAsString().endsWithChar ('\n'); ++i)
            juce::Thread::sleep (10);

        const auto text = log.loadFileAsString();
        log.deleteFile();
        return text;
    }

    const juce::File bin, log;

private:
    ScopedEnvironment path;
};

} // namespace quenlis::test
