#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include "plugin/StandaloneDevice.h"

namespace quenlis
{

/** Keeps an eye on the Standalone app's audio device, about once a second: while no device runs,
    the window's notification line says why and where to choose another; while JACK is the device
    type wanted, it looks for the server and, once it runs, opens the setup again, or the
    server's default clients when JACK was chosen without any, as while no server ran. The
    framework says nothing when a JACK server goes away or no device could be opened, and keeps
    the closed JACK device as its current one.

    The framework saves a choice of no JACK client as it saves JACK chosen while no server runs;
    the watcher tells them apart in the app's settings (noneChosenKey), kept as each change of
    device is announced. Message thread; the audio thread is not touched. */
class StandaloneDeviceWatcher final : private juce::Timer,
                                      private juce::ChangeListener
{
public:
    /** The app's setting that says its saved audio settings are the user's choice of no JACK
        client, rather than JACK chosen before its server ran. */
    static constexpr const char* noneChosenKey = "audioNoneChosen";

    /** Watches the app's device manager and keeps the window's notification text; appSettings
        hold the saved audio settings the manager was started from. Checks at once, so the window
        shows its line from the start. */
    StandaloneDeviceWatcher (juce::AudioDeviceManager& deviceManager, juce::Value& notificationText,
                             juce::PropertySet& appSettings);
    ~StandaloneDeviceWatcher() override;

    /** Reads the device, rejoins JACK if it should, and sets the line; the timer calls it. */
    void check();

private:
    static constexpr int checkIntervalMs = 1000;

    void timerCallback() override  { check(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    AudioDeviceStatus readStatus() const;

    /** Takes what a check or a change read as the last state seen, and keeps in the app's
        settings whether it is a choice of none. */
    void remember (const AudioDeviceStatus& status);
    juce::AudioIODeviceType* findJackType() const;

    /** Rescans the JACK device type and, if the server has a client to join, opens it: the
        clients chosen, or the server's default ones while JACK awaits the server (then kept as
        the choice). */
    void rejoinJack (const AudioDeviceStatus& status);

    juce::AudioDeviceManager& manager;
    juce::Value& notificationText;
    juce::PropertySet& settings;
    bool jackErrorsQuieted = false;

    // What the last check read: JACK without clients is a choice of none only when it follows
    // a JACK choice that named clients, or was saved as one.
    bool firstCheck = true;
    const bool restoredAsNone;
    bool jackAwaited = false;
    juce::String lastChosenType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneDeviceWatcher)
};

} // namespace quenlis
