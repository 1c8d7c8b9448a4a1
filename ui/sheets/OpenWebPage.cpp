#include "OpenWebPage.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quenlis
{

namespace
{
    /** Runs xdg-open with one argument. */
    bool launchXdgOpen (const juce::String& argument)
    {
        // Kept until they end: asking a finished child whether it runs collects its exit status,
        // so no launcher stays behind as a zombie process.
        static std::vector<std::unique_ptr<juce::ChildProcess>> launchers;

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
