/*
 * Runs Library against real curve files in a temporary home and checks both what it lists and what
 * it leaves on disk. Tests usually put files under root behind the library's back, call refresh()
 * to scan them, then edit by id and read the result through findEntry() or straight from the file.
 * The lists describe the last scan or edit, so a file written directly has no entry until the next
 * refresh(). Edits made through the library show in its lists at once. Counting the files on disk
 * catches leftovers that the lists would not show.
 */
#include "LibraryTestSupport.h"
#include "library/LibraryPaths.h"

namespace quenlis
{
namespace
{

// Gives each test a fresh Library with its own root folder. The root is a real folder two levels
// below the temporary home, so files placed beside it are outside the library.
class LibraryTest : public test::TempHome
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next line builds the root from home.
        TempHome::SetUp();
        root = home.getChildFile ("Music/Quenlis");
        ASSERT_TRUE (root.createDirectory());
        // Assigning the member does not scan. Each test can therefore write its files first and
        // decide itself when the first refresh() happens.
        library.root = root;
    }

    // Writes past the library, so the new file is unknown to it until refresh(). The id and name
    // go inside the file and need not match the file name, which several tests rely on.
    juce::File write (const juce::String& relativePath, const juce::String& id, const juce::String& name)
    {
        return test::writeCurve (root.getChildFile (relativePath), id, name);
    }

    // Keeps the order of library.entries, so comparing the result checks sorting as well as
    // content.
    juce::StringArray names() const
    {
        juce::StringArray result;

        for (const auto& e : library.entries)
            result.add (e.name);

        return result;
    }

    // Counts what is really on disk, in all subfolders and including hidden files, instead of
    // trusting library.entries. A rename or move that left its old file behind would raise the
    // count.
    int curveFilesOnDisk() const
    {
        return root.findChildFiles (juce::File::findFiles, true, "*.qncurve", juce::File::FollowSymlinks::no).size();
    }

    juce::File root;
    Library library;
};

TEST_F (LibraryTest, ScanListsVisibleCurveFilesInNaturalOrder)
{
    // The file names sort the other way round from the names inside them: a.qncurve holds "Mix 9"
    // and b.qncurve holds "Mix 10". The expected order therefore shows that sorting uses the
    // stored name, with 9 before 10 as numbers.
    write ("b.qncurve", "1", "Mix 10");
    write ("a.qncurve", "2", "Mix 9");
    // The extension is accepted in capitals too.
    write ("Caps.QNCURVE", "3", "mix 9b");
    write ("Rock/Live/deep.qncurve", "4", "Deep");
    write ("Folder 10/x.qncurve", "5", "X");
    // A folder without curves must still be listed.
    root.getChildFile ("Folder 9").createDirectory();
    // A leading dot hides a curve at each level: on a top folder, on a nested folder, or on the
    // file itself.
    write (".hidden/h.qncurve", "6", "Hidden Folder");
    write ("Rock/.cache/h.qncurve", "7", "Hidden Nested");
    write (".dotfile.qncurve", "8", "Hidden File");
    root.getChildFile ("notes.txt").replaceWithText ("not a curve");
    root.getChildFile ("broken.qncurve").replaceWithText ("not a curve either");

    EXPECT_TRUE (library.refresh());
    EXPECT_EQ (names(), juce::StringArray ({ "Deep", "Mix 9", "mix 9b", "Mix 10", "X" }));
    // Folders sort naturally as well, and a nested folder follows its parent with its path
    // relative to the root.
    EXPECT_EQ (library.folders, juce::StringArray ({ "Folder 9", "Folder 10", "Rock", "Rock/Live" }));

    const auto* deep = library.findEntry ("4");
    ASSERT_NE (deep, nullptr);
    EXPECT_EQ (deep->folder, "Rock/Live");
    EXPECT_EQ (deep->file, root.getChildFile ("Rock/Live/deep.qncurve"));
    EXPECT_EQ (deep->integrated, -12.0);
    EXPECT_EQ (deep->durationSeconds, 180.0);
    EXPECT_EQ (deep->sourcePath, "/music/Deep.wav");
    EXPECT_EQ (deep->colour, "#112233");
    EXPECT_EQ (library.findEntry ("5")->folder, "Folder 10");

    EXPECT_TRUE (library.scanText.contains (root.getChildFile ("broken.qncurve").getFullPathName() + "|"))
        << "an unreadable curve file keeps its scan line";
    // Folder lines close the scan text, so adding or removing an empty folder changes the text
    // even though no curve file changed.
    EXPECT_TRUE (library.scanText.endsWith ("dir:Folder 9\ndir:Folder 10\ndir:Rock\ndir:Rock/Live\n"));
}

