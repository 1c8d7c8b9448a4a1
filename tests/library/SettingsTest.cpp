/*
 * Checks how Settings turns settings.json into values and back, using a real file in a temporary
 * home. Most tests write raw JSON, load it, and look at the values or at the JSON that save()
 * produces. The parsed object stays in rawJson, and save() builds on it, which is how unknown keys
 * and the key order survive. When the file holds no object, rawJson is void and saving writes just
 * the known keys.
 */
#include "LibraryTestSupport.h"

#include <sys/stat.h>

namespace quenlis
{
namespace
{

class SettingsTest : public test::TempHome
{
protected:
    // Parses the file without Settings::load(), so defaults and clamping cannot hide what was
    // really written.
    static juce::var savedJson()
    {
        return juce::JSON::parse (Settings::file().loadFileAsString());
    }

    // The properties of a JUCE object keep their insertion order, so this returns the keys in file
    // order. Anything but an object gives an empty list.
    static juce::StringArray keysOf (const juce::var& json)
    {
        juce::StringArray keys;

        if (auto* object = json.getDynamicObject())
            for (const auto& p : object->getProperties())
                keys.add (p.name.toString());

        return keys;
    }
};

TEST_F (SettingsTest, MissingFileGivesDefaultsAndSavesTheKnownKeys)
{
    const auto s = Settings::load (Settings::file());

    EXPECT_EQ (Settings::file(), home.getChildFile (".config/Quenlis/settings.json"));
    EXPECT_EQ (s.libraryFolder, home.getChildFile ("Music/Quenlis"));
    EXPECT_EQ (s.capturesFolder, home.getChildFile ("Music/Quenlis Captures"));
    EXPECT_FALSE (s.keepCapturedAudio);
    EXPECT_EQ (s.captureTrimThreshold, -60.0);
    EXPECT_TRUE (s.streamingReminder);
    EXPECT_EQ (s.protectionLimitDb, 0.0f);
    EXPECT_TRUE (s.protectionArmedByDefault);
    EXPECT_TRUE (s.protectionLookahead);
    EXPECT_EQ (s.lookaheadMs, 1.0);
    EXPECT_TRUE (s.rmsAes17);
    EXPECT_EQ (s.vuCalibrationDb, -18.0f);
    EXPECT_EQ (s.uiScale, 1.0f);
    // Void means that no value was given. save() then leaves the key out, which is why
    // displayDefaults is missing from the list of saved keys below.
    EXPECT_TRUE (s.displayDefaults.isVoid());
    EXPECT_TRUE (s.rawJson.isVoid());
    // Stops the test here if the size is wrong, because the next lines index into the list.
    ASSERT_EQ (s.streamingTargets.size(), 5u);
    EXPECT_EQ (s.streamingTargets[1].name, "Apple Music");
    EXPECT_EQ (s.streamingTargets[1].loudness, -16.0);
    EXPECT_EQ (s.streamingTargets[3].truePeak, -2.0);

    s.save();
    EXPECT_EQ (keysOf (savedJson()),
               juce::StringArray ({ "libraryFolder", "keepCapturedAudio", "capturesFolder", "captureTrimThreshold",
                                    "streamingReminder", "protectionLimitDb", "protectionArmedByDefault",
                                    "protectionLookahead", "lookaheadMs", "rmsAes17", "vuCalibrationDb", "uiScale",
                                    "streamingTargets" }));

    const auto text = Settings::file().loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once the pairs are removed, a remaining line feed would be one written without its carriage
    // return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_EQ (Settings::file().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 1)
        << "the temporary file is removed";
}

TEST_F (SettingsTest, ValuesAreClampedAndConvertedOnLoad)
{
    // The check is a std::function because some of the lambdas capture this to reach home.
    struct Case { const char* json; std::function<bool (const Settings&)> check; };
    // Numbers out of range move to the nearest limit: -6 to 24 for protectionLimitDb, 1 to 5 for
    // lookaheadMs and 0.75 to 2 for uiScale. captureTrimThreshold has no such limit at -200, but
    // 1e999 overflows a double and gives the default -60. -1e300 fits a double but not a float, so
    // it becomes the lowest float. An empty or relative folder falls back to the default, while
    // "~/" is expanded. An empty target array is a valid choice; a value that is no array gives
    // the five defaults.
    const std::vector<Case> cases {
        { R"({"protectionLimitDb": 30})",   [] (const Settings& s) { return s.protectionLimitDb == 24.0f; } },
        { R"({"protectionLimitDb": -10})",  [] (const Settings& s) { return s.protectionLimitDb == -6.0f; } },
        { R"({"lookaheadMs": 0.2})",        [] (const Settings& s) { return s.lookaheadMs == 1.0; } },
        { R"({"lookaheadMs": 9})",          [] (const Settings& s) { return s.lookaheadMs == 5.0; } },
        { R"({"uiScale": 0.5})",            [] (const Settings& s) { return s.uiScale == 0.75f; } },
        { R"({"uiScale": 3})",              [] (const Settings& s) { return s.uiScale == 2.0f; } },
        { R"({"uiScale": "1.5"})",          [] (const Settings& s) { return s.uiScale == 1.5f; } },
        { R"({"captureTrimThreshold": -200})", [] (const Settings& s) { return s.captureTrimThreshold == -200.0; } },
        { R"({"captureTrimThreshold": 1e999})", [] (const Settings& s) { return s.captureTrimThreshold == -60.0; } },
        { R"({"vuCalibrationDb": -1e300})", [] (const Settings& s) { return s.vuCalibrationDb == std::numeric_limits<float>::lowest(); } },
        { R"({"libraryFolder": ""})",       [this] (const Settings& s) { return s.libraryFolder == home.getChildFile ("Music/Quenlis"); } },
        { R"({"libraryFolder": "relative/lib"})", [this] (const Settings& s) { return s.libraryFolder == home.getChildFile ("Music/Quenlis"); } },
        { R"({"libraryFolder": "~/Refs"})", [this] (const Settings& s) { return s.libraryFolder == home.getChildFile ("Refs"); } },
        { R"({"rmsAes17": false, "keepCapturedAudio": 1})", [] (const Settings& s) { return ! s.rmsAes17 && s.keepCapturedAudio; } },
        { R"({"streamingTargets": []})",    [] (const Settings& s) { return s.streamingTargets.empty(); } },
        { R"({"streamingTargets": 5})",     [] (const Settings& s) { return s.streamingTargets.size() == 5; } },
        { R"({"streamingTargets": [{"name": "Deezer"}]})", [] (const Settings& s)
          { return s.streamingTargets.size() == 1 && s.streamingTargets[0].name == "Deezer" && s.streamingTargets[0].loudness == 0.0; } },
        { R"({"displayDefaults": [1, 2]})", [] (const Settings& s) { return s.displayDefaults.isVoid(); } },
        { R"({"displayDefaults": {"tilt": 3}})", [] (const Settings& s) { return (int) s.displayDefaults["tilt"] == 3; } },
    };

    for (const auto& c : cases)
    {
        test::writeSettingsText (c.json);
        const auto s = Settings::load (Settings::file());
        EXPECT_TRUE (c.check (s)) << c.json;
        // The parsed object is kept even when its values were clamped or replaced.
        EXPECT_NE (s.rawJson.getDynamicObject(), nullptr) << c.json;
    }
}

TEST_F (SettingsTest, UnknownKeysAndKeyOrderSurviveLoadAndSave)
{
    // Two known keys surround an unknown one, in an order that differs from the one used for a new
    // file.
    test::writeSettingsText (R"({"uiScale": 1.25, "fromAnotherBuild": 7, "streamingTargets": []})");

    auto s = Settings::load (Settings::file());
    s.protectionLimitDb = -3.0f;
    s.save();

    const auto json = savedJson();
    const auto keys = keysOf (json);
    EXPECT_EQ (keys[0], "uiScale");
    EXPECT_EQ (keys[1], "fromAnotherBuild");
    // Keys already in the file keep their places; the missing ones come after them.
    EXPECT_EQ (keys[2], "streamingTargets");
    EXPECT_EQ ((int) json["fromAnotherBuild"], 7);
    EXPECT_EQ ((double) json["uiScale"], 1.25);
    EXPECT_EQ ((double) json["protectionLimitDb"], -3.0);
    ASSERT_TRUE (json["streamingTargets"].isArray());
    // The empty list must be saved as empty, or the default targets would be back after the next
    // start.
    EXPECT_EQ (json["streamingTargets"].size(), 0);
    // The 13 known keys plus the unknown one.
    EXPECT_EQ (keys.size(), 14);
}

TEST_F (SettingsTest, FilesThatAreNotAnObjectGiveDefaults)
{
    // A parser that goes one call deeper per bracket could exhaust the stack on 200000 levels, so
    // this has to be turned down without a crash.
    const juce::String deep = juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000);

