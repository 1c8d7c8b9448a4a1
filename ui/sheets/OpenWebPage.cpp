#include "OpenWebPage.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quenlis
{

bool openWebPage (const juce::String& address)
{
    // Kept until they end: asking a finished child whether it runs collects its exit status,
    // so no launcher stays behind as a zombie process.
    static std::vector<std::unique_ptr<juce::ChildProcess>> launchers;

    launchers.erase (std::remove_if (launchers.begin(), launchers.end(),
                                     [] (const auto& p) { return ! p->isRunning(); }),
                     launchers.end());

    if (address.isEmpty() || address.startsWithChar ('-'))
        return false;

    auto process = std::make_unique<juce::ChildProcess>();

    if (! process->start (juce::StringArray { "xdg-open", address }, 0))
        return false;

    launchers.push_back (std::move (process));
    return true;
}

} // namespace quenlis
