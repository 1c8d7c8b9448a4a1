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

} // namespace
