#include "engine/CurveFile.h"
#include "engine/CurveStatistics.h"
#include "engine/HalfFloat.h"
#include "support/CurveFixtures.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>

using namespace quenlis;

namespace
{
using quenlis::test::nanF;
using quenlis::test::infF;
constexpr double infD = std::numeric_limits<double>::infinity();

bool sameFloat (double a, double b)
{
    return (std::isnan (a) && std::isnan (b)) || a == b;
}

bool sameFloats (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (! sameFloat (a[i], b[i]))
            return false;

    return true;
}

void expectSamePercentiles (const Percentiles& a, const Percentiles& b)
{
    EXPECT_TRUE (sameFloat (a.p10, b.p10) && sameFloat (a.p50, b.p50) && sameFloat (a.p90, b.p90));
}

void expectSameHeader (const ReferenceCurve& a, const ReferenceCurve& b)
{
    EXPECT_EQ (a.id, b.id);
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.colour, b.colour);
    EXPECT_EQ (a.sourceType, b.sourceType);
    EXPECT_EQ (a.sourceApp, b.sourceApp);
    EXPECT_EQ (a.sourcePath, b.sourcePath);
    EXPECT_EQ (a.sourceHash, b.sourceHash);
    EXPECT_EQ (a.sourceSize, b.sourceSize);
    EXPECT_EQ (a.keptCapturePath, b.keptCapturePath);
    EXPECT_EQ (a.durationSeconds, b.durationSeconds);
    EXPECT_EQ (a.declaredDurationSeconds, b.declaredDurationSeconds);
    EXPECT_EQ (a.sampleRate, b.sampleRate);
    EXPECT_EQ (a.channels, b.channels);
    EXPECT_EQ (a.created, b.created);
    EXPECT_EQ (a.absoluteGate, b.absoluteGate);
    EXPECT_EQ (a.relativeGate, b.relativeGate);
    EXPECT_EQ (a.analysisVersion, b.analysisVersion);
    EXPECT_EQ (juce::JSON::toString (a.markers), juce::JSON::toString (b.markers));

    for (auto [x, y] : { std::pair { a.integrated, b.integrated }, { a.maxShortTerm, b.maxShortTerm },
                         { a.maxMomentary, b.maxMomentary }, { a.truePeakMax, b.truePeakMax },
                         { a.samplePeakMax, b.samplePeakMax }, { a.lra, b.lra }, { a.plr, b.plr } })
        EXPECT_TRUE (sameFloat (x, y)) << x << " vs " << y;

    expectSamePercentiles (a.rms, b.rms);
    expectSamePercentiles (a.correlation, b.correlation);
    expectSamePercentiles (a.width, b.width);
    expectSamePercentiles (a.balance, b.balance);

    for (int r = 0; r < ReferenceCurve::numCurves; ++r)
        for (int b2 = 0; b2 < ReferenceCurve::numBands; ++b2)
            ASSERT_TRUE (sameFloat (a.curves[(size_t) r][(size_t) b2], b.curves[(size_t) r][(size_t) b2]));
}

void expectSameCurve (const ReferenceCurve& a, const ReferenceCurve& b)
{
    expectSameHeader (a, b);

    for (size_t s = 0; s < a.blocks.size(); ++s)
        EXPECT_TRUE (sameFloats (a.blocks[s], b.blocks[s])) << "block series " << s;

    for (size_t s = 0; s < a.timeSeries.size(); ++s)
        EXPECT_TRUE (sameFloats (a.timeSeries[s], b.timeSeries[s])) << "time series " << s;

    EXPECT_TRUE (sameFloats (a.windowLoudness, b.windowLoudness));
    ASSERT_EQ (a.windows.size(), b.windows.size());

    for (size_t j = 0; j < a.windows.size(); ++j)
        EXPECT_EQ (a.windows[j].values, b.windows[j].values);

    ASSERT_EQ (a.regions.size(), b.regions.size());

    for (size_t i = 0; i < a.regions.size(); ++i)
    {
        EXPECT_EQ (a.regions[i].id, b.regions[i].id);
        EXPECT_EQ (a.regions[i].name, b.regions[i].name);
        EXPECT_EQ (a.regions[i].start, b.regions[i].start);
        EXPECT_EQ (a.regions[i].end, b.regions[i].end);
        EXPECT_EQ (a.regions[i].loop, b.regions[i].loop);
    }

    ASSERT_EQ (a.unknownChunks.size(), b.unknownChunks.size());

    for (size_t i = 0; i < a.unknownChunks.size(); ++i)
    {
        EXPECT_EQ (a.unknownChunks[i].tag, b.unknownChunks[i].tag);
        // (MemoryBlock's own == hands memcmp a null pointer for empty blocks.)
        const auto& x = a.unknownChunks[i].data;
        const auto& y = b.unknownChunks[i].data;
        ASSERT_EQ (x.getSize(), y.getSize());
        EXPECT_TRUE (x.getSize() == 0 || std::memcmp (x.getData(), y.getData(), x.getSize()) == 0);
    }
}

