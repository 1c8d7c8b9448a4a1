/*
 * Checks how a session is read from and written to a binary ValueTree blob, and how a processor
 * restores one while other threads use it. Reader cases either serialise a tree or spell out the
 * bytes by hand, then pass them to readSession. Writer cases write a state, read it back and write
 * it again, expecting identical bytes. Processor cases take their blobs from getStateInformation,
 * and the racing ones fix which restore comes last so that the final state is known.
 */
#include "ProcessorTestSupport.h"

#include "plugin/SessionState.h"

#include <atomic>
#include <thread>

using namespace quenlis;
using namespace quenlis::test;

namespace
{

juce::MemoryBlock blobOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    // The stream may enlarge the block beyond what was written; flush() trims it to the exact size
    // before it is returned.
    out.flush();
    return block;
}

std::optional<SessionState> readTree (const juce::ValueTree& tree)
{
    const auto blob = blobOf (tree);
    return readSession (blob.getData(), blob.getSize());
}

// With current set to false the tree carries no schemaVersion, which sends the reader down the
// legacy path where meterView text is parsed. Properties are set after the version, in the order
// given.
juce::ValueTree session (std::initializer_list<std::pair<const char*, juce::var>> properties, bool current = true)
{
    juce::ValueTree tree ("QuenlisSession");

    if (current)
        tree.setProperty ("schemaVersion", 4, nullptr);

    for (const auto& [name, value] : properties)
        tree.setProperty (name, value, nullptr);

    return tree;
}

/** The outer form written by hand: type, count, then name / length / record triples. */
struct RawBlob
{
    // ValueTree stores strings with their closing null, hence the + 1.
    RawBlob& text (const char* s)               { out.write (s, std::strlen (s) + 1); return *this; }
    RawBlob& compressed (int v)                 { out.writeCompressedInt (v); return *this; }
    RawBlob& bytes (std::initializer_list<std::uint8_t> b) { for (auto x : b) out.writeByte ((char) x); return *this; }
    // Returns a copy, so the result outlives the temporary RawBlob on which the chained calls
    // work.
    juce::MemoryBlock block() const             { return out.getMemoryBlock(); }

    juce::MemoryOutputStream out;
};

TEST (SessionReader, RejectsBlobsOfTheWrongSizeOrShape)
{
    EXPECT_FALSE (readSession (nullptr, 10).has_value());
    const char one = 'Q';
    EXPECT_FALSE (readSession (&one, 0).has_value());

    // One byte over the limit, zero-filled, with a blob at its start that reads correctly at its
    // own size. The size is therefore what has to cause the refusal.
    juce::MemoryBlock huge (SessionState::maxBlobBytes + 1, true);
    const auto valid = blobOf (session ({}));
    huge.copyFrom (valid.getData(), 0, valid.getSize());
    EXPECT_FALSE (readSession (huge.getData(), huge.getSize()).has_value());

    EXPECT_FALSE (readTree (juce::ValueTree ("OtherSession")).has_value());

    // The record's length of 2 matches its two bytes, leaving the empty name as the only fault.
    const auto emptyName = RawBlob().text ("QuenlisSession").compressed (1).text ("").compressed (2).bytes ({ 1, 0 }).block();
    EXPECT_FALSE (readSession (emptyName.getData(), emptyName.getSize()).has_value());

    const auto negativeLength = RawBlob().text ("QuenlisSession").compressed (1).text ("mono").compressed (-2).block();
    EXPECT_FALSE (readSession (negativeLength.getData(), negativeLength.getSize()).has_value());

    // The length promises 50 bytes but a single one follows, so the reader has to compare lengths
    // with what is left of the blob.
    const auto overlong = RawBlob().text ("QuenlisSession").compressed (1).text ("mono").compressed (50).bytes ({ 2 }).block();
    EXPECT_FALSE (readSession (overlong.getData(), overlong.getSize()).has_value());

    const auto negativeCount = RawBlob().text ("QuenlisSession").compressed (-1).block();
    EXPECT_FALSE (readSession (negativeCount.getData(), negativeCount.getSize()).has_value());

    // An overlong UTF-8 form in a name would be saved back as other bytes, which the reader then
    // refuses: such a blob is refused from the start.
    const auto overlongName = RawBlob().text ("QuenlisSession").compressed (1).text ("e\xc0\x93nnel").compressed (2).bytes ({ 1, 0 }).block();
    EXPECT_FALSE (readSession (overlongName.getData(), overlongName.getSize()).has_value());
}

