/*
 * Checks the helpers that decide what the reference list says and accepts: labels, colour texts,
 * drag descriptions, file-drop plans and menu entries. The tests build no component: they call
 * functions with literal input and compare the returned text or plan. Expected strings outside
 * ASCII are spelled as UTF-8 bytes and go through utf8() so both sides of a comparison are decoded
 * alike. The row menu test also needs a real temporary file, because whether re-analysis is
 * offered depends on what the source path leads to.
 */
#include "ui/library/ReferenceDrop.h"
#include "ui/library/ReferenceLabels.h"
#include "ui/library/ReferenceMenus.h"
#include "ui/base/Theme.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

using namespace quenlis;

namespace
{
using quenlis::test::utf8;
}

TEST (ReferenceLabelsTest, Initials)
{
    // The first two usable words give one upper-case character each. Underscores and dashes only
    // separate, a digit counts as a character, the bracketed "(live)" gives nothing, and a name
    // with no usable word falls back to "?".
    const std::pair<const char*, const char*> cases[] {
        { "Night Drive - Radio Edit", "ND" },
        { "_hidden track", "HT" },
        { "-- _ ", "?" },
        { "", "?" },
        { "99 problems", "9P" },
        { "(live) at home", "AH" },
        { "\xc3\xa9t\xc3\xa9 indien", "\xc3\x89I" },
        { "solo", "S" },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (ReferenceLabels::initials (utf8 (name)), utf8 (expected)) << name;
}

TEST (ReferenceLabelsTest, ColourTexts)
{
    EXPECT_EQ (ReferenceLabels::parseColourHex ("#4fa3ff"), juce::Colour (0xff4fa3ff));
    EXPECT_EQ (ReferenceLabels::parseColourHex ("#4FA3FF"), juce::Colour (0xff4fa3ff));

    // Each text breaks one rule: no hash, five digits, seven digits, a digit that is not
    // hexadecimal, nothing at all, and a hash alone. They all give the lilac fallback instead of
    // an error.
    for (const auto* bad : { "4FA3FF", "#4FA3F", "#4FA3FF0", "#4FA3FG", "", "#" })
        EXPECT_EQ (ReferenceLabels::parseColourHex (bad), Theme::lilac) << bad;

    EXPECT_EQ (ReferenceLabels::colourText (Theme::referencePalette[0]), "#7D9CFF");
    // Alpha is dropped, so 0x80 leaves no trace, and each channel keeps its leading zero.
    EXPECT_EQ (ReferenceLabels::colourText (juce::Colour (0x80000a0b)), "#000A0B");
}

TEST (ReferenceLabelsTest, DetailsAndProgress)
{
    // The literal is split after the minus sign because a hex escape swallows every hex digit that
    // follows; unsplit, "\x92" would run on into "14". The length rounds to whole seconds: 187.4
    // becomes 187, shown as 3:07.
    EXPECT_EQ (ReferenceLabels::details (-14.2, 187.4), utf8 ("\xe2\x88\x92" "14.2 LUFS \xc2\xb7 3:07"));
    EXPECT_EQ (ReferenceLabels::details (-std::numeric_limits<double>::infinity(), 187.6),
               utf8 ("\xe2\x88\x92 \xc2\xb7 3:08"));
    // Rounding comes before the split into minutes: 59.5 becomes 60 and reads 1:00, not 0:60.
    // Loudness that is not finite leaves a bare minus sign without a unit.
    EXPECT_EQ (ReferenceLabels::details (std::nan (""), 59.5), utf8 ("\xe2\x88\x92 \xc2\xb7 1:00"));
    EXPECT_EQ (ReferenceLabels::details (3.0, 0.0), utf8 ("3.0 LUFS \xc2\xb7 0:00"));
    EXPECT_EQ (ReferenceLabels::details (-0.04, 0.0), utf8 ("0.0 LUFS \xc2\xb7 0:00"));     // reads zero: no minus

    // A source that ended before its header's length says so, and what the reference is made of.
    EXPECT_EQ (ReferenceLabels::details (-14.2, 16.0, 32.0), utf8 ("\xe2\x88\x92" "14.2 LUFS \xc2\xb7 0:16 \xc2\xb7 ends early"));
    EXPECT_EQ (ReferenceLabels::details (-14.2, 16.0, 16.0), utf8 ("\xe2\x88\x92" "14.2 LUFS \xc2\xb7 0:16"));
    EXPECT_EQ (ReferenceLabels::endsEarly (16.0, 32.0),
               "The audio file ends at 0:16, before the 0:32 its header gives. The reference is made from the audio that is there.");
    // A header length of zero means there is nothing to compare with, so no notice is given.
    EXPECT_EQ (ReferenceLabels::endsEarly (16.0, 0.0), "");

    EXPECT_EQ (ReferenceLabels::progress (0.999), utf8 ("Analyzing\xe2\x80\xa6 100%"));
    EXPECT_EQ (ReferenceLabels::progress (0.0), utf8 ("Analyzing\xe2\x80\xa6 0%"));

    // The first value is the time the tint ends, the second is now. With 1600 ms left the tint is
    // full at 0.35, with 800 ms left it is half of that, and past the end it is zero.
    EXPECT_FLOAT_EQ (ReferenceLabels::justAddedTint (2600.0, 1000.0), 0.35f);
    EXPECT_FLOAT_EQ (ReferenceLabels::justAddedTint (1800.0, 1000.0), 0.175f);
    EXPECT_FLOAT_EQ (ReferenceLabels::justAddedTint (900.0, 1000.0), 0.0f);
}

TEST (ReferenceDropTest, RowDescriptions)
{
    EXPECT_EQ (ReferenceDrop::rowDescription ("abc"), "quenlis-ref:abc");
    EXPECT_TRUE (ReferenceDrop::isRowDescription (juce::var ("quenlis-ref:abc")));
    EXPECT_TRUE (ReferenceDrop::isRowDescription (juce::var ("quenlis-ref:")));
    EXPECT_FALSE (ReferenceDrop::isRowDescription (juce::var ("QUENLIS-REF:abc")));
    EXPECT_FALSE (ReferenceDrop::isRowDescription (juce::var ("quenlis-re")));
    EXPECT_FALSE (ReferenceDrop::isRowDescription (juce::var (12)));
    EXPECT_FALSE (ReferenceDrop::isRowDescription (juce::var()));
    // Only the leading prefix is cut off, so an id that itself contains the prefix survives whole.
    EXPECT_EQ (ReferenceDrop::idFromDescription ("quenlis-ref:a:quenlis-ref:b"), "a:quenlis-ref:b");
}

TEST (ReferenceDropTest, FileDrops)
{
    // One usable file is enough to accept the whole drop, and the case of the extension does not
    // matter.
    EXPECT_TRUE (ReferenceDrop::acceptsFiles ({ "/a/notes.txt", "/a/Song.WAV" }));
    EXPECT_TRUE (ReferenceDrop::acceptsFiles ({ "/a/x.qncurve" }));
    // A file merely named "wav" has no extension, so it does not count as audio.
    EXPECT_FALSE (ReferenceDrop::acceptsFiles ({ "/a/notes.txt", "/a/wav" }));
    EXPECT_FALSE (ReferenceDrop::acceptsFiles ({}));

    // Curves before the first audio file are imported, that file handed on, the rest ignored.
    auto plan = ReferenceDrop::plan ({ "/a/1.qncurve", "/a/readme.txt", "/a/b.flac", "/a/2.qncurve", "/a/c.wav" }, true);
    ASSERT_EQ (plan.curves.size(), 1);
    EXPECT_EQ (plan.curves[0].getFileName(), "1.qncurve");
    ASSERT_TRUE (plan.audio.has_value());
    EXPECT_EQ (plan.audio->getFileName(), "b.flac");

    // Nobody to hand audio to: every curve is imported.
    plan = ReferenceDrop::plan ({ "/a/b.flac", "/a/1.qncurve", "/a/2.QNCURVE" }, false);
    EXPECT_EQ (plan.curves.size(), 2);
    EXPECT_FALSE (plan.audio.has_value());
}

TEST (ReferenceMenusTest, AddMenu)
{
    const auto menu = ReferenceMenus::addMenu();
    ASSERT_EQ (menu.size(), 4u);
    EXPECT_EQ (menu[0].text, utf8 ("Audio file\xe2\x80\xa6\nWAV, AIFF, FLAC, MP3, AAC"));
    EXPECT_EQ (menu[1].text, utf8 ("From library\xe2\x80\xa6\nCurve files from another computer or the Quenlis app"));
    EXPECT_EQ (menu[2].kind, MenuEntry::Kind::separator);
    EXPECT_EQ (menu[3].text, "New folder\nGroup references by genre or project");
    EXPECT_EQ (menu[3].action, ReferenceMenus::addNewFolder);
}

TEST (ReferenceMenusTest, RowMenuTicksColourAndFolder)
{
    const auto source = juce::File::createTempFile (".wav");
    // createTempFile only picks an unused name; this write makes the file exist.
    ASSERT_TRUE (source.replaceWithText ("x"));

    LibraryEntry e;
    e.colour = "#e48fd6";
    e.folder = "Pop";
    e.sourcePath = source.getFullPathName();

    auto menu = ReferenceMenus::rowMenu (e, { "Pop", "Rock" });
    EXPECT_EQ (menu.colours[0].text, "Periwinkle");
    EXPECT_EQ (menu.colours[6].text, "Sky");

    // The lower-case colour of the entry still matches the third palette colour, and no other
    // entry may be ticked.
    for (size_t i = 0; i < menu.colours.size(); ++i)
        EXPECT_EQ (menu.colours[i].ticked, i == 2) << i;

    ASSERT_EQ (menu.folders.size(), 3u);
    EXPECT_EQ (menu.folders[0].text, "Top level");
    EXPECT_TRUE (menu.folders[0].enabled);
    EXPECT_FALSE (menu.folders[0].ticked);
    // The folder that already holds the reference is ticked but disabled, since moving it there
    // would change nothing.
    EXPECT_FALSE (menu.folders[1].enabled);
    EXPECT_TRUE (menu.folders[1].ticked);
    EXPECT_TRUE (menu.folders[2].enabled);
    EXPECT_EQ (menu.folders[2].folder, "Rock");
    EXPECT_TRUE (menu.canReanalyse);
    EXPECT_EQ (menu.reanalyseText, "Re-analyze");

    e.folder = {};
    e.sourcePath = source.getParentDirectory().getFullPathName();   // a folder is no source
    menu = ReferenceMenus::rowMenu (e, {});
    ASSERT_EQ (menu.folders.size(), 1u);
    EXPECT_FALSE (menu.folders[0].enabled);
    EXPECT_TRUE (menu.folders[0].ticked);
    EXPECT_FALSE (menu.canReanalyse);
    EXPECT_EQ (menu.reanalyseText, "Re-analyze (source file not found)");

    // The source must be an absolute path to a regular file. On Unix systems /dev/zero exists but
    // is a device, so existence alone is not enough.
    for (const auto* path : { "relative/path.wav", "/dev/zero", "" })
    {
        e.sourcePath = path;
        EXPECT_FALSE (ReferenceMenus::rowMenu (e, {}).canReanalyse) << path;
    }
    source.deleteFile();
}
