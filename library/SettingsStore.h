#pragma once

#include "Settings.h"
#include "TimedCallback.h"

namespace quenlis
{

/** The live settings of the process and their file: it loads settings.json, saves new settings,
    notices when another process rewrote the file, and writes changed display defaults 400 ms
    after the last of a burst of changes. It announces nothing; its owner does.

    Message thread only.
*/
class SettingsStore
{
public:
    static constexpr int displayDefaultsDelayMs = 400;

    /** Loads settings.json. */
    SettingsStore();

    /** Writes pending display defaults. */
    ~SettingsStore();

    const Settings& getSettings() const noexcept       { return settings; }

    /** True while changed display defaults wait for their write. */
    bool hasPendingDisplayDefaults() const noexcept    { return ! pendingDisplayDefaults.isVoid(); }

    /** Stores and saves new settings. False when the file could not be written: the settings
        still hold for this process, and the next call tries again. */
    bool setSettings (const Settings& newSettings);

    /** Takes new display defaults: into the settings at once, into the file 400 ms after the
        last of a burst of changes. */
    void setDisplayDefaults (const juce::var& defaults);

    /** Writes pending display defaults into the file as it is now, changing nothing else. */
    void flushDisplayDefaults();

    /** Loads settings.json again when it changed since it was last read or written here; true
        when it did. */
    bool reloadIfChanged();

private:
    void displayTimerFired();

    Settings settings;
    juce::String signature;             // of settings.json when last read or written here
    juce::var pendingDisplayDefaults;
    double displayDeadlineMs = 0;       // high-resolution ms counter of the pending write
    TimedCallback displayTimer;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};

} // namespace quenlis