TEST (SessionReader, PropertyCountLimitIs1024)
{
    for (const auto& [count, accepted] : { std::pair { 1024, true }, { 1025, false } })
    {
        // Built without session(), since an added schemaVersion would count as a property and
        // shift the limit being tested by one.
        juce::ValueTree tree ("QuenlisSession");

        for (int i = 0; i < count; ++i)
            tree.setProperty ("extra" + juce::String (i), i, nullptr);

        EXPECT_EQ (readTree (tree).has_value(), accepted) << count;
    }
}

TEST (SessionReader, HeaderWithoutPropertiesGivesDefaultsAndArraysAndEmptyRecordsAreSkipped)
{
    // The blob ends right after the property count, without the child count that ValueTree itself
    // would write, and is still accepted.
    const auto empty = RawBlob().text ("QuenlisSession").compressed (0).block();
    const auto s = readSession (empty.getData(), empty.getSize());
    ASSERT_TRUE (s.has_value());
    EXPECT_TRUE (s->protectionArmed);
    EXPECT_EQ (s->view.tilt, 4.5);

    // Three records that give no value come before a good one: tilt has length 0, mystery holds an
    // array and unknownKind starts with a type byte the reader doesn't take. The reader must step
    // over each by its stated length to arrive at mono, whose single byte 2 means true. Skipped
    // records are not kept as extra properties either.
    const auto odd = RawBlob().text ("QuenlisSession").compressed (4)
                         .text ("tilt").compressed (0)
                         .text ("mystery").compressed (3).bytes ({ 7, 0, 0 })
                         .text ("unknownKind").compressed (4).bytes ({ 0x73, 1, 2, 3 })
                         .text ("mono").compressed (1).bytes ({ 2 }).block();
    const auto t = readSession (odd.getData(), odd.getSize());
    ASSERT_TRUE (t.has_value());
    EXPECT_TRUE (t->mono);
    EXPECT_EQ (t->extraProperties.size(), 0);
}

TEST (SessionReader, RepeatedNamesKeepTheirPlaceAndTheLastValue)
{
    // The name blob comes first, third and fourth, with other in between. The result has two
    // entries: blob stays at index 0, where it first appeared, but holds the last value. The first
    // byte of a record is its type, so { 8, 1, 2 } leaves two bytes of data.
    const auto blob = RawBlob().text ("QuenlisSession").compressed (4)
                          .text ("blob").compressed (1).bytes ({ 8 })
                          .text ("other").compressed (2).bytes ({ 5, 0 })
                          .text ("blob").compressed (1).bytes ({ 8 })
                          .text ("blob").compressed (3).bytes ({ 8, 1, 2 }).block();
    const auto s = readSession (blob.getData(), blob.getSize());
    ASSERT_TRUE (s.has_value());
    ASSERT_EQ (s->extraProperties.size(), 2);
    EXPECT_EQ (s->extraProperties.getName (0).toString(), "blob");
    EXPECT_EQ (s->extraProperties["blob"].getBinaryData()->getSize(), 2u);

    juce::MemoryBlock written, again;
    writeSession (*s, written);
    writeSession (*readSession (written.getData(), written.getSize()), again);
    EXPECT_EQ (again, written);
}