std::optional<ReferenceCurve> read (const juce::MemoryBlock& bytes, int depth = curveFileFullDepth,
                                    juce::String* error = nullptr)
{
    return readCurveFile (bytes.getData(), bytes.getSize(), depth, error);
}

juce::String errorOf (const juce::MemoryBlock& bytes, int depth = curveFileFullDepth)
{
    juce::String error;
    EXPECT_FALSE (read (bytes, depth, &error).has_value());
    return error;
}

struct Chunk
{
    juce::String tag;
    size_t offset;   // of the payload
    size_t length;
};

std::vector<Chunk> chunksOf (const juce::MemoryBlock& file)
{
    std::vector<Chunk> chunks;
    const auto* b = static_cast<const juce::uint8*> (file.getData());

    for (size_t pos = 12; pos + 8 <= file.getSize();)
    {
        const auto length = (size_t) juce::ByteOrder::littleEndianInt (b + pos + 4);
        // Tags are bytes, not text: each byte one character, up to the first zero.
        juce::String tag;

        for (size_t i = pos; i < pos + 4 && b[i] != 0; ++i)
            tag += juce::String::charToString ((juce::juce_wchar) b[i]);

        chunks.push_back ({ tag, pos + 8, length });
        pos += 8 + length;
    }

    return chunks;
}

/** Builds crafted files chunk by chunk. */
struct FileBuilder
{
    juce::MemoryBlock data;

    explicit FileBuilder (int formatVersion = 2, int analysisVersion = 2)
    {
        juce::MemoryOutputStream out (data, true);
        out.write ("RFCV", 4);
        out.writeInt (formatVersion);
        out.writeInt (analysisVersion);
    }

    FileBuilder& chunk (const char* tag, const juce::MemoryBlock& payload)
    {
        juce::MemoryOutputStream out (data, true);
        out.write (tag, 4);
        out.writeInt ((int) payload.getSize());
        out << payload;
        return *this;
    }

    FileBuilder& json (const char* tag, const char* text)
    {
        return chunk (tag, juce::MemoryBlock (text, std::strlen (text)));
    }

    FileBuilder& meta()   { return json ("META", "{}"); }

    juce::MemoryBlock bytes() const   { return data; }
};

juce::MemoryBlock words (std::initializer_list<std::uint32_t> values, size_t extraZeroBytes = 0)
{
    juce::MemoryOutputStream out;

    for (auto v : values)
        out.writeInt ((int) v);

    for (size_t i = 0; i < extraZeroBytes; ++i)
        out.writeByte (0);

    return out.getMemoryBlock();
}

juce::MemoryBlock validCurv()
{
    return words ({ 240 }, 240 * 9 * 4 + 16);
}

/** A record exercising every field, with the non-finite values the file keeps. */
ReferenceCurve richCurve()
{
    auto c = fixtures::makeAnalysedCurve (20.0);
    c.sourceType = "capture";
    c.sourceApp = "Player";
    c.keptCapturePath = "/captures/a.wav";
    c.markers = juce::JSON::parse (R"([{"t":1.5,"label":"x"},3])");
    c.curves[0][0] = nanF;
    c.rms.p10 = nanF;
    c.blocks[momentary][3] = -infF;
    c.blocks[truePeak][4] = nanF;
    c.timeSeries[0][3] = -infF;
    c.timeSeries[2][4] = nanF;
    c.timeSeries[1][5] = infF;
    c.unknownChunks.push_back ({ "ZZZ1", juce::MemoryBlock ("abc", 3) });
    c.unknownChunks.push_back ({ "AAA0", juce::MemoryBlock() });
    return c;
}
}

//==============================================================================
TEST (CurveFile, RoundTripAtFullDepth)
{
    const auto original = richCurve();
    const auto back = read (writeCurveFile (original));
    ASSERT_TRUE (back.has_value());
    expectSameCurve (original, *back);

    // Rewriting what was read gives the same bytes.
    EXPECT_EQ (writeCurveFile (*back), writeCurveFile (original));
}

