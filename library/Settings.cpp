/*
 * Turns settings.json into a Settings value and back. Loading starts from the defaults, overlays
 * the known keys it can use and keeps the parsed object in rawJson. Saving starts from that object
 * and writes the known fields over it, so top-level keys this build doesn't know survive the round
 * trip. Loading reports no errors and falls back to defaults, so a caller that would overwrite the
 * file has to ask fileIsUnreadable first.
 */
#include "Settings.h"

#include "FileStatus.h"
#include "engine/OutsideJson.h"

#include <cmath>
#include <limits>

namespace quenlis
{

namespace
{
    // These names are the file format, used for both reading and writing. With a key renamed here,
    // the stored value would no longer be read, only carried along as an unknown key.
    const juce::Identifier libraryFolderKey { "libraryFolder" };
    const juce::Identifier keepCapturedAudioKey { "keepCapturedAudio" };
    const juce::Identifier capturesFolderKey { "capturesFolder" };
    const juce::Identifier captureTrimThresholdKey { "captureTrimThreshold" };
    const juce::Identifier streamingReminderKey { "streamingReminder" };
    const juce::Identifier protectionLimitDbKey { "protectionLimitDb" };
    const juce::Identifier protectionArmedByDefaultKey { "protectionArmedByDefault" };
    const juce::Identifier protectionLookaheadKey { "protectionLookahead" };
    const juce::Identifier lookaheadMsKey { "lookaheadMs" };
    const juce::Identifier rmsAes17Key { "rmsAes17" };
    const juce::Identifier vuCalibrationDbKey { "vuCalibrationDb" };
    const juce::Identifier uiScaleKey { "uiScale" };
    const juce::Identifier displayDefaultsKey { "displayDefaults" };
    const juce::Identifier streamingTargetsKey { "streamingTargets" };
    const juce::Identifier nameKey { "name" };
    const juce::Identifier loudnessKey { "loudness" };
    const juce::Identifier truePeakKey { "truePeak" };

    juce::File musicFolderChild (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile (name);
    }

    // JSON has no infinity, but the parser turns 1e999 into one: such a value keeps the field's
    // default, as it could not be written back.
    double finiteOr (const juce::var& value, double fallback)
    {
        const auto d = (double) value;
        return std::isfinite (d) ? d : fallback;
    }

    // Only absolute paths ("/..." or "~...") name a folder; anything else keeps the default.
    void readFolder (const juce::DynamicObject& object, const juce::Identifier& key, juce::File& field)
    {
        if (! object.hasProperty (key))
            return;

        const auto text = object.getProperty (key).toString();

        if (text.isNotEmpty() && juce::File::isAbsolutePath (text))
            field = juce::File (text);
    }

    void readBool (const juce::DynamicObject& object, const juce::Identifier& key, bool& field)
    {
        // Without this check an absent key would convert to false and switch off settings that
        // default to true, such as protectionArmedByDefault.
        if (object.hasProperty (key))
            field = (bool) object.getProperty (key);
    }

    template <typename Value>
    void readNumber (const juce::DynamicObject& object, const juce::Identifier& key, Value& field, Value low, Value high)
    {
        // The field must already hold its default, as that is the fallback. Clamping is done in
        // double before the cast, so a huge value can't leave the range of a float: a
        // protectionLimitDb of 40 becomes 24, and so does one of 1e300.
        if (object.hasProperty (key))
            field = (Value) juce::jlimit ((double) low, (double) high, finiteOr (object.getProperty (key), (double) field));
    }
}

Settings::Settings()
    : libraryFolder (musicFolderChild ("Quenlis")),
      capturesFolder (musicFolderChild ("Quenlis Captures")),
      streamingTargets (defaultStreamingTargets())
{
}

std::vector<StreamingTarget> Settings::defaultStreamingTargets()
{
    return { { "Spotify", -14.0, -1.0 },
             { "Apple Music", -16.0, -1.0 },
             { "YouTube", -14.0, -1.0 },
             { "Amazon Music", -14.0, -2.0 },
             { "Tidal", -14.0, -1.0 } };
}

juce::File Settings::productFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quenlis");
}