TEST (SessionReader, ValuesAreTypeCheckedAndClamped)
{
    // Each case pairs a tree with the checks for the state read from it; every tree here must be
    // accepted, since a bad value costs only that value and not the session.
    struct Case { juce::ValueTree tree; std::function<void (const SessionState&)> check; };
    // Crossover text is rounded to one decimal, sorted and freed of duplicates: 700.04 becomes 700
    // and merges with the 700 after it, and 5000.01 becomes 5000. Pieces that are empty, not
    // numeric or out of range, such as 20, are dropped. Six usable values are too many, and the
    // default 120, 500, 4000 is used instead of a shortened list.
    const Case cases[] {
        { session ({ { "smoothingOctaves", 0.1 }, { "tilt", -2.0 }, { "response", 7 } }), [] (auto& s) {
              // Numbers outside their range move to the nearest limit: 0.1 rises to a third, -2 to
              // 0, and 7 falls to 3. The calibration further down differs, as 3.0 is discarded and
              // leaves NaN, meaning none is set. A curve one byte short of 2880 is discarded too,
              // while overlong region text is cut to 64 characters.
              EXPECT_DOUBLE_EQ (s.view.smoothingOctaves, 1.0 / 3.0); EXPECT_EQ (s.view.tilt, 0.0); EXPECT_EQ (s.view.response, 3); } },
        { session ({ { "showTonal", false }, { "showMeters", false } }), [] (auto& s) { EXPECT_TRUE (s.view.showTonal); EXPECT_FALSE (s.view.showMeters); } },
        { session ({ { "crossovers", "4000,120,500,120,20" } }), [] (auto& s) { EXPECT_EQ (s.view.crossovers, (std::vector<double> { 120, 500, 4000 })); } },
        { session ({ { "crossovers", "100,200,300,400,500,600" } }), [] (auto& s) { EXPECT_EQ (s.view.crossovers, (std::vector<double> { 120, 500, 4000 })); } },
        { session ({ { "crossovers", "80.5,,x,300" } }), [] (auto& s) { EXPECT_EQ (s.view.crossovers, (std::vector<double> { 80.5, 300 })); } },
        { session ({ { "crossovers", "90,700.04,700,5000.01,9E2222222222" } }), [] (auto& s) { EXPECT_EQ (s.view.crossovers, (std::vector<double> { 90, 700, 5000 })); } },
        { session ({ { "meterView", "1,0,0,0,0,0,-2147483648,-9" } }, false), [] (auto& s) { EXPECT_TRUE (s.view.vuView); EXPECT_EQ (s.view.meterScale, 0); } },
        { session ({ { "vuCalibrationDb", 3.0 } }), [] (auto& s) { EXPECT_TRUE (std::isnan (s.view.vuCalibrationDb)); } },
        { session ({ { "vuCalibrationDb", -6.5 }, { "meterScale", 80 } }), [] (auto& s) { EXPECT_EQ (s.view.vuCalibrationDb, -6.5f); EXPECT_EQ (s.view.meterScale, 64); } },
        { session ({ { "frozenCurve", juce::MemoryBlock (2879, true) } }), [] (auto& s) { EXPECT_FALSE (s.view.frozen); } },
        { session ({ { "listenRegion", juce::String::repeatedString ("r", 100) } }), [] (auto& s) { EXPECT_EQ (s.view.listenRegion.length(), 64); } },
        { session ({ { "mono", 2 }, { "protectionArmed", (juce::int64) 0 }, { "compareRegion", 1.0 }, { "tilt", true } }), [] (auto& s) {
              // Integers of either width serve as flags, with nonzero as true. A double does not:
              // 1.0 leaves compareRegion false. Nor does a flag serve as a number, so tilt keeps
              // its default of 4.5.
              EXPECT_TRUE (s.mono); EXPECT_FALSE (s.protectionArmed); EXPECT_FALSE (s.view.compareRegion); EXPECT_EQ (s.view.tilt, 4.5); } },
        { session ({ { "listenPosition", 1.0e12 }, { "listenB", true }, { "listenBar", false }, { "matchLevel", false } }), [] (auto& s) {
              EXPECT_EQ (s.listenPosition, SessionState::maxListenPosition); EXPECT_TRUE (s.listenB); EXPECT_FALSE (s.view.listenBar); EXPECT_FALSE (s.view.matchLevel); } },
        { session ({ { "listenPosition", "12" }, { "response", std::numeric_limits<double>::infinity() } }), [] (auto& s) {
              // Text is not converted to a number, so the position stays at -1. Infinity is
              // ignored rather than clamped, which is why response is its default 1 and not the
              // upper limit 3.
              EXPECT_EQ (s.listenPosition, -1.0); EXPECT_EQ (s.view.response, 1); } },
        { session ({ { "openFolders", "A\n\nB" }, { "closedFolders", "C" } }), [] (auto& s) {
              // Blank lines in a folder list are dropped. With both lists present openFolders wins
              // and closedFolders stays unset; the next case shows closedFolders taken when it
              // stands alone.
              EXPECT_EQ (s.view.openFolders, juce::StringArray ("A", "B")); EXPECT_FALSE (s.view.closedFolders.has_value()); } },
        { session ({ { "closedFolders", "C\n" } }), [] (auto& s) { ASSERT_TRUE (s.view.closedFolders.has_value()); EXPECT_EQ (*s.view.closedFolders, juce::StringArray ("C")); } },
        { session ({ { "meterView", "1,1,1,1,0,1,9,-3" } }), [] (auto& s) { EXPECT_FALSE (s.view.vuView); EXPECT_EQ (s.view.meterScale, 0); } },
        { session ({ { "meterView", std::numeric_limits<double>::quiet_NaN() }, { "referenceId", -std::numeric_limits<double>::quiet_NaN() },
                     { "listenRegion", std::numeric_limits<double>::infinity() } }), [] (auto& s) {
              // Non-finite numbers under keys that expect text must leave the strings empty, not
              // turn into text such as "nan" or "inf".
              EXPECT_FALSE (s.view.vuView); EXPECT_TRUE (s.referenceId.isEmpty()); EXPECT_TRUE (s.view.listenRegion.isEmpty()); } },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        // Names the failing case by its index, as the checks themselves run inside lambdas that
        // don't know it.
        SCOPED_TRACE (i);
        const auto s = readTree (cases[i].tree);
        ASSERT_TRUE (s.has_value());
        cases[i].check (*s);
    }
}

