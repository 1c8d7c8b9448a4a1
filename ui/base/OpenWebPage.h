#pragma once

#include <juce_core/juce_core.h>

namespace quenlis
{

/** Opens a web page in the user's default browser through xdg-open, given the address as one
    argument of its own (no shell sees it, so no address can run a command). Returns whether
    xdg-open started; an address that is empty or starts with "-" (an option to xdg-open) is
    refused. Launchers that have finished are reaped at the next call.

    Message thread.
*/
bool openWebPage (const juce::String& address);

/** Shows a folder in the file manager the same way (xdg-open, the path as its own argument);
    a folder that does not exist shows its nearest existing parent. Returns whether xdg-open
    started. Message thread.
*/
bool showFolder (const juce::File& folder);

} // namespace quenlis