TEST (CurveFile, NonFiniteStatisticsAndRegionsComeBackAsTheFileKeepsThem)
{
    ReferenceCurve c;
    c.integrated = infD;
    c.truePeakMax = std::nan ("");
    c.lra = -infD;
    c.plr = std::nan ("");
    c.width = { infF, nanF, 1.0f };
    c.regions = { { "", "late", 40.0, -1.0, true }, { "9", "bad", -1.0, 5.0, true },
                  { "", "early", 10.0, 10.0, false }, { "3", "inf", std::nan (""), 5.0, true } };

    const auto back = read (writeCurveFile (c));
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->integrated, -infD);
    EXPECT_EQ (back->truePeakMax, -infD);
    EXPECT_EQ (back->lra, 0.0);
    EXPECT_EQ (back->plr, 0.0);
    EXPECT_TRUE (std::isnan (back->width.p10) && std::isnan (back->width.p50));
    EXPECT_EQ (back->width.p90, 1.0f);

    // Unusable starts are gone; ids come from the position among the kept; sorted by start;
    // a region with start == end was written without "end".
    ASSERT_EQ (back->regions.size(), 2u);
    EXPECT_EQ (back->regions[0].name, "early");
    EXPECT_EQ (back->regions[0].id, "2");
    EXPECT_EQ (back->regions[0].end, -1.0);
    EXPECT_FALSE (back->regions[0].loop);
    EXPECT_EQ (back->regions[1].name, "late");
    EXPECT_EQ (back->regions[1].id, "1");
}

TEST (CurveFile, HeaderDepthReadsOnlyMetaStatAndCurves)
{
    const auto original = richCurve();
    auto file = writeCurveFile (original);

    // Damage WBIN's layout: the header read must not even look at it.
    for (const auto& chunk : chunksOf (file))
        if (chunk.tag == "WBIN")
            static_cast<juce::uint8*> (file.getData())[chunk.offset + 4] = 7;

    const auto header = read (file, curveFileHeaderDepth);
    ASSERT_TRUE (header.has_value());
    expectSameHeader (original, *header);
    EXPECT_TRUE (header->windowLoudness.empty() && header->windows.empty() && header->regions.empty()
                 && header->unknownChunks.empty() && header->blocks[0].empty() && header->timeSeries[0].empty());

    EXPECT_EQ (errorOf (file), "unexpected window layout");
}

TEST (CurveFile, ByteLayout)
{
    auto c = richCurve();
    const auto file = writeCurveFile (c);
    const auto* b = static_cast<const juce::uint8*> (file.getData());

    ASSERT_GE (file.getSize(), 12u);
    EXPECT_EQ (std::memcmp (b, "RFCV\x02\0\0\0\x02\0\0\0", 12), 0);

    const size_t windows = c.windows.size(), series = c.timeSeries[0].size(), blocks = c.blocks[0].size();
    const auto chunks = chunksOf (file);
    juce::StringArray tags;

    for (const auto& chunk : chunks)
        tags.add (chunk.tag);

    EXPECT_EQ (tags.joinIntoString (" "), "META STAT WLUF WBIN TSER REGN BLKS ZZZ1 AAA0 CURV");
    EXPECT_EQ (chunks.back().offset + chunks.back().length, file.getSize());

    const std::map<juce::String, size_t> sizes { { "WLUF", 4 + 4 * windows }, { "WBIN", 12 + 1440 * windows },
                                                 { "TSER", 8 + 6 * series }, { "BLKS", 12 + 28 * blocks },
                                                 { "ZZZ1", 3 }, { "AAA0", 0 }, { "CURV", 8660 } };

    for (const auto& chunk : chunks)
    {
        if (sizes.count (chunk.tag) != 0)
        {
            EXPECT_EQ (chunk.length, sizes.at (chunk.tag)) << chunk.tag;
        }
    }

    // CURV: bands, nine curves in row order, then the gates as float64.
    const auto& curv = chunks.back();
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (b + curv.offset), 240u);
    float stereoP50Band7;
    std::memcpy (&stereoP50Band7, b + curv.offset + 4 + (240 + 7) * 4, 4);
    EXPECT_EQ (stereoP50Band7, c.curves[1][7]);
    double relativeGate;
    std::memcpy (&relativeGate, b + curv.offset + 4 + 8640 + 8, 8);
    EXPECT_EQ (relativeGate, -10.0);

    // A bare record: no REGN, no BLKS, empty WLUF/WBIN/TSER.
    const auto bare = chunksOf (writeCurveFile (ReferenceCurve()));
    ASSERT_EQ (bare.size(), 6u);
    EXPECT_EQ (bare[2].length, 4u);
    EXPECT_EQ (bare[3].length, 12u);
    EXPECT_EQ (bare[4].length, 8u);
    EXPECT_EQ (bare[5].tag, "CURV");
}

