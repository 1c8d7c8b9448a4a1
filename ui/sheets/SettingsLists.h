#pragma once

#include <juce_core/juce_core.h>
#include <ui/base/WindowFit.h>

#include <array>

namespace quenlis
{

/* The lists of the settings form (item ids and texts), the ids a stored setting selects, and
   the text of streaming-target values. An id of 0 selects nothing, as in juce::ComboBox.
   Pure functions; any thread. */

/** Limit list: id k stands for (k - 1) * 0.5 - 6 dBFS, -6.0 to +24.0 dBFS. */
constexpr int limitItemCount = 61;
constexpr float limitStepDb = 0.5f;

/** The id a stored limit selects: the nearest step, halves to the even one; 0 for no number. */
int limitItemId (float limitDb);
float limitForItemId (int id);
/** "−6.0 dBFS" ... "+0.0 dBFS" ... "+24.0 dBFS". */
juce::String limitItemText (int id);

/** Mode list: id 1 is zero latency, ids 2 to 6 a lookahead of id - 1 ms. */
constexpr int zeroLatencyItemId = 1;
constexpr int modeItemCount = 6;

/** The id for the stored mode: lookahead rounded half away from zero and clamped to 1 ... 5 ms. */
int modeItemId (bool lookahead, double lookaheadMs);
juce::String modeItemText (int id);

/** VU calibration list: id = 100 + the calibration in dB. */
constexpr int vuCalibrationIdOffset = 100;
constexpr std::array<int, 6> vuCalibrationChoicesDb { -20, -18, -14, -12, -8, 0 };

/** 100 + the calibration rounded half away from zero; may name no item; 0 for no number. */
int vuCalibrationItemId (float calibrationDb);
/** "0 VU = −18 dBFS". */
juce::String vuCalibrationItemText (int calibrationDb);

/** Window size list: id = the percentage of the natural size. */
constexpr std::array<int, 6> windowSizePercentages { 75, 100, 125, 150, 175, 200 };

/** 25 * (scale * 4 rounded, halves to even): the percentage in steps of 25; 0 for no number. */
int windowSizeItemId (float uiScale);
/** The id the list shows for a stored scale on a display: the scale in effect (the stored one
    limited to what fits) in steps of 25, or the largest step that fits when the rounding would
    go past what fits. */
int windowSizeItemId (float uiScale, const WindowFit& fit);

/** Whether a window size's item can be chosen: its window fits the display. */
bool windowSizeItemFits (int percent, const WindowFit& fit);

/** "75%" ... "200%". */
juce::String windowSizeItemText (int percent);

/** The longest text a target's loudness or ceiling editor takes, and the characters it allows
    (digits, point, hyphen and the minus sign U+2212, and the comma, so that a comma typed for the
    point is told rather than dropped). */
constexpr int targetValueMaxLength = 6;
juce::String targetValueCharacters();

/** A target value as its editor shows it: one decimal, minus sign U+2212 ("−14.0"). */
juce::String targetValueText (double value);

/** A target value from its editor's text: minus signs read as hyphens, then the leading
    decimal number of the text; 0 when the text does not start with one. */
double parseTargetValue (const juce::String& text);

/** Which value of a streaming target an editor holds. */
enum class TargetValueKind { loudness, ceiling };

/** The values a target may take. The meters draw a target on their level scale, which reads
    down to -60 dB; no delivery target is louder than full scale, and no ceiling lets true peaks
    past it or sits below -20 dBTP. */
constexpr double lowestTargetLoudness = -60.0, highestTargetLoudness = 0.0;   // LUFS
constexpr double lowestTargetCeiling = -20.0, highestTargetCeiling = 0.0;     // dBTP

/** Why a target value's text can't be taken. */
enum class TargetValueProblem { none, empty, notANumber, comma, outOfRange };

/** What is wrong with a target value's text, if anything. It must be one decimal number, with
    a point, a sign (hyphen or minus sign) and white space around it allowed, and within the
    range of its kind; read the same whatever the process's locale. */
TargetValueProblem targetValueProblem (const juce::String& text, TargetValueKind kind);

/** Why a target value's text is refused, for the settings sheet's notice: what was typed and
    what is wrong with it, then the value the target keeps. */
juce::String targetValueRefusal (TargetValueProblem problem, TargetValueKind kind, const juce::String& text,
                                 const juce::String& targetName, double keptValue);

} // namespace quenlis
