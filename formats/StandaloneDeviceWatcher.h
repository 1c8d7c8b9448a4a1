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
    the closed JACK device as its current one. Message thread; the audio thread is not touched. */
class StandaloneDeviceWatcher final : private juce::Timer
{
public:
    /** Watches the app's device manager and keeps the window's notification text. Checks at
        once, so the window shows its line from the start. */
    StandaloneDeviceWatcher (juce::AudioDeviceManager& deviceManager, juce::Value& notificationText);
    ~StandaloneDeviceWatcher() override;

    /** Reads the device, rejoins JACK if it should, and sets the line; the timer calls it. */
    void check();

private:
    static constexpr int checkIntervalMs = 1000;

    void timerCallback() override  { check(); }
    AudioDeviceStatus readStatus() const;
    juce::AudioIODeviceType* findJackType() const;

    /** Rescans the JACK device type and, if the server has a client to join, opens it: the
        clients chosen, or the server's default ones while JACK awaits the server (then kept as
        the choice). */
    void rejoinJack (const AudioDeviceStatus& status);

    juce::AudioDeviceManager& manager;
    juce::Value& notificationText;
    bool jackErrorsQuieted = false;

    // What the last check read: JACK without clients is a choice of none only when it follows
    // a JACK choice that named clients.
    bool firstCheck = true;
    bool jackAwaited = false;
    juce::String lastChosenType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneDeviceWatcher)
};

} // namespace quenlis