TEST (CurveFile, JsonChunksFollowTheKeyOrderOnOneLine)
{
    const auto file = writeCurveFile (richCurve());
    std::map<juce::String, juce::String> texts;

    for (const auto& chunk : chunksOf (file))
        if (chunk.tag == "META" || chunk.tag == "STAT" || chunk.tag == "REGN")
            texts[chunk.tag] = juce::String::fromUTF8 (static_cast<const char*> (file.getData()) + chunk.offset,
                                                       (int) chunk.length);

    EXPECT_TRUE (texts["META"].startsWith (R"({"id": "7", "name": "Night Drive", "colour": "#4FA3FF", "sourceType": "capture")"))
        << texts["META"];
    EXPECT_TRUE (texts["META"].contains (R"("sourceSize": 41234567)"));
    EXPECT_TRUE (texts["META"].contains (R"("analysisVersion": 2, "markers": [)"));
    EXPECT_TRUE (texts["STAT"].contains (R"("rms": {"p10": null, "p50": -13.0, "p90": -11.0})")) << texts["STAT"];
    EXPECT_TRUE (texts["STAT"].startsWith (R"({"integrated": -13.5, "maxShortTerm": -9.25)"));
    EXPECT_EQ (texts["REGN"], R"({"regions": [{"id": "1", "name": "Intro", "start": 0.0, "end": 12.5, "loop": false}, )"
                              R"({"id": "2", "name": "Drop", "start": 30.0, "loop": true}]})");

    for (const auto& [tag, text] : texts)
        EXPECT_FALSE (text.containsChar ('\n')) << tag;
}

TEST (CurveFile, TimeSeriesAreStoredAsBinary16)
{
    const std::pair<float, std::uint16_t> cases[] = {
        { 1.0f, 0x3c00 }, { -2.5f, 0xc100 }, { 0.0f, 0x0000 }, { -0.0f, 0x8000 },
        { nanF, 0x7e00 }, { -nanF, 0xfe00 }, { infF, 0x7c00 }, { -infF, 0xfc00 },
        { 65519.0f, 0x7bff }, { 65520.0f, 0x7c00 }, { -70000.0f, 0xfc00 },
        { std::ldexp (1.0f, -24), 0x0001 },             // smallest subnormal
        { std::ldexp (1.0f, -25), 0x0000 },             // halfway to 0: ties to even
        { std::ldexp (3.0f, -25), 0x0002 },             // halfway between 1 and 2: even
        { std::ldexp (1023.0f, -24), 0x03ff },          // largest subnormal
        { 1.0f + std::ldexp (1.0f, -11), 0x3c00 },      // tie rounds to even
        { 1.0f + std::ldexp (3.0f, -11), 0x3c02 },
        { 1.0f + std::ldexp (1.0f, -11) + std::ldexp (1.0f, -20), 0x3c01 },
    };

    ReferenceCurve c;

    for (const auto& [value, bits] : cases)
        for (auto& series : c.timeSeries)
            series.push_back (value);

    // A NaN with a payload is still written as the plain quiet NaN.
    std::uint32_t payloadBits = 0x7f800001u;
    float payloadNaN;
    std::memcpy (&payloadNaN, &payloadBits, 4);
    c.timeSeries[0][4] = payloadNaN;

    const auto file = writeCurveFile (c);
    const auto* b = static_cast<const juce::uint8*> (file.getData());
    Chunk tser {};

    for (const auto& chunk : chunksOf (file))
        if (chunk.tag == "TSER")
            tser = chunk;

    const size_t n = std::size (cases);
    ASSERT_EQ (tser.length, 8 + 6 * n);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (b + tser.offset), 10u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (b + tser.offset + 4), n);

    for (size_t s = 0; s < 3; ++s)
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ (juce::ByteOrder::littleEndianShort (b + tser.offset + 8 + 2 * (s * n + i)), cases[i].second)
                << "series " << s << " value " << cases[i].first;

    // Read back exactly: subnormals, infinities and NaN kept.
    const auto back = read (file);
    ASSERT_TRUE (back.has_value());

    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE (sameFloat (back->timeSeries[1][i], halfToFloat (cases[i].second)));

    EXPECT_EQ (back->timeSeries[1][11], std::ldexp (1.0f, -24));
    EXPECT_EQ (back->timeSeries[1][7], -infF);
}

TEST (CurveFile, SeriesOfUnequalLengthAreWrittenAtTheFirstSeriesLength)
{
    ReferenceCurve c;
    c.timeSeries[0] = { 1.0f, 2.0f, 3.0f };
    c.timeSeries[1] = { 4.0f };
    c.timeSeries[2] = { 5.0f, 6.0f, 7.0f, 8.0f };
    c.blocks[momentary] = { -10.0f, -11.0f };
    c.blocks[crossPower] = { 0.5f };

    const auto back = read (writeCurveFile (c));
    ASSERT_TRUE (back.has_value());
    EXPECT_TRUE (sameFloats (back->timeSeries[1], { 4.0f, nanF, nanF }));
    EXPECT_TRUE (sameFloats (back->timeSeries[2], { 5.0f, 6.0f, 7.0f }));
    EXPECT_TRUE (sameFloats (back->blocks[crossPower], { 0.5f, nanF }));
    EXPECT_TRUE (sameFloats (back->blocks[shortTerm], { nanF, nanF }));
}

TEST (CurveFile, UnknownChunksSurviveInOrder)
{
    const juce::uint8 latin[] = { 'X', 0xe9, 'Z', '1' };
    const auto file = FileBuilder()
                          .json ("META", R"({"name":"n"})")
                          .chunk ("QQQ1", juce::MemoryBlock ("one", 3))
                          .chunk ("WLUF", words ({ 0 }))
                          .chunk (reinterpret_cast<const char*> (latin), juce::MemoryBlock ("two", 3))
                          .chunk ("AB\0\0", juce::MemoryBlock ("short tag", 9))
                          .chunk ("CURV", validCurv())
                          .chunk ("LAST", juce::MemoryBlock ("\0\x01", 2))
                          .bytes();

    auto curve = read (file);
    ASSERT_TRUE (curve.has_value());
    ASSERT_EQ (curve->unknownChunks.size(), 4u);
    EXPECT_EQ (curve->unknownChunks[0].tag, "QQQ1");
    EXPECT_EQ (curve->unknownChunks[2].tag, "AB");

    // Written back just before CURV, in their order; a tag shorter than 4 characters is dropped.
    const auto rewritten = writeCurveFile (*curve);
    const auto chunks = chunksOf (rewritten);
    ASSERT_EQ (chunks.size(), 9u);
    EXPECT_EQ (chunks[5].tag, "QQQ1");
    EXPECT_EQ (std::memcmp (static_cast<const char*> (rewritten.getData()) + chunks[6].offset - 8, latin, 4), 0);
    EXPECT_EQ (chunks[7].tag, "LAST");
    EXPECT_EQ (chunks[8].tag, "CURV");
    EXPECT_EQ (std::memcmp (static_cast<const char*> (rewritten.getData()) + chunks[7].offset, "\0\x01", 2), 0);

    const auto again = read (rewritten);
    ASSERT_TRUE (again.has_value());
    ASSERT_EQ (again->unknownChunks.size(), 3u);
    EXPECT_EQ (again->unknownChunks[1].tag, curve->unknownChunks[1].tag);
    EXPECT_EQ (again->unknownChunks[1].data, juce::MemoryBlock ("two", 3));
}

// The JSON writer escapes an emoji as two UTF-16 halves; they read back as the one character.
TEST (CurveFile, NamesBeyondTheBasicPlaneComeBackWhole)
{
    ReferenceCurve c;
    c.name = juce::String (juce::CharPointer_UTF8 ("Party \xf0\x9f\x8e\xa7\xf0\x9f\x98\x80 \xe6\x97\xa5\xe6\x9c\xac"));
    c.sourcePath = juce::String (juce::CharPointer_UTF8 ("/music/\xf0\x9f\x8e\xa7.wav"));
    const auto back = read (writeCurveFile (c));
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->name, c.name);
    EXPECT_EQ (back->sourcePath, c.sourcePath);
    EXPECT_EQ (back->name.length(), 11);
}

