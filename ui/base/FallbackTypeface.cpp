/*
 * Draws text with an embedded face and fills its gaps from faces installed on the system, found
 * through fontconfig. Measuring and layout first call facesFor, which looks up characters not
 * covered yet; the text is then split into runs by face, and each glyph number is packed with its
 * face's number. Drawing unpacks that number and passes the glyph to the face's own typeface,
 * scaled to the embedded face's em. Loaded system faces sit in one process-wide list, SystemFaces,
 * and keep their ids, so packed numbers stay valid across typeface instances. Each
 * FallbackTypeface guards its own face list with a separate lock.
 */
#include "FallbackTypeface.h"

#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <vector>

namespace quenlis
{

namespace
{
    // A glyph number carries its face's number plus one above the 21 bits of a character; 0 is
    // the embedded face, whose glyph numbers are its characters.
    constexpr int faceShift = 21;
    // The 21 low bits hold any Unicode character (at most 0x10FFFF), which matters for the colour
    // bitmap faces, whose glyph numbers are character codes.
    constexpr int glyphMask = (1 << faceShift) - 1;
    // System ids end at maxFaces - 1 and are stored plus one, so this prefix belongs to no real
    // face. maxFaces + 1 must stay below 1024, or the shifted number would no longer be a positive
    // int.
    constexpr int invisibleGlyph = (SystemFaces::maxFaces + 1) << faceShift;
    // The embedded face counts as one of these.
    constexpr int maxFacesPerTypeface = 16;

    /** Puts face index of a font collection first, where the framework, which opens face 0 of
        what it is given, finds it. The tables of every face are addressed from the start of the
        collection, so only the header's table of face offsets changes. */
    void putCollectionFaceFirst (juce::MemoryBlock& data, int index)
    {
        auto* bytes = static_cast<juce::uint8*> (data.getData());

        // Index 0 is already first, and data without the collection tag is a single face; both
        // stay as they are. The 12 bytes cover the tag, the version and the face count read below.
        if (index <= 0 || data.getSize() < 12 || std::memcmp (bytes, "ttcf", 4) != 0)
            return;

        const auto count = (int) juce::ByteOrder::bigEndianInt (bytes + 8);

        if (index >= count || data.getSize() < (size_t) (12 + 4 * count))
            return;

        // Offsets are 4 bytes each from byte 12 on, so index 2 swaps bytes 12 to 15 with bytes 20
        // to 23. Swapping rather than overwriting keeps the former first face in the table.
        for (int i = 0; i < 4; ++i)
            std::swap (bytes[12 + i], bytes[12 + 4 * index + i]);
    }

    //==============================================================================
    /** A face of colour bitmaps only (an emoji font without outlines), which the framework's
        typefaces cannot draw: each glyph is drawn in the text's colour with the ink of its bitmap
        (inkOfColourPixel), scaled to the size asked for. Any thread; FreeType under its lock. */
    class ColourBitmapTypeface final : public juce::Typeface
    {
    public:
        /** The face of the font data, or null when it holds no bitmap strike. */
        static juce::ReferenceCountedObjectPtr<ColourBitmapTypeface> create (juce::MemoryBlock data)
        {
            // The constructor can't return a failure, so it leaves face null instead; the counted
            // pointer then deletes the half-made object when null is returned.
            juce::ReferenceCountedObjectPtr<ColourBitmapTypeface> made (new ColourBitmapTypeface (std::move (data)));
            return made->face != nullptr ? made : nullptr;
        }

        ~ColourBitmapTypeface() override
        {
            // The face goes before the library that made it. The font bytes it reads are a member,
            // so they are released only after this body has run.
            if (face != nullptr)
                FT_Done_Face (face);

            if (library != nullptr)
                FT_Done_FreeType (library);
        }

        /** Ascent plus descent over the em, of the strike. */
        float heightPerEm() const noexcept  { return emPixels > 0.0f ? heightPixels / emPixels : 1.0f; }

        // Sizes are given as fractions of ascent plus descent, so the two add up to 1: a strike
        // with 96 pixels of ascent and 128 of height gives 0.75 and 0.25.
        float getAscent() const override                  { return ascentPixels / heightPixels; }
        float getDescent() const override                 { return 1.0f - getAscent(); }
        float getHeightToPointsFactor() const override    { return getAscent(); }

