/*
 * Puts the listening state into the words the bar shows: title, status line, gain readout and
 * hints, and decides when those need repainting. The functions are pure: they read a ListenState,
 * the regions and the View, and change nothing. listenStatusForms is the centre of the status
 * texts, giving the same message in ever shorter wordings; listenStatusText takes its first and
 * listenStatusKeptForms asks it again without regions. Two wordings are also read by the layout
 * code: the separator at a hint's end and the "B " and " dB" around a gain.
 */
#include "ListenTexts.h"
#include "ui/base/TextCase.h"
#include "ui/base/TextSigns.h"

#include <cmath>

namespace quenlis
{

juce::String sourceFileName (const juce::String& sourcePath)
{
    // Works on the text alone, without touching the disk; a path without a slash comes back whole.
    return sourcePath.fromLastOccurrenceOf ("/", false, false);
}

juce::String listenTitleText (const ReferenceCurve* curve)
{
    return curve != nullptr ? upperCaseText (curve->name) : juce::String ("NO REFERENCE");
}

bool actionLocatesFile (ListenStatus state) noexcept
{
    // A capture is left out because it has no audio file to locate.
    return state == ListenStatus::fileMissing || state == ListenStatus::unreadable || state == ListenStatus::noPermission;
}

juce::StringArray listenStatusForms (const ListenState& listen, bool hasCurve, const RegionList& regions,
                                     const juce::String& listenRegion)
{
    // Without a curve a ready state counts as idle, which has no status text.
    const auto state = listen.state == ListenStatus::ready && ! hasCurve ? ListenStatus::idle : listen.state;

    switch (state)
    {
        case ListenStatus::ready:
        {
            // An export holds the mix whatever is chosen; B waits where it was, even at its end.
            if (listen.ended && ! listen.renderingOffline)
                return { "B played to the end" + labelSeparator + "Restart plays it again" };

            // What B does, and for a B that waits shorter words that still say why.
            juce::String words, shortWords;

            // The order of these tests decides which reason is shown: an export hides a stopped
            // host, and a stopped host hides the wait for loudness. That wait counts only while B
            // is selected; with the mix selected, B is shown as tracking.
            if (listen.renderingOffline)
            {
                // A juce::String built straight from a char literal expects ASCII, so texts with
                // escaped signs go through fromUTF8.
                words = juce::String::fromUTF8 ("\xe2\x80\x96 B - not heard while the DAW exports");
                shortWords = juce::String::fromUTF8 ("\xe2\x80\x96 B - DAW exports");
            }
            else if (! listen.hostPlaying)
            {
                words = juce::String::fromUTF8 ("\xe2\x80\x96 B - waiting on DAW playback");
                shortWords = juce::String::fromUTF8 ("\xe2\x80\x96 B - DAW stopped");
            }
            else if (listen.bSelected && listen.matchPending)
            {
                // B comes in once the mix has been heard long enough to match its loudness.
                words = juce::String::fromUTF8 ("\xe2\x80\x96 B - waiting for the mix's loudness");
                shortWords = juce::String::fromUTF8 ("\xe2\x80\x96 B - waiting for the mix");
            }
            else
            {
                words = juce::String::fromUTF8 (listen.bSelected ? "\xe2\x96\xb6 B playing" : "\xe2\x96\xb6 B tracking");
            }

            // A negative position is shown as the start of the track.
            const auto position = formatTime (std::max (listen.position, 0.0));
            juce::StringArray forms;

            // The region's name is the first thing to be given up. A waiting B in a known region
            // has five forms: with position and name, with position, the words alone, the short
            // words with position, the short words alone. A playing or tracking B has no short
            // words, so it ends with the position form and never loses its time.
            if (const auto index = findRegionIndex (regions, listenRegion); index >= 0)
                forms.add (words + labelSeparator + position + labelSeparator + regions[(size_t) index].name);

            forms.add (words + labelSeparator + position);

            if (shortWords.isNotEmpty())
                forms.addArray ({ words, shortWords + labelSeparator + position, shortWords });

            return forms;
        }

        case ListenStatus::loading:      return { juce::String::fromUTF8 ("Opening the audio\xe2\x80\xa6") };
        case ListenStatus::fileMissing:  return { "B can't play: the audio file has moved" };
        case ListenStatus::noPermission: return { "B can't play: no permission to read the audio file" };
        case ListenStatus::capture:      return { "B isn't available for captured references" };
        case ListenStatus::idle:
        // An unreadable file has no status here; hintRowText explains it instead.
        case ListenStatus::unreadable:
        default:                        return {};
    }
}

juce::String listenStatusText (const ListenState& listen, bool hasCurve, const RegionList& regions,
                               const juce::String& listenRegion)
{
    // An empty list gives an empty string, since StringArray answers an index out of range that
    // way.
    return listenStatusForms (listen, hasCurve, regions, listenRegion)[0];
}

juce::StringArray listenStatusKeptForms (const ListenState& listen, bool hasCurve)
{
    // Empty for states whose text may be cut, the end of B among them, unless an export is
    // running. The test for ended must match the one in listenStatusForms, or the sentence about
    // Restart would be kept whole at the cost of the reference's name.
    if (listen.state != ListenStatus::ready || ! hasCurve || (listen.ended && ! listen.renderingOffline))
        return {};

    // Passing no regions leaves the region's name out, so the title row gives way for the words
    // and the time only.
    return listenStatusForms (listen, hasCurve, {}, {});
}

bool showsGainReadout (const ListenState& listen, bool matchLevel)
{
    // While B waits for the mix's loudness no gain applies yet.
    return (matchLevel || listen.gainLimited) && listen.state == ListenStatus::ready && std::isfinite (listen.gainDb)
        && ! (matchLevel && listen.matchPending);
}

juce::String gainReadoutText (float gainDb)
{
    // One decimal. fitGainReadout shortens this text by searching for "B " and " dB", so the two
    // must change together.
    return "B " + TextSigns::signedNumber (gainDb, 1) + " dB";
}

bool listenDisplayChanged (const ListenState& a, const ListenState& b,
                           const EditorModel::View& va, const EditorModel::View& vb)
{
    // The position is not compared, so a moving playhead alone does not count as a change.
    return a.bSelected != b.bSelected || a.state != b.state || a.hostPlaying != b.hostPlaying
        || a.renderingOffline != b.renderingOffline || a.matchPending != b.matchPending
        || a.sourcePath != b.sourcePath       // the hint names the file
        || a.ended != b.ended || a.gainLimited != b.gainLimited
        || std::isnan (a.gainDb) != std::isnan (b.gainDb) || std::abs (a.gainDb - b.gainDb) > gainRepaintThresholdDb
        || va.listenRegion != vb.listenRegion || va.matchLevel != vb.matchLevel
        || va.compareRegion != vb.compareRegion;
}

juce::String hintRowText (bool hasCurve, const ListenState& listen, bool rangePending)
{
    // Comes before the state, so a state left from an earlier reference cannot produce a message
    // about its file.
    if (! hasCurve)
        return "Pick a reference to listen to it here";

    switch (listen.state)
    {
        case ListenStatus::fileMissing:
            return "The audio file isn't where it was analysed: " + sourceFileName (listen.sourcePath);
        case ListenStatus::unreadable:
            return "This audio file can't be played";
        case ListenStatus::noPermission:
            return "You don't have permission to read the audio file: " + sourceFileName (listen.sourcePath);
        case ListenStatus::capture:
            return "Captured references keep only their analysis, so there's no audio to play";
        case ListenStatus::idle:
        case ListenStatus::loading:
        case ListenStatus::ready:
        default:
            break;
    }

    // Reached only when the state has no message of its own, so a missing file is named even while
    // a range is pending.
    if (rangePending)
        return "Click the waveform where the region should end" + labelSeparator + "Esc cancels";

    // Ends in the separator on purpose: fitHint takes that as the sign to add the key cap, and
    // removes it when the cap does not fit.
    return "click to play from there" + labelSeparator + "drag to add a region" + labelSeparator;
}

juce::String waveformHoverHint (const RegionList& regions, const RegionHit& hit, double s,
                                bool rangePending, bool ready, const juce::String& selectedId)
{
    if (rangePending)
        return "Click to end the region" + labelSeparator + formatTime (s);

    // Covers both a miss and an index beyond the list. Clicking to play is offered only when B is
    // ready, while dragging out a region needs no audio.
    if (hit.index < 0 || hit.index >= (int) regions.size())
        return ready ? formatTime (s) + labelSeparator + "click to play from here" + labelSeparator + "drag to make a region"
                     : formatTime (s) + labelSeparator + "drag to make a region";

    const auto& r = regions[(size_t) hit.index];

    if (hit.edge == 0)
    {
        // Inside the selected region a click plays from the pointer's time; in another region, on
        // a start point or before B is ready, the hint speaks of the region's start.
        const bool seeks = r.id == selectedId && ! r.isStartPoint() && ready;
        return r.name + labelSeparator + (seeks ? "click to play from " + formatTime (s) : juce::String ("click to play from its start"))
             + labelSeparator + "drag to move";
    }

    const auto which = r.isStartPoint() ? "start point" : hit.edge < 0 ? "start" : "end";
    // Shows the edge's stored time, not the pointer's s, which may lie a few pixels off it.
    return "Drag to move the " + juce::String (which) + labelSeparator + formatTime (hit.edge > 0 ? r.end : r.start);
}

juce::String edgeDragHint (const ReferenceCurve::Region& r, int edge, double seconds)
{
    const auto which = r.isStartPoint() ? "start point" : edge < 0 ? "start" : "end";
    // The time is the caller's, so it can follow the drag while r still holds the old edge.
    return "Drag to move the " + juce::String (which) + labelSeparator + formatTime (seconds);
}

} // namespace quenlis