// A source that ended before its header's length is told in a chunk of its own, which readers
// that don't know it keep through their edits; it counts only for the length it was made with.
TEST (CurveFile, ASourceThatEndsEarlyIsKeptWithItsLength)
{
    auto cut = richCurve();
    cut.durationSeconds = 16.0;
    cut.declaredDurationSeconds = 32.0;
    const auto file = writeCurveFile (cut);
    juce::StringArray tags;
    for (const auto& chunk : chunksOf (file))
        tags.add (chunk.tag);
    EXPECT_TRUE (tags.contains ("SLEN"));

    for (const auto depth : { curveFileHeaderDepth, curveFileFullDepth })
    {
        const auto back = read (file, depth);
        ASSERT_TRUE (back.has_value());
        EXPECT_EQ (back->declaredDurationSeconds, 32.0) << depth;
        EXPECT_TRUE (back->sourceEndsEarly());
        for (const auto& unknown : back->unknownChunks)
            EXPECT_NE (unknown.tag, "SLEN");
    }

    // A whole source writes no such chunk.
    auto whole = richCurve();
    whole.durationSeconds = 16.0;
    for (const auto& chunk : chunksOf (writeCurveFile (whole)))
        EXPECT_NE (chunk.tag, "SLEN");

    // Kept unread by another reader through a re-analysis of a different length: not this one's.
    const auto stale = FileBuilder()
                           .json ("META", R"({"name":"n","durationSeconds":20.5})")
                           .json ("SLEN", R"({"durationSeconds":16.0,"declaredDurationSeconds":32.0})")
                           .chunk ("CURV", validCurv())
                           .bytes();
    const auto staleBack = read (stale);
    ASSERT_TRUE (staleBack.has_value());
    EXPECT_EQ (staleBack->declaredDurationSeconds, 0.0);
    EXPECT_FALSE (staleBack->sourceEndsEarly());
}

