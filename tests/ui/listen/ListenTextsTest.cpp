/*
 * Checks the wording the listen bar shows: status line, title, gain readout, hint row and waveform
 * hints, plus the decision whether a change needs the whole bar repainted. No component is built.
 * Each test fills a ListenState by hand, passes it to plain functions and compares the returned
 * text or flag, so the tests share nothing but the two fixtures below and can run in any order.
 * Expected texts with characters outside ASCII are spelled as UTF-8 bytes and go through utf8
 * before the comparison.
 */
#include "ui/listen/ListenTexts.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace quenlis;

namespace
{

using quenlis::test::utf8;

// The default position of 65.4 s reads 1:05 in the expected texts. Fields not set here keep
// ListenState's defaults, which the tests then change one at a time.
ListenState ready (bool hostPlaying, bool bSelected, double position = 65.4)
{
    ListenState s;
    s.state = ListenStatus::ready;
    s.hostPlaying = hostPlaying;
    s.bSelected = bSelected;
    s.position = position;
    return s;
}

// Ids are text and run one ahead of the index: "1" is index 0, a range, and "2" is index 1. The
// end of -1 makes Drop a start point, which changes the wording of its hints.
const RegionList someRegions { { "1", "Verse", 10.0, 40.0, true }, { "2", "Drop", 60.0, -1.0, true } };

} // namespace

