#include "plugin/StandaloneDevice.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{

juce::StringArray names (std::initializer_list<const char*> list)
{
    juce::StringArray result;
    for (auto* name : list)
        result.add (name);
    return result;
}

struct DeviceCase
{
    const char* what;
    juce::StringArray jackInputs, jackOutputs, others;
    const char* expected;
};

TEST (StandaloneDevice, NamesAJackClientThatNoOtherDeviceTypeMatches)
{
    const DeviceCase cases[] = {
        { "no JACK server", {}, {}, names ({ "default", "HDA Intel PCH" }), "" },
        { "jackd's system ports", names ({ "system" }), names ({ "system" }), names ({ "default" }), "system" },
        { "no ALSA device either", names ({ "system" }), names ({ "system" }), {}, "system" },
        { "a client with inputs and outputs first",
          names ({ "capture-only", "system" }), names ({ "playback-only", "system" }), {}, "system" },
        { "an output alone when none has both", names ({ "mic" }), names ({ "speakers" }), {}, "speakers" },
        { "an input alone when no output qualifies", names ({ "mic" }), {}, {}, "mic" },
        { "a name another type has, in any case, is passed over",
          names ({ "Built-in Audio", "system" }), names ({ "Built-in Audio", "system" }),
          names ({ "built-in audio" }), "system" },
        { "every name taken by another type", names ({ "default" }), names ({ "default" }),
          names ({ "DEFAULT" }), "" },
        { "wildcard characters would match other clients",
          names ({ "out*", "a?b", "system" }), names ({ "out*", "a?b", "system" }), {}, "system" },
        { "a blank name", names ({ " " }), names ({ " " }), {}, "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (preferredJackDevice (c.jackInputs, c.jackOutputs, c.others), juce::String (c.expected)) << c.what;
}

struct StatusCase
{
    const char* what;
    AudioDeviceStatus status;
    AudioDeviceNotice notice;
    bool rejoin;
};

TEST (StandaloneDevice, SaysWhyThereIsNoAudioAndRejoinsJackWhileItIsWanted)
{
    using N = AudioDeviceNotice;

    //  current type, chosen type, chosen none, has device, running, JACK server runs, JACK awaits the server
    const StatusCase cases[] = {
        { "JACK runs", { "JACK", "", false, true, true, true }, N::none, false },
        { "ALSA runs though JACK was chosen (no server at start)", { "ALSA", "JACK", false, true, true }, N::none, false },
        { "the JACK server went away", { "JACK", "", false, true, false }, N::jackStopped, true },
        { "the JACK server went away, JACK chosen", { "JACK", "JACK", false, true, false }, N::jackStopped, true },
        { "JACK chosen, no server and no other device at start", { "JACK", "JACK", false, false, false }, N::jackNotRunning, true },
        { "JACK chosen, the fallback device stopped", { "ALSA", "JACK", false, true, false }, N::deviceStopped, true },
        { "an ALSA device stopped", { "ALSA", "ALSA", false, true, false }, N::deviceStopped, false },
        { "nothing saved, no server, no card", { "", "", false, false, false }, N::noDevice, false },
        { "ALSA chosen, its device gone", { "ALSA", "ALSA", false, false, false }, N::noDevice, false },
        { "no device chosen", { "ALSA", "ALSA", true, false, false }, N::noneChosen, false },
        { "every ALSA channel turned off", { "ALSA", "ALSA", true, true, false }, N::noneChosen, false },
        { "no JACK client chosen in place of those listed", { "JACK", "JACK", true, false, false, true }, N::noneChosen, false },
        { "every JACK channel turned off: a device made, never opened", { "JACK", "JACK", true, true, false, true },
          N::noneChosen, false },

        { "JACK chosen while no server runs, so without clients", { "JACK", "JACK", true, false, false, false, true },
          N::jackNotRunning, true },
        { "JACK without clients awaits a server that runs, joining it failed",
          { "JACK", "JACK", true, false, false, true, true }, N::noDevice, true },
        { "the server runs, the chosen clients could not be opened", { "JACK", "JACK", false, false, false, true },
          N::noDevice, true },
        { "the server is back, none of its clients could be joined", { "JACK", "JACK", false, true, false, true },
          N::noDevice, true },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (audioDeviceNoticeFor (c.status), c.notice) << c.what;
        EXPECT_EQ (shouldRejoinJack (c.status), c.rejoin) << c.what;
    }
}

TEST (StandaloneDevice, JackChosenWithoutClientsAwaitsTheServerUnlessNoneWasChosenInPlaceOfClients)
{
    struct AwaitCase
    {
        const char* what;
        bool withoutClients, awaitedBefore, restored, restoredAsNone;
        const char* previousType;
        bool awaits;
    };

    const AwaitCase cases[] = {
        { "restored from saved settings", true, false, true, false, "", true },
        { "restored, the server running: still its default clients", true, false, true, false, "JACK", true },
        { "restored, saved as a choice of none", true, false, true, true, "", false },
        { "chosen over ALSA", true, false, false, false, "ALSA", true },
        { "chosen over ALSA after a restored choice of none", true, false, false, true, "ALSA", true },
        { "chosen with nothing chosen before", true, false, false, false, "", true },
        { "still waiting", true, true, false, false, "JACK", true },
        { "none chosen in place of JACK clients", true, false, false, false, "JACK", false },
        { "a restored choice of none, checked again", true, false, false, true, "JACK", false },
        { "clients named", false, true, true, false, "ALSA", false },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (jackChoiceAwaitsServer (c.withoutClients, c.awaitedBefore, c.restored, c.restoredAsNone, c.previousType),
                   c.awaits) << c.what;

        AudioDeviceStatus status;
        status.jackWithoutClients = c.withoutClients;
        status.jackAwaitsServer = c.awaits;
        EXPECT_EQ (jackNoneChosen (status), c.withoutClients && ! c.awaits) << c.what;
    }
}

TEST (StandaloneDevice, EachNoticeSaysWhatHappenedAndWhereToChooseAnotherDevice)
{
    using N = AudioDeviceNotice;

    EXPECT_TRUE (audioDeviceNoticeText (N::none, "system").isEmpty());

    const std::pair<N, const char*> said[] = {
        { N::noDevice, "No audio device could be opened." },
        { N::noneChosen, "No audio input or output is chosen." },
        { N::deviceStopped, "The audio device \"USB Audio\" stopped." },
        { N::jackNotRunning, "The JACK server is not running." },
        { N::jackStopped, "The JACK server stopped." },
    };

    for (auto& [notice, what] : said)
    {
        const auto text = audioDeviceNoticeText (notice, "USB Audio");
        EXPECT_TRUE (text.startsWith (what)) << text;
        EXPECT_TRUE (text.endsWith (" in Options > Audio/MIDI Settings.")) << text;
    }

    EXPECT_TRUE (audioDeviceNoticeText (N::deviceStopped, {}).startsWith ("The audio device stopped."));
}

TEST (StandaloneDevice, ReadsTheSavedSetupAsTheDeviceManagerDoes)
{
    struct SetupCase
    {
        const char* what;
        const char* xml;
        AudioDeviceNames names;
        bool noAudio, jackWithoutClients;
    };

    const SetupCase cases[] = {
        { "both named", R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="mic"/>)",
          { "mic", "system" }, false, false },
        { "one name for both", R"(<DEVICESETUP deviceType="ALSA" audioDeviceName="hw:1" audioInputDeviceName="x"/>)",
          { "hw:1", "hw:1" }, false, false },
        { "an output alone", R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""/>)",
          { "", "system" }, false, false },
        { "none named, as the settings dialog keeps JACK chosen while no server runs",
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="" audioInputDeviceName=""/>)",
          {}, true, true },
        { "another type, none named", R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="" audioInputDeviceName=""/>)",
          {}, true, false },
        { "every channel turned off",
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system" audioDeviceInChans="0" audioDeviceOutChans="0"/>)",
          { "system", "system" }, true, false },
        { "inputs off, outputs by default",
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system" audioDeviceInChans="0"/>)",
          { "system", "system" }, false, false },
        { "outputs off, no input device",
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="" audioDeviceOutChans=""/>)",
          { "", "system" }, true, false },
        { "one output channel on",
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="" audioDeviceOutChans="10"/>)",
          { "", "system" }, false, false },
    };

    for (auto& c : cases)
    {
        const auto setup = juce::parseXML (c.xml);
        ASSERT_NE (setup, nullptr) << c.what;
        const auto names = setupDeviceNames (*setup);
        EXPECT_EQ (names.input, c.names.input) << c.what;
        EXPECT_EQ (names.output, c.names.output) << c.what;
        EXPECT_EQ (setupChoosesNoAudio (*setup), c.noAudio) << c.what;
        EXPECT_EQ (setupChoosesJackWithoutClients (*setup), c.jackWithoutClients) << c.what;
    }
}