TEST_F (LibraryTest, WarmScanReadsNoUnchangedFile)
{
    // headerReads is never reset here, so the expected values add up over the whole test: 20 for
    // the first scan, 21 after the touched file, 22 after the broken one and 23 after its repair.
    for (int i = 0; i < 20; ++i)
        write ("f" + juce::String (i) + ".qncurve", juce::String (i), "Song " + juce::String (i));

    EXPECT_TRUE (library.refresh());
    EXPECT_EQ (library.headerReads, 20);

    EXPECT_FALSE (library.refresh());
    EXPECT_EQ (library.headerReads, 20) << "nothing changed, nothing read";

    // Touched without a change of content: one read, and a change reported.
    const auto touched = root.getChildFile ("f3.qncurve");
    // Five whole seconds make the new time differ even on a file system that stores coarse times.
    touched.setLastModificationTime (touched.getLastModificationTime() + juce::RelativeTime::seconds (5));
    EXPECT_TRUE (library.refresh());
    EXPECT_EQ (library.headerReads, 21);

    // A broken file gets no entry and is read again once it changes.
    const auto broken = root.getChildFile ("broken.qncurve");
    broken.replaceWithText ("junk");
    // The new broken file counts as a change although it adds no entry. The second refresh() finds
    // it unchanged and must not try it again, so the two calls together add one read.
    EXPECT_TRUE (library.refresh());
    EXPECT_FALSE (library.refresh());
    EXPECT_EQ (library.headerReads, 22);
    EXPECT_EQ (library.entries.size(), 20u);

    // The same path now holds a valid curve. Had the failed read been remembered by path alone,
    // this entry would never appear.
    test::writeCurve (broken, "fixed", "Fixed");
    EXPECT_TRUE (library.refresh());
    EXPECT_EQ (library.headerReads, 23);
    EXPECT_NE (library.findEntry ("fixed"), nullptr);
}