TEST (SessionReader, FrozenCurveOfTheRightSizeRestoresWithMissingValuesMarked)
{
    // 720 floats of four bytes each make the 2880 bytes passed below, the one size that the reader
    // takes for a curve.
    std::vector<float> curve (720, -12.0f);
    // NaN and infinity both come back as -200, the mark for a missing value, so the restored curve
    // holds finite numbers only; their neighbour at index 4 shows that other values pass
    // unchanged.
    curve[5] = std::numeric_limits<float>::quiet_NaN();
    curve[6] = std::numeric_limits<float>::infinity();
    const auto s = readTree (session ({ { "frozenCurve", juce::MemoryBlock (curve.data(), 2880) } }));
    ASSERT_TRUE (s.has_value());
    EXPECT_TRUE (s->view.frozen);
    EXPECT_EQ (s->view.frozenCurve[4], -12.0f);
    EXPECT_EQ (s->view.frozenCurve[5], -200.0f);
    EXPECT_EQ (s->view.frozenCurve[6], -200.0f);
}

TEST (SessionReader, LegacyMeterViewText)
{
    struct Case { const char* text; bool vuView, vuPeakMode, vuLongTerm; int meterScale; float calibration; };
    // The text needs at least eight comma-separated pieces. The last row but one has nine: 99x is
    // read as 99 and clamped to 64, -40 is out of range and leaves no calibration, and the ninth
    // piece is ignored. The last row has only seven, so none of it is used and the defaults
    // remain, including vuLongTerm as true.
    const Case cases[] {
        { "1,0,0,1,1,0,2,-6.5", true, true, true, 2, -6.5f },
        { "1,0,0,1,1,0,2,default", true, true, true, 2, std::numeric_limits<float>::quiet_NaN() },
        { "1,0,0,1,1,0,99x,-40,extra", true, true, true, 64, std::numeric_limits<float>::quiet_NaN() },
        { "1,0,0,1,1,0,2", false, false, true, 0, std::numeric_limits<float>::quiet_NaN() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Current meter keys are ignored on the legacy path.
        const auto s = readTree (session ({ { "meterView", c.text }, { "vuView", false }, { "meterScale", 5 } }, false));
        ASSERT_TRUE (s.has_value());
        EXPECT_EQ (s->view.vuView, c.vuView);
        EXPECT_EQ (s->view.vuPeakMode, c.vuPeakMode);
        EXPECT_EQ (s->view.vuLongTerm, c.vuLongTerm);
        EXPECT_EQ (s->view.meterScale, c.meterScale);
        // NaN never equals itself, so the test first compares whether both sides are NaN and
        // compares the values only when a number is expected.
        EXPECT_EQ (std::isnan (s->view.vuCalibrationDb), std::isnan (c.calibration));
        if (! std::isnan (c.calibration))
        {
            EXPECT_EQ (s->view.vuCalibrationDb, c.calibration);
        }
        // The legacy key counts as known even though it is no longer written; kept as an extra
        // property, it would return in the next save.
        EXPECT_FALSE (s->extraProperties.contains ("meterView"));
    }
}

TEST (SessionWriter, RoundTripsEveryFieldAndKeepsUnknownKeysFirst)
{
    SessionState s;
    s.mono = true;
    s.protectionArmed = false;
    s.referenceId = "42";
    s.referenceName = "Night Drive";
    s.listenB = true;
    s.listenPosition = 12.5;
    auto& v = s.view;
    v.showMeters = false;
    v.response = 2;
    v.channel = 1;
    v.smoothingOctaves = 0.5;
    v.closedFolders = juce::StringArray ("Rock", "Jazz");
    v.tilt = 3.0;
    v.bandsView = true;
    v.crossovers = { 90.26, 700.0 };
    v.frozen = true;
    // Sets the last of the 720 values, which would be lost if the curve were written or read one
    // element short.
    v.frozenCurve[719] = -3.5f;
    v.vuView = v.combinedBars = v.peakHoldForever = v.vuPeakMode = v.stereoCollapsed = true;
    v.vuLongTerm = false;
    v.meterScale = 7;
    v.vuCalibrationDb = -18.0f;
    v.listenBar = false;
    v.matchLevel = false;
    v.listenRegion = "3";
    v.compareRegion = true;
    s.extraProperties.set ("futureKey", "kept");
    s.extraProperties.set ("futureNumber", 7);

    juce::MemoryBlock blob;
    writeSession (s, blob);
    // Parsed by JUCE's own reader rather than readSession, so that the written bytes are checked
    // against the real ValueTree format and not just against their counterpart here.
    const auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
    // The two extra properties take indices 0 and 1, which puts schemaVersion at index 2.
    EXPECT_EQ (tree.getPropertyName (0).toString(), "futureKey");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "schemaVersion");
    // 90.26 is rounded to 90.3 when written. The first save therefore loses a digit, but reading
    // gives 90.3 and the second save repeats the same text.
    EXPECT_EQ (tree["crossovers"].toString(), "90.3,700.0");
    // Only one of the two folder lists is written, here the closed one set above.
    EXPECT_FALSE (tree.hasProperty ("openFolders"));
    EXPECT_FALSE (tree.hasProperty ("meterView"));

    const auto r = readSession (blob.getData(), blob.getSize());
    ASSERT_TRUE (r.has_value());
    juce::MemoryBlock again;
    writeSession (*r, again);
    // Comparing bytes covers all written fields at once: one that the reader lost would be written
    // back as its default and differ wherever the value set above is not the default.
    EXPECT_EQ (again, blob);
    EXPECT_EQ (r->extraProperties["futureKey"].toString(), "kept");
    EXPECT_EQ (r->view.frozenCurve[719], -3.5f);

    SessionState plain;
    // The block still holds the earlier session. The checks below pass only if writeSession
    // replaces its contents, as appended bytes would leave the old tree to be read first.
    writeSession (plain, blob);
    const auto plainTree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
    EXPECT_FALSE (plainTree.hasProperty ("vuCalibrationDb"));
    EXPECT_FALSE (plainTree.hasProperty ("frozenCurve"));
    EXPECT_EQ (plainTree["crossovers"].toString(), "120.0,500.0,4000.0");
    EXPECT_EQ (plainTree.getNumProperties(), 32);     // 36 keys less meterView, the curve, the calibration and a folder list
}

