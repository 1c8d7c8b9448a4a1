#include "BandNames.h"

namespace quenlis
{

juce::StringArray bandNamesFor (int bandCount)
{
    switch (bandCount)
    {
        case 2:  return { "Low", "High" };
        case 3:  return { "Low", "Mid", "High" };
        case 4:  return { "Low", "Low-mid", "High-mid", "High" };
        case 5:  return { "Sub", "Low", "Low-mid", "High-mid", "High" };
        default: return { "Sub", "Low", "Low-mid", "Mid", "Presence", "Air" };
    }
}

} // namespace quenlis
