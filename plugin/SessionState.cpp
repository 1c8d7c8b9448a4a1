#include "SessionState.h"

#include "DisplayDefaults.h"

#include <engine/NumberText.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quenlis
{

namespace
{
    const juce::Identifier sessionType ("QuenlisSession");

    namespace key
    {
        const juce::Identifier schemaVersion ("schemaVersion"), mono ("mono"), protectionArmed ("protectionArmed"),
            referenceId ("referenceId"), referenceName ("referenceName"), response ("response"),
            showMixRange ("showMixRange"), showReferenceMedian ("showReferenceMedian"), showDeltaArea ("showDeltaArea"),
            showTonal ("showTonal"), showMeters ("showMeters"), referencesCollapsed ("referencesCollapsed"),
            showReference ("showReference"), channel ("channel"), smoothingOctaves ("smoothingOctaves"),
            closedFolders ("closedFolders"), openFolders ("openFolders"), tilt ("tilt"), bandsView ("bandsView"),
            crossovers ("crossovers"), frozenCurve ("frozenCurve"), vuView ("vuView"), combinedBars ("combinedBars"),
            peakHoldForever ("peakHoldForever"), vuPeakMode ("vuPeakMode"), vuLongTerm ("vuLongTerm"),
            stereoCollapsed ("stereoCollapsed"), meterScale ("meterScale"), vuCalibrationDb ("vuCalibrationDb"),
            meterView ("meterView"), listenB ("listenB"), listenPosition ("listenPosition"), listenBar ("listenBar"),
            matchLevel ("matchLevel"), listenRegion ("listenRegion"), compareRegion ("compareRegion");
    }

    constexpr size_t frozenCurveBytes = (size_t) ViewState::frozenCurveSize * sizeof (float);
    constexpr float missingCurveDb = -200.0f;
    constexpr double minCalibrationDb = -30.0, maxCalibrationDb = 0.0;
    constexpr int legacyMeterTokens = 8;

    //==============================================================================
    // The outer binary form, read by hand so that no length or count in the blob is trusted.

    enum VarMarker { markerInt = 1, markerTrue = 2, markerFalse = 3, markerDouble = 4, markerString = 5,
                     markerInt64 = 6, markerArray = 7, markerBinary = 8 };

    struct Reader
    {
        const std::uint8_t* p;
        const std::uint8_t* end;

        size_t left() const noexcept  { return (size_t) (end - p); }

        /** A null-terminated string; without its terminator it runs to the end. */
        juce::String readString (bool& valid)
        {
            const auto* start = p;

            while (p < end && *p != 0)
                ++p;

            const auto length = (size_t) (p - start);

            if (p < end)
                ++p;

            // The framework's check lets overlong forms through; a text must also encode back to
            // the same bytes, or a state saved from it would not read back.
            const auto* chars = reinterpret_cast<const char*> (start);
            valid = juce::CharPointer_UTF8::isValidString (chars, (int) length);
            auto text = valid ? juce::String::fromUTF8 (chars, (int) length) : juce::String();
            valid = valid && text.getNumBytesAsUTF8() == length && std::memcmp (text.toRawUTF8(), chars, length) == 0;
            return valid ? text : juce::String();
        }

        /** The framework's compressed int; 0 when malformed or short. */
        std::int64_t readCompressedInt() noexcept
        {
            if (p >= end)
                return 0;

            const auto sizeByte = *p++;

            if (sizeByte == 0)
                return 0;

            const int numBytes = sizeByte & 0x7f;

            if (numBytes > 4 || left() < (size_t) numBytes)
                return 0;

            std::uint32_t value = 0;

            for (int i = 0; i < numBytes; ++i)
                value |= (std::uint32_t) p[i] << (8 * i);

            p += numBytes;
            const auto magnitude = (std::int64_t) (std::int32_t) value;
            return (sizeByte & 0x80) != 0 ? -magnitude : magnitude;
        }
    };

    template <typename T>
    T readLittleEndian (const std::uint8_t* data, size_t size) noexcept
    {
        if (size < sizeof (T))
            return T {};

        std::uint8_t bytes[sizeof (T)];

        for (size_t i = 0; i < sizeof (T); ++i)
            bytes[i] = data[i];     // the framework writes little-endian; so is every target here

        T value;
        std::memcpy (&value, bytes, sizeof (T));
        return value;
    }

    juce::var decodeRecord (const std::uint8_t* data, size_t size)
    {
        const auto* body = data + 1;
        const auto bodySize = size - 1;

        switch (data[0])
        {
            case markerInt:     return readLittleEndian<std::int32_t> (body, bodySize);
            case markerTrue:    return true;
            case markerFalse:   return false;
            case markerDouble:  return readLittleEndian<double> (body, bodySize);
            case markerInt64:   return (juce::int64) readLittleEndian<std::int64_t> (body, bodySize);
            case markerString:
            {
                const auto* text = reinterpret_cast<const char*> (body);
                auto length = (int) bodySize;

                while (length > 0 && text[length - 1] == 0)
                    --length;

                return juce::CharPointer_UTF8::isValidString (text, length) ? juce::String::fromUTF8 (text, length) : juce::String();
            }
            case markerBinary:  return juce::MemoryBlock (body, bodySize);
            default:            return {};
        }
    }

    std::optional<juce::NamedValueSet> readProperties (const void* data, size_t size)
    {
        if (data == nullptr || size < 1 || size > SessionState::maxBlobBytes)
            return std::nullopt;

        Reader in { static_cast<const std::uint8_t*> (data), static_cast<const std::uint8_t*> (data) + size };
        bool valid = false;

        if (in.readString (valid) != sessionType.toString() || ! valid)
            return std::nullopt;

        const auto count = in.readCompressedInt();

        if (count < 0 || count > SessionState::maxProperties)
            return std::nullopt;

        juce::NamedValueSet properties;

        for (std::int64_t i = 0; i < count && in.left() > 0; ++i)
        {
            const auto name = in.readString (valid);
            const auto length = in.readCompressedInt();

            if (name.isEmpty() || ! valid || length < 0 || (size_t) length > in.left())
                return std::nullopt;

            const auto* record = in.p;
            in.p += length;

            if (length == 0 || record[0] == markerArray)
                continue;

            // The framework writes a void value with length 0; other unknown kinds read as void
            // and are skipped the same way, so a saved state always reads back as itself.
            auto value = decodeRecord (record, (size_t) length);

            if (value.isVoid())
                continue;

            // A repeated name replaces the earlier value in its place. Assigned directly: the
            // framework's set() compares the two values first, which it cannot do safely for
            // two empty memory blocks.
            const juce::Identifier id (name);

            if (auto* existing = properties.getVarPointer (id))
                *existing = std::move (value);
            else
                properties.set (id, std::move (value));
        }

        return properties;
    }

    //==============================================================================
    std::optional<bool> flag (const juce::NamedValueSet& props, const juce::Identifier& name)
    {
        const auto* v = props.getVarPointer (name);

        if (v != nullptr && (v->isBool() || v->isInt() || v->isInt64()))
            return (bool) *v;

        return std::nullopt;
    }

    std::optional<double> number (const juce::NamedValueSet& props, const juce::Identifier& name)
    {
        const auto* v = props.getVarPointer (name);

        if (v != nullptr && (v->isDouble() || v->isInt() || v->isInt64()))
            return (double) *v;

        return std::nullopt;
    }

    void readFlag (const juce::NamedValueSet& props, const juce::Identifier& name, bool& field)
    {
        if (const auto b = flag (props, name))
            field = *b;
    }

    /** A number clamped to lo..hi; a missing or not finite value keeps the field. */
    void readClamped (const juce::NamedValueSet& props, const juce::Identifier& name, double lo, double hi, double& field)
    {
        if (const auto d = number (props, name); d && std::isfinite (*d))
            field = std::clamp (*d, lo, hi);
    }

    void readClampedInt (const juce::NamedValueSet& props, const juce::Identifier& name, int lo, int hi, int& field)
    {
        double d = field;
        readClamped (props, name, lo, hi, d);
        field = (int) d;
    }

    juce::String text (const juce::NamedValueSet& props, const juce::Identifier& name)
    {
        const auto* v = props.getVarPointer (name);

        // The framework cannot print a NaN, so a number that is not finite reads as no text.
        if (v == nullptr || (v->isDouble() && ! std::isfinite ((double) *v)))
            return {};

        return v->toString();
    }

    juce::StringArray folderLines (const juce::String& joined)
    {
        auto lines = juce::StringArray::fromLines (joined);
        lines.removeEmptyStrings (true);
        return lines;
    }

    float calibrationOrNaN (double db)
    {
        return db >= minCalibrationDb && db <= maxCalibrationDb ? (float) db : std::numeric_limits<float>::quiet_NaN();
    }

    void readLegacyMeterView (const juce::String& meterView, ViewState& view)
    {
        auto tokens = juce::StringArray::fromTokens (meterView, ",", "");

        if (tokens.size() < legacyMeterTokens)
            return;

        bool* flags[] { &view.vuView, &view.combinedBars, &view.peakHoldForever, &view.vuPeakMode, &view.vuLongTerm, &view.stereoCollapsed };

        for (int i = 0; i < 6; ++i)
            *flags[i] = tokens[i] == "1";

        view.meterScale = (int) std::clamp (leadingInteger (tokens[6]), (juce::int64) 0, (juce::int64) 64);
        view.vuCalibrationDb = tokens[7] == "default" ? std::numeric_limits<float>::quiet_NaN()
                                                      : calibrationOrNaN (leadingDecimal (tokens[7]));
    }

    void readCurrentMeterOptions (const juce::NamedValueSet& props, ViewState& view)
    {
        readFlag (props, key::vuView, view.vuView);
        readFlag (props, key::combinedBars, view.combinedBars);
        readFlag (props, key::peakHoldForever, view.peakHoldForever);
        readFlag (props, key::vuPeakMode, view.vuPeakMode);
        readFlag (props, key::vuLongTerm, view.vuLongTerm);
        readFlag (props, key::stereoCollapsed, view.stereoCollapsed);

        view.meterScale = 0;
        readClampedInt (props, key::meterScale, 0, 64, view.meterScale);

        double calibration = std::numeric_limits<double>::quiet_NaN();
        readClamped (props, key::vuCalibrationDb, -1000.0, 1000.0, calibration);
        view.vuCalibrationDb = calibrationOrNaN (calibration);
    }

    juce::String crossoverText (const std::vector<double>& crossovers)
    {
        juce::StringArray parts;

        for (auto hz : crossovers)
            parts.add (juce::String (hz, 1));

        return parts.joinIntoString (",");
    }
}

const juce::Array<juce::Identifier>& sessionKeys()
{
    using namespace key;
    static const juce::Array<juce::Identifier> keys {
        schemaVersion, mono, protectionArmed, referenceId, referenceName, response, showMixRange, showReferenceMedian,
        showDeltaArea, showTonal, showMeters, referencesCollapsed, showReference, channel, smoothingOctaves,
        closedFolders, openFolders, tilt, bandsView, crossovers, frozenCurve, vuView, combinedBars, peakHoldForever,
        vuPeakMode, vuLongTerm, stereoCollapsed, meterScale, vuCalibrationDb, meterView, listenB, listenPosition,
        listenBar, matchLevel, listenRegion, compareRegion
    };
    return keys;
}

void writeSession (const SessionState& state, juce::MemoryBlock& dest)
{
    const auto& v = state.view;
    juce::ValueTree tree (sessionType);

    for (const auto& property : state.extraProperties)
        tree.setProperty (property.name, property.value, nullptr);

    const auto set = [&tree] (const juce::Identifier& name, const juce::var& value) { tree.setProperty (name, value, nullptr); };

    set (key::schemaVersion, SessionState::schemaVersion);
    set (key::mono, state.mono);
    set (key::protectionArmed, state.protectionArmed);
    set (key::referenceId, state.referenceId);
    set (key::referenceName, state.referenceName);
    set (key::response, v.response);
    set (key::showMixRange, v.showMixRange);
    set (key::showReferenceMedian, v.showReferenceMedian);
    set (key::showDeltaArea, v.showDeltaArea);
    set (key::showTonal, v.showTonal);
    set (key::showMeters, v.showMeters);
    set (key::referencesCollapsed, v.referencesCollapsed);
    set (key::showReference, v.showReference);
    set (key::channel, v.channel);
    set (key::smoothingOctaves, v.smoothingOctaves);

    if (v.closedFolders.has_value())
        set (key::closedFolders, v.closedFolders->joinIntoString ("\n"));
    else
        set (key::openFolders, v.openFolders.joinIntoString ("\n"));

    set (key::tilt, v.tilt);
    set (key::bandsView, v.bandsView);
    set (key::crossovers, crossoverText (v.crossovers));

    if (v.frozen)
        set (key::frozenCurve, juce::MemoryBlock (v.frozenCurve, frozenCurveBytes));

    set (key::vuView, v.vuView);
    set (key::combinedBars, v.combinedBars);
    set (key::peakHoldForever, v.peakHoldForever);
    set (key::vuPeakMode, v.vuPeakMode);
    set (key::vuLongTerm, v.vuLongTerm);
    set (key::stereoCollapsed, v.stereoCollapsed);
    set (key::meterScale, v.meterScale);

    if (v.vuCalibrationDb >= minCalibrationDb && v.vuCalibrationDb <= maxCalibrationDb)
        set (key::vuCalibrationDb, (double) v.vuCalibrationDb);

    set (key::listenB, state.listenB);
    set (key::listenPosition, state.listenPosition);
    set (key::listenBar, v.listenBar);
    set (key::matchLevel, v.matchLevel);
    set (key::listenRegion, v.listenRegion);
    set (key::compareRegion, v.compareRegion);

    juce::MemoryOutputStream stream (dest, false);
    tree.writeToStream (stream);
}

std::optional<SessionState> readSession (const void* data, size_t size)
{
    const auto properties = readProperties (data, size);

    if (! properties.has_value())
        return std::nullopt;

    const auto& props = *properties;
    const auto& known = sessionKeys();
    SessionState s;
    auto& v = s.view;

    for (const auto& property : props)
        if (! known.contains (property.name))
            s.extraProperties.set (property.name, property.value);

    const auto schema = number (props, key::schemaVersion);
    const bool legacy = ! schema.has_value() || ! std::isfinite (*schema) || (int) std::clamp (*schema, 1.0, 1048576.0) == 1;

    readFlag (props, key::mono, s.mono);
    readFlag (props, key::protectionArmed, s.protectionArmed);
    s.referenceId = text (props, key::referenceId);
    s.referenceName = text (props, key::referenceName);
    readClampedInt (props, key::response, 0, 3, v.response);
    readFlag (props, key::showMixRange, v.showMixRange);
    readFlag (props, key::showReferenceMedian, v.showReferenceMedian);
    readFlag (props, key::showDeltaArea, v.showDeltaArea);
    readFlag (props, key::showTonal, v.showTonal);
    readFlag (props, key::showMeters, v.showMeters);

    if (! v.showTonal && ! v.showMeters)
        v.showTonal = true;

    readFlag (props, key::referencesCollapsed, v.referencesCollapsed);
    readFlag (props, key::showReference, v.showReference);
    readClampedInt (props, key::channel, 0, 2, v.channel);
    readClamped (props, key::smoothingOctaves, 1.0 / 3.0, 3.0, v.smoothingOctaves);

    if (props.contains (key::openFolders))
        v.openFolders = folderLines (text (props, key::openFolders));
    else if (props.contains (key::closedFolders))
        v.closedFolders = folderLines (text (props, key::closedFolders));

    readClamped (props, key::tilt, 0.0, 6.0, v.tilt);
    readFlag (props, key::bandsView, v.bandsView);

    if (props.contains (key::crossovers))
    {
        std::vector<double> hz;

        for (const auto& token : juce::StringArray::fromTokens (text (props, key::crossovers), ",", ""))
            hz.push_back (leadingDecimal (token));

        if (auto usable = usableCrossovers (std::move (hz)))
            v.crossovers = std::move (*usable);
    }

    if (const auto* block = props[key::frozenCurve].getBinaryData(); block != nullptr && block->getSize() == frozenCurveBytes)
    {
        std::memcpy (v.frozenCurve, block->getData(), frozenCurveBytes);

        for (auto& db : v.frozenCurve)
            if (! std::isfinite (db))
                db = missingCurveDb;

        v.frozen = true;
    }

    if (legacy)
        readLegacyMeterView (text (props, key::meterView), v);
    else
        readCurrentMeterOptions (props, v);

    readFlag (props, key::listenB, s.listenB);

    if (const auto position = number (props, key::listenPosition); position && std::isfinite (*position))
        s.listenPosition = std::clamp (*position, -1.0, SessionState::maxListenPosition);

    readFlag (props, key::listenBar, v.listenBar);
    readFlag (props, key::matchLevel, v.matchLevel);
    v.listenRegion = text (props, key::listenRegion).substring (0, SessionState::maxRegionIdLength);
    readFlag (props, key::compareRegion, v.compareRegion);
    return s;
}

} // namespace quenlis
