/*
 * Checks the free functions that decide what the new-reference sheet proposes and says: the
 * suggested colour, the commit button, the collision, duplicate and location texts, line wrapping
 * and the job's status line. These take plain values and give plain values back, and the exact
 * strings are compared, so a change of wording or punctuation fails here. The last two tests need
 * a library on disk: their fixture writes curve files into a temporary home, points a Library at
 * them and asks about taken names and duplicates.
 */
#include <ui/library/NewReferenceChoices.h>
#include <ui/base/Theme.h>

#include "library/LibraryTestSupport.h"

#include <gtest/gtest.h>

namespace quenlis
{
namespace
{

const juce::String dot { juce::CharPointer_UTF8 ("\xc2\xb7") };

LibraryEntry entryWith (const juce::String& name, const juce::String& folder, const juce::String& colour)
{
    LibraryEntry e;
    e.name = name;
    e.folder = folder;
    e.colour = colour;
    return e;
}

TEST (NewReferenceColour, FirstUnusedPaletteColourIgnoringCase)
{
    EXPECT_EQ (referenceColourText (Theme::referencePalette[0]), "#7D9CFF");
    EXPECT_EQ (proposeReferenceColour ({}), "#7D9CFF");

    // Periwinkle written in lower case is taken, so Teal comes next.
    EXPECT_EQ (proposeReferenceColour ({ entryWith ("a", "", "#7d9cff") }), "#5FC8B5");
    // The second entry lies in folder "x", so colours used inside folders count as taken too. With
    // two gone, the third palette colour is proposed.
    EXPECT_EQ (proposeReferenceColour ({ entryWith ("a", "", "#7d9cff"), entryWith ("b", "x", "#5FC8B5") }), "#E48FD6");

    std::vector<LibraryEntry> all;

    for (const auto& c : Theme::referencePalette)
        all.push_back (entryWith ("n", "", referenceColourText (c).toLowerCase()));

    // With the whole palette in use the proposal starts again at the first colour instead of
    // coming back empty.
    EXPECT_EQ (proposeReferenceColour (all), "#7D9CFF");
}

TEST (NewReferenceCommit, ButtonByState)
{
    JobState running;
    JobState done;
    done.finished = true;
    // Failure has no flag of its own in these cases: a finished job with a message counts as
    // failed, one without a message as successful.
    JobState failed = done;
    failed.message = "This file is mostly silent.";

    struct Case { bool fileFailed; std::optional<JobState> job; juce::String name; const char* text; bool enabled; };
    // The text depends on the job and the file, the enabled state on the name as well. A job that
    // does not exist yet is treated like a running one, and a failed file or job disables the
    // button even though a name is there.
    const Case cases[] {
        { false, std::nullopt, "Song", addWhileAnalysingText, true },
        { false, running, "Song", addWhileAnalysingText, true },
        { false, running, "", addWhileAnalysingText, false },
        { false, done, "Song", addReferenceText, true },
        { false, done, "", addReferenceText, false },
        { false, failed, "Song", addReferenceText, false },
        { true, std::nullopt, "Song", addReferenceText, false },
    };

    for (const auto& c : cases)
    {
        const auto state = commitStateFor (c.fileFailed, c.job, c.name);
        EXPECT_EQ (state.text, juce::String (c.text)) << c.name;
        EXPECT_EQ (state.enabled, c.enabled) << c.name << " " << c.text;
    }
}

TEST (NewReferenceTexts, CollisionDuplicateAndFooter)
{
    // An empty folder name means the top level, which the text calls "The library". The sentence
    // stops at "or" because a link in the sheet completes it.
    EXPECT_EQ (collisionText ("", "Song", "Song (2)"),
               "The library already has \"Song\". It will be saved as \"Song (2)\", or");
    EXPECT_EQ (collisionText ("Trailer", "Song", "Song (3)"),
               "Trailer already has \"Song\". It will be saved as \"Song (3)\", or");
    EXPECT_EQ (duplicateText ("Night Drive"), "This file is already in the library as \"Night Drive\".");

    EXPECT_EQ (savedLocationText ("/home/ann/Music/Quenlis", "", "/home/ann"), "~/Music/Quenlis");
    // A trailing slash on the home path makes no difference to the shortening.
    EXPECT_EQ (savedLocationText ("/home/ann/Music/Quenlis", "Film/Trailer", "/home/ann/"), "~/Music/Quenlis/Film/Trailer");
    // Another user's folder that merely starts with the same letters keeps its path.
    EXPECT_EQ (savedLocationText ("/home/anna/Music/Quenlis", "", "/home/ann"), "/home/anna/Music/Quenlis");
    // Without a home path nothing is shortened, and the folder is still appended.
    EXPECT_EQ (savedLocationText ("/srv/refs", "A", ""), "/srv/refs/A");
}

TEST (NewReferenceTexts, TheCollisionLineWrapsAndNeverCutsTheNewName)
{
    // A fixed width makes the breaks countable: 200 px hold 40 characters. The line ending in
    // "Night Drive (2)", has 38 of them, and " or" would make 41, so "or" drops to a line of its
    // own.
    const auto width = [] (const juce::String& text) { return 5.0f * (float) text.length(); };   // 5 px a character

    // Room for the whole sentence: one line.
    EXPECT_EQ (collisionLines ("", "Song", "Song (2)", 400.0f, width),
               juce::StringArray { "The library already has \"Song\". It will be saved as \"Song (2)\", or" });

    // Too narrow: who has it on the first line, the new name whole after it.
    EXPECT_EQ (collisionLines ("", "Night Drive", "Night Drive (2)", 200.0f, width),
               (juce::StringArray { "The library already has \"Night Drive\".", "It will be saved as \"Night Drive (2)\",", "or" }));

    // A long name: the taken one is shortened to its line, the new one wraps over as many as it needs.
    const juce::String name ("An Extremely Long Reference Name From The Mastering Session");
    auto lines = collisionLines ("Film", name, name + " (2)", 200.0f, width);
    ASSERT_GE (lines.size(), 3);
    // The shortened line has exactly 40 characters, ellipsis, closing quote and full stop
    // included, so it fills the 200 px without passing them.
    EXPECT_EQ (lines[0], juce::String (juce::CharPointer_UTF8 ("Film already has \"An Extremely Long R\xe2\x80\xa6\".")));

    for (const auto& line : lines)
        EXPECT_LE (width (line), 200.0f) << line;

    // Without its first line, the rest joined by spaces must give back the whole new name.
    lines.removeRange (0, 1);
    EXPECT_EQ (lines.joinIntoString (" "), "It will be saved as \"" + name + " (2)\", or");

    // A word wider than the line is broken inside it.
    EXPECT_EQ (wrapToWidth ("ab abcdefghij", 20.0f, width), (juce::StringArray { "ab", "abcd", "efgh", "ij" }));
    // Empty text gives one empty line, not an empty list.
    EXPECT_EQ (wrapToWidth ("", 20.0f, width), juce::StringArray { "" });
}

TEST (NewReferenceStatus, BeforeRunningAndDone)
{
    const auto none = statusFor (std::nullopt);
    EXPECT_EQ (none.left, juce::String (juce::CharPointer_UTF8 ("Decoding audio\xe2\x80\xa6")));
    EXPECT_EQ (none.right, "0%");
    EXPECT_FALSE (none.finished);
    EXPECT_EQ (none.progress, 0.0f);

    JobState job;
    job.progress = 0.426;
    // 0.426 is rounded to 43%, not cut to 42%.
    auto running = statusFor (job);
    EXPECT_EQ (running.left, juce::String (juce::CharPointer_UTF8 ("Building the curve from 3 s windows\xe2\x80\xa6")));
    EXPECT_EQ (running.right, "43%");

    job.progress = 1.7;   // out of range: clamped
    EXPECT_EQ (statusFor (job).right, "100%");
    EXPECT_EQ (statusFor (job).progress, 1.0f);

    job.progress = 1.0;
    job.finished = true;
    job.integrated = -14.23;
    job.windowsUsed = 57;
    job.windowCount = 61;
    const auto done = statusFor (job);
    EXPECT_TRUE (done.finished);
    // The literal is split before 14.2 because a hex escape takes in the hex digits that follow
    // it: unsplit, the 1 and the 4 would become part of \x92.
    EXPECT_EQ (done.left, juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93 Done \xc2\xb7 \xe2\x88\x92" "14.2 LUFS integrated \xc2\xb7 57 of 61 windows used")));
    EXPECT_EQ (done.right, "100%");
}

// A library with "Song" at the top level and "Night Drive" in Film. Only the second is given a
// source hash and size, so it is the one entry a duplicate search can be expected to find.
class NewReferenceLibraryChecks : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        test::writeCurve (libraryRoot().getChildFile ("Song.qncurve"), "1", "Song");
        auto dup = test::makeCurve ("2", "Night Drive");
        // 32 repeats of two characters give 64, the length of a SHA-256 hash in hex.
        dup.sourceHash = juce::String::repeatedString ("ab", 32);
        dup.sourceSize = 1234;
        libraryRoot().getChildFile ("Film").createDirectory();
        ASSERT_TRUE (saveCurveFile (dup, libraryRoot().getChildFile ("Film/Night Drive.qncurve")));
        // The root is set after both files are written, so they are there when the library first
        // looks. A file written later is the unlisted case tested below.
        library.setRoot (libraryRoot());
    }

