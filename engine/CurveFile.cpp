#include "CurveFile.h"

#include "CurveStatistics.h"
#include "HalfFloat.h"
#include "NumberText.h"
#include "OutsideJson.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quenlis
{

namespace
{
    constexpr char magic[4] = { 'R', 'F', 'C', 'V' };
    constexpr int headerBytes = 12;
    constexpr int chunkHeaderBytes = 8;
    constexpr int seriesPerSecond = 10;
    constexpr std::uint32_t maxWindows = 1048576;
    constexpr std::uint32_t maxSeriesValues = 10485760;
    constexpr size_t maxRegions = 1000;
    constexpr int jsonDecimalPlaces = 15;
    constexpr size_t windowRecordBytes = WindowRecord::numValues * sizeof (std::uint16_t);
    constexpr std::uint16_t halfQuietNaN = 0x7e00;

    constexpr float floatNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

    bool tagIs (const juce::uint8* tag, const char* name) noexcept
    {
        return std::memcmp (tag, name, 4) == 0;
    }

    /** A tag's text: its bytes, one character each, up to the first zero byte. */
    juce::String tagText (const juce::uint8* tag)
    {
        juce::String text;

        for (int i = 0; i < 4 && tag[i] != 0; ++i)
            text += (juce::juce_wchar) tag[i];

        return text;
    }

    //==============================================================================
    /** Appends little-endian values to the file being built. */
    class Writer
    {
    public:
        explicit Writer (size_t expectedBytes) : out (expectedBytes) {}

        void int32 (std::int32_t v)   { out.writeInt (v); }
        void float64 (double v)       { out.writeDouble (v); }

        void chunkHeader (const char* tag, size_t payloadBytes)
        {
            out.write (tag, 4);
            out.writeInt ((int) (std::uint32_t) payloadBytes);
        }

        void floats (const float* values, size_t count)
        {
            if (count == 0)
                return;

           #if JUCE_LITTLE_ENDIAN
            out.write (values, count * sizeof (float));
           #else
            for (size_t i = 0; i < count; ++i)
                out.writeFloat (values[i]);
           #endif
        }

        void halves (const std::uint16_t* values, size_t count)
        {
           #if JUCE_LITTLE_ENDIAN
            out.write (values, count * sizeof (std::uint16_t));
           #else
            for (size_t i = 0; i < count; ++i)
                out.writeShort ((short) values[i]);
           #endif
        }

        void half (std::uint16_t v)   { out.writeShort ((short) v); }
        void floatValue (float v)     { out.writeFloat (v); }
        void bytes (const void* data, size_t count)
        {
            if (count > 0)
                out.write (data, count);
        }

        void jsonChunk (const char* tag, const juce::var& json)
        {
            const auto text = juce::JSON::toString (json, true, jsonDecimalPlaces);
            const auto length = text.getNumBytesAsUTF8();
            chunkHeader (tag, length);
            out.write (text.toRawUTF8(), length);
        }

        juce::MemoryBlock finish()
        {
            out.flush();
            return out.getMemoryBlock();
        }

    private:
        juce::MemoryOutputStream out;
    };

    juce::var finiteOrNull (double v)
    {
        return std::isfinite (v) ? juce::var (v) : juce::var();
    }

    juce::var percentilesJson (const Percentiles& p)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("p10", finiteOrNull (p.p10));
        object->setProperty ("p50", finiteOrNull (p.p50));
        object->setProperty ("p90", finiteOrNull (p.p90));
        return juce::var (object);
    }

    juce::var metaJson (const ReferenceCurve& c)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("id", c.id);
        o->setProperty ("name", c.name);
        o->setProperty ("colour", c.colour);
        o->setProperty ("sourceType", c.sourceType);
        o->setProperty ("sourceApp", c.sourceApp);
        o->setProperty ("sourcePath", c.sourcePath);
        o->setProperty ("sourceHash", c.sourceHash);
        o->setProperty ("sourceSize", c.sourceSize);
        o->setProperty ("keptCapturePath", c.keptCapturePath);
        o->setProperty ("durationSeconds", c.durationSeconds);
        o->setProperty ("sampleRate", c.sampleRate);
        o->setProperty ("channels", (int) c.channels);
        o->setProperty ("created", c.created);
        o->setProperty ("absoluteGate", c.absoluteGate);
        o->setProperty ("relativeGate", c.relativeGate);
        o->setProperty ("analysisVersion", (int) c.analysisVersion);
        o->setProperty ("markers", c.markers);
        return juce::var (o);
    }

    /** The source file's length as analysed and as its header gave it. The first is what ties the
        second to this analysis: a reader that keeps the chunk unread through a re-analysis keeps
        it for another length. */
    juce::var sourceLengthJson (const ReferenceCurve& c)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("durationSeconds", c.durationSeconds);
        o->setProperty ("declaredDurationSeconds", c.declaredDurationSeconds);
        return juce::var (o);
    }

    juce::var statJson (const ReferenceCurve& c)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("integrated", finiteOrNull (c.integrated));
        o->setProperty ("maxShortTerm", finiteOrNull (c.maxShortTerm));
        o->setProperty ("maxMomentary", finiteOrNull (c.maxMomentary));
        o->setProperty ("truePeakMax", finiteOrNull (c.truePeakMax));
        o->setProperty ("samplePeakMax", finiteOrNull (c.samplePeakMax));
        o->setProperty ("lra", finiteOrNull (c.lra));
        o->setProperty ("plr", finiteOrNull (c.plr));
        o->setProperty ("rms", percentilesJson (c.rms));
        o->setProperty ("correlation", percentilesJson (c.correlation));
        o->setProperty ("width", percentilesJson (c.width));
        o->setProperty ("balance", percentilesJson (c.balance));
        return juce::var (o);
    }

    juce::var regionsJson (const std::vector<ReferenceCurve::Region>& regions)
    {
        juce::Array<juce::var> list;

        for (const auto& r : regions)
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("id", r.id);
            o->setProperty ("name", r.name);
            o->setProperty ("start", r.start);

            if (r.start < r.end)
                o->setProperty ("end", r.end);

            o->setProperty ("loop", r.loop);
            list.add (juce::var (o));
        }

        auto* o = new juce::DynamicObject();
        o->setProperty ("regions", list);
        return juce::var (o);
    }

    /** A kept tag is written back byte for byte: four characters, each one byte. */
    bool writableTag (const juce::String& tag, char bytes[4])
    {
        if (tag.length() != 4)
            return false;

        for (int i = 0; i < 4; ++i)
        {
            const auto c = tag[i];

            if (c <= 0 || c > 0xff)
                return false;

            bytes[i] = (char) (unsigned char) c;
        }

        return true;
    }

    //==============================================================================
    /** Reads little-endian values from one chunk's payload; never past its end. */
    class ChunkReader
    {
    public:
        ChunkReader (const juce::uint8* begin, size_t size) noexcept : p (begin), end (begin + size) {}

        size_t remaining() const noexcept   { return (size_t) (end - p); }

        bool uint32 (std::uint32_t& v) noexcept
        {
            v = 0;

            if (remaining() < 4)
                return false;

            v = juce::ByteOrder::littleEndianInt (p);
            p += 4;
            return true;
        }

        std::uint32_t uint32OrZero() noexcept
        {
            std::uint32_t v;
            uint32 (v);
            return v;
        }

        float floatOrZero() noexcept
        {
            const auto bits = uint32OrZero();
            float v;
            std::memcpy (&v, &bits, sizeof v);
            return v;
        }

        double doubleOrZero() noexcept
        {
            if (remaining() < 8)
            {
                p = end;
                return 0.0;
            }

            const auto bits = juce::ByteOrder::littleEndianInt64 (p);
            p += 8;
            double v;
            std::memcpy (&v, &bits, sizeof v);
            return v;
        }

        /** The caller has checked that count values remain. */
        void floats (float* dest, size_t count) noexcept
        {
            if (count == 0)
                return;

            jassert (remaining() >= count * sizeof (float));
            std::memcpy (dest, p, count * sizeof (float));
            p += count * sizeof (float);

           #if JUCE_BIG_ENDIAN
            for (size_t i = 0; i < count; ++i)
                dest[i] = juce::ByteOrder::swap (dest[i]);
           #endif
        }

        void halves (std::uint16_t* dest, size_t count) noexcept
        {
            if (count == 0)
                return;

            jassert (remaining() >= count * sizeof (std::uint16_t));
            std::memcpy (dest, p, count * sizeof (std::uint16_t));
            p += count * sizeof (std::uint16_t);

           #if JUCE_BIG_ENDIAN
            for (size_t i = 0; i < count; ++i)
                dest[i] = juce::ByteOrder::swap (dest[i]);
           #endif
        }

        std::uint16_t half() noexcept
        {
            const auto v = juce::ByteOrder::littleEndianShort (p);
            p += 2;
            return v;
        }

        juce::var json() const    { return parseOutsideJson (p, remaining()); }

    private:
        const juce::uint8* p;
        const juce::uint8* end;
    };

    bool isNumber (const juce::var& v) noexcept
    {
        return v.isInt() || v.isInt64() || v.isDouble();
    }

    juce::String textOf (const juce::var& v)
    {
        return (v.isString() || isNumber (v) || v.isBool()) ? v.toString() : juce::String();
    }

    juce::int64 int64Of (const juce::var& v)
    {
        if (v.isDouble())
        {
            // Out-of-range conversions would be undefined: saturate instead.
            const auto d = (double) v;

            if (! std::isfinite (d))
                return 0;

            constexpr double limit = 9223372036854775807.0;
            if (d >= limit)  return std::numeric_limits<juce::int64>::max();
            if (d <= -limit) return std::numeric_limits<juce::int64>::min();
            return (juce::int64) d;
        }

        if (isNumber (v) || v.isBool())
            return (juce::int64) v;

        if (v.isString())
            return leadingInteger (v.toString());

        return 0;
    }

    double numberOr (const juce::var& v, double fallback)
    {
        return isNumber (v) ? (double) v : fallback;
    }

    juce::var member (const juce::var& object, const char* key)
    {
        if (auto* o = object.getDynamicObject())
            return o->getProperty (key);

        return {};
    }

    void readMeta (ReferenceCurve& c, const juce::var& json, std::int32_t headerAnalysisVersion)
    {
        c.id = textOf (member (json, "id"));
        c.name = textOf (member (json, "name"));
        c.colour = textOf (member (json, "colour"));
        c.sourceType = textOf (member (json, "sourceType"));
        c.sourceApp = textOf (member (json, "sourceApp"));
        c.sourcePath = textOf (member (json, "sourcePath"));
        c.sourceHash = textOf (member (json, "sourceHash"));
        c.sourceSize = int64Of (member (json, "sourceSize"));
        c.keptCapturePath = textOf (member (json, "keptCapturePath"));
        c.durationSeconds = numberOr (member (json, "durationSeconds"), 0.0);
        c.sampleRate = numberOr (member (json, "sampleRate"), 0.0);
        c.channels = (std::int32_t) juce::jlimit<juce::int64> (std::numeric_limits<std::int32_t>::min(),
                                                                std::numeric_limits<std::int32_t>::max(),
                                                                int64Of (member (json, "channels")));
        c.created = textOf (member (json, "created"));
        c.absoluteGate = numberOr (member (json, "absoluteGate"), ReferenceCurve().absoluteGate);
        c.relativeGate = numberOr (member (json, "relativeGate"), ReferenceCurve().relativeGate);

        const auto markers = member (json, "markers");
        c.markers = markers.isArray() ? markers : juce::var (juce::Array<juce::var>());
        c.analysisVersion = headerAnalysisVersion;
    }

    Percentiles percentilesOf (const juce::var& object)
    {
        auto value = [&object] (const char* key)
        {
            const auto v = member (object, key);
            return isNumber (v) ? (float) (double) v : floatNaN;
        };

        return { value ("p10"), value ("p50"), value ("p90") };
    }

    void readStat (ReferenceCurve& c, const juce::var& json)
    {
        c.integrated = numberOr (member (json, "integrated"), minusInfinity);
        c.maxShortTerm = numberOr (member (json, "maxShortTerm"), minusInfinity);
        c.maxMomentary = numberOr (member (json, "maxMomentary"), minusInfinity);
        c.truePeakMax = numberOr (member (json, "truePeakMax"), minusInfinity);
        c.samplePeakMax = numberOr (member (json, "samplePeakMax"), minusInfinity);
        c.lra = numberOr (member (json, "lra"), 0.0);
        c.plr = numberOr (member (json, "plr"), 0.0);
        c.rms = percentilesOf (member (json, "rms"));
        c.correlation = percentilesOf (member (json, "correlation"));
        c.width = percentilesOf (member (json, "width"));
        c.balance = percentilesOf (member (json, "balance"));
    }

    std::vector<ReferenceCurve::Region> readRegions (const juce::var& json)
    {
        std::vector<ReferenceCurve::Region> kept;
        const auto list = member (json, "regions");

        if (auto* elements = list.getArray())
        {
            for (const auto& element : *elements)
            {
                if (kept.size() >= maxRegions)
                    break;

                ReferenceCurve::Region r;
                r.id = textOf (member (element, "id"));
                r.name = textOf (member (element, "name"));
                r.start = numberOr (member (element, "start"), std::numeric_limits<double>::quiet_NaN());
                r.end = numberOr (member (element, "end"), -1.0);

                auto* object = element.getDynamicObject();
                r.loop = (object != nullptr && object->hasProperty ("loop")) ? (bool) object->getProperty ("loop")
                                                                              : true;

                if (! (std::isfinite (r.start) && r.start >= 0.0 && std::isfinite (r.end)))
                    continue;

                if (r.id.isEmpty())
                    r.id = juce::String ((int) kept.size() + 1);

                kept.push_back (std::move (r));
            }
        }

        std::stable_sort (kept.begin(), kept.end(),
                          [] (const auto& a, const auto& b) { return a.start < b.start; });
        return kept;
    }

    // Each handler returns the failure message, or nullptr.
    const char* readCurves (ReferenceCurve& c, ChunkReader& in)
    {
        std::uint32_t bins;

        if (! in.uint32 (bins) || bins != (std::uint32_t) ReferenceCurve::numBands)
            return "unexpected bin count";

        constexpr size_t curveValues = (size_t) ReferenceCurve::numCurves * ReferenceCurve::numBands;

        if (in.remaining() >= curveValues * sizeof (float))
        {
            for (auto& curve : c.curves)
                in.floats (curve.data(), curve.size());
        }
        else
        {
            for (auto& curve : c.curves)
                for (auto& v : curve)
                    v = in.floatOrZero();
        }

        c.absoluteGate = in.doubleOrZero();
        c.relativeGate = in.doubleOrZero();
        return nullptr;
    }

    const char* readWindowLoudness (ReferenceCurve& c, ChunkReader& in)
    {
        const auto n = in.uint32OrZero();

        if (n > maxWindows || (size_t) n * sizeof (float) > in.remaining())
            return "too many windows";

        c.windowLoudness.assign (n, 0.0f);
        in.floats (c.windowLoudness.data(), n);
        return nullptr;
    }

    const char* readWindows (ReferenceCurve& c, ChunkReader& in)
    {
        const auto n = in.uint32OrZero();
        std::uint32_t rows, bands;

        if (! in.uint32 (rows) || ! in.uint32 (bands)
             || n > maxWindows
             || rows != (std::uint32_t) ReferenceCurve::numRows
             || bands != (std::uint32_t) ReferenceCurve::numBands
             || (size_t) n * windowRecordBytes > in.remaining())
            return "unexpected window layout";

        c.windows.assign (n, WindowRecord {});

        for (auto& record : c.windows)
            in.halves (record.values.data(), record.values.size());

        return nullptr;
    }

    const char* readTimeSeries (ReferenceCurve& c, ChunkReader& in)
    {
        std::uint32_t rate;
        const bool rateRead = in.uint32 (rate);
        const auto n = in.uint32OrZero();

        if (! rateRead || rate != (std::uint32_t) seriesPerSecond || n > maxSeriesValues
             || (size_t) n * ReferenceCurve::numTimeSeries * sizeof (std::uint16_t) > in.remaining())
            return "unexpected time series";

        for (auto& series : c.timeSeries)
        {
            series.resize (n);

            for (auto& v : series)
                v = halfToFloat (in.half());
        }

        return nullptr;
    }

    const char* readBlocks (ReferenceCurve& c, ChunkReader& in)
    {
        std::uint32_t rate;
        const bool rateRead = in.uint32 (rate);
        const auto seriesCount = in.uint32OrZero();
        const auto n = in.uint32OrZero();

        if (! rateRead || rate != (std::uint32_t) seriesPerSecond
             || seriesCount < (std::uint32_t) ReferenceCurve::numBlockSeries
             || n > maxSeriesValues
             || (std::uint64_t) seriesCount * n * sizeof (float) > in.remaining())
            return "unexpected block data";

        for (auto& series : c.blocks)
        {
            series.assign (n, 0.0f);
            in.floats (series.data(), n);
        }

        return nullptr;
    }

    std::optional<ReferenceCurve> failWith (juce::String* error, const juce::String& message)
    {
        if (error != nullptr)
            *error = message;

        return std::nullopt;
    }
}

