#pragma once

#include "RegionEditing.h"
#include "plugin/ListenState.h"
#include "ui/base/EditorModel.h"

namespace quenlis
{

/** The listen bar's texts: the status line, the level-match readout, the hint row and the hints
    over the waveform, and the test of whether a new listening state changes what the bar shows.
    Free functions over plain values; any thread. */

/** Joins the parts of one label. */
inline const juce::String labelSeparator { juce::CharPointer_UTF8 (" \xc2\xb7 ") };

/** The file name at the end of a stored source path, which need not be absolute. */
juce::String sourceFileName (const juce::String& sourcePath);

/** The bar's title: the reference's name in capitals, or "NO REFERENCE" without a curve. */
juce::String listenTitleText (const ReferenceCurve* curve);

/** Whether the bar's button finds the audio file (for a file that can't be played) rather than
    restarting playback. */
bool actionLocatesFile (ListenStatus state) noexcept;

/** The status line after the reference's name in the forms a narrower bar falls back to,
    fullest first, each shorter than the one before; none when there is no status. */
juce::StringArray listenStatusForms (const ListenState& listen, bool hasCurve, const RegionList& regions,
                                     const juce::String& listenRegion);

/** The status line after the reference's name: its fullest form, empty when there is none. */
juce::String listenStatusText (const ListenState& listen, bool hasCurve, const RegionList& regions,
                               const juce::String& listenRegion);

/** The forms of the status line the reference's name gives way to in a narrow bar, fullest
    first: those without the region's name, down to the playing state and the position, or for a
    B that waits the fewest words that say why; none when the line shows no position. */
juce::StringArray listenStatusKeptForms (const ListenState& listen, bool hasCurve);

/** Whether the pill shows the level-match gain. */
bool showsGainReadout (const ListenState& listen, bool matchLevel);

/** "B +1.5 dB", "B −3.0 dB": the gain with one decimal and a true minus sign. */
juce::String gainReadoutText (float gainDb);

/** Gain changes up to this are not shown (dB). */
constexpr float gainRepaintThresholdDb = 0.05f;

/** Whether the bar must be repainted whole for the new state and View. */
bool listenDisplayChanged (const ListenState& before, const ListenState& after,
                           const EditorModel::View& viewBefore, const EditorModel::View& viewAfter);

/** The centre text of the hint row; a text ending in the label separator is followed by the key
    cap of the A/B key. */
juce::String hintRowText (bool hasCurve, const ListenState& listen, bool rangePending);

/** The text after the key cap. */
inline const juce::String keyCapText { " switches A/B" };

/** The hint over the waveform at a time, for what the pointer is over there. */
juce::String waveformHoverHint (const RegionList& regions, const RegionHit& hit, double seconds,
                                bool rangePending, bool ready, const juce::String& selectedId);

/** The hint while an edge is dragged: which edge, and the time under the pointer. */
juce::String edgeDragHint (const ReferenceCurve::Region& region, int edge, double seconds);

/** Static tooltips of the bar's parts. */
namespace listenTooltips
{
    inline const juce::String matchLevel { "Plays the reference at the same loudness as your mix" };
    inline const juce::String locate { "Find the reference's audio file" };
    inline const juce::String restart { "Back to the start of the selected region" };
    inline const juce::String chip { "Click to play from its start; right-click for more" };
}

} // namespace quenlis
