#include "StandaloneDeviceWatcher.h"

#include <utility>

namespace quenlis
{

namespace
{

/** libjack prints each failed attempt to reach a server to stderr, a few lines each time; the
    framework quiets it only once a JACK device has opened. Looking for a server every second
    would fill the terminal the app was started from. */
void quietJackErrors()
{
    juce::DynamicLibrary jack;

    if (jack.open ("libjack.so.0"))
        if (auto* setErrorFunction = reinterpret_cast<void (*) (void (*) (const char*))> (
                jack.getFunction ("jack_set_error_function")))
            setErrorFunction ([] (const char*) {});
}

} // namespace

StandaloneDeviceWatcher::StandaloneDeviceWatcher (juce::AudioDeviceManager& deviceManager, juce::Value& text,
                                                  juce::PropertySet& appSettings)
    : manager (deviceManager), notificationText (text), settings (appSettings),
      restoredAsNone (appSettings.getBoolValue (noneChosenKey))
{
    check();
    manager.addChangeListener (this);
    startTimer (checkIntervalMs);
}

StandaloneDeviceWatcher::~StandaloneDeviceWatcher()
{
    stopTimer();
    manager.removeChangeListener (this);
}

juce::AudioIODeviceType* StandaloneDeviceWatcher::findJackType() const
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == jackDeviceTypeName)
            return type;

    return nullptr;
}

AudioDeviceStatus StandaloneDeviceWatcher::readStatus() const
{
    AudioDeviceStatus status;
    status.currentType = manager.getCurrentAudioDeviceType();

    if (auto chosen = manager.createStateXml())
    {
        status.chosenType = chosen->getStringAttribute ("deviceType");
        status.chosenNone = setupChoosesNoAudio (*chosen);
        status.jackWithoutClients = setupChoosesJackWithoutClients (*chosen);
    }

    status.jackAwaitsServer = jackChoiceAwaitsServer (status.jackWithoutClients, jackAwaited, firstCheck,
                                                      restoredAsNone, lastChosenType);

    if (auto* jack = findJackType())
        status.jackServerRuns = ! jack->getDeviceNames (true).isEmpty() || ! jack->getDeviceNames (false).isEmpty();

    // A JACK device closes itself on JACK's thread when the server goes; its flags are read here
    // as the framework's settings dialog reads them.
    if (auto* device = manager.getCurrentAudioDevice())
    {
        status.hasDevice = true;
        status.running = device->isOpen() && device->isPlaying();
    }

    return status;
}

void StandaloneDeviceWatcher::check()
{
    auto status = readStatus();

    if (shouldRejoinJack (status))
    {
        // Read again after the scan: whether the server runs, and whether joining it worked.
        jackAwaited = status.jackAwaitsServer;
        rejoinJack (status);
        status = readStatus();
    }

    remember (status);

    const auto* device = manager.getCurrentAudioDevice();
    notificationText = audioDeviceNoticeText (audioDeviceNoticeFor (status),
                                              device != nullptr ? device->getName() : juce::String());
}

void StandaloneDeviceWatcher::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A choice made in the settings dialog is read at once, before the app can quit: whether
    // JACK without clients is a choice of none depends on what was chosen just before it.
    remember (readStatus());
}

void StandaloneDeviceWatcher::remember (const AudioDeviceStatus& status)
{
    firstCheck = false;
    jackAwaited = status.jackAwaitsServer;
    lastChosenType = status.chosenType;

    if (const auto none = jackNoneChosen (status); none != settings.getBoolValue (noneChosenKey))
    {
        if (none)
            settings.setValue (noneChosenKey, true);
        else
            settings.removeValue (noneChosenKey);
    }
}

void StandaloneDeviceWatcher::rejoinJack (const AudioDeviceStatus& status)
{
    auto* jack = findJackType();

    if (jack == nullptr)
        return;

    if (! std::exchange (jackErrorsQuieted, true))
        quietJackErrors();

    // The type's list of clients is the one it made when last scanned: with the server gone, or
    // before it ran. Scanning opens a client for a moment, or fails at once without a server.
    jack->scanForDevices();

    auto setup = manager.getAudioDeviceSetup();
    AudioDeviceNames wanted;

    if (status.currentType == jackDeviceTypeName)
        wanted = { setup.inputDeviceName, setup.outputDeviceName };

    if (wanted.input.isEmpty() && wanted.output.isEmpty() && status.chosenType == jackDeviceTypeName)
        if (auto chosen = manager.createStateXml())
            wanted = setupDeviceNames (*chosen);

    const auto names = jackRejoinNames (wanted, jack->getDeviceNames (true), jack->getDeviceNames (false));

    if (names.input.isEmpty() && names.output.isEmpty())
        return;

    // The stopped device stays the manager's current one and can't be opened again: the manager
    // makes a new one once the old is gone. Closed first, a change of type doesn't wait for it.
    manager.closeAudioDevice();

    // Clients joined for a JACK choice that had none become the choice, and are saved with it.
    const auto keepAsChoice = status.jackAwaitsServer;

    if (status.currentType != jackDeviceTypeName)
    {
        // A change of type opens the type's first clients, or those it last ran with.
        manager.setCurrentAudioDeviceType (jackDeviceTypeName, keepAsChoice);
        setup = manager.getAudioDeviceSetup();
    }

    if (manager.getCurrentAudioDevice() == nullptr
        || setup.inputDeviceName != names.input || setup.outputDeviceName != names.output)
    {
        setup.inputDeviceName = names.input;
        setup.outputDeviceName = names.output;
        manager.setAudioDeviceSetup (setup, keepAsChoice);
    }

    // An open settings dialog shows the device again.
    manager.sendChangeMessage();
}

} // namespace quenlis