//==============================================================================
TEST (CurveFile, EveryErrorFromACraftedFile)
{
    auto cut = [] (juce::MemoryBlock block, size_t bytesToDrop)
    {
        block.setSize (block.getSize() - bytesToDrop);
        return block;
    };

    const auto whole = writeCurveFile (fixtures::makeAnalysedCurve (12.0));
    const auto meta = [] { return FileBuilder().meta(); };

    const std::pair<juce::MemoryBlock, juce::String> cases[] = {
        { juce::MemoryBlock(), "not a Quenlis curve file" },
        { juce::MemoryBlock ("RFC", 3), "not a Quenlis curve file" },
        { juce::MemoryBlock ("RFCW\x02\0\0\0", 8), "not a Quenlis curve file" },
        { juce::MemoryBlock ("RFCV", 4), "bad format version" },
        { juce::MemoryBlock ("RFCV\x02\0\0", 7), "bad format version" },
        { FileBuilder (0).meta().bytes(), "bad format version" },
        { FileBuilder (-3).meta().bytes(), "bad format version" },
        { cut (whole, 10), "truncated chunk CURV" },
        { cut (meta().chunk ("WBIN", words ({ 0, 3, 240 })).bytes(), 1), "truncated chunk WBIN" },
        { cut (FileBuilder().json ("Q\0RS", "xyz").bytes(), 1), "truncated chunk Q" },
        { meta().chunk ("CURV", words ({ 239 }, 8656)).bytes(), "unexpected bin count" },
        { meta().chunk ("CURV", words ({}, 2)).bytes(), "unexpected bin count" },
        { meta().chunk ("WLUF", words ({ 1048577 })).bytes(), "too many windows" },
        { meta().chunk ("WLUF", words ({ 0xffffffff })).bytes(), "too many windows" },
        { meta().chunk ("WLUF", words ({ 3 }, 8)).bytes(), "too many windows" },
        { meta().chunk ("WBIN", words ({ 1048577, 3, 240 })).bytes(), "unexpected window layout" },
        { meta().chunk ("WBIN", words ({ 0, 2, 240 })).bytes(), "unexpected window layout" },
        { meta().chunk ("WBIN", words ({ 0, 3, 241 })).bytes(), "unexpected window layout" },
        { meta().chunk ("WBIN", words ({ 0, 3 })).bytes(), "unexpected window layout" },
        { meta().chunk ("WBIN", words ({ 2, 3, 240 }, 1440)).bytes(), "unexpected window layout" },
        { meta().chunk ("TSER", words ({ 11, 0 })).bytes(), "unexpected time series" },
        { meta().chunk ("TSER", words ({})).bytes(), "unexpected time series" },
        { meta().chunk ("TSER", words ({ 10, 10485761 })).bytes(), "unexpected time series" },
        { meta().chunk ("TSER", words ({ 10, 4 }, 23)).bytes(), "unexpected time series" },
        { meta().chunk ("BLKS", words ({ 10, 6, 0 })).bytes(), "unexpected block data" },
        { meta().chunk ("BLKS", words ({ 9, 7, 0 })).bytes(), "unexpected block data" },
        { meta().chunk ("BLKS", words ({ 10, 7, 10485761 })).bytes(), "unexpected block data" },
        { meta().chunk ("BLKS", words ({ 10, 0xffffffff, 10485760 })).bytes(), "unexpected block data" },
        { meta().chunk ("BLKS", words ({ 10, 7, 2 }, 55)).bytes(), "unexpected block data" },
        { FileBuilder().bytes(), "no META chunk" },
        { FileBuilder().json ("STAT", "{}").chunk ("CURV", validCurv()).bytes(), "no META chunk" },
        { meta().chunk ("WLUF", words ({ 2 }, 8)).chunk ("WBIN", words ({ 1, 3, 240 }, 1440)).bytes(),
          "window data doesn't match" },
        // Without CURV the curves are rebuilt from the windows: only after the counts agree.
        { meta().chunk ("WLUF", words ({ 1 }, 4)).chunk ("WBIN", words ({ 3, 3, 240 }, 3 * 1440)).bytes(),
          "window data doesn't match" },
    };

    for (const auto& [bytes, message] : cases)
        EXPECT_EQ (errorOf (bytes), message) << "file of " << bytes.getSize() << " bytes";

    // Bounded by the chunk, not the file: a WLUF count that the following CURV bytes would
    // satisfy still fails.
    EXPECT_EQ (errorOf (meta().chunk ("WLUF", words ({ 4 })).chunk ("CURV", validCurv()).bytes()),
               "too many windows");

    // The header read skips the chunks it does not need, broken or not.
    EXPECT_TRUE (read (meta().chunk ("WBIN", words ({ 9, 9, 9 })).bytes(), curveFileHeaderDepth).has_value());

    // Without an error string the failure is still reported.
    EXPECT_FALSE (readCurveFile ("RFCV", 4, curveFileFullDepth, nullptr).has_value());

    juce::String error;
    const auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no such dir/x.qncurve");
    EXPECT_FALSE (loadCurveFile (missing, &error).has_value());
    EXPECT_EQ (error, "can't read " + missing.getFullPathName());
}