//==============================================================================
juce::MemoryBlock writeCurveFile (const ReferenceCurve& c)
{
    const auto seriesLength = c.timeSeries[0].size();
    const auto blockLength = c.blocks[0].size();
    size_t unknownBytes = 0;

    for (const auto& chunk : c.unknownChunks)
        unknownBytes += chunkHeaderBytes + chunk.data.getSize();

    Writer out (headerBytes + 4096 + 4 * c.windowLoudness.size() + windowRecordBytes * c.windows.size()
                + 6 * seriesLength + 28 * blockLength + unknownBytes + 8 * chunkHeaderBytes + 8660);

    out.bytes (magic, 4);
    out.int32 (curveFileFormatVersion);
    out.int32 (c.analysisVersion);

    out.jsonChunk ("META", metaJson (c));
    out.jsonChunk ("STAT", statJson (c));

    out.chunkHeader ("WLUF", 4 + 4 * c.windowLoudness.size());
    out.int32 ((std::int32_t) c.windowLoudness.size());
    out.floats (c.windowLoudness.data(), c.windowLoudness.size());

    out.chunkHeader ("WBIN", 12 + windowRecordBytes * c.windows.size());
    out.int32 ((std::int32_t) c.windows.size());
    out.int32 (ReferenceCurve::numRows);
    out.int32 (ReferenceCurve::numBands);

    for (const auto& record : c.windows)
        out.halves (record.values.data(), record.values.size());

    // The count comes from the first series; a shorter one is padded with NaN, a longer one cut.
    out.chunkHeader ("TSER", 8 + 6 * seriesLength);
    out.int32 (seriesPerSecond);
    out.int32 ((std::int32_t) seriesLength);

    for (const auto& series : c.timeSeries)
    {
        for (size_t i = 0; i < seriesLength; ++i)
        {
            const float v = i < series.size() ? series[i] : floatNaN;
            const auto bits = floatToHalf (v);
            out.half (std::isnan (v) ? (std::uint16_t) ((bits & 0x8000u) | halfQuietNaN) : bits);
        }
    }

    if (! c.regions.empty())
        out.jsonChunk ("REGN", regionsJson (c.regions));

    if (blockLength > 0)
    {
        out.chunkHeader ("BLKS", 12 + 28 * blockLength);
        out.int32 (seriesPerSecond);
        out.int32 (ReferenceCurve::numBlockSeries);
        out.int32 ((std::int32_t) blockLength);

        for (const auto& series : c.blocks)
        {
            const auto available = std::min (series.size(), blockLength);
            out.floats (series.data(), available);

            for (auto i = available; i < blockLength; ++i)
                out.floatValue (floatNaN);
        }
    }

    // Its own chunk rather than META keys, which other readers drop when they edit the file.
    if (c.sourceEndsEarly())
        out.jsonChunk ("SLEN", sourceLengthJson (c));

    for (const auto& chunk : c.unknownChunks)
    {
        char tag[4];

        if (writableTag (chunk.tag, tag))
        {
            out.chunkHeader (tag, chunk.data.getSize());
            out.bytes (chunk.data.getData(), chunk.data.getSize());
        }
    }

    out.chunkHeader ("CURV", 4 + 4 * ReferenceCurve::numCurves * ReferenceCurve::numBands + 16);
    out.int32 (ReferenceCurve::numBands);

    for (const auto& curve : c.curves)
        out.floats (curve.data(), curve.size());

    out.float64 (c.absoluteGate);
    out.float64 (c.relativeGate);

    return out.finish();
}

