#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** The framework's name of its JACK device type. */
inline constexpr const char* jackDeviceTypeName = "JACK";

/** The device name the Standalone app hands the framework's device manager when no audio
    settings are saved, so that it starts on a running JACK server rather than on the first device
    type (ALSA). The manager takes the name as a wildcard and opens the first device type that has
    a device matching it, so the name is a JACK client's that has no wildcard characters and
    matches no device of another type; one with both inputs and outputs comes first. Empty when
    no JACK client qualifies: the framework's own default then. Pure. */
juce::String preferredJackDevice (const juce::StringArray& jackInputs,
                                  const juce::StringArray& jackOutputs,
                                  const juce::StringArray& otherTypesDevices);

/** What the Standalone app's audio device is doing, as its device watcher reads the framework's
    device manager on the message thread. */
struct AudioDeviceStatus
{
    juce::String currentType;  ///< the manager's current device type ("JACK", "ALSA"); empty before any
    juce::String chosenType;   ///< the type of the settings chosen or restored; empty when none are
    bool chosenNone = false;   ///< those settings turn every input and output off
    bool hasDevice = false;    ///< the manager holds a device
    bool running = false;      ///< that device is open and playing
    bool jackServerRuns = false;    ///< the JACK device type, as last scanned, lists a client to join
    bool jackAwaitsServer = false;  ///< JACK is chosen without clients and waits, as jackChoiceAwaitsServer says
    bool jackWithoutClients = false;  ///< the settings chosen or restored choose JACK and name no client
};

/** Which line the app's window shows about its audio device. */
enum class AudioDeviceNotice
{
    none,            ///< the device runs
    noDevice,        ///< no device could be opened (as when a JACK server runs but joining it failed)
    noneChosen,      ///< the settings turn every input and output off
    deviceStopped,   ///< the device stopped
    jackNotRunning,  ///< JACK is wanted and no server runs
    jackStopped      ///< the JACK server went away
};

/** The line for a device status. Pure. */
AudioDeviceNotice audioDeviceNoticeFor (const AudioDeviceStatus& status);

/** The text of a line, in the window's voice; `deviceName` names the device that stopped. Empty
    for `none`. Pure. */
juce::String audioDeviceNoticeText (AudioDeviceNotice notice, const juce::String& deviceName);

/** Whether the app should look for the JACK server and join it: the current or the chosen device
    type is JACK, no device runs, and the settings name a device or JACK awaits the server. Pure. */
bool shouldRejoinJack (const AudioDeviceStatus& status);

/** An input and an output device name, as the device manager's setup holds them. */
struct AudioDeviceNames
{
    juce::String input, output;
};

/** The device names of audio settings as the device manager keeps them (its DEVICESETUP
    element), read as the manager reads them. Pure. */
AudioDeviceNames setupDeviceNames (const juce::XmlElement& deviceSetup);

/** Whether those settings turn every input and output off: no device named, or none of its
    channels on, each way. Pure. */
bool setupChoosesNoAudio (const juce::XmlElement& deviceSetup);

/** Whether settings choose JACK and name no client either way, as the settings dialog keeps JACK
    chosen while no server runs: it has no client to list then. Pure. */
bool setupChoosesJackWithoutClients (const juce::XmlElement& deviceSetup);

/** Whether a JACK choice that names no client waits for the server, to join its default clients
    once it runs, rather than reading as no input or output chosen. It waits when restored from
    saved settings, unless they were saved as the user's choice of none (restoredAsNone), or when
    JACK was just chosen over another device type (or over none); once waiting, it waits until a
    client is joined or something else is chosen. No client chosen in place of JACK clients that
    were: the user's choice of none. Pure. */
bool jackChoiceAwaitsServer (bool choosesJackWithoutClients, bool awaitedBefore, bool restored,
                             bool restoredAsNone, const juce::String& previousChosenType);

/** Whether the settings in use are the user's choice of no JACK client, which the app keeps
    across restarts: JACK chosen without clients and not awaiting the server. Pure. */
bool jackNoneChosen (const AudioDeviceStatus& status);

/** The JACK clients to open on a server that is back: each name asked for that the server has,
    in place of one it lacks the client preferredJackDevice picks, and that client both ways when
    no name is asked for. A direction asked for without a client to open stays empty; both are
    empty when the server has no client to join. Pure. */
AudioDeviceNames jackRejoinNames (const AudioDeviceNames& wanted,
                                  const juce::StringArray& jackInputs,
                                  const juce::StringArray& jackOutputs);

} // namespace quenlis