    for (const auto& text : { juce::String ("[1, 2, 3]"), juce::String ("\"text\""), juce::String ("{broken"), juce::String(), deep })
    {
        test::writeSettingsText (text);
        const auto s = Settings::load (Settings::file());
        EXPECT_TRUE (s.rawJson.isVoid());
        EXPECT_EQ (s.uiScale, 1.0f);
        // An empty file gives defaults like the others but does not count as unreadable; only text
        // that cannot be used does.
        EXPECT_EQ (Settings::fileIsUnreadable (Settings::file()), text.isNotEmpty());
    }

    test::writeSettingsText ("[1, 2, 3]");
    // Nothing of the array can be merged, so saving replaces it with a plain new object.
    Settings::load (Settings::file()).save();
    EXPECT_EQ (keysOf (savedJson()).size(), 13) << "only the known keys";
}

TEST_F (SettingsTest, APipeInPlaceOfTheFileIsNotRead)
{
    ASSERT_TRUE (Settings::file().getParentDirectory().createDirectory());
    // Opening a pipe for reading normally blocks until something opens it for writing. Nothing
    // does here, so a load that simply opened the path would hang.
    ASSERT_EQ (::mkfifo (Settings::file().getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (Settings::load (Settings::file()).rawJson.isVoid());
    EXPECT_FALSE (Settings::fileIsUnreadable (Settings::file()));
}

TEST_F (SettingsTest, FailedWriteLeavesTheOldFile)
{
    test::writeSettingsText (R"({"uiScale": 1.5})");

    Settings s;
    const auto blocker = home.getChildFile ("blocked");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    // The parent of the target is a plain file, so no folder or temporary file can be made there
    // and saveTo() has to report failure.
    EXPECT_FALSE (s.saveTo (blocker.getChildFile ("settings.json")));
    EXPECT_EQ (Settings::load (Settings::file()).uiScale, 1.5f);
}

} // namespace
} // namespace quenlis