TEST (CurveFile, ReadingRules)
{
    // A later format version reads like version 2; stray trailing bytes are ignored; the
    // header's analysis version wins over META's.
    auto file = FileBuilder (3, 2).json ("META", R"({"analysisVersion": 1, "name": "x", "extra": 5})")
                                  .chunk ("CURV", validCurv()).bytes();
    file.append ("\x01\x02\x03\x04\x05\x06\x07", 7);
    auto curve = read (file);
    ASSERT_TRUE (curve.has_value());
    EXPECT_EQ (curve->analysisVersion, 2);
    EXPECT_EQ (curve->name, "x");

    // META defaults: sourceType empty (not "file"), gates -70 / -10; wrong types fall back.
    curve = read (FileBuilder().json ("META", R"({"durationSeconds": "12", "channels": 2.9, "sourceSize": 1e30,)"
                                              R"( "markers": {"a": 1}, "id": 12})").bytes());
    ASSERT_TRUE (curve.has_value());
    EXPECT_EQ (curve->sourceType, "");
    EXPECT_EQ (curve->absoluteGate, -70.0);
    EXPECT_EQ (curve->relativeGate, -10.0);
    EXPECT_EQ (curve->durationSeconds, 0.0);
    EXPECT_EQ (curve->channels, 2);
    EXPECT_EQ (curve->sourceSize, std::numeric_limits<juce::int64>::max());
    EXPECT_TRUE (curve->markers.isArray());
    EXPECT_EQ (curve->id, "12");

    // Text that is not JSON, or not an object, reads as an empty object; a later META replaces.
    for (const char* text : { "not json", "[1, 2]", "{\"name\": \"a\"", "{\"name\": \"\xff\"}" })
    {
        curve = read (FileBuilder().json ("META", R"({"name": "first"})").json ("META", text).bytes());
        ASSERT_TRUE (curve.has_value()) << text;
        EXPECT_EQ (curve->name, "") << text;
    }

    // STAT: null levels read -inf, null lra and plr 0, missing percentiles NaN.
    curve = read (FileBuilder().meta().json ("STAT", R"({"integrated": null, "lra": null, "maxMomentary": -3,)"
                                                     R"( "rms": {"p10": 1, "p50": "x"}})").bytes());
    ASSERT_TRUE (curve.has_value());
    EXPECT_EQ (curve->integrated, -infD);
    EXPECT_EQ (curve->lra, 0.0);
    EXPECT_EQ (curve->maxMomentary, -3.0);
    EXPECT_EQ (curve->rms.p10, 1.0f);
    EXPECT_TRUE (std::isnan (curve->rms.p50) && std::isnan (curve->rms.p90) && std::isnan (curve->balance.p10));

    // BLKS with 8 series reads the first seven.
    juce::MemoryOutputStream blocks;
    for (int v : { 10, 8, 2 })
        blocks.writeInt (v);
    for (int i = 0; i < 16; ++i)
        blocks.writeFloat ((float) i);
    curve = read (FileBuilder().meta().chunk ("BLKS", blocks.getMemoryBlock()).bytes());
    ASSERT_TRUE (curve.has_value());
    EXPECT_EQ (curve->blocks[0], (std::vector<float> { 0.0f, 1.0f }));
    EXPECT_EQ (curve->blocks[6], (std::vector<float> { 12.0f, 13.0f }));
}