TEST (ListenTextsTest, StatusLineFollowsThePlaybackState)
{
    struct Case { ListenState listen; bool hasCurve; const char* region; const char* expected; };
    // Ended is set while the host still plays and B is selected, so the end message has to win
    // over "B playing".
    ListenState ended = ready (true, true);
    ended.ended = true;
    ListenState loading, missing, unreadable, capture, noPermission;
    loading.state = ListenStatus::loading;
    missing.state = ListenStatus::fileMissing;
    unreadable.state = ListenStatus::unreadable;
    capture.state = ListenStatus::capture;
    noPermission.state = ListenStatus::noPermission;
    // These three fix the precedence of offline rendering: it beats the ended flag, and it reads
    // the same when A is selected and the host is stopped.
    ListenState rendering = ready (true, true), renderingAfterEnd = ended, renderingWithA = ready (false, false);
    rendering.renderingOffline = renderingAfterEnd.renderingOffline = renderingWithA.renderingOffline = true;
    // A pending match matters only while B is selected and the host plays. When stopped, the wait
    // for the DAW is the reason given; with A selected, B is simply tracking.
    ListenState matching = ready (true, true), matchingWhileStopped = ready (false, true), matchingWithA = ready (true, false);
    matching.matchPending = matchingWhileStopped.matchPending = matchingWithA.matchPending = true;

    // Edge cases sit among the plain ones: a position of -1 reads 0:00, region id "9" is not in
    // the list and so adds no name, and a missing curve empties the line even in the ready state.
    const Case cases[] {
        { rendering, true, "2", "\xe2\x80\x96 B - not heard while the DAW exports \xc2\xb7 1:05 \xc2\xb7 Drop" },
        { renderingAfterEnd, true, "", "\xe2\x80\x96 B - not heard while the DAW exports \xc2\xb7 1:05" },
        { renderingWithA, true, "", "\xe2\x80\x96 B - not heard while the DAW exports \xc2\xb7 1:05" },
        { ended, true, "", "B played to the end \xc2\xb7 Restart plays it again" },
        { ready (true, true), true, "", "\xe2\x96\xb6 B playing \xc2\xb7 1:05" },
        { ready (true, false), true, "2", "\xe2\x96\xb6 B tracking \xc2\xb7 1:05 \xc2\xb7 Drop" },
        { ready (false, true, -1.0), true, "9", "\xe2\x80\x96 B - waiting on DAW playback \xc2\xb7 0:00" },
        { matching, true, "", "\xe2\x80\x96 B - waiting for the mix's loudness \xc2\xb7 1:05" },
        { matchingWhileStopped, true, "", "\xe2\x80\x96 B - waiting on DAW playback \xc2\xb7 1:05" },
        { matchingWithA, true, "", "\xe2\x96\xb6 B tracking \xc2\xb7 1:05" },
        { ready (true, true), false, "", "" },        // no curve: nothing is ready
        { loading, true, "", "Opening the audio\xe2\x80\xa6" },
        { missing, true, "", "B can't play: the audio file has moved" },
        { capture, true, "", "B isn't available for captured references" },
        { noPermission, true, "", "B can't play: no permission to read the audio file" },
        { unreadable, true, "", "" },
        { ListenState(), true, "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (listenStatusText (c.listen, c.hasCurve, someRegions, c.region), utf8 (c.expected)) << c.expected;
}

// A narrower bar falls back to shorter forms, each whole: a B that waits keeps the words that
// say why, the position and the region's name go first.
TEST (ListenTextsTest, StatusFormsGetShorterAndAWaitingBKeepsWhy)
{
    ListenState rendering = ready (true, true), waiting = ready (false, true), matching = ready (true, true);
    rendering.renderingOffline = true;
    matching.matchPending = true;

    // Forms are listed longest first. A waiting B drops the region, then the time, then starts
    // again with shorter wording plus the time, and last that wording alone. A tracking B drops
    // only the region, so its time stays in both forms.
    const struct { ListenState listen; const char* region; std::vector<const char*> forms; } cases[] {
        { rendering, "2", { "\xe2\x80\x96 B - not heard while the DAW exports \xc2\xb7 1:05 \xc2\xb7 Drop",
                            "\xe2\x80\x96 B - not heard while the DAW exports \xc2\xb7 1:05",
                            "\xe2\x80\x96 B - not heard while the DAW exports",
                            "\xe2\x80\x96 B - DAW exports \xc2\xb7 1:05",
                            "\xe2\x80\x96 B - DAW exports" } },
        { waiting, "", { "\xe2\x80\x96 B - waiting on DAW playback \xc2\xb7 1:05",
                         "\xe2\x80\x96 B - waiting on DAW playback",
                         "\xe2\x80\x96 B - DAW stopped \xc2\xb7 1:05",
                         "\xe2\x80\x96 B - DAW stopped" } },
        { matching, "", { "\xe2\x80\x96 B - waiting for the mix's loudness \xc2\xb7 1:05",
                          "\xe2\x80\x96 B - waiting for the mix's loudness",
                          "\xe2\x80\x96 B - waiting for the mix \xc2\xb7 1:05",
                          "\xe2\x80\x96 B - waiting for the mix" } },
        { ready (true, false), "2", { "\xe2\x96\xb6 B tracking \xc2\xb7 1:05 \xc2\xb7 Drop", "\xe2\x96\xb6 B tracking \xc2\xb7 1:05" } },
        { ListenState(), "", {} },
    };

    for (const auto& c : cases)
    {
        juce::StringArray expected;

        for (const auto* form : c.forms)
            expected.add (utf8 (form));

        const auto forms = listenStatusForms (c.listen, true, someRegions, c.region);
        EXPECT_EQ (forms, expected) << forms.joinIntoString (" | ");

        // The default state has no forms, and front() on its empty list would be undefined.
        if (! forms.isEmpty())
        {
            // Only the first form can carry the region's name, so removing it gives the forms that
            // must be kept. Rendering with region "2" has five forms and keeps four; waiting
            // without a region keeps all four.
            auto withoutRegion = forms;
            withoutRegion.removeString (utf8 (c.forms.front()));
            EXPECT_EQ (listenStatusKeptForms (c.listen, true), *c.region != 0 ? withoutRegion : forms);

            // Each form must be strictly shorter than the one before, or falling back to it would
            // gain no room. The length counts characters, not UTF-8 bytes.
            for (int i = 1; i < forms.size(); ++i)
                EXPECT_LT (forms[i].length(), forms[i - 1].length()) << forms[i];
        }
    }
}

TEST (ListenTextsTest, TitleIsTheNameInCapitalsOfEveryScript)
{
    ReferenceCurve curve;
    // The literal is split after \x9c because a hex escape takes in every hex digit that follows,
    // and the "be" of the next letters would be read as part of it. The last character has no
    // capital form and must come through unchanged.
    curve.name = utf8 ("\xc3\x9c" "berl\xc3\xa4nge \xc3\xb8 \xd0\xbc\xd0\xb8\xd0\xba\xd1\x81 \xe6\x97\xa5");
    EXPECT_EQ (listenTitleText (&curve), utf8 ("\xc3\x9c" "BERL\xc3\x84NGE \xc3\x98 \xd0\x9c\xd0\x98\xd0\x9a\xd0\xa1 \xe6\x97\xa5"));
    EXPECT_EQ (listenTitleText (nullptr), "NO REFERENCE");
}

TEST (ListenTextsTest, GainReadoutUsesOneDecimalAndATrueMinus)
{
    // The sign is U+2212, not a hyphen, and is split from the "3" because that would extend the
    // hex escape.
    EXPECT_EQ (gainReadoutText (-3.04f), utf8 ("B \xe2\x88\x92" "3.0 dB"));
    EXPECT_EQ (gainReadoutText (0.0f), "B +0.0 dB");
    EXPECT_EQ (gainReadoutText (-0.03f), "B +0.0 dB");        // reads zero: no minus
    EXPECT_EQ (gainReadoutText (2.26f), "B +2.3 dB");

    auto listen = ready (true, true);
    listen.gainDb = 1.0f;
    EXPECT_TRUE (showsGainReadout (listen, true));
    EXPECT_FALSE (showsGainReadout (listen, false));
    listen.gainLimited = true;
    EXPECT_TRUE (showsGainReadout (listen, false));       // a limited gain shows even without matching
    listen.matchPending = true;
    EXPECT_FALSE (showsGainReadout (listen, true)) << "no gain applies while B waits for the mix's loudness";
    EXPECT_TRUE (showsGainReadout (listen, false));       // unmatched, the limit applies at once
    listen.matchPending = false;
    // NaN stands for a gain that isn't known, and it hides the readout even though gainLimited is
    // still set.
    listen.gainDb = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (showsGainReadout (listen, true));
    // The gain is made valid again so that the loading state alone hides the readout.
    listen.gainDb = 1.0f;
    listen.state = ListenStatus::loading;
    EXPECT_FALSE (showsGainReadout (listen, true));
}

TEST (ListenTextsTest, OnlyVisibleChangesRepaintTheWholeBar)
{
    const EditorModel::View view;
    const auto base = ready (true, true);

    auto moved = base;
    moved.position += 3.0;
    EXPECT_FALSE (listenDisplayChanged (base, moved, view, view));

    auto gain = base;
    // The step that counts as visible lies between these two values: 0.05 leaves the bar alone,
    // 0.06 repaints it.
    gain.gainDb = 0.05f;
    EXPECT_FALSE (listenDisplayChanged (base, gain, view, view));
    gain.gainDb = 0.06f;
    EXPECT_TRUE (listenDisplayChanged (base, gain, view, view));

    auto unknown = base;
    unknown.gainDb = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (listenDisplayChanged (base, unknown, view, view));
    // NaN never equals itself, so a plain comparison would report a change on every call.
    EXPECT_FALSE (listenDisplayChanged (unknown, unknown, view, view));   // stays unknown: nothing to show

    // The unary plus turns each lambda into a function pointer. Without it every lambda has its
    // own type and the braced list could not be deduced.
    for (auto change : { +[] (ListenState& s) { s.bSelected = ! s.bSelected; }, +[] (ListenState& s) { s.state = ListenStatus::loading; },
                         +[] (ListenState& s) { s.hostPlaying = ! s.hostPlaying; }, +[] (ListenState& s) { s.ended = true; },
                         +[] (ListenState& s) { s.gainLimited = true; }, +[] (ListenState& s) { s.renderingOffline = true; },
                         +[] (ListenState& s) { s.matchPending = true; },
                         +[] (ListenState& s) { s.sourcePath = "/elsewhere/song.wav"; } })
    {
        // Each change starts from a fresh copy, so one that goes unnoticed can't hide behind an
        // earlier one.
        auto next = base;
        change (next);
        EXPECT_TRUE (listenDisplayChanged (base, next, view, view));
    }

    // Setting matchLevel to false is a change only because a default View has it on.
    for (auto change : { +[] (EditorModel::View& v) { v.listenRegion = "3"; }, +[] (EditorModel::View& v) { v.matchLevel = false; },
                         +[] (EditorModel::View& v) { v.compareRegion = true; } })
    {
        auto next = view;
        change (next);
        EXPECT_TRUE (listenDisplayChanged (base, base, view, next));
    }
}

TEST (ListenTextsTest, HintRowExplainsWhyBCannotPlay)
{
    ListenState s = ready (true, true);
    EXPECT_EQ (hintRowText (false, s, false), "Pick a reference to listen to it here");
    EXPECT_EQ (hintRowText (true, s, true), utf8 ("Click the waveform where the region should end \xc2\xb7 Esc cancels"));
    EXPECT_EQ (hintRowText (true, s, false), utf8 ("click to play from there \xc2\xb7 drag to add a region \xc2\xb7 "));

    // The third argument stays true here: a missing file is reported even while a region waits for
    // its end.
    s.state = ListenStatus::fileMissing;
    s.sourcePath = "/Music/Mixes/night drive.flac";
    EXPECT_EQ (hintRowText (true, s, true), "The audio file isn't where it was analysed: night drive.flac");
    s.sourcePath = "night drive.flac";     // a stored path need not be absolute
    EXPECT_EQ (hintRowText (true, s, true), "The audio file isn't where it was analysed: night drive.flac");
    s.state = ListenStatus::unreadable;
    EXPECT_EQ (hintRowText (true, s, false), "This audio file can't be played");
    s.state = ListenStatus::noPermission;
    EXPECT_EQ (hintRowText (true, s, false), "You don't have permission to read the audio file: night drive.flac");
    s.state = ListenStatus::capture;
    EXPECT_EQ (hintRowText (true, s, false), "Captured references keep only their analysis, so there's no audio to play");
}

TEST (ListenTextsTest, TheButtonLocatesAFileThatCannotBePlayed)
{
    for (auto state : { ListenStatus::fileMissing, ListenStatus::unreadable, ListenStatus::noPermission })
        EXPECT_TRUE (actionLocatesFile (state)) << (int) state;

    // A capture can't be played either, but it has no audio file to locate, so it belongs with the
    // states that don't offer it.
    for (auto state : { ListenStatus::idle, ListenStatus::loading, ListenStatus::ready, ListenStatus::capture })
        EXPECT_FALSE (actionLocatesFile (state)) << (int) state;
}

TEST (ListenTextsTest, WaveformHintsNameWhatAClickOrDragDoes)
{
    // The fields are region index, edge and time in seconds. Index -1 means no region; edge -1 is
    // the start, 1 the end and 0 the body.
    const RegionHit none { -1, 0, 12.0 };
    EXPECT_EQ (waveformHoverHint (someRegions, none, 12.0, false, true, ""),
               utf8 ("0:12 \xc2\xb7 click to play from here \xc2\xb7 drag to make a region"));
    // When B isn't ready, a click on empty space plays nothing, so only the drag is offered.
    EXPECT_EQ (waveformHoverHint (someRegions, none, 12.0, false, false, ""), utf8 ("0:12 \xc2\xb7 drag to make a region"));
    EXPECT_EQ (waveformHoverHint (someRegions, none, 12.0, true, true, ""), utf8 ("Click to end the region \xc2\xb7 0:12"));

    // A click plays from the pointer only if this region is selected and B is ready. Otherwise the
    // hint promises its start, matching the lane, which then selects the region instead.
    const RegionHit body { 0, 0, 20.0 };
    EXPECT_EQ (waveformHoverHint (someRegions, body, 20.0, false, true, "1"),
               utf8 ("Verse \xc2\xb7 click to play from 0:20 \xc2\xb7 drag to move"));
    EXPECT_EQ (waveformHoverHint (someRegions, body, 20.0, false, false, "1"),
               utf8 ("Verse \xc2\xb7 click to play from its start \xc2\xb7 drag to move"));
    EXPECT_EQ (waveformHoverHint (someRegions, body, 20.0, false, true, "2"),
               utf8 ("Verse \xc2\xb7 click to play from its start \xc2\xb7 drag to move"));

    // Edge hints show the edge's own time, not the pointer's: hovering at 39 s still reads 0:40,
    // the end of Verse.
    EXPECT_EQ (waveformHoverHint (someRegions, { 0, 1, 39.0 }, 39.0, false, true, ""), utf8 ("Drag to move the end \xc2\xb7 0:40"));
    EXPECT_EQ (waveformHoverHint (someRegions, { 0, -1, 11.0 }, 11.0, false, true, ""), utf8 ("Drag to move the start \xc2\xb7 0:10"));
    EXPECT_EQ (waveformHoverHint (someRegions, { 1, -1, 61.0 }, 61.0, false, true, ""), utf8 ("Drag to move the start point \xc2\xb7 1:00"));

    // During a drag the time passed in is shown instead of the stored end of 40 s. Seconds are
    // cut, not rounded, so 45.5 reads 0:45.
    EXPECT_EQ (edgeDragHint (someRegions[0], 1, 45.5), utf8 ("Drag to move the end \xc2\xb7 0:45"));
}
