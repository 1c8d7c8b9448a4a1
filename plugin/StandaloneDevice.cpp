/*
 * Answers questions about audio settings and device status from plain values, without touching a
 * device or keeping anything between calls. One group of functions reads a DEVICESETUP element
 * into names and yes or no answers; another takes an AudioDeviceStatus and gives the window's line
 * or says whether to look for the JACK server. preferredJackDevice picks a client and also serves
 * as the fallback of jackRejoinNames. Since nothing is remembered here, the caller must pass in
 * whether JACK was already awaited and which type was chosen before.
 */
#include "StandaloneDevice.h"

namespace quenlis
{

juce::String preferredJackDevice (const juce::StringArray& jackInputs,
                                  const juce::StringArray& jackOutputs,
                                  const juce::StringArray& otherTypesDevices)
{
    const auto usable = [&] (const juce::String& name)
    {
        if (name.trim().isEmpty() || name.containsAnyOf ("*?"))
            return false;

        // The same comparison the device manager makes.
        for (auto& other : otherTypesDevices)
            if (other.matchesWildcard (name, true))
                return false;

        return true;
    };

    // The output list sets the order: with outputs a, b and inputs b, this returns b although a is
    // listed first.
    for (auto& name : jackOutputs)
        if (jackInputs.contains (name, true) && usable (name))
            return name;

    // Reached when no usable client is in both lists; outputs are tried first, so outputs a and
    // inputs b give a.
    for (auto* names : { &jackOutputs, &jackInputs })
        for (auto& name : *names)
            if (usable (name))
                return name;

    return {};
}

namespace
{

constexpr auto whereToChoose = "Options > Audio/MIDI Settings";

// The two types can differ: after a fallback the current type is ALSA while the settings still
// choose JACK.
bool wantsJack (const AudioDeviceStatus& status)
{
    return status.currentType == jackDeviceTypeName || status.chosenType == jackDeviceTypeName;
}

} // namespace

// The first check that matches wins, so their order matters: a choice of none must be told before
// a missing device, which it causes.
AudioDeviceNotice audioDeviceNoticeFor (const AudioDeviceStatus& status)
{
    if (status.running)
        return AudioDeviceNotice::none;

    // With every channel off the manager makes the device but doesn't open it.
    if (status.chosenNone && ! status.jackAwaitsServer)
        return AudioDeviceNotice::noneChosen;

    // A server that lists clients runs: JACK failed to open for another reason.
    const auto jackGone = ! status.jackServerRuns;

    if (status.hasDevice && status.currentType != jackDeviceTypeName)
        return AudioDeviceNotice::deviceStopped;

    if (status.hasDevice)
        return jackGone ? AudioDeviceNotice::jackStopped : AudioDeviceNotice::noDevice;

    // No device is held here. JACK chosen with no client listed gives jackNotRunning; the same
    // with a client listed gives noDevice, since the server is there.
    return wantsJack (status) && jackGone ? AudioDeviceNotice::jackNotRunning : AudioDeviceNotice::noDevice;
}

juce::String audioDeviceNoticeText (AudioDeviceNotice notice, const juce::String& deviceName)
{
    const juce::String where (whereToChoose);

    switch (notice)
    {
        case AudioDeviceNotice::none:
            return {};
        case AudioDeviceNotice::noDevice:
            return "No audio device could be opened. Choose one in " + where + ".";
        case AudioDeviceNotice::noneChosen:
            return "No audio input or output is chosen. Choose one in " + where + ".";
        case AudioDeviceNotice::deviceStopped:
            return (deviceName.isEmpty() ? juce::String ("The audio device")
                                         : "The audio device \"" + deviceName + "\"")
                   + " stopped. Choose another in " + where + ".";
        case AudioDeviceNotice::jackNotRunning:
            return "The JACK server is not running. Audio starts when it does, or choose another device in "
                   + where + ".";
        case AudioDeviceNotice::jackStopped:
            return "The JACK server stopped. Audio resumes when it is back, or choose another device in "
                   + where + ".";
    }

    // Reached by a value outside the enumeration. The switch has no default, so a compiler can
    // warn when a new notice lacks its case.
    return {};
}

bool shouldRejoinJack (const AudioDeviceStatus& status)
{
    // JACK without clients also counts as none chosen in setupChoosesNoAudio, so jackAwaitsServer
    // has to override that.
    return ! status.running && (! status.chosenNone || status.jackAwaitsServer) && wantsJack (status);
}

AudioDeviceNames setupDeviceNames (const juce::XmlElement& deviceSetup)
{
    // One shared name wins over the separate attributes. A missing attribute reads as an empty
    // name.
    if (auto both = deviceSetup.getStringAttribute ("audioDeviceName"); both.isNotEmpty())
        return { both, both };

    return { deviceSetup.getStringAttribute ("audioInputDeviceName"),
             deviceSetup.getStringAttribute ("audioOutputDeviceName") };
}

bool setupChoosesNoAudio (const juce::XmlElement& deviceSetup)
{
    const auto names = setupDeviceNames (deviceSetup);

    // Channels are saved only when chosen by hand; without them the manager opens its default ones.
    const auto off = [&] (const juce::String& name, const char* channelsAttribute)
    {
        if (name.isEmpty())
            return true;

        if (! deviceSetup.hasAttribute (channelsAttribute))
            return false;

        juce::BigInteger channels;
        // The attribute is a string of binary digits: "11" turns channels 0 and 1 on, "00" or an
        // empty string none.
        channels.parseString (deviceSetup.getStringAttribute (channelsAttribute), 2);
        return channels.isZero();
    };

    return off (names.input, "audioDeviceInChans") && off (names.output, "audioDeviceOutChans");
}

bool setupChoosesJackWithoutClients (const juce::XmlElement& deviceSetup)
{
    const auto names = setupDeviceNames (deviceSetup);
    return deviceSetup.getStringAttribute ("deviceType") == jackDeviceTypeName
           && names.input.isEmpty() && names.output.isEmpty();
}

bool jackChoiceAwaitsServer (bool choosesJackWithoutClients, bool awaitedBefore, bool restored,
                             bool restoredAsNone, const juce::String& previousChosenType)
{
    if (! choosesJackWithoutClients)
        return false;

    if (restored)
        return ! restoredAsNone;

    // Waiting has to carry itself on once the previous type is JACK too. ALSA to JACK without
    // clients starts it; JACK with clients to JACK without doesn't.
    return awaitedBefore || previousChosenType != jackDeviceTypeName;
}

bool jackNoneChosen (const AudioDeviceStatus& status)
{
    return status.jackWithoutClients && ! status.jackAwaitsServer;
}

AudioDeviceNames jackRejoinNames (const AudioDeviceNames& wanted,
                                  const juce::StringArray& jackInputs,
                                  const juce::StringArray& jackOutputs)
{
    // With no other types passed, a client that shares its name with another type's device still
    // qualifies.
    const auto fallback = preferredJackDevice (jackInputs, jackOutputs, {});
    const auto noneAsked = wanted.input.isEmpty() && wanted.output.isEmpty();

    const auto pick = [&] (const juce::String& name, const juce::StringArray& clients) -> juce::String
    {
        // One direction left empty while the other is named stays closed.
        if (name.isEmpty() && ! noneAsked)
            return {};

        if (name.isNotEmpty() && clients.contains (name))
            return name;

        // The fallback may work one way only: with x wanted both ways, no inputs and output a, the
        // result is an empty input and output a.
        return fallback.isNotEmpty() && clients.contains (fallback) ? fallback : juce::String();
    };

    return { pick (wanted.input, jackInputs), pick (wanted.output, jackOutputs) };
}

} // namespace quenlis
