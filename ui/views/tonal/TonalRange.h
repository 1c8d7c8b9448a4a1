#pragma once

#include "ui/views/RecordIdentity.h"

#include <juce_core/juce_core.h>

namespace quenlis
{

/** The span of levels (dB) a tonal view measures in what it shows; empty until hi > lo. */
struct MeasuredRange
{
    static constexpr float lowestMeasuredHz = 30.0f;
    static constexpr float highestMeasuredHz = 16000.0f;
    static constexpr float floorDb = -140.0f;       // values at or below this are not measured

    float lo = 1.0e9f;
    float hi = -1.0e9f;

    bool isEmpty() const noexcept   { return ! (hi > lo); }

    /** Widens the range by the bands of a 240-band displayed curve that lie between 30 Hz and
        16000 Hz (inclusive) and are above -140 dB. */
    void include (const float* displayCurveDb) noexcept;
};

/** What the range was fitted to; a change of any of these retargets the range at once. */
struct RangeInputs
{
    RecordIdentity reference;           // the shown reference
    int channelRow = -1;
    double tilt = -1.0;                 // dB per octave
    bool hasFrame = false;

    bool operator== (const RangeInputs& other) const noexcept;
    bool operator!= (const RangeInputs& other) const noexcept  { return ! operator== (other); }
};

/** The tonal view's vertical range: a target on a 6 dB grid with room around what is shown,
    widened at once and narrowed only after two seconds of steady demand, and the shown range
    easing toward it. A value type driven by the view's 30 Hz tick on the message thread. */
class TonalAutoRange
{
public:
    static constexpr float gridDb = 6.0f;
    static constexpr float roomBelowDb = 3.0f;
    static constexpr float roomAboveDb = 4.5f;
    static constexpr int narrowingTicks = 60;       // 2 s at 30 Hz
    static constexpr float easing = 0.12f;          // share of the distance moved per tick
    static constexpr float settledDb = 0.05f;
    static constexpr float mixRangeAllowanceDb = 6.0f;

    float shownLow = -60.0f, shownHigh = -12.0f;
    float targetLow = -60.0f, targetHigh = -12.0f;
    int lowHold = 0, highHold = 0;      // ticks in a row that asked to narrow
    RangeInputs remembered;

    /** Moves the targets toward a measurement; does nothing when the measurement is empty. */
    void retarget (const MeasuredRange& measured, const RangeInputs& now) noexcept;

    /** Eases the shown range toward the targets; true when it moved. */
    bool ease() noexcept;
};

/** The measured range of the reference and the mix, with the mix's own p10..p90 range allowed to
    widen it by at most 6 dB on each side. Pointers to 240-band display curves; a null pointer
    leaves that curve out (the reference pair, the mix, or the mix range pair). */
MeasuredRange measureTonalRange (const float* referenceLow, const float* referenceHigh, const float* mix,
                                 const float* mixLow, const float* mixHigh) noexcept;

} // namespace quenlis