//==============================================================================
struct ProcessorSession : ProcessorFixture {};

TEST_F (ProcessorSession, RoundTripsBetweenInstancesAndBadBlobsChangeNothing)
{
    auto& p = create();
    p.setMono (true);
    p.setProtectionArmed (false);
    p.setReference ("9", "Captured");
    p.setListenB (true);
    auto v = p.getView();
    v.tilt = 1.5;
    v.crossovers = { 200.0 };
    p.applyView (v);

    juce::MemoryBlock state;
    p.getStateInformation (state);

    QuenlisProcessor second;
    second.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (second.isMono());
    EXPECT_EQ (second.getProtectionStatus().state, 0);
    EXPECT_EQ (second.getReferenceId(), "9");
    EXPECT_EQ (second.getReferenceName(), "Captured");
    EXPECT_TRUE (second.getListenBParameter().get());
    EXPECT_EQ (second.getView().tilt, 1.5);
    // The band split is handed out separately from the View, so it is checked on its own to show
    // that a restore updates it as well.
    BandSplit split;
    ASSERT_TRUE (second.readBandSplit (split));
    EXPECT_EQ (split.edges[0], 200.0f);

    juce::MemoryBlock restored;
    second.getStateInformation (restored);
    EXPECT_EQ (restored, state);

    // An empty block, the type name without its last letter and closing null, and a valid blob cut
    // in half. The last one begins with good properties, so a restore that applied values while
    // still parsing would leave a mixed state behind.
    for (const auto& bad : { juce::MemoryBlock(), juce::MemoryBlock ("QuenlisSessio", 13), juce::MemoryBlock (state.getData(), state.getSize() / 2) })
    {
        second.setStateInformation (bad.getData(), (int) bad.getSize());
        second.getStateInformation (restored);
        EXPECT_EQ (restored, state);
    }

    // The size arrives as a signed int. Converted to an unsigned type without a check, -5 would
    // become an enormous length for a valid pointer.
    second.setStateInformation (state.getData(), -5);
    second.getStateInformation (restored);
    EXPECT_EQ (restored, state);
}

