#include "SettingsStore.h"

#include "FileStatus.h"

#include <cmath>

namespace quenlis
{

SettingsStore::SettingsStore()
    : settings (Settings::load (Settings::file())),
      signature (fileSignature (Settings::file().getFullPathName())),
      displayTimer ([this] { displayTimerFired(); })
{
}

SettingsStore::~SettingsStore()
{
    flushDisplayDefaults();
}

bool SettingsStore::reloadIfChanged()
{
    const auto file = Settings::file();
    const auto now = fileSignature (file.getFullPathName());

    if (now == signature)
        return false;

    signature = now;
    settings = Settings::load (file);
    return true;
}

bool SettingsStore::setSettings (const Settings& newSettings)
{
    settings = newSettings;

    // A file that exists but can't be read is somebody's work: keep a copy before replacing it.
    const auto file = Settings::file();

    if (Settings::fileIsUnreadable (file))
        file.copyFileTo (file.getSiblingFile ("settings.json.unreadable").getNonexistentSibling (false));

    const auto saved = newSettings.save();
    signature = fileSignature (file.getFullPathName());
    return saved;
}

void SettingsStore::setDisplayDefaults (const juce::var& defaults)
{
    settings.displayDefaults = defaults;
    pendingDisplayDefaults = defaults;
    displayDeadlineMs = juce::Time::getMillisecondCounterHiRes() + displayDefaultsDelayMs;
    displayTimer.startTimer (displayDefaultsDelayMs);
}

void SettingsStore::displayTimerFired()
{
    // A restarted framework timer may fire early (it counts from its thread's last wake-up):
    // wait out the rest of the delay.
    const auto remainingMs = displayDeadlineMs - juce::Time::getMillisecondCounterHiRes();

    if (remainingMs >= 1.0)
        displayTimer.startTimer ((int) std::ceil (remainingMs));
    else
        flushDisplayDefaults();
}

void SettingsStore::flushDisplayDefaults()
{
    displayTimer.stopTimer();

    if (pendingDisplayDefaults.isVoid())
        return;

    const auto file = Settings::file();
    const auto pending = pendingDisplayDefaults;
    pendingDisplayDefaults = juce::var();

    // An automatic write never replaces a file it can't read: its keys would be lost.
    if (Settings::fileIsUnreadable (file))
        return;

    auto fresh = Settings::load (file);
    fresh.displayDefaults = pending;
    fresh.save();
}

} // namespace quenlis
