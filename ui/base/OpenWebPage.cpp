#include "OpenWebPage.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace quenlis
{

namespace
{
    /** The xdg-open launchers, kept until they end: asking a finished child whether it runs
        collects its exit status, so no launcher stays behind as a zombie process. Deleted with
        the framework's other singletons when it shuts down (a launcher still running goes on
        alone). Message thread. */
    class Launchers final : public juce::DeletedAtShutdown
    {
    public:
        ~Launchers() override   { clearSingletonInstance(); }

        std::vector<std::unique_ptr<juce::ChildProcess>> processes;

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Launchers)
    };

    JUCE_IMPLEMENT_SINGLETON (Launchers)

    /** Runs xdg-open with one argument. */
    bool launchXdgOpen (const juce::String& argument)
    {
        auto& launchers = Launchers::getInstance()->processes;

        launchers.erase (std::remove_if (launchers.begin(), launchers.end(),
                                         [] (const auto& p) { return ! p->isRunning(); }),
                         launchers.end());

        auto process = std::make_unique<juce::ChildProcess>();

        if (! process->start (juce::StringArray { "xdg-open", argument }, 0))
            return false;

        launchers.push_back (std::move (process));
        return true;
    }
}

bool openWebPage (const juce::String& address)
{
    if (address.isEmpty() || address.startsWithChar ('-'))
        return false;

    return launchXdgOpen (address);
}

bool showFolder (const juce::File& folder)
{
    auto shown = folder;

    while (! shown.isDirectory() && shown.getParentDirectory() != shown)
        shown = shown.getParentDirectory();

    // An absolute path starts with "/", so it never reads as an option.
    return shown.isDirectory() && launchXdgOpen (shown.getFullPathName());
}

} // namespace quenlis
