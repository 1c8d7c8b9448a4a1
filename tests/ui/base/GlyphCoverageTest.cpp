#include <ui/base/Fonts.h>
#include <ui/base/SymbolText.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace quenlis
{
namespace
{

/*  Every text the window can show is made of string literals and character constants in the
    sources (plus the acknowledgements file); numbers and times add only ASCII digits and signs.
    So the sources are read as text here, and every character they can put on screen must be
    drawable: a glyph of each embedded face, or a symbol drawSymbolText draws itself at the
    start of a text. */

const juce::File sourceRoot { QUENLIS_SOURCE_DIR };

/** One character and where it was first found. */
struct Use
{
    juce::String where;
    bool leadsALiteral = false;     // the first character of a string literal
    bool codeConstant = false;      // a character constant in code
};

using Uses = std::map<juce::juce_wchar, std::vector<Use>>;

/** Adds the characters of a literal's bytes (C++ escapes already resolved); binary data that is
    not UTF-8 is no text and is skipped. */
void addLiteral (const juce::MemoryBlock& bytes, const juce::String& where, Uses& uses)
{
    const auto* data = static_cast<const char*> (bytes.getData());

    if (! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getSize()))
        return;

    const auto text = juce::String::fromUTF8 (data, (int) bytes.getSize());
    const auto start = text.getCharPointer();

    for (auto p = start; ! p.isEmpty(); ++p)
        if (*p >= 0x20 && *p != 0x7f)
            uses[*p].push_back ({ where, p == start, false });
}

/** Resolves the escapes of a literal's body (source bytes) into bytes: \x, octal, \u, \U and
    the simple ones. */
juce::MemoryBlock literalBytes (const std::string& body)
{
    juce::MemoryOutputStream out;

    for (size_t i = 0; i < body.size(); ++i)
    {
        const auto c = body[i];

        if (c != '\\' || i + 1 >= body.size())
        {
            out.writeByte (c);
            continue;
        }

        const auto e = body[++i];
        const auto hexRun = [&] (size_t maxDigits)
        {
            unsigned long value = 0;

            for (size_t n = 0; n < maxDigits && i + 1 < body.size() && std::isxdigit ((unsigned char) body[i + 1]); ++n)
                value = value * 16 + (unsigned long) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) body[++i]);

            return value;
        };

        if (e == 'x')
            out.writeByte ((char) (hexRun (8) & 0xff));
        else if (e == 'u' || e == 'U')
            out << juce::String::charToString ((juce::juce_wchar) hexRun (e == 'u' ? 4 : 8));
        else if (e >= '0' && e <= '7')
        {
            int value = e - '0';

            for (int n = 0; n < 2 && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7'; ++n)
                value = value * 8 + (body[++i] - '0');

            out.writeByte ((char) value);
        }
        else
        {
            const std::string simple = "n\nt\tr\ra\ab\bf\fv\v";
            const auto k = simple.find (e);
            out.writeByte (k != std::string::npos && k % 2 == 0 ? simple[k + 1] : e);
        }
    }

    return out.getMemoryBlock();
}

/** The string literals of a C++ source outside comments, and the character constants in code
    (hexadecimal values cast to or stored as juce_wchar, or given to charToString). Works on the
    source's bytes: every delimiter is ASCII, which no byte of a longer UTF-8 sequence is. */
void scanSource (const juce::File& file, Uses& uses)
{
    const auto text = file.loadFileAsString().toStdString();
    const auto name = file.getRelativePathFrom (sourceRoot);
    const auto n = text.size();
    const auto at = [&] (size_t i) { return i < n ? text[i] : '\0'; };
    int line = 1;
    std::string code;               // the current line's code, without comments and literals

    const auto endLine = [&]
    {
        if (code.find ("juce_wchar") != std::string::npos || code.find ("charToString") != std::string::npos)
        {
            for (auto token : juce::StringArray::fromTokens (juce::String (code), " \t(),;=+{}[]", ""))
            {
                if (! token.startsWithIgnoreCase ("0x"))
                    continue;

                const auto value = (juce::juce_wchar) token.substring (2).getHexValue32();

                if (value >= 0xa0 && value <= 0x10ffff)
                    uses[value].push_back ({ name + ":" + juce::String (line), false, true });
            }
        }

        code.clear();
        ++line;
    };

    for (size_t i = 0; i < n; ++i)
    {
        const auto c = text[i];

        if (c == '\n')
            endLine();
        else if (c == '/' && at (i + 1) == '/')
        {
            while (at (i + 1) != '\n' && i + 1 < n)
                ++i;
        }
        else if (c == '/' && at (i + 1) == '*')
        {
            for (i += 2; i < n && ! (text[i] == '*' && at (i + 1) == '/'); ++i)
                if (text[i] == '\n')
                    endLine();

            ++i;
        }
        else if (c == '\'')
        {
            for (++i; i < n && text[i] != '\'' && text[i] != '\n'; ++i)
                if (text[i] == '\\')
                    ++i;
        }
        else if (c == '"')
        {
            const auto where = name + ":" + juce::String (line);
            std::string body;

            if (i > 0 && text[i - 1] == 'R')
            {
                const auto open = text.find ('(', i);
                const auto terminator = ")" + text.substr (i + 1, open - i - 1) + "\"";
                const auto close = text.find (terminator, open);
                const auto raw = text.substr (open + 1, close - open - 1);
                line += (int) std::count (raw.begin(), raw.end(), '\n');
                i = close + terminator.size() - 1;

                for (auto r : raw)          // no escapes in a raw literal
                    body += r == '\\' ? std::string ("\\\\") : std::string (1, r);
            }
            else
            {
                for (++i; i < n && text[i] != '"' && text[i] != '\n'; ++i)
                {
                    if (text[i] == '\\')
                        body += text[i++];

                    body += text[i];
                }
            }

            addLiteral (literalBytes (body), where, uses);
        }
        else
        {
            code += c;
        }
    }
}

