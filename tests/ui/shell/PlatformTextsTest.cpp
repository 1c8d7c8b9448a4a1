/*
 * Checks that the texts of this build do not name another desktop's things, first in the add menu
 * and then in the string literals of the source folders. The scan reads the source files from
 * disk, so it needs the source tree at test time.
 */
#include <ui/library/ReferenceMenus.h>

#include <gtest/gtest.h>

#include <regex>

namespace quenlis
{
namespace
{

// Words that name another desktop's things; this build's texts name the platform's own.
const std::regex otherPlatformWords { R"(\b(Mac|macOS|OS X|Finder|Application Support|AU|Audio Unit|Cmd)\b)" };

TEST (PlatformTexts, AddMenuNamesAnotherComputer)
{
    // The size is asserted first because the second item is indexed next.
    const auto menu = ReferenceMenus::addMenu();
    ASSERT_GE (menu.size(), 2u);
    EXPECT_TRUE (menu[1].text.endsWith ("Curve files from another computer or the Quenlis app")) << menu[1].text;
}

TEST (PlatformTexts, NoTextOfTheSourcesNamesAnotherPlatform)
{
    const juce::File root (QUENLIS_SOURCE_DIR);
    ASSERT_TRUE (root.getChildFile ("ui").isDirectory()) << root.getFullPathName();

    // Every string literal of the code that puts texts on screen.
    const std::regex literal { R"("(?:[^"\\\n]|\\.)*")" };
    int literals = 0;

    for (const auto* folder : { "ui", "library", "plugin", "engine", "formats" })
    {
        for (const auto& file : root.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
        {
            // The whole file is searched as plain text, so quoted include paths and quoted words
            // in comments are checked too.
            const auto source = file.loadFileAsString().toStdString();

            for (std::sregex_iterator it (source.begin(), source.end(), literal), end; it != end; ++it)
            {
                // Counted so that a scan which finds no files or literals fails at the end instead
                // of passing.
                ++literals;
                EXPECT_FALSE (std::regex_search (it->str(), otherPlatformWords))
                    << file.getFileName() << ": " << it->str();
            }
        }
    }

    EXPECT_GT (literals, 1000) << "the sources were read";
}

} // namespace
} // namespace quenlis