        float getStringWidth (const juce::String& text) override
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            getGlyphPositions (text, glyphs, offsets);
            // The last offset is the end of the text; an empty text has the single offset 0.
            return offsets.getLast();
        }

        void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
        {
            // Each load overwrites the face's one glyph slot, so the lock must be held for as long
            // as the slot is read. getEdgeTableForGlyph takes the same lock.
            const std::lock_guard<std::mutex> guard (lock);
            float x = 0.0f;
            xOffsets.add (x);

            for (auto p = text.getCharPointer(); ! p.isEmpty();)
            {
                const auto c = p.getAndAdvance();

                // Advances come in 64ths of a pixel: 8704 is 136 pixels, or 1.0625 at a strike
                // height of 128. A character that fails to load still gets its glyph and offset
                // below, with no advance, so the arrays stay in step.
                if (FT_Load_Char (face, (FT_ULong) c, FT_LOAD_COLOR) == 0)
                    x += (float) face->glyph->advance.x / 64.0f / heightPixels;

                glyphs.add ((int) c);
                xOffsets.add (x);
            }
        }

        bool getOutlineForGlyph (int, juce::Path& path) override
        {
            // There is no outline to give; these glyphs are drawn through getEdgeTableForGlyph
            // alone.
            path.clear();
            return false;
        }

        juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float) override
        {
            const std::lock_guard<std::mutex> guard (lock);

            // The glyph number is the character itself, as getGlyphPositions stored it, so it is
            // loaded by character and not by glyph index.
            if (FT_Load_Char (face, (FT_ULong) glyph, FT_LOAD_COLOR | FT_LOAD_RENDER) != 0)
                return nullptr;

            const auto& bitmap = face->glyph->bitmap;
            const auto width = (int) bitmap.width, rows = (int) bitmap.rows;

            if (width <= 0 || rows <= 0 || (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY))
                return nullptr;

            // The ink of each pixel of the strike.
            std::vector<float> ink ((size_t) (width * rows));

            for (int y = 0; y < rows; ++y)
            {
                // Rows are stepped by the pitch, since a row may be padded beyond its pixels.
                // Colour pixels lie as blue, green, red, alpha, hence the indices 2, 1, 0, 3
                // below; grey pixels are taken as ink directly.
                const auto* row = bitmap.buffer + y * bitmap.pitch;

                for (int x = 0; x < width; ++x)
                    ink[(size_t) (y * width + x)] = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA
                                                        ? (float) inkOfColourPixel (row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3])
                                                        : (float) row[x];
            }

            // Strike pixels to the typeface's units (the height is 1, the baseline at 0), then to the device.
            const auto left = (float) face->glyph->bitmap_left, top = (float) face->glyph->bitmap_top;
            // bitmap_top counts upwards from the baseline while y grows downwards here, hence the
            // minus. With left 5, top 100 and height 125, the bitmap's corner lands at (0.04,
            // -0.8).
            const auto toUnits = juce::AffineTransform::translation (left, -top).scaled (1.0f / heightPixels);
            const auto toDevice = toUnits.followedBy (transform);
            const auto area = juce::Rectangle<float> ((float) width, (float) rows).transformedBy (toDevice).getSmallestIntegerContainer();

            // A singular transform has no inverse, and the loop below needs one to get from device
            // pixels back to the strike.
            if (area.isEmpty() || toDevice.isSingularity())
                return nullptr;

            // Each device pixel takes the mean ink of the strike pixels under it.
            const auto toStrike = toDevice.inverted();
            auto* table = new juce::EdgeTable (area);
            std::vector<juce::uint8> line ((size_t) area.getWidth());

            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto footprint = juce::Rectangle<float> ((float) x, (float) y, 1.0f, 1.0f).transformedBy (toStrike);
                    // The footprint is widened to whole strike pixels and cut to the bitmap: 3.2
                    // to 5.7 takes columns 3, 4 and 5. When the glyph is enlarged, 3.2 to 3.4
                    // still takes column 3. Past the right or bottom edge the range is empty, and
                    // the pixel gets 0 instead of a division by zero.
                    const auto x0 = juce::jlimit (0, width, (int) std::floor (footprint.getX()));
                    const auto x1 = juce::jlimit (x0, width, std::max (x0 + 1, (int) std::ceil (footprint.getRight())));
                    const auto y0 = juce::jlimit (0, rows, (int) std::floor (footprint.getY()));
                    const auto y1 = juce::jlimit (y0, rows, std::max (y0 + 1, (int) std::ceil (footprint.getBottom())));
                    float sum = 0.0f;

