#include <ui/base/Fonts.h>
#include <ui/base/Theme.h>

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quenlis
{
namespace
{

// Contrast ratio of two opaque colours from their relative luminance, as WCAG defines both:
// 1 for the same colour, 21 for black on white.
double contrast (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            const auto x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };

    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// Distance between two hues in degrees, around the circle.
float hueDistance (juce::Colour a, juce::Colour b)
{
    const auto d = std::abs (a.getHue() - b.getHue()) * 360.0f;
    return std::min (d, 360.0f - d);
}

// Every opaque colour text and marks are drawn on.
const juce::Colour surfaces[] { Theme::backgroundTop, Theme::background, Theme::toolbar, Theme::surface,
                                Theme::fieldBackground, Theme::cardTop, Theme::cardBottom };

TEST (Theme, TextAndMarksStayReadableOnEverySurface)
{
    for (const auto& s : surfaces)
    {
        const auto where = s.toDisplayString (true);
        EXPECT_GE (contrast (Theme::textPrimary, s), 7.0) << where;
        EXPECT_GE (contrast (Theme::textSecondary, s), 4.5) << where;
        EXPECT_GE (contrast (Theme::textMuted, s), 3.0) << where;
        EXPECT_GE (contrast (Theme::textDim, s), 1.4) << where;   // disabled, yet still there

        // Each text level stands further back than the one above it.
        EXPECT_GT (contrast (Theme::textPrimary, s), contrast (Theme::textSecondary, s)) << where;
        EXPECT_GT (contrast (Theme::textSecondary, s), contrast (Theme::textMuted, s)) << where;
        EXPECT_GT (contrast (Theme::textMuted, s), contrast (Theme::textDim, s)) << where;

        for (const auto& mark : { Theme::lilac, Theme::amber, Theme::pink, Theme::green, Theme::yellow, Theme::red })
            EXPECT_GE (contrast (mark, s), 3.0) << mark.toDisplayString (true) << " on " << where;

        for (const auto& reference : Theme::referencePalette)
            EXPECT_GE (contrast (reference, s), 3.5) << reference.toDisplayString (true) << " on " << where;
    }

    // The label of a filled accent button.
    EXPECT_GE (contrast (Theme::textPrimary, Theme::accent), 4.0);
}

TEST (Theme, SurfacesStandInTheirLayers)
{
    const auto brighter = [] (juce::Colour a, juce::Colour b) { return contrast (a, juce::Colours::black) > contrast (b, juce::Colours::black); };

    EXPECT_TRUE (brighter (Theme::backgroundTop, Theme::background));    // the backdrop darkens downwards
    EXPECT_TRUE (brighter (Theme::cardTop, Theme::cardBottom));          // so do the cards
    EXPECT_TRUE (brighter (Theme::cardBottom, Theme::background));       // which stand above it
    EXPECT_TRUE (brighter (Theme::toolbar, Theme::background));
    EXPECT_TRUE (brighter (Theme::background, Theme::surface));          // panels sink into it
    EXPECT_TRUE (brighter (Theme::surface, Theme::fieldBackground));     // and fields into them

    // One cool grey family: every surface and text colour shares a blue hue at a low saturation.
    for (const auto& c : { Theme::backgroundTop, Theme::background, Theme::toolbar, Theme::surface, Theme::fieldBackground,
                           Theme::cardTop, Theme::cardBottom, Theme::textPrimary, Theme::textSecondary,
                           Theme::textMuted, Theme::textDim })
    {
        EXPECT_LT (hueDistance (c, Theme::background), 8.0f) << c.toDisplayString (true);
        EXPECT_LT (c.getSaturation(), 0.5f) << c.toDisplayString (true);
    }

    // Only the hairline and the overlay let what is under them through: the hairline lightens,
    // the overlay darkens.
    int translucent = 0;

    for (const auto& c : { Theme::backgroundTop, Theme::background, Theme::toolbar, Theme::hairline, Theme::accent,
                           Theme::textSecondary, Theme::textPrimary, Theme::textMuted, Theme::textDim, Theme::lilac,
                           Theme::amber, Theme::pink, Theme::green, Theme::yellow, Theme::red, Theme::fieldBackground,
                           Theme::surface, Theme::overlay, Theme::cardTop, Theme::cardBottom })
        translucent += c.isOpaque() ? 0 : 1;

    EXPECT_EQ (translucent, 2);
    EXPECT_FALSE (Theme::hairline.isOpaque());
    EXPECT_FALSE (Theme::overlay.isOpaque());
    EXPECT_TRUE (brighter (Theme::background.overlaidWith (Theme::hairline), Theme::background));
    EXPECT_TRUE (brighter (Theme::background, Theme::cardTop.overlaidWith (Theme::overlay)));
    EXPECT_GT (Theme::overlay.getFloatAlpha(), 0.3f);    // dims what it covers, yet shows it
    EXPECT_LT (Theme::overlay.getFloatAlpha(), 0.7f);

    // The level zones are told apart by hue.
    EXPECT_GT (hueDistance (Theme::green, Theme::yellow), 40.0f);
    EXPECT_GT (hueDistance (Theme::yellow, Theme::red), 40.0f);
    EXPECT_GT (hueDistance (Theme::green, Theme::red), 40.0f);
}

TEST (Theme, ReferenceColoursLookLikeTheirNamesAndDiffer)
{
    // The names the panel offers, in its order, each with the hues (degrees) it may take.
    struct Named { const char* name; float from, to; };
    const Named named[] { { "Periwinkle", 215, 240 }, { "Teal", 160, 185 }, { "Pink", 290, 330 }, { "Violet", 245, 280 },
                          { "Amber", 30, 50 }, { "Coral", 0, 25 }, { "Sky", 190, 210 } };
    ASSERT_EQ (std::size (named), Theme::referencePalette.size());

    for (size_t i = 0; i < Theme::referencePalette.size(); ++i)
    {
        const auto c = Theme::referencePalette[i];
        EXPECT_STREQ (Theme::referencePaletteNames[i], named[i].name);
        EXPECT_TRUE (c.isOpaque()) << named[i].name;
        EXPECT_GE (c.getHue() * 360.0f, named[i].from) << named[i].name;
        EXPECT_LE (c.getHue() * 360.0f, named[i].to) << named[i].name;
        EXPECT_GT (c.getSaturation(), 0.25f) << named[i].name;   // a colour, not a grey

        for (size_t j = 0; j < i; ++j)
            EXPECT_GT (hueDistance (c, Theme::referencePalette[j]), 15.0f) << named[i].name << " and " << named[j].name;
    }
}

TEST (Theme, ScaledAlphaRoundsAndCaps)
{
    EXPECT_EQ (scaleAlpha (juce::Colour (0xff5b5ff0), 0.4f).getAlpha(), 102);
    EXPECT_EQ (scaleAlpha (juce::Colour (0x80ffffff), 3.0f).getAlpha(), 255);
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

    for (int weight = 400, i = 0; weight <= 800; weight += 100, ++i)
    {
        const auto font = Fonts::font (weight, 12.0f);
        EXPECT_EQ (font.getTypefaceName(), "Manrope");
        EXPECT_EQ (font.getTypefaceStyle(), styles[i]);
    }

    EXPECT_EQ (Fonts::font (750, 12.0f).getTypefaceStyle(), "ExtraBold");

    // The faces really differ: each heavier one sets the same text wider.
    for (int weight = 500; weight <= 800; weight += 100)
        EXPECT_GT (textWidth (Fonts::font (weight, 12.0f), "Reference"), textWidth (Fonts::font (weight - 100, 12.0f), "Reference")) << weight;
}

TEST (Fonts, SizeIsTheEmSizeAndTrackingIsInEms)
{
    const auto font = Fonts::font (500, 12.0f);
    EXPECT_NEAR (font.getHeight(), 12.0f * 2732.0f / 2000.0f, 1.0e-3f);
    EXPECT_EQ (font.getExtraKerningFactor(), 0.0f);

    const auto tracked = Fonts::font (500, 12.0f, 0.02f);
    EXPECT_NEAR (tracked.getExtraKerningFactor() * tracked.getHeight(), 12.0f * 0.02f, 1.0e-5f);

    // Each extra glyph adds tracking x size pixels.
    const auto plain = textWidth (font, "AAAA") - textWidth (font, "AAA");
    const auto spaced = textWidth (tracked, "AAAA") - textWidth (tracked, "AAA");
    EXPECT_NEAR (spaced - plain, 0.24f, 1.0e-3f);
}

TEST (Fonts, FontCacheKeysOnSizeFaceAndTracking)
{
    const auto fonts = Fonts::get();
    const auto before = fonts->cachedFontCount();

    Fonts::font (500, 12.0f);
    Fonts::font (500, 12.0f);
    EXPECT_EQ (fonts->cachedFontCount(), before + 1);
    Fonts::font (520, 12.0f);                      // the same face: the same entry
    EXPECT_EQ (fonts->cachedFontCount(), before + 1);
    Fonts::font (500, 12.0f, 0.02f);
    Fonts::font (600, 12.0f);
    Fonts::font (500, 13.0f);
    EXPECT_EQ (fonts->cachedFontCount(), before + 4);
}

TEST (Fonts, OneInstancePerProcessWhileHeld)
{
    auto first = Fonts::get();
    EXPECT_EQ (Fonts::get(), first);

    std::weak_ptr<Fonts> watch = first;
    first.reset();
    EXPECT_TRUE (watch.expired());

    // A font request with no holder loads the faces for the call only.
    EXPECT_EQ (Fonts::font (700, 10.0f).getTypefaceStyle(), "Bold");
    EXPECT_TRUE (watch.expired());
}

TEST (Fonts, TextWidthIsCachedAndBounded)
{
    const auto font = Fonts::font (500, 12.0f);
    EXPECT_EQ (textWidth (font, ""), 0.0f);
    EXPECT_GT (textWidth (font, "Mix  "), textWidth (font, "Mix"));
    EXPECT_FLOAT_EQ (textWidth (font, "Reference"), font.getStringWidthFloat ("Reference"));

    // Keys differ by font as well as by text.
    EXPECT_GT (textWidth (Fonts::font (500, 24.0f), "Reference"), textWidth (font, "Reference"));

    juce::String last;

    while (textWidthCacheSize() < textWidthCacheLimit)
        textWidth (font, last = "w" + juce::String ((int) textWidthCacheSize()));

    EXPECT_EQ (textWidthCacheSize(), textWidthCacheLimit);
    textWidth (font, last);                                 // a hit leaves the cache full
    EXPECT_EQ (textWidthCacheSize(), textWidthCacheLimit);
    textWidth (font, "one more");
    EXPECT_EQ (textWidthCacheSize(), 1u);
}

//==============================================================================
constexpr unsigned int nameHash (const char* name)
{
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

    ASSERT_EQ (BinaryData::namedResourceListSize, 6);

    for (int i = 0; i < 6; ++i)
    {
        const auto& e = table[i];
        EXPECT_EQ (nameHash (e.name), e.hash);
        EXPECT_STREQ (BinaryData::namedResourceList[i], e.name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], e.file);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (e.name), e.file);

        int size = -1;
        const auto* data = BinaryData::getNamedResource (e.name, size);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (size, e.bytes);
    }

    int size = -1;
    EXPECT_EQ (std::memcmp (BinaryData::getNamedResource ("ManropeBold_ttf", size), BinaryData::ManropeBold_ttf, 4), 0);
    EXPECT_EQ (std::memcmp (BinaryData::ManropeBold_ttf, "\x00\x01\x00\x00", 4), 0);   // TrueType
}

TEST (Resources, UnknownNamesGiveNothing)
{
    // "CP" and "Bo" hash alike: a name that only shares a resource's hash is not that resource.
    ASSERT_EQ (nameHash ("ManropeCPld_ttf"), nameHash ("ManropeBold_ttf"));

    for (const char* name : { "ManropeBold", "", "ManropeCPld_ttf", "manropebold_ttf" })
    {
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << name;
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
    const juce::String text (juce::CharPointer_UTF8 (BinaryData::ThirdPartyLicenses_txt),
                             (size_t) BinaryData::ThirdPartyLicenses_txtSize);

    for (auto* part : { "JUCE", "FLAC", "Ogg", "Vorbis", "FFmpeg", "Manrope", "SIL Open Font License" })
        EXPECT_TRUE (text.contains (part)) << part;
}

} // namespace
} // namespace quenlis
