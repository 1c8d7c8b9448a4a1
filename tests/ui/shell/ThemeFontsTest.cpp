/*
 * Checks the theme's colours, the choice and measuring of fonts with their two caches, and the
 * resources built into the binary. Fonts come from one shared instance that lives only while
 * someone holds it, so the cache test keeps a reference throughout. Text widths have a separate
 * cache with a fixed limit. The resource tests look up each file by name and make sure that a name
 * with the same hash is still refused.
 */
#include <ui/shell/Fonts.h>
#include <ui/shell/Theme.h>

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstring>

namespace quenlis
{
namespace
{

TEST (Theme, NamedColoursHoldTheirValuesInOrder)
{
    const std::pair<juce::Colour, juce::uint32> named[] {
        { Theme::backgroundTop, 0xff323a4f }, { Theme::background, 0xff272d3d }, { Theme::toolbar, 0xff2d3446 },
        { Theme::hairline, 0x12ffffff }, { Theme::accent, 0xff5b5ff0 }, { Theme::textSecondary, 0xffc3cad8 },
        { Theme::textPrimary, 0xfff2f5fa }, { Theme::textMuted, 0xff8a92a8 }, { Theme::textDim, 0xff515a71 },
        { Theme::lilac, 0xff7d86ff }, { Theme::amber, 0xffffb547 }, { Theme::pink, 0xffff3f8e },
        { Theme::green, 0xff4fe3b4 }, { Theme::yellow, 0xffffbe4d }, { Theme::red, 0xffff4f72 },
        { Theme::fieldBackground, 0xff20263a }, { Theme::surface, 0xff232a3c }, { Theme::overlay, 0x730e121e },
        { Theme::cardTop, 0xff363f56 }, { Theme::cardBottom, 0xff2b3244 },
    };

    // Counted over the whole table, so a third colour that turns translucent fails the test
    // without being named.
    int translucent = 0;

    for (const auto& [colour, argb] : named)
    {
        EXPECT_EQ (colour.getARGB(), argb);
        translucent += colour.isOpaque() ? 0 : 1;
    }

    // Only the hairline and the overlay let the background through.
    EXPECT_EQ (translucent, 2);
    EXPECT_FALSE (Theme::hairline.isOpaque());
    EXPECT_FALSE (Theme::overlay.isOpaque());
}

TEST (Theme, ReferencePaletteKeepsItsOrderAndNames)
{
    const juce::uint32 argb[] { 0xff7d9cff, 0xff5fc8b5, 0xffe48fd6, 0xffa98bff, 0xffe8b468, 0xffff8a6b, 0xff6fd3ff };
    const char* names[] { "Periwinkle", "Teal", "Pink", "Violet", "Amber", "Coral", "Sky" };

    for (size_t i = 0; i < Theme::referencePalette.size(); ++i)
    {
        EXPECT_EQ (Theme::referencePalette[i].getARGB(), argb[i]);
        EXPECT_STREQ (Theme::referencePaletteNames[i], names[i]);
    }
}

TEST (Theme, ScaledAlphaRoundsAndCaps)
{
    // 255 x 0.4 = 102. In the next case 128 x 3 = 384 is capped at 255 instead of wrapping round.
    EXPECT_EQ (scaleAlpha (juce::Colour (0xff5b5ff0), 0.4f).getAlpha(), 102);
    EXPECT_EQ (scaleAlpha (juce::Colour (0x80ffffff), 3.0f).getAlpha(), 255);
    // With full opacity put back the colour equals the original, so scaling leaves red, green and
    // blue alone.
    EXPECT_EQ (scaleAlpha (Theme::accent, 0.5f).withAlpha ((juce::uint8) 0xff), Theme::accent);
    EXPECT_EQ (faintOutline().getARGB(), 0x1fffffffu);
}

TEST (Fonts, FaceByWeight)
{
    // (weight - 350) / 100, capped: 450 already takes Medium, 750 ExtraBold.
    const std::pair<int, int> cases[] { { 300, 0 }, { 400, 0 }, { 449, 0 }, { 450, 1 }, { 500, 1 }, { 549, 1 }, { 550, 2 }, { 600, 2 },
                                        { 700, 3 }, { 749, 3 }, { 750, 4 }, { 800, 4 }, { 900, 4 } };

    for (const auto& [weight, index] : cases)
        EXPECT_EQ (Fonts::faceIndexForWeight (weight), index) << weight;

    const char* styles[] { "Regular", "Medium", "SemiBold", "Bold", "ExtraBold" };

    // The weight and the index move together, 400 with 0 up to 800 with 4, so each face is asked
    // for by its own weight.
    for (int weight = 400, i = 0; weight <= 800; weight += 100, ++i)
    {
        const auto font = Fonts::font (weight, 12.0f);
        EXPECT_EQ (font.getTypefaceName(), "Manrope");
        EXPECT_EQ (font.getTypefaceStyle(), styles[i]);
    }

    EXPECT_EQ (Fonts::font (750, 12.0f).getTypefaceStyle(), "ExtraBold");
}

TEST (Fonts, SizeIsTheEmSizeAndTrackingIsInEms)
{
    const auto font = Fonts::font (500, 12.0f);
    // A JUCE font's height covers ascent and descent, not the em. For this face that is 1.366 ems,
    // so a size of 12 needs a height of 16.392.
    EXPECT_NEAR (font.getHeight(), 12.0f * 2732.0f / 2000.0f, 1.0e-3f);
    EXPECT_EQ (font.getExtraKerningFactor(), 0.0f);

    const auto tracked = Fonts::font (500, 12.0f, 0.02f);
    // JUCE measures extra kerning against the font height, so the tracking has to be converted:
    // 0.24 pixels / 16.392 is about 0.0146.
    EXPECT_NEAR (tracked.getExtraKerningFactor() * tracked.getHeight(), 12.0f * 0.02f, 1.0e-5f);

    // Each extra glyph adds tracking x size pixels.
    const auto plain = textWidth (font, "AAAA") - textWidth (font, "AAA");
    const auto spaced = textWidth (tracked, "AAAA") - textWidth (tracked, "AAA");
    EXPECT_NEAR (spaced - plain, 0.24f, 1.0e-3f);
}

TEST (Fonts, FontCacheKeysOnSizeFaceAndTracking)
{
    // Held for the whole test. With no holder each request would load the faces for itself and its
    // cache would be gone before it could be counted.
    const auto fonts = Fonts::get();
    // The counts below are relative, since the shared instance may already hold fonts.
    const auto before = fonts->cachedFontCount();

    Fonts::font (500, 12.0f);
    Fonts::font (500, 12.0f);
    EXPECT_EQ (fonts->cachedFontCount(), before + 1);
    Fonts::font (520, 12.0f);                      // the same face: the same entry
    EXPECT_EQ (fonts->cachedFontCount(), before + 1);
    Fonts::font (500, 12.0f, 0.02f);
    Fonts::font (600, 12.0f);
    Fonts::font (500, 13.0f);
    // Tracking, face and size each make a new key: one entry from before and three new ones.
    EXPECT_EQ (fonts->cachedFontCount(), before + 4);
}

TEST (Fonts, OneInstancePerProcessWhileHeld)
{
    auto first = Fonts::get();
    EXPECT_EQ (Fonts::get(), first);

    std::weak_ptr<Fonts> watch = first;
    first.reset();
    // Expires with the last holder, so no hidden reference keeps the faces loaded.
    EXPECT_TRUE (watch.expired());

    // A font request with no holder loads the faces for the call only.
    EXPECT_EQ (Fonts::font (700, 10.0f).getTypefaceStyle(), "Bold");
    EXPECT_TRUE (watch.expired());
}

TEST (Fonts, TextWidthIsCachedAndBounded)
{
    const auto font = Fonts::font (500, 12.0f);
    EXPECT_EQ (textWidth (font, ""), 0.0f);
    // Trailing spaces count towards the width.
    EXPECT_GT (textWidth (font, "Mix  "), textWidth (font, "Mix"));
    EXPECT_FLOAT_EQ (textWidth (font, "Reference"), font.getStringWidthFloat ("Reference"));

    // Keys differ by font as well as by text.
    EXPECT_GT (textWidth (Fonts::font (500, 24.0f), "Reference"), textWidth (font, "Reference"));

    juce::String last;

    // Each text carries the current count, so it is new and the cache grows by one. A repeated
    // text would be a hit, and the loop would not end.
    while (textWidthCacheSize() < textWidthCacheLimit)
        textWidth (font, last = "w" + juce::String ((int) textWidthCacheSize()));

    EXPECT_EQ (textWidthCacheSize(), textWidthCacheLimit);
    textWidth (font, last);                                 // a hit leaves the cache full
    EXPECT_EQ (textWidthCacheSize(), textWidthCacheLimit);
    // A new text in a full cache empties it first and is then stored, which leaves one entry.
    textWidth (font, "one more");
    EXPECT_EQ (textWidthCacheSize(), 1u);
}

//==============================================================================
constexpr unsigned int nameHash (const char* name)
{
    // Unsigned, so long names wrap round in a defined way, and constexpr allows use at compile
    // time. The table below holds the expected results.
    unsigned int hash = 0;

    while (*name != 0)
        hash = 31 * hash + (unsigned int) *name++;

    return hash;
}

TEST (Resources, TableByNameAndHash)
{
    struct Entry { const char* name; const char* file; int bytes; unsigned int hash; };
    // Debian's Manrope files; their sizes differ from other releases of the face.
    const Entry table[] {
        { "ManropeRegular_ttf",     "Manrope-Regular.ttf",    135764, 0x22fbd5f7 },
        { "ManropeMedium_ttf",      "Manrope-Medium.ttf",     136868, 0x80799468 },
        { "ManropeSemiBold_ttf",    "Manrope-SemiBold.ttf",   137536, 0xda59ba06 },
        { "ManropeBold_ttf",        "Manrope-Bold.ttf",       138284, 0xe9965a78 },
        { "ManropeExtraBold_ttf",   "Manrope-ExtraBold.ttf",  138000, 0xff033f90 },
        { "ThirdPartyLicenses_txt", "ThirdPartyLicenses.txt", BinaryData::ThirdPartyLicenses_txtSize, 0xd2b8c482 },
    };

    // Asserted before the loop, which reads six entries of the resource lists by index. The order
    // of the table is therefore checked as well.
    ASSERT_EQ (BinaryData::namedResourceListSize, 6);

    for (int i = 0; i < 6; ++i)
    {
        const auto& e = table[i];
        EXPECT_EQ (nameHash (e.name), e.hash);
        EXPECT_STREQ (BinaryData::namedResourceList[i], e.name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], e.file);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (e.name), e.file);

