#include "StandaloneApp.h"

#include "plugin/StandaloneDevice.h"

namespace quenlis
{

StandaloneApp::StandaloneApp()
{
    // Where the framework's own standalone application keeps its settings (~/.config/Quenlis.settings).
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    appProperties.setStorageParameters (options);
}

const juce::String StandaloneApp::getApplicationName()     { return juce::CharPointer_UTF8 (JucePlugin_Name); }
const juce::String StandaloneApp::getApplicationVersion()  { return JucePlugin_VersionString; }

juce::String StandaloneApp::preferredDevice (juce::PropertySet& settings)
{
    // The holder restores a saved setup whatever name it is given; the name only matters without.
    if (auto saved = settings.getXmlValue ("audioSetup"); saved != nullptr && saved->hasTagName ("DEVICESETUP"))
        return {};

    // The device types the window's manager will have, scanned as it will scan them.
    juce::AudioDeviceManager probe;
    juce::StringArray jackInputs, jackOutputs, others;
    bool hasJack = false;

    for (auto* type : probe.getAvailableDeviceTypes())
    {
        if (type->getTypeName() == jackDeviceTypeName)
        {
            hasJack = true;
            jackInputs = type->getDeviceNames (true);
            jackOutputs = type->getDeviceNames (false);
        }
        else
        {
            others.addArray (type->getDeviceNames (true));
            others.addArray (type->getDeviceNames (false));
        }
    }

    return hasJack ? preferredJackDevice (jackInputs, jackOutputs, others) : juce::String();
}

void StandaloneApp::initialise (const juce::String&)
{
    auto* settings = appProperties.getUserSettings();
    mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        settings, false, preferredDevice (*settings));
    deviceWatcher = std::make_unique<StandaloneDeviceWatcher> (mainWindow->pluginHolder->deviceManager,
                                                               mainWindow->pluginHolder->getNotificationTextValue(),
                                                               *settings);
    mainWindow->setVisible (true);
}

void StandaloneApp::shutdown()
{
    deviceWatcher = nullptr;
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}

} // namespace quenlis

// The framework's standalone wrapper starts the application this makes.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new quenlis::StandaloneApp();
}
