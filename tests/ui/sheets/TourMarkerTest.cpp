/*
 * Checks the marker files that record, per key, that a tour has been seen. Writing creates a small
 * file in a given folder, and asking looks for that file without reading it. Failures come back as
 * false or as an empty file. Tests work in a temporary folder of their own, so they don't depend
 * on one another.
 */
#include <ui/sheets/TourMarker.h>

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

struct TourMarker : testing::Test
{
    void SetUp() override
    {
        // createTempFile only picks an unused name; the folder itself is made by the next line.
        root = juce::File::createTempFile ("tour");
        ASSERT_TRUE (root.createDirectory());
    }

    void TearDown() override    { root.deleteRecursively(); }

    juce::File root;
};

TEST_F (TourMarker, WrittenOnceIntoAFolderMadeForIt)
{
    // Neither level exists yet, so the writer has to create both.
    const auto folder = root.getChildFile ("Shared/Quenlis");
    EXPECT_FALSE (tourSeen (folder, pluginTourKey));

    EXPECT_TRUE (writeTourMarker (folder, pluginTourKey));
    EXPECT_TRUE (tourSeen (folder, pluginTourKey));
    EXPECT_FALSE (tourSeen (folder, "other"));

    const auto marker = folder.getChildFile (".tour-plugin");
    EXPECT_EQ (marker.loadFileAsString(), "1");
    EXPECT_EQ (marker.getSize(), 1);

    // Writing again leaves one byte, not a growing file.
    EXPECT_TRUE (writeTourMarker (folder, pluginTourKey));
    // Appending instead of replacing would give "11" and a size of 2.
    EXPECT_EQ (marker.getSize(), 1);
}

TEST_F (TourMarker, ContentsAreNeverRead)
{
    ASSERT_TRUE (root.getChildFile (".tour-plugin").replaceWithText ("0"));
    EXPECT_TRUE (tourSeen (root, pluginTourKey));

    // An empty file counts too: existence as a file decides.
    ASSERT_TRUE (root.getChildFile (".tour-empty").create());
    EXPECT_TRUE (tourSeen (root, "empty"));
}

TEST_F (TourMarker, DirectoryOfTheSameNameDoesNotCount)
{
    ASSERT_TRUE (root.getChildFile (".tour-plugin").createDirectory());
    EXPECT_FALSE (tourSeen (root, pluginTourKey));

    // Nor can the writer replace it; it reports that and leaves the folder alone.
    EXPECT_FALSE (writeTourMarker (root, pluginTourKey));
    EXPECT_TRUE (root.getChildFile (".tour-plugin").isDirectory());
}

TEST_F (TourMarker, FailuresAreReportedNotFatal)
{
    EXPECT_FALSE (tourSeen (juce::File(), pluginTourKey));
    EXPECT_FALSE (writeTourMarker (juce::File(), pluginTourKey));

    // The shared folder's place is taken by a file: nothing can be written below it.
    const auto blocked = root.getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    EXPECT_FALSE (writeTourMarker (blocked, pluginTourKey));
    EXPECT_EQ (blocked.loadFileAsString(), "x");
}

TEST_F (TourMarker, KeysCannotLeaveTheFolder)
{
    for (const auto* key : { "", "../x", "a/b", "..", "/etc" })
    {
        // Refused keys give the empty file, which the writer must report as a failure.
        EXPECT_EQ (tourMarkerFile (root, key), juce::File()) << key;
        EXPECT_FALSE (writeTourMarker (root, key)) << key;
    }

    // The search includes hidden files, so a stray marker with its leading dot would be counted.
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    EXPECT_EQ (root.getParentDirectory().getChildFile (".tour-x").exists(), false);
}

} // namespace
} // namespace quenlis