// The window edits the View it read last; read before a restore, the edit would put the old view
// back over the restored one. The processor refuses it, also while a host thread keeps restoring.
TEST_F (ProcessorSession, AnEditOfAViewReadBeforeARestoreIsRefused)
{
    auto& p = create();

    // Builds each blob in a throwaway processor, so that p sees nothing but the restores and its
    // own restore count is unaffected.
    const auto stateWith = [] (double tilt, bool bands)
    {
        QuenlisProcessor other;
        auto v = other.getView();
        v.tilt = tilt;
        v.bandsView = bands;
        other.applyView (v);
        juce::MemoryBlock state;
        other.getStateInformation (state);
        return state;
    };

    const auto first = stateWith (0.0, true), second = stateWith (3.0, false);
    const auto restore = [&p] (const juce::MemoryBlock& state) { p.setStateInformation (state.getData(), (int) state.getSize()); };

    std::uint32_t restores = 0;
    // Fills restores with the restore count that belongs to the returned View. applyViewEdit takes
    // the same number back and refuses the edit once the count has moved on.
    auto edited = p.getView (restores);
    edited.response = 3;
    restore (first);
    EXPECT_EQ (p.getRestoreCount(), restores + 1);
    EXPECT_FALSE (p.applyViewEdit (edited, restores));
    EXPECT_EQ (p.getView().tilt, 0.0);
    // The refused edit asked for response 3; the 1 seen here is the default that came with the
    // restored state.
    EXPECT_EQ (p.getView().response, 1);

    // A blob that restores nothing counts nothing.
    p.setStateInformation ("x", 1);
    EXPECT_EQ (p.getRestoreCount(), restores + 1);

    // A host thread restores the two states in turn, the second last, while edits of the
    // response come from here: none may bring the first state's tilt and mode back after it.
    constexpr int hostRestores = 100;
    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        // Odd values of i restore first and even ones second, so i = 100 ends on second. An odd
        // hostRestores would break the checks on tilt and mode below.
        for (int i = 1; i <= hostRestores; ++i)
            restore (i % 2 == 0 ? second : first);

        done.store (true);
    });

    while (! done.load())
    {
        // The View and its count are read afresh on each turn. An edit overtaken by a restore is
        // simply dropped, and the next turn starts from the restored View.
        std::uint32_t read = 0;
        auto v = p.getView (read);
        v.response = (v.response + 1) % 4;
        p.applyViewEdit (v, read);
    }

    host.join();
    // One restore from above plus the 100 of the thread; neither edits nor the rejected blob add
    // to the count.
    EXPECT_EQ (p.getRestoreCount(), restores + 1 + hostRestores);
    // Response is left unchecked because an edit accepted after the last restore may rightly have
    // changed it.
    EXPECT_EQ (p.getView().tilt, 3.0);
    EXPECT_FALSE (p.getView().bandsView);
}