std::optional<ReferenceCurve> readCurveFile (const void* data, size_t size, int depth, juce::String* error)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (bytes == nullptr || size < 4 || std::memcmp (bytes, magic, 4) != 0)
        return failWith (error, "not a Quenlis curve file");

    if (size < 8 || (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + 4) <= 0)
        return failWith (error, "bad format version");

    const auto analysisVersion = size >= (size_t) headerBytes ? (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + 8)
                                                             : 0;
    const bool full = depth >= curveFileFullDepth;
    ReferenceCurve curve;
    bool sawMeta = false, sawCurves = false;
    juce::var sourceLength;
    size_t pos = std::min (size, (size_t) headerBytes);

    while (size - pos >= (size_t) chunkHeaderBytes)
    {
        const auto* tag = bytes + pos;
        const size_t length = juce::ByteOrder::littleEndianInt (tag + 4);
        pos += chunkHeaderBytes;

        if (length > size - pos)
            return failWith (error, "truncated chunk " + tagText (tag));

        ChunkReader in (bytes + pos, length);
        const char* failure = nullptr;

        if (tagIs (tag, "META"))
        {
            readMeta (curve, in.json(), analysisVersion);
            sawMeta = true;
        }
        else if (tagIs (tag, "STAT"))
        {
            readStat (curve, in.json());
        }
        else if (tagIs (tag, "CURV"))
        {
            failure = readCurves (curve, in);
            sawCurves = true;
        }
        else if (tagIs (tag, "SLEN"))
        {
            sourceLength = in.json();
        }
        else if (full)
        {
            if (tagIs (tag, "WLUF"))       failure = readWindowLoudness (curve, in);
            else if (tagIs (tag, "WBIN"))  failure = readWindows (curve, in);
            else if (tagIs (tag, "TSER"))  failure = readTimeSeries (curve, in);
            else if (tagIs (tag, "BLKS"))  failure = readBlocks (curve, in);
            else if (tagIs (tag, "REGN"))  curve.regions = readRegions (in.json());
            else                           curve.unknownChunks.push_back ({ tagText (tag), juce::MemoryBlock (bytes + pos, length) });
        }

        if (failure != nullptr)
            return failWith (error, failure);

        pos += length;
    }

    if (! sawMeta)
        return failWith (error, "no META chunk");

    if (const auto analysed = numberOr (member (sourceLength, "durationSeconds"), -1.0);
        std::abs (analysed - curve.durationSeconds) <= 1.0e-6)
        curve.declaredDurationSeconds = std::max (0.0, numberOr (member (sourceLength, "declaredDurationSeconds"), 0.0));

    if (full)
    {
        // Checked before the curves are rebuilt, which pairs each window with its loudness.
        if (curve.windows.size() != curve.windowLoudness.size())
            return failWith (error, "window data doesn't match");

        if (! sawCurves && ! curve.windows.empty())
            computeGatedCurves (curve, curve.absoluteGate, curve.relativeGate);
    }

    return curve;
}

bool saveCurveFile (const ReferenceCurve& curve, const juce::File& file)
{
    const auto data = writeCurveFile (curve);

    // Written by hand rather than File::replaceWithData, which would move a short temporary
    // file over the target when the write fails (a full disk).
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (data.getData(), data.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

std::optional<ReferenceCurve> loadCurveFile (const juce::File& file, juce::String* error)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return failWith (error, "can't read " + file.getFullPathName());

    return readCurveFile (data.getData(), data.getSize(), curveFileFullDepth, error);
}

} // namespace quenlis