TEST (CurveFile, MissingCurvesAreRebuiltFromTheWindowsWithTheFileGates)
{
    auto source = fixtures::makeAnalysedCurve (30.0);
    auto file = writeCurveFile (source);
    file.setSize (file.getSize() - 8668);   // drop CURV

    for (const char* meta : { R"({"absoluteGate": -20, "relativeGate": -3})", "{}" })
    {
        auto withMeta = FileBuilder().json ("META", meta).bytes();
        const auto chunks = chunksOf (file);
        withMeta.append (static_cast<const char*> (file.getData()) + chunks[1].offset - 8,
                         file.getSize() - (chunks[1].offset - 8));

        const auto curve = read (withMeta);
        ASSERT_TRUE (curve.has_value());

        auto expected = source;
        const auto json = juce::JSON::parse (meta);
        computeGatedCurves (expected, json.getProperty ("absoluteGate", -70.0), json.getProperty ("relativeGate", -10.0));
        EXPECT_EQ (curve->absoluteGate, expected.absoluteGate);
        EXPECT_EQ (curve->relativeGate, expected.relativeGate);

        for (size_t r = 0; r < 9; ++r)
            for (size_t b = 0; b < 240; ++b)
                ASSERT_TRUE (sameFloat (curve->curves[r][b], expected.curves[r][b]));

        // The header read leaves them alone.
        const auto header = read (withMeta, curveFileHeaderDepth);
        ASSERT_TRUE (header.has_value());
        EXPECT_EQ (header->curves[0][0], 0.0f);
    }
}

TEST (CurveFile, RegionChunk)
{
    juce::String regions = R"({"regions": [)";

    for (int i = 0; i < 1200; ++i)
        regions << (i > 0 ? "," : "") << R"({"start": )" << (1199 - i) << "}";

    regions << "]}";
    auto curve = read (FileBuilder().meta().json ("REGN", regions.toRawUTF8()).bytes());
    ASSERT_TRUE (curve.has_value());
    ASSERT_EQ (curve->regions.size(), 1000u);
    EXPECT_EQ (curve->regions.front().start, 200.0);     // the first 1000 in file order, then sorted
    EXPECT_EQ (curve->regions.front().id, "1000");
    EXPECT_EQ (curve->regions.back().start, 1199.0);
    EXPECT_EQ (curve->regions.back().id, "1");
    EXPECT_EQ (curve->regions.back().end, -1.0);
    EXPECT_TRUE (curve->regions.back().loop);

    curve = read (FileBuilder().meta().json ("REGN", R"({"regions": [{"start": -1}, {"name": "no start"}, 7,)"
                                                     R"( {"id": "b", "start": 5, "end": 9, "loop": false},)"
                                                     R"( {"id": "a", "start": 5, "end": "x"}, {"start": 2, "end": 1e999}]})")
                      .bytes());
    ASSERT_TRUE (curve.has_value());
    ASSERT_EQ (curve->regions.size(), 2u);
    EXPECT_EQ (curve->regions[0].id, "b");       // equal starts keep their file order
    EXPECT_EQ (curve->regions[0].end, 9.0);
    EXPECT_FALSE (curve->regions[0].loop);
    EXPECT_EQ (curve->regions[1].id, "a");
    EXPECT_EQ (curve->regions[1].end, -1.0);
}

TEST (CurveFile, HostileJsonReadsAsDefaults)
{
    const std::string deep = std::string (200000, '[');
    const juce::String deepMeta = juce::String (R"({"name": "kept", "markers": )") + deep.c_str() + "}";
    auto curve = read (FileBuilder().json ("META", deepMeta.toRawUTF8()).bytes());
    ASSERT_TRUE (curve.has_value());
    EXPECT_EQ (curve->name, "");

    // Numbers the framework could not read safely become null for their key alone.
    curve = read (FileBuilder().json ("META", R"({"name": "kept", "sourceSize": 123456789012345678901234567890,)"
                                              R"( "durationSeconds": 1e-99999999999, "sampleRate": -9223372036854775808})")
                      .bytes());
    ASSERT_TRUE (curve.has_value());
    EXPECT_EQ (curve->name, "kept");
    EXPECT_EQ (curve->sourceSize, 0);
    EXPECT_EQ (curve->durationSeconds, 0.0);
    EXPECT_EQ (curve->sampleRate, 0.0);

    curve = read (FileBuilder().json ("META", R"({"sourceSize": 9223372036854775807, "sampleRate": 48000.5e0})").bytes());
    ASSERT_TRUE (curve.has_value());
    EXPECT_EQ (curve->sourceSize, std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (curve->sampleRate, 48000.5);
}

TEST (CurveFile, SaveAndLoad)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto target = folder.getFile().getChildFile ("ref.qncurve");
    ASSERT_TRUE (target.replaceWithText ("old"));

    const auto original = richCurve();
    ASSERT_TRUE (saveCurveFile (original, target));
    juce::String error;
    const auto back = loadCurveFile (target, &error);
    ASSERT_TRUE (back.has_value()) << error;
    expectSameCurve (original, *back);
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);   // no temporary left

    EXPECT_FALSE (saveCurveFile (original, folder.getFile().getChildFile ("missing/ref.qncurve")));

    ASSERT_TRUE (target.replaceWithText ("not a curve"));
    EXPECT_FALSE (loadCurveFile (target, &error).has_value());
    EXPECT_EQ (error, "not a Quenlis curve file");

    folder.getFile().deleteRecursively();
}