                    for (int sy = y0; sy < y1; ++sy)
                        for (int sx = x0; sx < x1; ++sx)
                            sum += ink[(size_t) (sy * width + sx)];

                    const auto count = (x1 - x0) * (y1 - y0);
                    line[(size_t) (x - area.getX())] = (juce::uint8) (count > 0 ? juce::roundToInt (sum / (float) count) : 0);
                }

                // The table starts as a fully covered rectangle, so every line has to be cut down
                // to its ink; a line left out would show as a solid bar.
                table->clipLineToMask (area.getX(), y, line.data(), 1, area.getWidth());
            }

            return table;
        }

    private:
        explicit ColourBitmapTypeface (juce::MemoryBlock fontData)
            : juce::Typeface ("Colour bitmaps", "Regular"), data (std::move (fontData))
        {
            if (FT_Init_FreeType (&library) != 0)
            {
                library = nullptr;
                return;
            }

            // FreeType keeps pointing into these bytes and does not copy them, so it is given the
            // member and not the constructor's argument. Face 0 is the wanted one, because find
            // has already reordered a collection.
            if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data.getData()), (FT_Long) data.getSize(), 0, &face) != 0)
            {
                face = nullptr;
                return;
            }

            // Height and em are divisors later, so a strike without a positive size is refused
            // here. The face is then freed and set to null, which tells create about the failure
            // and keeps the destructor from freeing it again.
            if (face->num_fixed_sizes < 1 || FT_Select_Size (face, 0) != 0 || face->size->metrics.y_ppem == 0
                || face->size->metrics.ascender - face->size->metrics.descender <= 0)
            {
                FT_Done_Face (face);
                face = nullptr;
                return;
            }

            // Ascender and descender are in 64ths of a pixel, with the descender normally
            // negative, so subtracting it adds its depth. y_ppem is already in whole pixels.
            ascentPixels = (float) face->size->metrics.ascender / 64.0f;
            heightPixels = (float) (face->size->metrics.ascender - face->size->metrics.descender) / 64.0f;
            emPixels = (float) face->size->metrics.y_ppem;
        }

        juce::MemoryBlock data;         // FreeType reads the face from it
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        float ascentPixels = 1.0f, heightPixels = 1.0f, emPixels = 1.0f;     // of the strike
        std::mutex lock;
    };

    using CharSetPtr = std::shared_ptr<FcCharSet>;

    CharSetPtr shareCharSet (FcCharSet* set)
    {
        // FcCharSetCopy only adds a reference, which the deleter gives back. This keeps the set
        // alive after candidatesFor destroys the font list it came from.
        return CharSetPtr (FcCharSetCopy (set), [] (FcCharSet* s) { FcCharSetDestroy (s); });
    }

    /** An installed face fontconfig offers. */
    struct Candidate
    {
        juce::String path;
        int index = 0;
        bool outlines = true;       // else colour bitmaps
        CharSetPtr charset;

        GlyphTest test() const
        {
            // The test holds its own share of the set, so it outlives the candidate: find stores
            // it with the loaded face.
            return [set = charset] (juce::juce_wchar c) { return FcCharSetHasChar (set.get(), (FcChar32) c) != FcFalse; };
        }
    };

    /** Installed faces with outlines or colour bitmaps that have any of the characters, best first. */
    std::vector<Candidate> candidatesFor (const std::vector<juce::juce_wchar>& characters, int weight)
    {
        std::vector<Candidate> found;
        auto* pattern = FcPatternCreate();
        auto* wanted = FcCharSetCreate();

        for (const auto c : characters)
            FcCharSetAddChar (wanted, (FcChar32) c);

        FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
        FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> ("sans-serif"));
        FcPatternAddInteger (pattern, FC_WEIGHT, FcWeightFromOpenType (weight));
        // Both substitutions must run before the sort: the first applies the user's font
        // configuration, the second fills in what is still unset.
        FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute (pattern);

        FcResult result = FcResultNoMatch;

        // FcTrue trims the list: a font that adds no characters to those sorted before it is left
        // out.
        if (auto* fonts = FcFontSort (nullptr, pattern, FcTrue, nullptr, &result))
        {
            for (int i = 0; i < fonts->nfont; ++i)
            {
                auto* font = fonts->fonts[i];
                FcBool outline = FcFalse, colour = FcFalse;
                FcChar8* path = nullptr;
                FcCharSet* charset = nullptr;
                int index = 0;

                FcPatternGetBool (font, FC_OUTLINE, 0, &outline);
                FcPatternGetBool (font, FC_COLOR, 0, &colour);

                if ((outline == FcFalse && colour == FcFalse)
                    || FcPatternGetString (font, FC_FILE, 0, &path) != FcResultMatch
                    || FcPatternGetCharSet (font, FC_CHARSET, 0, &charset) != FcResultMatch)
                    continue;

                FcPatternGetInteger (font, FC_INDEX, 0, &index);
                // Path and character set belong to the font list, so the path is copied and the
                // set referenced before FcFontSetDestroy below.
                found.push_back ({ juce::String::fromUTF8 (reinterpret_cast<const char*> (path)), index, outline != FcFalse,
                                   shareCharSet (charset) });
            }

            FcFontSetDestroy (fonts);
        }

        FcCharSetDestroy (wanted);
        FcPatternDestroy (pattern);
        return found;
    }
}

