/*
 * Exercises the rules for names, paths and files that the library accepts, and the move to the
 * Trash. The first cases feed tables of strings to the folder, name and source path functions,
 * which need no file on disk. The later ones create real files, a pipe and a symbolic link,
 * because their results depend on what the file system reports. The Trash cases share a fixture
 * whose home folder holds both the item to remove and the Trash it should land in.
 */
#include "LibraryTestSupport.h"
#include "library/FileStatus.h"
#include "library/LibraryPaths.h"
#include "library/Trash.h"

#include <sys/stat.h>

namespace quenlis
{
namespace
{

TEST (LibraryPaths, FolderPathsStayInsideTheLibrary)
{
    struct Case { const char* input; const char* expected; };   // expected nullptr = refused
    // Empty segments vanish, so "Rock//Live/" becomes "Rock/Live", while outer spaces are kept.
    // Two dots are refused even inside a name such as "a..b", where they wouldn't climb to a
    // parent folder.
    const Case cases[] = {
        { "", "" },
        { "Rock", "Rock" },
        { "Rock/Live 1999", "Rock/Live 1999" },
        { "Rock//Live/", "Rock/Live" },
        { " Spaced ", " Spaced " },
        { "/etc", nullptr },
        { "~", nullptr },
        { "~/Music", nullptr },
        { "..", nullptr },
        { "a/../../b", nullptr },
        { "a..b", nullptr },
        { ".hidden", nullptr },
        { "Rock/.cache", nullptr },
        { "./Rock", nullptr },
    };

    for (const auto& c : cases)
    {
        // Declared inside the loop so that a message left by an earlier refusal can't satisfy the
        // check for a later one.
        juce::String error;
        const auto result = validateFolderPath (c.input, error);

        // Compares the pointer, not the text: an empty expected string is an accepted result.
        if (c.expected == nullptr)
        {
            EXPECT_FALSE (result.has_value()) << c.input;
            EXPECT_TRUE (error.isNotEmpty()) << c.input;
        }
        else
        {
            // Must be an ASSERT, since the next line dereferences the optional.
            ASSERT_TRUE (result.has_value()) << c.input;
            EXPECT_EQ (*result, c.expected);
        }
    }
}

TEST (LibraryPaths, NewFolderNamesTellWhyTheyAreRefused)
{
    struct Case { const char* name; const char* problem; };
    // An empty problem means the name is accepted. The rows also pin which message wins: "../evil"
    // begins with a dot but gets the ".." message, and "//" counts as lying outside the library,
    // not as a missing name. Outer spaces don't hide a leading dot, as " .hidden" shows.
    const Case cases[] {
        { "Trailer", "" },
        { "  Trailer ", "" },
        { "Rock/Live", "" },                // nested folders
        { "", "A folder needs a name." },
        { "   ", "A folder needs a name." },
        { "//", "A library folder must lie inside the library." },
        { "Rock//", "" },
        { ".hidden", "A folder name can't begin with \".\"." },
        { " .hidden", "A folder name can't begin with \".\"." },
        { "Rock/.cache", "A folder name can't begin with \".\"." },
        { "../evil", "A folder name can't contain \"..\"." },
        { "a..b", "A folder name can't contain \"..\"." },
        { "/etc", "A library folder must lie inside the library." },
        { "~/x", "A library folder must lie inside the library." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (folderNameProblem (c.name), c.problem) << c.name;
}

TEST (LibraryPaths, FileNamesAreVisibleAndNotEmpty)
{
    EXPECT_EQ (visibleFileName ("Night Drive"), "Night Drive");
    // Characters that don't suit a file name are dropped, not replaced, so the slash leaves "ACDC"
    // without a gap.
    EXPECT_EQ (visibleFileName ("AC/DC: Live?"), "ACDC Live");
    EXPECT_EQ (visibleFileName (".hidden"), "hidden");
    EXPECT_EQ (visibleFileName ("...and more"), "and more");
    // When nothing visible remains after the dots, slashes and spaces go, the fallback name is
    // used, so the result is never empty in these cases.
    EXPECT_EQ (visibleFileName ("."), "Reference");
    EXPECT_EQ (visibleFileName ("///"), "Reference");
    EXPECT_EQ (visibleFileName (""), "Reference");
    EXPECT_EQ (visibleFileName (" . "), "Reference");
    // Long names are cut: 300 characters come back as 128.
    EXPECT_EQ (visibleFileName (juce::String::repeatedString ("x", 300)).length(), 128);
}

TEST (LibraryPaths, SourceFilesMustBeAbsoluteAudioPaths)
{
    ReferenceCurve c;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case { const char* type; const char* path; juce::File expected; };
    // A default File means refused. An empty type is treated like "file", whereas "capture" yields
    // no file even with a good path. The extension check ignores case, and "~" expands to the home
    // folder.
    const Case cases[] = {
        { "file", "/music/a.wav", juce::File ("/music/a.wav") },
        { "file", "/music/A.FLAC", juce::File ("/music/A.FLAC") },
        { "file", "~/a.m4a", home.getChildFile ("a.m4a") },
        { "file", "music/a.wav", {} },
        { "file", "", {} },
        { "file", "/dev/zero", {} },
        { "file", "/etc/passwd", {} },
        { "capture", "/music/a.wav", {} },
        { "", "/music/a.mp3", juce::File ("/music/a.mp3") },
    };

    for (const auto& k : cases)
    {
        c.sourceType = k.type;
        c.sourcePath = k.path;
        EXPECT_EQ (c.sourceFile(), k.expected) << k.type << " " << k.path;
    }
}

TEST (LibraryPaths, OnlyRegularAudioFilesAreOpened)
{
    // createTempFile only picks an unused name, so the directory still has to be made.
    const auto dir = juce::File::createTempFile ("paths");
    ASSERT_TRUE (dir.createDirectory());
    const auto song = dir.getChildFile ("song.wav");
    ASSERT_TRUE (song.replaceWithText ("x"));
    // The folder, pipe and link all carry an audio extension, so only their kind can get them
    // refused.
    const auto folder = dir.getChildFile ("folder.wav");
    ASSERT_TRUE (folder.createDirectory());
    const auto fifo = dir.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = dir.getChildFile ("zero.wav");
    // The link is followed to a device that never reports an end, so a reader would not finish.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (link, true));

    EXPECT_TRUE (isRegularAudioFile (song));
    EXPECT_FALSE (isRegularAudioFile (folder));
    EXPECT_FALSE (isRegularAudioFile (fifo));
    EXPECT_FALSE (isRegularAudioFile (link));
    EXPECT_FALSE (isRegularAudioFile (dir.getChildFile ("missing.wav")));
    // The reverse case: a regular file without an audio extension.
    EXPECT_FALSE (isRegularAudioFile (juce::File ("/etc/passwd")));
    dir.deleteRecursively();
}

TEST (FileStatus, SignatureFollowsInodeAndNanoseconds)
{
    const auto file = juce::File::createTempFile ("sig");
    // Nothing exists under this name yet, so these lines cover a missing file: empty signature,
    // time zero.
    EXPECT_EQ (fileSignature (file.getFullPathName()), "");
    EXPECT_EQ (fileSignature (""), "");
    EXPECT_EQ (fileModificationMs (file), 0);

    ASSERT_TRUE (file.replaceWithText ("one"));
    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // Inode, colon, then nanoseconds since the epoch: inode 42 changed at 5 s and 7 ns gives
    // "42:5000000007".
    const auto expected = juce::String ((juce::uint64) info.st_ino) + ":"
                        + juce::String ((juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec);
    EXPECT_EQ (fileSignature (file.getFullPathName()), expected);
    // Integer division drops the part below a millisecond: 5 s and 7900000 ns give 5007.
    EXPECT_EQ (fileModificationMs (file), (std::int64_t) info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000);

    // Replaced through a temporary file with the old modification time: the inode still tells.
    const auto before = fileSignature (file.getFullPathName());
    const auto mtime = file.getLastModificationTime();
    // The replacement is written while the old file still exists, so the two can't share an inode.
    juce::TemporaryFile temp (file);
    ASSERT_TRUE (temp.getFile().replaceWithText ("two"));
    ASSERT_TRUE (temp.overwriteTargetFileWithTemporary());
    file.setLastModificationTime (mtime);
    EXPECT_NE (fileSignature (file.getFullPathName()), before);
    file.deleteFile();
}

//==============================================================================
class TrashTest : public test::TempHome {};

TEST_F (TrashTest, MovesIntoTheFreedesktopTrashWithInfo)
{
    // The space and the percent sign are there to test the escaping in the info file.
    const auto item = home.getChildFile ("Music/Song 100%.qncurve");
    ASSERT_TRUE (item.getParentDirectory().createDirectory());
    ASSERT_TRUE (item.replaceWithText ("first"));

    juce::String error;
    ASSERT_TRUE (moveToTrash (item, &error)) << error;
    EXPECT_FALSE (item.exists());

    const auto trash = home.getChildFile (".local/share/Trash");
    EXPECT_EQ (trash.getChildFile ("files/Song 100%.qncurve").loadFileAsString(), "first");
    const auto info = trash.getChildFile ("info/Song 100%.qncurve.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.startsWith ("[Trash Info]\n"));
    // Only the recorded path is escaped, with a space as %20 and a percent sign as %25; slashes
    // stay, and the stored file keeps its plain name.
    EXPECT_TRUE (info.contains ("Path=" + home.getFullPathName() + "/Music/Song%20100%25.qncurve\n"));
    EXPECT_TRUE (info.contains ("DeletionDate="));

    // A second file of the same name gets a counter; the first stays as it was.
    ASSERT_TRUE (item.replaceWithText ("second"));
    ASSERT_TRUE (moveToTrash (item, &error)) << error;
    // The counter goes before the extension, and the info file takes the same numbered name, which
    // keeps the pair matched.
    EXPECT_EQ (trash.getChildFile ("files/Song 100% 2.qncurve").loadFileAsString(), "second");
    EXPECT_TRUE (trash.getChildFile ("info/Song 100% 2.qncurve.trashinfo").existsAsFile());
    EXPECT_EQ (trash.getChildFile ("files/Song 100%.qncurve").loadFileAsString(), "first");
}

TEST_F (TrashTest, FailureIsReportedAndTheFileKept)
{
    const auto item = home.getChildFile ("keep.qncurve");
    ASSERT_TRUE (item.replaceWithText ("precious"));

    // The Trash can't be created where a file stands.
    ASSERT_TRUE (home.getChildFile (".local/share").createDirectory());
    // A plain file under this name blocks the "files" and "info" folders that belong below it.
    ASSERT_TRUE (home.getChildFile (".local/share/Trash").replaceWithText ("not a folder"));

    juce::String error;
    EXPECT_FALSE (moveToTrash (item, &error));
    EXPECT_TRUE (error.isNotEmpty());
    // A failed move must leave the original in place with its content intact.
    EXPECT_EQ (item.loadFileAsString(), "precious");

    EXPECT_FALSE (moveToTrash (home.getChildFile ("missing.qncurve"), &error));
}

} // namespace
} // namespace quenlis