    Library library;
};

TEST_F (NewReferenceLibraryChecks, NameTakenInItsFolderIgnoringCase)
{
    // A name is taken only within its own folder: "song" is taken at the top level and free in
    // Film.
    EXPECT_TRUE (referenceNameTaken (library, "song", ""));
    EXPECT_TRUE (referenceNameTaken (library, "SONG", ""));
    EXPECT_FALSE (referenceNameTaken (library, "song", "Film"));
    EXPECT_TRUE (referenceNameTaken (library, "Night Drive", "Film"));
    EXPECT_FALSE (referenceNameTaken (library, "Night Drive", ""));
    EXPECT_FALSE (referenceNameTaken (library, "Other", ""));

    // A curve file the library has not listed yet counts as well.
    test::writeCurve (libraryRoot().getChildFile ("Fresh.qncurve"), "3", "Fresh");
    EXPECT_TRUE (referenceNameTaken (library, "Fresh", ""));
}

TEST_F (NewReferenceLibraryChecks, DuplicateNeedsHashAndSize)
{
    const auto hash = juce::String::repeatedString ("ab", 32);
    const auto* found = findDuplicateEntry (library, hash, 1234);
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->name, "Night Drive");
    // One byte of difference in size is enough to reject a matching hash.
    EXPECT_EQ (findDuplicateEntry (library, hash, 1235), nullptr);
    EXPECT_EQ (findDuplicateEntry (library, "", 0), nullptr);   // unreadable files are never duplicates
}

} // namespace
} // namespace quenlis