        // Starts at -1 so that a lookup which leaves the size unwritten is noticed.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (e.name, size);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (size, e.bytes);
    }

    int size = -1;
    EXPECT_EQ (std::memcmp (BinaryData::getNamedResource ("ManropeBold_ttf", size), BinaryData::ManropeBold_ttf, 4), 0);
    // Compared with memcmp because the signature begins with a zero byte, where a string
    // comparison would stop.
    EXPECT_EQ (std::memcmp (BinaryData::ManropeBold_ttf, "\x00\x01\x00\x00", 4), 0);   // TrueType
}

TEST (Resources, UnknownNamesGiveNothing)
{
    // "CP" and "Bo" hash alike: a name that only shares a resource's hash is not that resource.
    ASSERT_EQ (nameHash ("ManropeCPld_ttf"), nameHash ("ManropeBold_ttf"));

    // A missing suffix, an empty name, the hash collision and a difference in case: the name must
    // match exactly.
    for (const char* name : { "ManropeBold", "", "ManropeCPld_ttf", "manropebold_ttf" })
    {
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << name;
        // A failed lookup sets the size to 0, so a caller that looks only at the size reads
        // nothing.
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }

    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (nullptr), nullptr);
}

TEST (Resources, AcknowledgementsNameWhatTheBuildUses)
{
    // The limit counts characters and the size counts bytes. UTF-8 uses at least one byte for each
    // character, so the limit cannot cut the text short.
    const juce::String text (juce::CharPointer_UTF8 (BinaryData::ThirdPartyLicenses_txt),
                             (size_t) BinaryData::ThirdPartyLicenses_txtSize);

    for (auto* part : { "JUCE", "FLAC", "Ogg", "Vorbis", "FFmpeg", "Manrope", "SIL Open Font License" })
        EXPECT_TRUE (text.contains (part)) << part;
}

} // namespace
} // namespace quenlis