namespace
{
    juce::var parseText (const juce::String& text)
    {
        // The length is in UTF-8 bytes, not characters, to match the pointer.
        return parseOutsideJson (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // Only a regular file is read: a pipe or device in its place would block or never end.
    juce::String readText (const juce::File& file)
    {
        return FileStatus::of (file).isRegularFile ? file.loadFileAsString() : juce::String();
    }
}

juce::File Settings::file()
{
    return productFolder().getChildFile ("settings.json");
}

Settings Settings::load (const juce::File& file)
{
    return fromJson (parseText (readText (file)));
}

bool Settings::fileIsUnreadable (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    const auto text = readText (file);

    // A blank file holds nothing to lose, so it doesn't count as unreadable and may be replaced.
    if (text.trim().isEmpty())
        return false;

    const auto json = parseText (text);
    // Must stay the same test as in fromJson. If the two differed, a file could load as defaults
    // and still be overwritten as if it had been understood.
    return json.getDynamicObject() == nullptr || json.isArray();
}

Settings Settings::fromJson (const juce::var& json)
{
    Settings s;
    auto* object = json.getDynamicObject();

    if (object == nullptr || json.isArray())
        return s;

    constexpr auto unbounded = std::numeric_limits<double>::max();

    readFolder (*object, libraryFolderKey, s.libraryFolder);
    readBool (*object, keepCapturedAudioKey, s.keepCapturedAudio);
    readFolder (*object, capturesFolderKey, s.capturesFolder);
    readNumber (*object, captureTrimThresholdKey, s.captureTrimThreshold, -unbounded, unbounded);
    readBool (*object, streamingReminderKey, s.streamingReminder);
    readNumber (*object, protectionLimitDbKey, s.protectionLimitDb, minProtectionLimitDb, maxProtectionLimitDb);
    readBool (*object, protectionArmedByDefaultKey, s.protectionArmedByDefault);
    readBool (*object, protectionLookaheadKey, s.protectionLookahead);
    readNumber (*object, lookaheadMsKey, s.lookaheadMs, minLookaheadMs, maxLookaheadMs);
    readBool (*object, rmsAes17Key, s.rmsAes17);
    // lowest() is the most negative float; min() would be the smallest positive one, and the -18
    // default would no longer be in range.
    readNumber (*object, vuCalibrationDbKey, s.vuCalibrationDb, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
    readNumber (*object, uiScaleKey, s.uiScale, minUiScale, maxUiScale);

    const auto defaults = object->getProperty (displayDefaultsKey);

    if (defaults.getDynamicObject() != nullptr && ! defaults.isArray())
        s.displayDefaults = defaults;

    // The file's list replaces the defaults as a whole: an empty array gives no targets, while a
    // missing key keeps the five. An element without a loudness or truePeak gets 0.0 for it, and
    // one that isn't an object also gets an empty name.
    if (const auto* targets = object->getProperty (streamingTargetsKey).getArray())
    {
        s.streamingTargets.clear();

        for (const auto& element : *targets)
            s.streamingTargets.push_back ({ element[nameKey].toString(),
                                            finiteOr (element[loudnessKey], 0.0),
                                            finiteOr (element[truePeakKey], 0.0) });
    }

    s.rawJson = json;
    return s;
}

juce::var Settings::toJson() const
{
    // A new object, because copies of a var share one DynamicObject: setting properties on
    // rawJson's own would change it for every Settings copied from the same load.
    auto* object = new juce::DynamicObject();
    juce::var result (object);

    // Goes first, since setProperty replaces the value of an existing name in place: known keys
    // already in the file keep their position, and new ones are appended.
    if (auto* raw = rawJson.getDynamicObject(); raw != nullptr && ! rawJson.isArray())
        for (const auto& property : raw->getProperties())
            object->setProperty (property.name, property.value);

    object->setProperty (libraryFolderKey, libraryFolder.getFullPathName());
    object->setProperty (keepCapturedAudioKey, keepCapturedAudio);
    object->setProperty (capturesFolderKey, capturesFolder.getFullPathName());
    object->setProperty (captureTrimThresholdKey, captureTrimThreshold);
    object->setProperty (streamingReminderKey, streamingReminder);
    object->setProperty (protectionLimitDbKey, (double) protectionLimitDb);
    object->setProperty (protectionArmedByDefaultKey, protectionArmedByDefault);
    object->setProperty (protectionLookaheadKey, protectionLookahead);
    object->setProperty (lookaheadMsKey, lookaheadMs);
    object->setProperty (rmsAes17Key, rmsAes17);
    object->setProperty (vuCalibrationDbKey, (double) vuCalibrationDb);
    object->setProperty (uiScaleKey, (double) uiScale);

    // With no object to write, the value rawJson had under this key, if any, stays in the result.
    if (displayDefaults.getDynamicObject() != nullptr && ! displayDefaults.isArray())
        object->setProperty (displayDefaultsKey, displayDefaults);

    juce::Array<juce::var> targets;

    for (const auto& target : streamingTargets)
    {
        auto* element = new juce::DynamicObject();
        element->setProperty (nameKey, target.name);
        element->setProperty (loudnessKey, target.loudness);
        element->setProperty (truePeakKey, target.truePeak);
        targets.add (juce::var (element));
    }

    object->setProperty (streamingTargetsKey, targets);
    return result;
}

bool Settings::save() const
{
    return saveTo (file());
}

bool Settings::saveTo (const juce::File& target) const
{
    // Succeeds when the folder already exists, and otherwise makes missing parents too.
    if (! target.getParentDirectory().createDirectory())
        return false;

    const auto text = juce::JSON::toString (toJson(), false);

    // The temporary file sits beside the target, so the last step can be a rename within one
    // folder. If writing the text fails, && skips that step and the target is untouched. The two
    // false arguments ask for no UTF-16 and no byte order mark.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    return temp.getFile().replaceWithText (text, false, false, "\r\n")
        && temp.overwriteTargetFileWithTemporary();
}

} // namespace quenlis
