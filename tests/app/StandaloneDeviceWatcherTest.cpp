#include "formats/StandaloneDeviceWatcher.h"

#include <gtest/gtest.h>

// The device watcher on the framework's own device manager, with two device types standing in
// for ALSA and JACK: a sound card that can go away, and a server whose clients a scan finds only
// while it runs.

using namespace quenlis;

namespace
{

struct FakeType;

/** A device of a fake type: plays from open until its type says it is gone. */
struct FakeDevice final : juce::AudioIODevice
{
    FakeDevice (FakeType& owner, const juce::String& in, const juce::String& out);

    juce::StringArray getOutputChannelNames() override     { return { "1", "2" }; }
    juce::StringArray getInputChannelNames() override      { return { "1", "2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override    { return { 512 }; }
    int getDefaultBufferSize() override                    { return 512; }
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override;
    void close() override                                  { opened = false; }
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* cb) override  { callback = cb; }
    void stop() override                                   { callback = nullptr; }
    bool isPlaying() override                              { return isOpen() && callback != nullptr; }
    juce::String getLastError() override                   { return {}; }
    int getCurrentBufferSizeSamples() override             { return 512; }
    double getCurrentSampleRate() override                 { return 48000.0; }
    int getCurrentBitDepth() override                      { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override  { return inputs; }
    int getOutputLatencyInSamples() override               { return 0; }
    int getInputLatencyInSamples() override                { return 0; }

    FakeType& type;
    juce::String inputName, outputName;
    juce::BigInteger inputs, outputs;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** A device type whose scan finds `present`, as a server that runs or a card plugged in does. */
struct FakeType final : juce::AudioIODeviceType
{
    explicit FakeType (const juce::String& name) : juce::AudioIODeviceType (name) {}

    void scanForDevices() override                          { scanned = present; }
    juce::StringArray getDeviceNames (bool) const override  { return scanned; }
    int getDefaultDeviceIndex (bool) const override         { return 0; }
    bool hasSeparateInputsAndOutputs() const override       { return true; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        auto* fake = dynamic_cast<FakeDevice*> (device);
        return fake == nullptr ? -1 : scanned.indexOf (asInput ? fake->inputName : fake->outputName);
    }

    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
    {
        if (! scanned.contains (out) && ! scanned.contains (in))
            return nullptr;

        return new FakeDevice (*this, in, out);
    }

    juce::StringArray present, scanned;
    bool gone = false;       // the server stopped or the card was pulled: open devices stop
    bool refusing = false;   // devices fail to open though listed
};

FakeDevice::FakeDevice (FakeType& owner, const juce::String& in, const juce::String& out)
    : juce::AudioIODevice (out.isNotEmpty() ? out : in, owner.getTypeName()),
      type (owner), inputName (in), outputName (out)
{
}

juce::String FakeDevice::open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int)
{
    if (type.refusing || type.gone)
        return "cannot open";

    inputs = ins;
    outputs = outs;
    opened = true;
    return {};
}

bool FakeDevice::isOpen()
{
    return opened && ! type.gone;
}

/** The app's device manager with a card and a server, and the window's line. */
struct Devices
{
    Devices()
    {
        auto cardType = std::make_unique<FakeType> ("ALSA");
        auto serverType = std::make_unique<FakeType> (jackDeviceTypeName);
        card = cardType.get();
        server = serverType.get();
        card->present = { "card" };
        manager.addAudioDeviceType (std::move (cardType));
        manager.addAudioDeviceType (std::move (serverType));
    }

    /** Starts as the app does, from saved settings. */
    void restore (const char* setupXml)
    {
        const auto setup = juce::parseXML (setupXml);
        manager.initialise (2, 2, setup.get(), true);
    }

    FakeDevice* device() const  { return dynamic_cast<FakeDevice*> (manager.getCurrentAudioDevice()); }

    bool runs (const char* type, const char* in, const char* out) const
    {
        auto* d = device();
        return d != nullptr && d->isPlaying() && d->getTypeName() == type && d->inputName == in && d->outputName == out;
    }

    juce::String line() const  { return notice.toString(); }

    juce::AudioDeviceManager manager;
    FakeType* card = nullptr;
    FakeType* server = nullptr;
    juce::Value notice;
    juce::PropertySet appSettings;
};

juce::String text (AudioDeviceNotice notice)
{
    return audioDeviceNoticeText (notice, {});
}

TEST (StandaloneDeviceWatcher, JackChosenWithoutAServerJoinsTheServersClientsOnceItRuns)
{
    Devices devices;
    devices.restore (R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="card" audioInputDeviceName="card"/>)");
    StandaloneDeviceWatcher watcher (devices.manager, devices.notice, devices.appSettings);
    ASSERT_TRUE (devices.runs ("ALSA", "card", "card"));

    // As the settings dialog chooses JACK: no client listed, so none named. (Closed first, the
    // change of type doesn't wait for the card.)
    devices.manager.closeAudioDevice();
    devices.manager.setCurrentAudioDeviceType (jackDeviceTypeName, true);
    watcher.check();
    EXPECT_EQ (devices.line(), text (AudioDeviceNotice::jackNotRunning));

    devices.server->present = { "system" };
    watcher.check();
    EXPECT_TRUE (devices.runs ("JACK", "system", "system"));
    EXPECT_EQ (devices.line(), juce::String());

    // The clients joined are the choice now, and saved with it.
    const auto chosen = devices.manager.createStateXml();
    ASSERT_NE (chosen, nullptr);
    EXPECT_EQ (chosen->getStringAttribute ("audioOutputDeviceName"), "system");
}

TEST (StandaloneDeviceWatcher, JackSavedWithoutClientsOpensTheServersClients)
{
    constexpr auto saved = R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="" audioInputDeviceName=""/>)";

    Devices running;
    running.server->present = { "system" };
    running.restore (saved);
    StandaloneDeviceWatcher watcher (running.manager, running.notice, running.appSettings);
    EXPECT_TRUE (running.runs ("JACK", "system", "system"));
    EXPECT_EQ (running.line(), juce::String());

    Devices later;
    later.restore (saved);
    StandaloneDeviceWatcher laterWatcher (later.manager, later.notice, later.appSettings);
    EXPECT_EQ (later.line(), text (AudioDeviceNotice::jackNotRunning));
    later.server->present = { "system" };
    laterWatcher.check();
    EXPECT_TRUE (later.runs ("JACK", "system", "system"));
}

TEST (StandaloneDeviceWatcher, NoJackClientChosenInPlaceOfSomeStaysNone)
{
    Devices devices;
    devices.server->present = { "system" };
    devices.restore (R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>)");
    StandaloneDeviceWatcher watcher (devices.manager, devices.notice, devices.appSettings);
    ASSERT_TRUE (devices.runs ("JACK", "system", "system"));

    auto none = devices.manager.getAudioDeviceSetup();
    none.inputDeviceName = none.outputDeviceName = {};
    devices.manager.setAudioDeviceSetup (none, true);

    for (int i = 0; i < 2; ++i)
    {
        watcher.check();
        EXPECT_EQ (devices.device(), nullptr);
        EXPECT_EQ (devices.line(), text (AudioDeviceNotice::noneChosen));
    }
}

// No client chosen while the server runs is saved as the framework saves JACK chosen before its
// server ran; the app's setting tells them apart, so the choice of none is kept across a restart
// and JACK chosen again is a choice of clients once more.
TEST (StandaloneDeviceWatcher, NoJackClientChosenStaysNoneAfterARestart)
{
    Devices before;
    before.server->present = { "system" };
    before.restore (R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>)");
    auto watcher = std::make_unique<StandaloneDeviceWatcher> (before.manager, before.notice, before.appSettings);

    // As the settings dialog chooses "<< none >>" for both: told at once, no check needed.
    auto none = before.manager.getAudioDeviceSetup();
    none.inputDeviceName = none.outputDeviceName = {};
    before.manager.setAudioDeviceSetup (none, true);
    before.manager.dispatchPendingMessages();
    EXPECT_TRUE (before.appSettings.getBoolValue (StandaloneDeviceWatcher::noneChosenKey));

    const auto saved = before.manager.createStateXml();
    ASSERT_NE (saved, nullptr);
    watcher.reset();

    Devices after;
    after.server->present = { "system" };
    after.appSettings.setValue (StandaloneDeviceWatcher::noneChosenKey, true);
    after.manager.initialise (2, 2, saved.get(), true);
    StandaloneDeviceWatcher afterWatcher (after.manager, after.notice, after.appSettings);

    for (int i = 0; i < 2; ++i)
    {
        afterWatcher.check();
        EXPECT_EQ (after.device(), nullptr);
        EXPECT_EQ (after.line(), text (AudioDeviceNotice::noneChosen));
    }

    // Clients chosen again: the setting goes, and JACK saved without clients next awaits the server.
    auto clients = after.manager.getAudioDeviceSetup();
    clients.inputDeviceName = clients.outputDeviceName = "system";
    after.manager.setAudioDeviceSetup (clients, true);
    after.manager.dispatchPendingMessages();
    EXPECT_TRUE (after.runs ("JACK", "system", "system"));
    EXPECT_FALSE (after.appSettings.containsKey (StandaloneDeviceWatcher::noneChosenKey));
}

TEST (StandaloneDeviceWatcher, AfterFallingBackRejoinsTheSavedJackClients)
{
    Devices devices;
    devices.restore (R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="b" audioInputDeviceName="b"/>)");
    StandaloneDeviceWatcher watcher (devices.manager, devices.notice, devices.appSettings);
    ASSERT_TRUE (devices.runs ("ALSA", "card", "card"));

    // The card goes while a server with the saved client runs: that client, not the first.
    devices.server->present = { "a", "b" };
    devices.card->gone = true;
    watcher.check();
    EXPECT_TRUE (devices.runs ("JACK", "b", "b"));
    EXPECT_EQ (devices.line(), juce::String());
}

TEST (StandaloneDeviceWatcher, SaysNoDeviceOpenedWhenTheServerRunsButJoiningItFails)
{
    Devices devices;
    devices.server->present = { "system" };
    devices.server->refusing = true;
    devices.restore (R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>)");
    StandaloneDeviceWatcher watcher (devices.manager, devices.notice, devices.appSettings);
    EXPECT_EQ (devices.device(), nullptr);
    EXPECT_EQ (devices.line(), text (AudioDeviceNotice::noDevice));

    // Once joining works, the app joins.
    devices.server->refusing = false;
    watcher.check();
    EXPECT_TRUE (devices.runs ("JACK", "system", "system"));
}

} // namespace
