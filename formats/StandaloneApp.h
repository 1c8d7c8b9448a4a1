#pragma once

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "StandaloneDeviceWatcher.h"

namespace quenlis
{

/** The Standalone app: the framework's plug-in window and settings, as the framework's own
    standalone application makes them, except that with no audio settings saved it starts on a
    running JACK server (JACK when a server runs, else ALSA), and that its window says when no
    audio device runs and it joins a JACK server that starts or comes back while JACK is chosen
    (StandaloneDeviceWatcher).
    Compiled into the Standalone app alone. Message thread. */
class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override                  { return true; }
    void anotherInstanceStarted (const juce::String&) override  {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    /** The device to open first, as preferredJackDevice chooses it: empty when settings are saved
        (the framework restores them) or no JACK server runs. */
    static juce::String preferredDevice (juce::PropertySet& settings);

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<StandaloneDeviceWatcher> deviceWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneApp)
};

} // namespace quenlis