struct RejoinCase
{
    const char* what;
    AudioDeviceNames wanted;
    juce::StringArray jackInputs, jackOutputs;
    AudioDeviceNames expected;
};

TEST (StandaloneDevice, RejoinsTheClientsAskedForWhereTheServerHasThem)
{
    const auto system = names ({ "system" });

    const RejoinCase cases[] = {
        { "the same clients", { "system", "system" }, system, system, { "system", "system" } },
        { "no server yet", { "system", "system" }, {}, {}, {} },
        { "an output alone stays alone", { "", "system" }, system, system, { "", "system" } },
        { "a client the server lacks gives way to one it has",
          { "usb", "system" }, system, system, { "system", "system" } },
        { "none asked for: the client with both", {}, names ({ "mic", "system" }), names ({ "system" }),
          { "system", "system" } },
        { "none asked for, a server with outputs alone", {}, {}, names ({ "speakers" }), { "", "speakers" } },
        { "nothing to join in one direction", { "system", "system" }, {}, system, { "", "system" } },
    };

    for (auto& c : cases)
    {
        const auto names = jackRejoinNames (c.wanted, c.jackInputs, c.jackOutputs);
        EXPECT_EQ (names.input, c.expected.input) << c.what;
        EXPECT_EQ (names.output, c.expected.output) << c.what;
    }
}

} // namespace