//==============================================================================
float SystemFaces::heightPerEm (const void* data, size_t size)
{
    FT_Library library = nullptr;
    float result = 1.0f;

    if (FT_Init_FreeType (&library) != 0)
        return result;

    FT_Face face = nullptr;

    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
    {
        // In design units: ascender 1900, descender -500 and an em of 2000 give 1.2. Data that
        // can't be read, or has no sensible metrics, gives 1.
        if (face->units_per_EM > 0 && face->ascender - face->descender > 0)
            result = (float) (face->ascender - face->descender) / (float) face->units_per_EM;

        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return result;
}

JUCE_IMPLEMENT_SINGLETON (SystemFaces)

SystemFaces::~SystemFaces()
{
    clearSingletonInstance();
}

SystemFaces& SystemFaces::get()
{
    return *getInstance();
}

SystemFaces::Face SystemFaces::addLocked (juce::Typeface::Ptr typeface, GlyphTest has, float heightPerEm)
{
    // The caller holds the lock, which can't be taken twice by one thread. An empty face is the
    // refusal; find recognises it by its negative id.
    if (typeface == nullptr || (int) faces.size() >= maxFaces)
        return {};

    // The id is computed before the element is added, so it equals the face's index. face() and
    // find index the list by it, so entries must not be removed or reordered.
    faces.push_back ({ typeface, std::move (has), heightPerEm, (int) faces.size() });
    return faces.back();
}

SystemFaces::Face SystemFaces::add (juce::Typeface::Ptr typeface, GlyphTest has, float heightPerEm)
{
    const std::lock_guard<std::mutex> guard (lock);
    return addLocked (typeface, std::move (has), heightPerEm);
}

bool SystemFaces::face (int id, Face& result) const
{
    // The face is copied out under the lock, because an addition by another thread may move the
    // list's storage.
    const std::lock_guard<std::mutex> guard (lock);

    if (id < 0 || id >= (int) faces.size())
        return false;

    result = faces[(size_t) id];
    return true;
}

std::vector<SystemFaces::Face> SystemFaces::find (const std::vector<juce::juce_wchar>& characters, int weight)
{
    // The system search runs before the lock is taken, so drawing threads asking for known faces
    // don't wait for it. Candidates and tests share one order, so an index from facesToAdd fits
    // both.
    const auto candidates = candidatesFor (characters, weight);
    std::vector<GlyphTest> tests;

    for (const auto& candidate : candidates)
        tests.push_back (candidate.test());

    std::vector<Face> chosen;
    const std::lock_guard<std::mutex> guard (lock);

    for (const auto i : facesToAdd (characters, tests))
    {
        const auto& candidate = candidates[(size_t) i];
        const auto key = candidate.path + "#" + juce::String (candidate.index);

        // Path and index together name a face, since a collection holds several in one file. The
        // lock is held from this lookup until the face is recorded, so two threads can't load the
        // same one twice.
        if (auto known = loaded.find (key); known != loaded.end())
        {
            chosen.push_back (faces[(size_t) known->second]);
            continue;
        }

        // Read whole and handed over as data: the framework finds installed fonts by family
        // only among single-face files, and collections (as the CJK faces come) it skips.
        juce::MemoryBlock data;

        if (! juce::File (candidate.path).loadFileAsData (data))
            continue;

        putCollectionFaceFirst (data, candidate.index);
        Face face;

        if (candidate.outlines)
        {
            // This must follow putCollectionFaceFirst, since heightPerEm also opens face 0 and
            // would otherwise measure another face of the collection.
            const auto perEm = heightPerEm (data.getData(), data.getSize());
            face = addLocked (juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()), tests[(size_t) i], perEm);
        }
        else if (auto bitmaps = ColourBitmapTypeface::create (std::move (data)))
        {
            const auto perEm = bitmaps->heightPerEm();
            face = addLocked (juce::Typeface::Ptr (bitmaps.get()), tests[(size_t) i], perEm);
        }

        if (face.id < 0)
            continue;

        // Only faces that were added are remembered; one that failed to load may be tried again by
        // a later search.
        loaded.emplace (key, face.id);
        chosen.push_back (face);
    }

    return chosen;
}