TEST_F (LibraryTest, HeaderReadSkipsBulkDataAndMatchesTheParser)
{
    auto curve = fixtures::makeAnalysedCurve (120.0);
    // A chunk of an unknown type must be stepped over without failing the header read.
    curve.unknownChunks.push_back ({ "XTRA", juce::MemoryBlock ("abc", 3) });
    const auto file = root.getChildFile ("big.qncurve");
    ASSERT_TRUE (saveCurveFile (curve, file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // The in-memory parser at header depth sets the expected result. readCurveFileHeader() works
    // from the file itself and has to agree with it field by field.
    const auto expected = readCurveFile (bytes.getData(), bytes.getSize(), curveFileHeaderDepth, nullptr);
    const auto header = readCurveFileHeader (file);
    ASSERT_TRUE (expected && header);
    EXPECT_EQ (header->id, expected->id);
    EXPECT_EQ (header->name, expected->name);
    EXPECT_EQ (header->integrated, expected->integrated);
    EXPECT_EQ (header->curves, expected->curves);
    EXPECT_EQ (header->sourceHash, expected->sourceHash);

    // A truncated chunk fails as the parser fails; a cut-off header too.
    for (size_t cut : { bytes.getSize() - 100, (size_t) 60, (size_t) 10, (size_t) 3 })
    {
        // The sizes keep all but the last 100 bytes, or just the first 60, 10 or 3 bytes, so the
        // file ends at different points of its structure. The same file is overwritten in each
        // round.
        const auto cutFile = root.getChildFile ("cut.qncurve");
        cutFile.replaceWithData (bytes.getData(), cut);
        // Only agreement is checked: if the parser accepts a shortened file, the header reader
        // must accept it too, and the other way round.
        EXPECT_EQ (readCurveFileHeader (cutFile).has_value(),
                   readCurveFile (bytes.getData(), cut, curveFileHeaderDepth, nullptr).has_value()) << cut;
    }
}

TEST_F (LibraryTest, UniqueNamesIgnoreCaseAndRespectStrayFiles)
{
    write ("Song.qncurve", "1", "Song");
    write ("song (2).qncurve", "2", "song (2)");
    write ("Rock/Ballad.qncurve", "3", "Ballad");
    root.getChildFile ("Stray.qncurve").replaceWithText ("no entry, but a file");
    library.refresh();

    // "Song" is taken by the first file and "Song (2)" by "song (2)", since case is ignored, so
    // the counter goes on to 3.
    EXPECT_EQ (library.uniqueName ("", "Song"), "Song (3)");
    // Case is ignored for the comparison only; the result keeps the spelling that was asked for.
    EXPECT_EQ (library.uniqueName ("", "SONG"), "SONG (3)");
    // Names have to be unique within one folder. "Ballad" exists in Rock and is therefore free at
    // the root, while the next call finds it taken.
    EXPECT_EQ (library.uniqueName ("", "Ballad"), "Ballad");
    EXPECT_EQ (library.uniqueName ("Rock", "ballad"), "ballad (2)");
    // Stray.qncurve is unreadable and has no entry, so looking at the entries alone would hand out
    // its name and a later write would destroy it. The file on disk has to count too.
    EXPECT_EQ (library.uniqueName ("", "Stray"), "Stray (2)");
    EXPECT_EQ (library.uniqueName ("", "New"), "New");
}

TEST_F (LibraryTest, AddWritesUniqueVisibleFiles)
{
    library.refresh();

    // With the last argument false, a taken name gets a counter and nothing is overwritten.
    auto first = library.add (test::makeCurve ("1", "Song"), "", false);
    auto second = library.add (test::makeCurve ("2", "Song"), "", false);
    ASSERT_TRUE (first && second);
    EXPECT_EQ (*first, root.getChildFile ("Song.qncurve"));
    EXPECT_EQ (*second, root.getChildFile ("Song (2).qncurve"));
    // The counter goes into the stored name as well as the file name, so the two stay in step.
    EXPECT_EQ (library.findEntry ("2")->name, "Song (2)");

    // Names that would make hidden or empty file names still give listed references.
    for (const auto& name : { ".profile", "..", "///", "" })
    {
        // The raw name is part of the id, which keeps the four ids distinct. Lookup goes by id
        // because the name may be altered to get a usable file name.
        const juce::String id = juce::String ("hidden-") + name;
        auto written = library.add (test::makeCurve (id, name), "", false);
        ASSERT_TRUE (written) << name;
        EXPECT_FALSE (written->getFileName().startsWithChar ('.')) << name;
        EXPECT_NE (library.findEntry (id), nullptr) << name;
    }

    // Neither New nor New/Level exists yet, so add() has to create the whole path and list it
    // without another refresh().
    auto nested = library.add (test::makeCurve ("n", "Deep"), "New/Level", false);
    ASSERT_TRUE (nested);
    EXPECT_EQ (library.findEntry ("n")->folder, "New/Level");
    EXPECT_TRUE (library.folders.contains ("New/Level"));
}

TEST_F (LibraryTest, FoldersOutsideTheLibraryAreRefusedEverywhere)
{
    write ("Song.qncurve", "1", "Song");
    library.refresh();
    // Taken before the loop, so that one comparison at the end covers the attempts of every round.
    const auto filesBefore = curveFilesOnDisk();

    // The cases are a step upwards, an absolute path, a home path, a hidden folder, a step upwards
    // in the middle and a hidden nested folder. "a/../b" would end up inside the root and is still
    // refused, so checking only where the path ends up is not enough.
    for (const auto& folder : { "../escape", "/tmp/x", "~/x", ".hidden", "a/../b", "Rock/.git" })
    {
        juce::String error;
        EXPECT_FALSE (library.add (test::makeCurve ("x", "X"), folder, false, &error)) << folder;
        EXPECT_TRUE (error.isNotEmpty()) << folder;

        // Without this, the message left by add() would satisfy the check on move().
        error.clear();
        EXPECT_FALSE (library.move ("1", folder, &error)) << folder;
        EXPECT_TRUE (error.isNotEmpty()) << folder;

        EXPECT_FALSE (library.createFolder (folder)) << folder;
        // curveFile() has no error text; an empty File is its refusal, and callers have to test
        // for it before using the path.
        EXPECT_EQ (library.curveFile (folder, "X"), juce::File()) << folder;
    }

    EXPECT_EQ (curveFilesOnDisk(), filesBefore);
    EXPECT_FALSE (home.getChildFile ("escape").exists());
    EXPECT_FALSE (home.getChildFile ("x").exists());
    EXPECT_EQ (library.findEntry ("1")->file, root.getChildFile ("Song.qncurve"));
}

TEST_F (LibraryTest, CreateFolderTrimsAndRefusesBadNames)
{
    library.refresh();

    EXPECT_FALSE (library.createFolder ("   "));
    // Trimming comes before the check for a leading dot; otherwise the two spaces would let the
    // hidden name through.
    EXPECT_FALSE (library.createFolder ("  .secret"));
    // Two dots are refused even inside a name, where they are no step upwards.
    EXPECT_FALSE (library.createFolder ("a..b"));
    // The outer spaces go and both levels are created. The lists below are current without a
    // refresh().
    EXPECT_TRUE (library.createFolder ("  Rock/Live  "));
    EXPECT_EQ (library.folders, juce::StringArray ({ "Rock", "Rock/Live" }));
    EXPECT_TRUE (root.getChildFile ("Rock/Live").isDirectory());
}

TEST_F (LibraryTest, RenameRewritesAndKeepsOneFile)
{
    write ("Song.qncurve", "1", "Song");
    write ("Other.qncurve", "2", "Other");
    library.refresh();

    // Only the letter case changes: no counter, and the old spelling is gone.
    ASSERT_TRUE (library.rename ("1", "  song "));
    // The spaces around the new name are trimmed before it is stored.
    EXPECT_EQ (library.findEntry ("1")->name, "song");
    EXPECT_EQ (library.findEntry ("1")->file, root.getChildFile ("song.qncurve"));
    EXPECT_FALSE (root.getChildFile ("Song.qncurve").exists());
    EXPECT_EQ (curveFilesOnDisk(), 2);

    // A name taken by another reference gets a counter.
    ASSERT_TRUE (library.rename ("1", "other"));
    // "other" clashes with "Other" because case is ignored. The counter is added to the new
    // spelling.
    EXPECT_EQ (library.findEntry ("1")->name, "other (2)");
    EXPECT_EQ (curveFilesOnDisk(), 2);

    // A name that is blank after trimming and an id without an entry both fail.
    EXPECT_FALSE (library.rename ("1", "   "));
    EXPECT_FALSE (library.rename ("missing", "Name"));

    // The rewrite keeps the rest of the curve.
    const auto curve = loadCurveFile (library.findEntry ("1")->file, nullptr);
    // An entry carries only header fields, so the whole file is loaded to see what the rewrite
    // kept.
    ASSERT_TRUE (curve);
    EXPECT_EQ (curve->colour, "#112233");
    EXPECT_EQ (curve->id, "1");
}

TEST_F (LibraryTest, CaseOnlyRenameNeverOverwritesAnotherReference)
{
    // Two references whose names differ only in case, as a case-sensitive disk allows.
    write ("Song.qncurve", "1", "Song");
    write ("song.qncurve", "2", "song");
    library.refresh();

    ASSERT_TRUE (library.rename ("1", "song"));
    // Seen from reference 1 alone, this is a mere change of case, which normally needs no counter.
    // Here song.qncurve belongs to reference 2, so taking the name as it is would overwrite that
    // file.
    EXPECT_EQ (library.findEntry ("1")->name, "song (2)");
    EXPECT_NE (library.findEntry ("2"), nullptr);
    EXPECT_EQ (library.findEntry ("2")->file, root.getChildFile ("song.qncurve"));
    EXPECT_EQ (curveFilesOnDisk(), 2);
}

TEST_F (LibraryTest, ASourceThatEndsEarlyIsListedAndKeptThroughEdits)
{
    auto curve = fixtures::makeAnalysedCurve (16.0);
    curve.id = "cut";
    curve.name = "Cut";
    // Only 16 of the 32 declared seconds were analysed. The two lengths are separate values, and
    // the declared one must reach the entry.
    curve.declaredDurationSeconds = 32.0;
    ASSERT_TRUE (saveCurveFile (curve, root.getChildFile ("Cut.qncurve")));
    library.refresh();

    ASSERT_NE (library.findEntry ("cut"), nullptr);
    EXPECT_EQ (library.findEntry ("cut")->declaredDurationSeconds, 32.0);
    // A rename loads and saves the whole curve, so a field lost in either direction would be
    // missing from the entry afterwards.
    ASSERT_TRUE (library.rename ("cut", "Cut again"));
    ASSERT_NE (library.findEntry ("cut"), nullptr);
    EXPECT_EQ (library.findEntry ("cut")->declaredDurationSeconds, 32.0);
}

TEST_F (LibraryTest, EditsRewriteTheFileInPlace)
{
    write ("Song.qncurve", "1", "Song");
    library.refresh();

    ASSERT_TRUE (library.setColour ("1", "#ABCDEF"));
    EXPECT_EQ (library.findEntry ("1")->colour, "#ABCDEF");

    ASSERT_TRUE (library.setRegions ("1", { { "1", "Chorus", 10.0, 20.0, true } }));
    // Regions are checked in the file, which also proves that the edit was saved under the
    // unchanged name.
    auto curve = loadCurveFile (root.getChildFile ("Song.qncurve"), nullptr);
    ASSERT_TRUE (curve);
    ASSERT_EQ (curve->regions.size(), 1u);
    EXPECT_EQ (curve->regions[0].name, "Chorus");

    const auto audio = home.getChildFile ("found.wav");
    // Five characters make a file of five bytes, the sourceSize expected below.
    ASSERT_TRUE (audio.replaceWithText ("12345"));
    ASSERT_TRUE (library.setSource ("1", audio, "hash"));
    EXPECT_EQ (library.findEntry ("1")->sourcePath, audio.getFullPathName());
    EXPECT_EQ (library.findEntry ("1")->sourceSize, 5);
    EXPECT_EQ (library.findEntry ("1")->sourceHash, "hash");

    // An empty File detaches the source, and the size drops back to 0 instead of keeping the 5.
    ASSERT_TRUE (library.setSource ("1", juce::File(), ""));
    EXPECT_EQ (library.findEntry ("1")->sourceSize, 0);
    EXPECT_EQ (curveFilesOnDisk(), 1);
    EXPECT_FALSE (library.setColour ("missing", "#000000"));

    // An unreadable file is left alone.
    root.getChildFile ("Song.qncurve").replaceWithText ("broken now");
    // No refresh() has run since the file was broken, so its entry still exists and modify() only
    // learns of the damage when it loads the file. It must then fail before writing to either the
    // old or the new path.
    EXPECT_FALSE (library.modify (library.entries[0], [] (ReferenceCurve& c) { c.name = "X"; }, root.getChildFile ("X.qncurve")));
    EXPECT_EQ (root.getChildFile ("Song.qncurve").loadFileAsString(), "broken now");
    EXPECT_FALSE (root.getChildFile ("X.qncurve").exists());
}

TEST_F (LibraryTest, MoveKeepsNamesUniqueAndWritesNothingInPlace)
{
    write ("Song.qncurve", "1", "Song");
    write ("Rock/Song.qncurve", "2", "Song");
    write ("Solo.qncurve", "3", "Solo");
    library.refresh();

    const auto before = root.getChildFile ("Solo.qncurve").getLastModificationTime();
    // Moving into the folder the curve is already in succeeds without a write, which the unchanged
    // modification time shows.
    EXPECT_TRUE (library.move ("3", ""));
    EXPECT_EQ (root.getChildFile ("Solo.qncurve").getLastModificationTime(), before);

    // Jazz does not exist yet; the move creates it.
    ASSERT_TRUE (library.move ("3", "Jazz"));
    EXPECT_EQ (library.findEntry ("3")->file, root.getChildFile ("Jazz/Solo.qncurve"));
    EXPECT_FALSE (root.getChildFile ("Solo.qncurve").exists());

    ASSERT_TRUE (library.move ("1", "Rock"));
    // Rock already has a "Song", so the one that moves in takes the counter and the resident keeps
    // its name.
    EXPECT_EQ (library.findEntry ("1")->name, "Song (2)");
    EXPECT_EQ (library.findEntry ("1")->file, root.getChildFile ("Rock/Song (2).qncurve"));
    // The new name must also be inside the file, or the next scan would list "Song" twice in Rock.
    EXPECT_EQ (loadCurveFile (root.getChildFile ("Rock/Song (2).qncurve"), nullptr)->name, "Song (2)");
    EXPECT_EQ (library.findEntry ("2")->name, "Song");
    EXPECT_EQ (curveFilesOnDisk(), 3);

    EXPECT_FALSE (library.move ("missing", "Rock"));
}

TEST_F (LibraryTest, ReplaceExistingOverwritesInPlaceAndTrashesOtherSpellings)
{
    write ("Song.qncurve", "old", "Song");
    // The file name differs, but the stored name equals "Song" when case is ignored. Replacing
    // goes by the stored name, so this file has to give way too.
    write ("song-copy.qncurve", "other", "SONG");
    write ("Rock/Song.qncurve", "rock", "Song");
    library.refresh();

    auto written = library.add (test::makeCurve ("new", "Song"), "", true);
    ASSERT_TRUE (written);
    EXPECT_EQ (*written, root.getChildFile ("Song.qncurve"));
    // The path is the same as before, so only the id inside tells that the content was replaced.
    EXPECT_EQ (loadCurveFile (*written, nullptr)->id, "new");
    EXPECT_FALSE (root.getChildFile ("song-copy.qncurve").exists());
    // The displaced curve goes to the trash under the temporary home and can be restored from
    // there.
    EXPECT_TRUE (home.getChildFile (".local/share/Trash/files/song-copy.qncurve").existsAsFile());
    EXPECT_NE (library.findEntry ("rock"), nullptr) << "other folders are untouched";
    EXPECT_EQ (library.findEntry ("other"), nullptr);
}

TEST_F (LibraryTest, ReplaceExistingStopsWhenTheTrashFails)
{
    write ("song-copy.qncurve", "other", "SONG");
    library.refresh();
    ASSERT_TRUE (home.getChildFile (".local/share").createDirectory());
    // A plain file where the Trash folder should be makes moving anything into it fail.
    ASSERT_TRUE (home.getChildFile (".local/share/Trash").replaceWithText ("blocked"));

    juce::String error;
    EXPECT_FALSE (library.add (test::makeCurve ("new", "Song"), "", true, &error));
    EXPECT_TRUE (error.contains ("Trash"));
    // A failed replacement must leave the folder as it was: the old curve stays and the new one is
    // not there. Writing first and trashing afterwards could leave both.
    EXPECT_TRUE (root.getChildFile ("song-copy.qncurve").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("Song.qncurve").exists());
}

TEST_F (LibraryTest, MissingRootIsAnEmptyLibrary)
{
    write ("Song.qncurve", "1", "Song");
    library.refresh();
    ASSERT_EQ (library.entries.size(), 1u);

    // setRoot() scans by itself, so the old entries are gone without a call to refresh().
    library.setRoot (home.getChildFile ("nowhere"));
    EXPECT_TRUE (library.entries.empty());
    EXPECT_TRUE (library.folders.isEmpty());

    const auto fileRoot = home.getChildFile ("file-root");
    fileRoot.replaceWithText ("x");
    // Set directly to avoid the scan in setRoot(), so that refresh() is the call that meets a
    // plain file as root. The lists are already empty and nothing changes.
    library.root = fileRoot;
    EXPECT_FALSE (library.refresh());
}

} // namespace
} // namespace quenlis