/** True when the face draws the character with a glyph of its own rather than its .notdef box. */
bool faceHasGlyph (juce::Typeface& face, juce::juce_wchar c)
{
    constexpr juce::juce_wchar nonCharacter = 0xffff;
    juce::Path glyph, missing;
    face.getOutlineForGlyph ((int) c, glyph);
    face.getOutlineForGlyph ((int) nonCharacter, missing);
    return glyph != missing;
}

TEST (GlyphCoverage, EveryCharacterTheWindowCanShowIsDrawable)
{
    ASSERT_TRUE (sourceRoot.getChildFile ("ui/base/Fonts.h").existsAsFile()) << sourceRoot.getFullPathName();

    const auto fonts = Fonts::get();
    std::vector<juce::Typeface::Ptr> faces;

    for (int i = 0; i < Fonts::numFaces; ++i)
        faces.push_back (fonts->face (i));

    // The detector itself: a letter is found, a character Manrope lacks is not.
    for (auto& face : faces)
    {
        EXPECT_TRUE (faceHasGlyph (*face, 'A'));
        EXPECT_FALSE (faceHasGlyph (*face, 0x2016));
    }

    Uses uses;
    int files = 0;

    for (const auto* folder : { "ui", "engine", "library", "plugin", "formats" })
    {
        for (const auto& entry : juce::RangedDirectoryIterator (sourceRoot.getChildFile (folder), true, "*.cpp;*.h"))
        {
            scanSource (entry.getFile(), uses);
            ++files;
        }
    }

    const auto acknowledgements = sourceRoot.getChildFile ("resources/ThirdPartyLicenses.txt").loadFileAsString();
    ASSERT_TRUE (acknowledgements.isNotEmpty());

    for (auto p = acknowledgements.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p >= 0x20)
            uses[*p].push_back ({ "resources/ThirdPartyLicenses.txt", false, false });

    EXPECT_GT (files, 100);
    EXPECT_TRUE (uses.count (0x2212) > 0 && uses.count (0x2026) > 0) << "the scan finds the window's own symbols";

    for (const auto& [c, found] : uses)
    {
        bool inEveryFace = true;

        for (auto& face : faces)
            inEveryFace = inEveryFace && faceHasGlyph (*face, c);

        if (inEveryFace)
            continue;

        for (const auto& use : found)
            EXPECT_TRUE (isDrawnSymbol (c) && (use.leadsALiteral || use.codeConstant))
                << "U+" << juce::String::toHexString ((int) c).toUpperCase() << " (" << juce::String::charToString (c)
                << ") has no glyph and is not drawn by drawSymbolText, in " << use.where;
    }
}

TEST (GlyphCoverage, DrawnSymbolsAreNotTheMissingGlyphBox)
{
    // The symbol drawn at the start of a text, against what the font alone would draw there.
    for (const juce::juce_wchar symbol : { 0x25b6, 0x2713, 0x2016 })
    {
        ASSERT_TRUE (isDrawnSymbol (symbol));
        const auto text = juce::String::charToString (symbol) + " B";
        juce::Image drawn (juce::Image::ARGB, 40, 20, true), typed (juce::Image::ARGB, 40, 20, true);

        {
            juce::Graphics g (drawn);
            g.setColour (juce::Colours::white);
            g.setFont (Fonts::font (600, 11.0f));
            drawSymbolText (g, text, { 0.0f, 0.0f, 40.0f, 20.0f });
        }
        {
            juce::Graphics g (typed);
            g.setColour (juce::Colours::white);
            g.setFont (Fonts::font (600, 11.0f));
            g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 20.0f), juce::Justification::centredLeft, true);
        }

        int inked = 0, differing = 0;

        for (int y = 0; y < 20; ++y)
        {
            for (int x = 0; x < 8; ++x)
            {
                inked += drawn.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
                differing += drawn.getPixelAt (x, y) != typed.getPixelAt (x, y) ? 1 : 0;
            }
        }

        EXPECT_GT (inked, 6) << symbol;
        EXPECT_GT (differing, 6) << symbol;
    }

    EXPECT_FALSE (isDrawnSymbol ('A'));
}

} // namespace
} // namespace quenlis
