#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quenlis
{

/** Loudness and true-peak targets of one streaming service. */
struct StreamingTarget
{
    juce::String name;
    double loudness = 0.0;      // integrated loudness target, LUFS
    double truePeak = 0.0;      // true-peak ceiling, dBTP

    bool operator== (const StreamingTarget& other) const
    {
        return name == other.name && loudness == other.loudness && truePeak == other.truePeak;
    }

    bool operator!= (const StreamingTarget& other) const  { return ! operator== (other); }
};

/** The global settings shared by every instance and build of the product on the machine, and
    their file settings.json. Loading clamps ranges and never fails; saving keeps every key that
    other builds wrote, in their order.

    A plain value type. The SettingsStore holds the live copy; loading and saving run on the
    message thread.
*/
struct Settings
{
    static constexpr float minProtectionLimitDb = -6.0f,  maxProtectionLimitDb = 24.0f;
    static constexpr double minLookaheadMs = 1.0,         maxLookaheadMs = 5.0;
    static constexpr float minUiScale = 0.75f,            maxUiScale = 2.0f;

    Settings();

    juce::File libraryFolder;
    bool keepCapturedAudio = false;
    juce::File capturesFolder;
    double captureTrimThreshold = -60.0;        // dB
    bool streamingReminder = true;
    float protectionLimitDb = 0.0f;             // dBFS, -6 ... 24
    bool protectionArmedByDefault = true;
    bool protectionLookahead = true;
    double lookaheadMs = 1.0;                   // 1 ... 5
    std::vector<StreamingTarget> streamingTargets;
    bool rmsAes17 = true;
    float vuCalibrationDb = -18.0f;             // dBFS that reads 0 VU
    float uiScale = 1.0f;                       // 0.75 ... 2
    juce::var displayDefaults;                  // a JSON object, or void
    juce::var rawJson;                          // the object last loaded, or void

    /** The five default streaming targets. */
    static std::vector<StreamingTarget> defaultStreamingTargets();

    /** ~/.config/Quenlis/settings.json. */
    static juce::File file();

    /** The product's own folder under the user's configuration folder (~/.config/Quenlis). */
    static juce::File productFolder();

    /** The defaults overlaid with what the file holds; the defaults with a void rawJson when the
        file is missing, empty or does not parse to an object. */
    static Settings load (const juce::File& file);

    /** The defaults overlaid with a parsed JSON value (anything but an object gives the defaults). */
    static Settings fromJson (const juce::var& json);

    /** True when the file exists with some text that does not parse to a JSON object: a file
        another program or the user broke, which no automatic write may replace. */
    static bool fileIsUnreadable (const juce::File& file);

    /** The JSON object save writes: rawJson's keys in their order, then the known keys. */
    juce::var toJson() const;

    /** Writes toJson() to file() through a temporary file beside it, CR LF line breaks; true when
        the file was replaced. A failure leaves the old file as it was. */
    bool save() const;

    /** As save(), to another file; true when the file was replaced. */
    bool saveTo (const juce::File& target) const;
};

} // namespace quenlis