//==============================================================================
FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryFace, const void* data, size_t size, int faceWeight,
                                    bool searchTheSystem)
    : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
      primary (primaryFace),
      weight (faceWeight),
      primaryHeightPerEm (SystemFaces::heightPerEm (data, size)),
      searchSystem (searchTheSystem)
{
    FT_Library library = nullptr;
    FcCharSet* charset = nullptr;

    // What the embedded face covers, read once from its character map.
    if (FT_Init_FreeType (&library) == 0)
    {
        FT_Face face = nullptr;

        if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
        {
            charset = FcFreeTypeCharSet (face, nullptr);
            FT_Done_Face (face);
        }

        FT_Done_FreeType (library);
    }

    GlyphTest has;

    if (charset != nullptr)
    {
        // The set doesn't depend on the face it was read from, so it outlives FT_Done_Face above.
        // The shared pointer frees it with the last copy of the test.
        auto shared = CharSetPtr (charset, [] (FcCharSet* s) { FcCharSetDestroy (s); });
        has = [shared] (juce::juce_wchar c) { return FcCharSetHasChar (shared.get(), (FcChar32) c) != FcFalse; };
    }
    else
    {
        // Without a readable character map only ASCII is credited to the embedded face; other
        // characters are looked for in the system.
        has = [] (juce::juce_wchar c) { return c < 0x80; };
    }

    // Id -1 stands for the embedded face. Packing adds one, giving prefix 0, so its glyph numbers
    // pass through unchanged.
    faces.push_back ({ primary, has, 1.0f, -1 });
}

float FallbackTypeface::scaleOf (const SystemFaces::Face& face) const noexcept
{
    // Typefaces are sized by ascent plus descent, so equal heights would give unequal letters;
    // this factor makes the ems equal. With 1.2 for the embedded face and 1.5 for the other it is
    // 1.25: at height 24 both have an em of 20.
    return primaryHeightPerEm > 0.0f ? face.heightPerEm / primaryHeightPerEm : 1.0f;
}

void FallbackTypeface::addFace (const SystemFaces::Face& face)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (face.id < 0 || (int) faces.size() >= maxFacesPerTypeface)
        return;

    // Another thread may have added the same face between the search in facesFor and this call.
    for (const auto& known : faces)
        if (known.id == face.id)
            return;

    faces.push_back ({ face.typeface, face.has, scaleOf (face), face.id });
}

int FallbackTypeface::numFaces() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) faces.size();
}