// The window opening and closing while the host restores states in turn, the second last: the
// View stays the one restored last, and what the audio and analysis threads follow of it (the
// response, the band split) is that View's, whoever published last.
TEST_F (ProcessorSession, RestoresRacingTheWindowLeaveTheLastRestoredViewPublished)
{
    auto& p = create();

    const auto stateWith = [] (int response, std::vector<double> crossovers)
    {
        QuenlisProcessor other;
        auto v = other.getView();
        v.response = response;
        v.crossovers = std::move (crossovers);
        other.applyView (v);
        juce::MemoryBlock state;
        other.getStateInformation (state);
        return state;
    };

    // The two states differ in response, in the number of crossovers and in their values, so a
    // published mixture of both can be recognised.
    const auto first = stateWith (0, { 200.0, 1000.0 }), second = stateWith (2, { 300.0, 2000.0, 6000.0 });
    const auto restore = [&p] (const juce::MemoryBlock& state) { p.setStateInformation (state.getData(), (int) state.getSize()); };

    // Each round gives just one chance to catch a window change overlapping the final restore,
    // hence the many short rounds.
    for (int round = 0; round < 1000; ++round)
    {
        std::atomic<bool> done { false };
        std::thread host ([&]
        {
            // i runs from 0 to 7 and ends on an odd value, so second is restored last.
            for (int i = 0; i < 8; ++i)
                restore (i % 2 == 0 ? first : second);

            done.store (true);
        });

        // Opens and closes the window until the host is done. It may end up in either position,
        // and the checks below must hold in both.
        for (bool open = true; ! done.load(); open = ! open)
            p.setEditorOpen (open);

        host.join();
        const auto v = p.getView();
        ASSERT_EQ (v.response, 2) << "round " << round;
        ASSERT_EQ (v.crossovers.size(), 3u) << "round " << round;
        // Looks past the View at what was published from it: the mode held by the spectrum worker
        // and, below, the band split. Either could be stale if a window change published an older
        // View after the last restore.
        ASSERT_EQ (p.getSpectrumWorker().responseMode.load(), 2) << "round " << round;
        BandSplit split {};
        ASSERT_TRUE (p.readBandSplit (split));
        ASSERT_EQ (split.count, 3) << "round " << round;
        ASSERT_EQ (split.edges[1], 2000.0f) << "round " << round;
    }
}

// The host hears the restored choice after every restore, also when it did not change here:
// it may have missed the notice that changed it (an LV2 host re-creating the instance).
TEST_F (ProcessorSession, EveryRestoreTellsTheHostTheChoice)
{
    struct Counter final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override  { values.push_back (value); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } counter;

    auto& p = create();
    p.setListenB (true);
    juce::MemoryBlock state;
    p.getStateInformation (state);

    // Added only after setListenB (true), so the first value recorded comes from a restore that
    // finds the choice already true.
    p.getListenBParameter().addListener (&counter);
    p.setStateInformation (state.getData(), (int) state.getSize());
    p.setListenB (false);
    p.setStateInformation (state.getData(), (int) state.getSize());
    p.setStateInformation ("QuenlisSessio", 13);    // rejected: nothing changes, nobody is told
    // The first restore reports 1 without a change, setListenB (false) reports 0 and the second
    // restore reports 1 again; the rejected blob adds no fourth entry.
    EXPECT_EQ (counter.values, (std::vector<float> { 1.0f, 0.0f, 1.0f }));
    EXPECT_TRUE (p.getListenBParameter().get());
    // The counter is a local object, while p is a reference obtained from the fixture, so it must
    // be unregistered before it goes out of scope.
    p.getListenBParameter().removeListener (&counter);
}

} // namespace