std::vector<FallbackTypeface::Face> FallbackTypeface::facesFor (const juce::String& text)
{
    std::vector<juce::juce_wchar> wanted;

    {
        const std::lock_guard<std::mutex> guard (lock);
        std::vector<GlyphTest> tests;

        for (const auto& face : faces)
            tests.push_back (face.has);

        // Characters are marked as searched before the search, so one that no installed face has
        // costs a single system search per typeface and not one per layout.
        for (const auto c : charactersWithoutFace (text, tests))
            if (searched.insert (c).second)
                wanted.push_back (c);

        if (wanted.empty() || ! searchSystem)
            return faces;
    }

    // The lock is released by now, because addFace takes it again and the search can be slow. What
    // is returned is a copy, so callers can use it without the lock.
    for (const auto& found : SystemFaces::get().find (wanted, weight))
        addFace (found);

    const std::lock_guard<std::mutex> guard (lock);
    return faces;
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    const auto current = facesFor (text);
    std::vector<GlyphTest> tests;

    for (const auto& face : current)
        tests.push_back (face.has);

    float width = 0.0f;

    for (const auto& run : faceRuns (text, tests))
    {
        // Characters in a run without a face take no width, matching the zero advance that
        // getGlyphPositions gives them.
        if (run.face < 0)
            continue;

        const auto& face = current[(size_t) run.face];
        width += face.typeface->getStringWidth (text.substring (run.start, run.start + run.length)) * face.scale;
    }

    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    const auto current = facesFor (text);
    std::vector<GlyphTest> tests;

    for (const auto& face : current)
        tests.push_back (face.has);

    float x = 0.0f;
    // There is one more offset than glyphs: the start comes first, then the end of each glyph.
    xOffsets.add (x);

    for (const auto& run : faceRuns (text, tests))
    {
        if (run.face < 0)
        {
            for (int i = 0; i < run.length; ++i)
            {
                glyphs.add (invisibleGlyph);
                xOffsets.add (x);
            }

            continue;
        }

        const auto& face = current[(size_t) run.face];
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        face.typeface->getGlyphPositions (text.substring (run.start, run.start + run.length), runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            // Glyph 65 of system face 0 becomes (1 << 21) + 65 = 2097217; glyph 65 of the embedded
            // face stays 65.
            glyphs.add (((face.id + 1) << faceShift) | (runGlyphs[i] & glyphMask));
            // Entry 0 of the run's offsets is its own start, hence i + 1. With x at 2, scale 1.25
            // and run offsets 0, 0.5 and 1.1, the glyphs end at 2.625 and 3.375.
            xOffsets.add (x + runOffsets[i + 1] * face.scale);
        }

        x += runOffsets[runGlyphs.size()] * face.scale;
    }
}

bool FallbackTypeface::faceOfGlyph (int glyphNumber, Face& face, int& glyph) const
{
    if (glyphNumber < 0)
        return false;

    // Undoes the packing: 2097217 gives id 0 and glyph 65, and a plain 65 gives id -1, the
    // embedded face.
    const auto id = (glyphNumber >> faceShift) - 1;
    glyph = glyphNumber & glyphMask;

    if (id < 0)
    {
        face = { primary, {}, 1.0f, -1 };
        return true;
    }

    // Any face of the process: a glyph laid out with another instance of the fonts draws the same.
    SystemFaces::Face known;

    if (! SystemFaces::get().face (id, known))
        return false;

    // The scale is worked out anew, since it depends on this typeface's embedded face and not on
    // the one that laid the glyph out.
    face = { known.typeface, known.has, scaleOf (known), known.id };
    return true;
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    Face face;
    int glyph = 0;

    if (glyphNumber == invisibleGlyph || ! faceOfGlyph (glyphNumber, face, glyph))
    {
        path.clear();
        // An invisible glyph succeeds with an empty path, while a number that names no known face
        // is a failure.
        return glyphNumber == invisibleGlyph;
    }

    if (! face.typeface->getOutlineForGlyph (glyph, path))
        return false;

    if (face.scale != 1.0f)
        path.applyTransform (juce::AffineTransform::scale (face.scale));

    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    Face face;
    int glyph = 0;

    if (glyphNumber == invisibleGlyph || ! faceOfGlyph (glyphNumber, face, glyph))
        return nullptr;

    // The scale comes first, in the glyph's own units, so it acts about the baseline origin before
    // the caller's transform places the glyph. The font height grows by the same factor to match
    // the size drawn.
    return face.typeface->getEdgeTableForGlyph (glyph, juce::AffineTransform::scale (face.scale).followedBy (transform),
                                                fontHeight * face.scale);
}

} // namespace quenlis
